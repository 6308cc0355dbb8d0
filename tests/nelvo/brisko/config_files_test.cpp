/*
 * Runs the start and exit handling of the settings files against real files in a fresh temporary
 * folder. Each test prepares the files it needs, calls load_config_files with the application
 * path, the user path and the fallback path, then compares the registered values, the log and the
 * bytes on disk. The registered values are shared between the tests, so a test has to load before
 * it reads them. Some tests go on to save_user_config_file, which stands for the game's exit.
 */
#include "nelvo/brisko/config_files.h"

#include "nelvo/brisko/config.h"
#include "nelvo/brisko/registered/registered_values.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace config_files_test {

namespace {

using nelvo::brisko::Config;
using nelvo::brisko::load_config_files;
using nelvo::brisko::save_user_config_file;
using nelvo::brisko::user_config;
using testing_support::LogCapture;
using testing_support::path_exists;
using testing_support::read_bytes;
using testing_support::TempDir;
using testing_support::write_bytes;

// Serves both ways: it starts the input files written by hand and is expected at the start of the
// saved ones.
const std::string header = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n";

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(ConfigFiles, FirstStartWritesEveryDefault)
{
    TempDir dir;
    // The capture has to exist before the load, or the messages logged during it would be missed.
    LogCapture log(dir / "test.log");
    // Nothing here creates app/config, so the load must make the missing folders itself before it
    // can save.
    const std::string app = dir / "app/config/game.cfg.xml";
    load_config_files(app, dir / "user/game_user.cfg.xml", dir / "app/config/game_user.cfg.xml");

    EXPECT_TRUE(contains(log.text(), "[] Cannot load application configuration file\n"));
    std::string text = read_bytes(app);
    // Searching backwards from index 0 can match only at index 0, which makes this a test of how
    // the text starts.
    EXPECT_EQ(text.rfind(header + "<root>\n", 0), 0u) << text;
    EXPECT_TRUE(contains(text, "  <test_game\n    language=\"en\"/>\n")) << text;
    EXPECT_TRUE(contains(text, "  <test_screen\n    lx=\"800\"\n    fullscreen=\"false\"\n"
                               "    gamma=\"0.1\"/>\n"))
        << text;
    EXPECT_TRUE(contains(text, "  <test_sound\n    channels=\"8\"/>\n")) << text;
    EXPECT_FALSE(contains(text, "volume")) << "user values stay out of the application file";
    // The closing tag and its newline are eight characters, so nothing may follow them.
    EXPECT_EQ(text.substr(text.size() - 8), "</root>\n");
    EXPECT_EQ(registered::width.value(), 800);
    EXPECT_EQ(registered::gamma.value(), 0.1f);
    EXPECT_EQ(registered::language.value(), "en");

    // Nothing new to write: the second start leaves the file as it was,
    // although a save would now put the loaded attributes in name order.
    load_config_files(app, dir / "user/game_user.cfg.xml", dir / "app/config/game_user.cfg.xml");
    // Comparing bytes shows up a needless save: in name order, test_screen would list fullscreen
    // and gamma before lx.
    EXPECT_EQ(read_bytes(app), text);
}

TEST(ConfigFiles, StartReadsTheFilesValues)
{
    TempDir dir;
    const std::string app = dir / "game.cfg.xml";
    // Only lx is given, so one load shows both a value taken from the file and defaults filling in
    // for the rest.
    write_bytes(app, header + "<root>\n  <test_screen lx=\"1024\"/>\n</root>\n");
    load_config_files(app, dir / "user.cfg.xml", dir / "fallback.cfg.xml");
    EXPECT_EQ(registered::width.value(), 1024);
    EXPECT_FALSE(registered::fullscreen.value());
    // The missing keys were added, so the file was saved again.
    EXPECT_TRUE(contains(read_bytes(app), "lx=\"1024\""));
    EXPECT_TRUE(contains(read_bytes(app), "channels=\"8\""));
}

TEST(ConfigFiles, UserTreeFromTheFallbackPath)
{
    TempDir dir;
    LogCapture log(dir / "test.log");
    const std::string user = dir / "home/config/game_user.cfg.xml";
    // The muted value is written as 1, which has to read as true just as the word does.
    write_bytes(dir / "fallback.cfg.xml",
                header + "<root>\n  <test_sound volume=\"30\" muted=\"1\"/>\n</root>\n");
    load_config_files(dir / "game.cfg.xml", user, dir / "fallback.cfg.xml");

    // Finding the fallback counts as a successful load, so the message is kept for when both
    // places fail.
    EXPECT_FALSE(contains(log.text(), "Cannot load user configuration file"));
    EXPECT_EQ(registered::volume.value(), 30);
    EXPECT_TRUE(registered::muted.value());
    EXPECT_FALSE(registered::tutorial_shown.value());
    // Saved at the user path, with the default that was missing.
    Config saved;
    // Read back into a separate tree, so the checks see what reached the disk and not what the
    // program holds in memory.
    ASSERT_TRUE(saved.load(user));
    EXPECT_EQ(saved.get("test_sound/@volume", 0), 30);
    EXPECT_EQ(saved.get<std::string>("test_tutorial/@shown", ""), "false");
    // The fallback is only read; the settings are saved to the user path and the old file is not
    // moved away.
    EXPECT_TRUE(path_exists(dir / "fallback.cfg.xml"));
}

TEST(ConfigFiles, UserTreeFromTheUserPathFirst)
{
    TempDir dir;
    write_bytes(dir / "user.cfg.xml", header + "<root>\n  <test_sound volume=\"10\"/>\n</root>\n");
    write_bytes(dir / "fallback.cfg.xml",
                header + "<root>\n  <test_sound volume=\"30\"/>\n</root>\n");
    // Both user files exist with different volumes, 10 and 30, so the value tells which one was
    // read.
    load_config_files(dir / "game.cfg.xml", dir / "user.cfg.xml", dir / "fallback.cfg.xml");
    EXPECT_EQ(registered::volume.value(), 10);
}

TEST(ConfigFiles, NoUserFileAnywhereAndExit)
{
    TempDir dir;
    LogCapture log(dir / "test.log");
    const std::string user = dir / "home/config/game_user.cfg.xml";
    load_config_files(dir / "game.cfg.xml", user, dir / "missing.cfg.xml");
    EXPECT_TRUE(contains(log.text(), "[] Cannot load user configuration file\n"));
    // With neither file present, the value is the registered default.
    EXPECT_EQ(registered::volume.value(), 70);

    std::string text = read_bytes(user);
    EXPECT_EQ(text.rfind(header + "<root>\n", 0), 0u) << text;
    EXPECT_TRUE(contains(text, "  <test_sound\n    volume=\"70\"\n    muted=\"false\"/>\n")) << text;
    EXPECT_TRUE(contains(text, "  <test_tutorial\n    shown=\"false\"/>\n")) << text;

    // What the game changes goes out at exit.
    registered::tutorial_shown.set_value(true);
    save_user_config_file(user);
    Config saved;
    ASSERT_TRUE(saved.load(user));
    EXPECT_TRUE(saved.get("test_tutorial/@shown", false));
    // A value set by code is stored as 1, while a default is written as a word such as false;
    // reading it as a bool accepts either form.
    EXPECT_EQ(saved.get<std::string>("test_tutorial/@shown", ""), "1");
}

// A settings file cut short on the player's disk: the game starts with what
// came before the cut, and the file as it was is kept beside it before the
// first write.
TEST(ConfigFiles, DamagedUserFileIsKeptAsideBeforeItIsWrittenOver)
{
    TempDir dir;
    LogCapture log(dir / "test.log");
    const std::string user = dir / "user.cfg.xml";
    // The cut falls inside the value of shown, after a complete test_sound element, so the volume
    // of 10 can still be recovered.
    const std::string damaged = header + "<root>\n  <test_sound volume=\"10\"/>\n  <test_tutorial shown=\"tr";
    write_bytes(user, damaged);
    load_config_files(dir / "game.cfg.xml", user, dir / "fallback.cfg.xml");

    EXPECT_EQ(registered::volume.value(), 10);
    // The copy must hold the broken text byte for byte, because the load has by now rewritten the
    // user file itself.
    EXPECT_EQ(read_bytes(user + ".damaged"), damaged);
    EXPECT_TRUE(contains(log.text(), "[] warning: '" + user + "' could not be read whole; it is kept as '" +
                                         user + ".damaged'"))
        << log.text();
    Config saved;
    ASSERT_TRUE(saved.load(user));
    EXPECT_FALSE(saved.damaged());
    EXPECT_EQ(saved.get("test_sound/@volume", 0), 10);

    // The exit's save writes the settings, and leaves the copy as it was.
    registered::tutorial_shown.set_value(true);
    save_user_config_file(user);
    ASSERT_TRUE(saved.load(user));
    EXPECT_TRUE(saved.get("test_tutorial/@shown", false));
    EXPECT_EQ(read_bytes(user + ".damaged"), damaged);
}

TEST(ConfigFiles, DamagedUserFileThatCannotBeKeptAsideIsNotWrittenOver)
{
    TempDir dir;
    LogCapture log(dir / "test.log");
    const std::string user = dir / "user.cfg.xml";
    // The cut comes in a second test_sound tag without attributes, so the volume of the first one
    // still counts.
    const std::string damaged = header + "<root>\n  <test_sound volume=\"10\"/>\n  <test_sound";
    write_bytes(user, damaged);
    // A folder where the copy would go: no copy can be made.
    std::filesystem::create_directory(user + ".damaged");
    load_config_files(dir / "game.cfg.xml", user, dir / "fallback.cfg.xml");

    EXPECT_EQ(registered::volume.value(), 10);
    // The load would normally save the missing defaults here; without a copy, it must leave the
    // only remaining text alone.
    EXPECT_EQ(read_bytes(user), damaged);
    EXPECT_TRUE(contains(log.text(), "[] warning: '" + user + "' could not be read whole nor copied to '" + user +
                                         ".damaged'"))
        << log.text();
    // The refusal outlasts the load: the save at exit does not touch the file either.
    save_user_config_file(user);
    EXPECT_EQ(read_bytes(user), damaged);
}

TEST(ConfigFiles, UnwritableApplicationFolderIsOnlyAWarning)
{
    TempDir dir;
    LogCapture log(dir / "test.log");
    // A plain file takes the folder's name, so no folder can be created beneath it and the save
    // has to fail.
    write_bytes(dir / "blocker", "a file where a folder should be");
    load_config_files(dir / "blocker/config/game.cfg.xml", dir / "user.cfg.xml",
                      dir / "fallback.cfg.xml");
    EXPECT_TRUE(contains(log.text(), "[] warning: Cannot save configuration file '" +
                                         (dir / "blocker/config/game.cfg.xml") + "'\n"))
        << log.text();
    // The failed save stops nothing else: the defaults are in place and the user file is still
    // written.
    EXPECT_EQ(registered::width.value(), 800);
    EXPECT_TRUE(path_exists(dir / "user.cfg.xml"));
}

} // namespace

} // namespace config_files_test
