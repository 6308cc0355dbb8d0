// The statistics file and the options model over the demo content: the
// file's bytes, counted by hand from its layout, a failed write that loses
// nothing, and the options' defaults, volumes and display switches.
#include "gui/shell/game_options.h"
#include "gui/stats_file.h"

#include "Core/profiles.h"
#include "gui/game_app.h"
#include "nelvo/brisko/config.h"
#include "nelvo/brisko/sounds.h"
#include "nelvo/io/stream.h"
#include "support/config_guard.h"
#include "support/demo_support.h"
#include "support/game_app_fixture.h"
#include "support/log_capture.h"

#include "engine/util/Folders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace stats_options_test {

namespace {

using testing_support::GameAppStart;

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Little-endian pieces of the layout.
void u32(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}
void f32(std::string& out, float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    u32(out, bits);
}
void text(std::string& out, const std::string& value)
{
    u32(out, std::uint32_t(value.size()));
    out += value;
}

// One statistics record: eleven counters, the play time, three numbers;
// seed makes its values its own.
std::string record(std::uint8_t changed, std::uint32_t seed)
{
    std::string out;
    out += '\0';
    out += char(changed);
    for (std::uint32_t i = 0; i < 11; ++i) {
        out += '\0';
        u32(out, seed + i);        // counter
        u32(out, 1);               // chapter, group, level
        u32(out, 2);
        u32(out, seed % 7);
        text(out, i % 2 ? "lvl" : "");
    }
    out += '\0';
    f32(out, 12.5f + float(seed));
    u32(out, 0);
    u32(out, 1);
    u32(out, 3);
    text(out, "play");
    u32(out, seed * 3);
    u32(out, seed * 5);
    f32(out, 2.25f);
    return out;
}

class StatsFile : public GameAppStart {
protected:
    std::string path() const { return app->stats_file_path(); }
};

TEST_F(StatsFile, AFreshSessionWrites272ZeroBytes)
{
    start_to_main_menu();
    const std::string file = path();
    EXPECT_EQ(file, Vivra::AppDataFolder() + "saves/stats.dat");
    app.reset();
    // 1 + 1 + 266 + 4: the application's byte, the session's, the record,
    // the empty map's count.
    EXPECT_EQ(read_file(file), std::string(272, '\0'));
}

TEST_F(StatsFile, AChangedRecordAndTwoMapEntriesRoundTripByteForByte)
{
    std::string bytes("\0\0", 2);
    bytes += record(1, 10);
    // 266 for a record of empty texts, and 19 for its texts.
    ASSERT_EQ(bytes.size(), 2u + 266u + 19u);
    u32(bytes, 2);
    text(bytes, "Ann");
    bytes += record(0, 20);
    text(bytes, "Bob");
    bytes += record(1, 30);
    const std::string file = Vivra::AppDataFolder() + "saves/stats.dat";
    write_file(file, bytes);

    start_to_main_menu();
    app.reset();
    const std::string written = read_file(file);
    EXPECT_EQ(written.size(), bytes.size());
    EXPECT_TRUE(written == bytes);
    ASSERT_GT(written.size(), 3u);
    EXPECT_EQ(written[3], '\x01');   // the record's changed flag
}

TEST_F(StatsFile, ADamagedFileIsReadAsFarAsItGoesAndAMissingOneChangesNothing)
{
    // The record's first counter only, then the end.
    std::string bytes("\0\0\0\x01\0", 5);
    u32(bytes, 77);
    const std::string file = Vivra::AppDataFolder() + "saves/stats.dat";
    write_file(file, bytes);
    start_to_main_menu();
    app.reset();
    const std::string written = read_file(file);
    ASSERT_EQ(written.size(), 272u);
    EXPECT_EQ(written[3], '\x01');
    EXPECT_EQ(written.substr(5, 4), bytes.substr(5, 4));
    // The file as it was survives the start beside the one written at exit.
    EXPECT_EQ(read_file(file + ".damaged"), bytes);
}

// Fails after the first byte of the session's part, as a full disk would.
void failing_writer(nelvo::io::OStream& stream)
{
    stream << std::uint8_t(7);
    stream.set_failure();
}

TEST_F(StatsFile, AFailedWriteIsLoggedTheOldFileStaysAndTheRestIsSaved)
{
    start_to_main_menu();
    const std::string file = path();
    const std::string user_config = app->user_config_path();
    const std::string profiles = Vivra::AppDataFolder() + "saves/profiles.dat";
    const std::string old(10, 'x');
    write_file(file, old);
    std::filesystem::remove(user_config);
    std::filesystem::remove(profiles);
    app->set_stats_writer_for_testing(failing_writer);
    std::string logged;
    testing_support::BoxRecorder boxes(platform::IDCANCEL);
    {
        testing_support::LogCapture log(state.home.path() + "/run.log");
        app.reset();
        logged = log.text();
    }
    EXPECT_NE(logged.find("the statistics were not saved"), std::string::npos) << logged;
    // Asked once, after the rest was written; Cancel quits.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].type & 0xF, platform::MB_RETRYCANCEL);
    EXPECT_EQ(read_file(file), old);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(file).parent_path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"profiles.dat", "stats.dat"}));
    EXPECT_TRUE(std::filesystem::exists(user_config));
    EXPECT_TRUE(std::filesystem::exists(profiles));
}

TEST_F(StatsFile, AFailedWriteStillEndsTheProgramWithStatusZero)
{
    app.reset();
    const std::string program = state.program.path();
    const int status = nelvo::brannoc::run_game([&]() -> std::unique_ptr<nelvo::brannoc::GameApp> {
        std::filesystem::current_path(program);
        auto made = std::make_unique<testing_support::TestGameApp>(trace);
        made->on_run = [] {};
        made->set_stats_writer_for_testing(failing_writer);
        return made;
    });
    std::filesystem::current_path(program);
    EXPECT_EQ(status, 0);
}

// The players' progress of the whole run, and their settings, are written
// at exit: a disk that refuses them is asked about, and Retry writes them
// once the disk takes them; Cancel quits, and the profiles are not written
// behind the player's back afterwards.
class ExitSave : public StatsFile {
protected:
    // Exits with a folder in the place of the file at path (made from the
    // per-user folder by file_of once the game runs), as a full or
    // read-only disk refuses it; the player frees the disk while the
    // question shows and gives answer. The questions' texts.
    std::vector<std::string> exit_with_refused(const std::function<std::string()>& file_of, int answer,
                                               const std::function<void()>& before_exit = {})
    {
        start_to_main_menu();
        if (before_exit)
            before_exit();
        refused = file_of();
        std::filesystem::remove(refused);
        std::filesystem::create_directories(refused);
        std::vector<std::string> asked;
        const platform::MessageBoxSink previous =
            platform::SetMessageBoxSink([&](const platform::MessageBoxRequest& box) {
                asked.push_back(box.text);
                std::filesystem::remove(refused);
                return answer;
            });
        struct SinkBack {
            const platform::MessageBoxSink& sink;
            ~SinkBack() { platform::SetMessageBoxSink(sink); }
        } sink_back{previous};
        app.reset();
        return asked;
    }
    static std::string profiles_file() { return Vivra::AppDataFolder() + "saves/profiles.dat"; }
    std::string refused;
};

TEST_F(ExitSave, RetryWritesTheProgressOnceTheDiskTakesIt)
{
    const std::vector<std::string> asked = exit_with_refused(profiles_file, platform::IDRETRY);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].rfind("Your progress could not be saved: ", 0), 0u) << asked[0];
    nelvo::brannoc::core::ProfilesList saved;
    saved.open(refused);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved.profile(0)->name(), "Ann");
}

TEST_F(ExitSave, CancelQuitsWithoutWritingTheProgressAfterwards)
{
    const std::vector<std::string> asked = exit_with_refused(profiles_file, platform::IDCANCEL);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(refused));
}

TEST_F(ExitSave, AtTheEndOfTheDesktopSessionNothingIsAsked)
{
    const std::vector<std::string> asked = exit_with_refused(profiles_file, platform::IDRETRY, [this] {
        app->HandleWindowMessage(app->mainWindow, platform::WM_ENDSESSION, 1, 0);
    });
    EXPECT_EQ(asked, std::vector<std::string>{});
    // Logged only; the folder in the file's place is as it was.
    EXPECT_TRUE(std::filesystem::is_directory(refused));
}

TEST_F(ExitSave, SettingsTheDiskRefusesAreAskedAboutToo)
{
    const std::vector<std::string> asked =
        exit_with_refused([this] { return app->user_config_path(); }, platform::IDRETRY);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].rfind("Your settings could not be saved: ", 0), 0u) << asked[0];
    EXPECT_NE(read_file(refused).find("last_logged=\"Ann\""), std::string::npos) << read_file(refused);
}

// The options.
class Options : public GameAppStart {
protected:
    testing_support::ConfigGuard user{nelvo::brisko::user_config()};
    static constexpr const char* keys[] = {"screen/@full_screen", "screen/@acceleration_3d",
                                           "screen/@custom_cursors", "sound/@volume", "music/@volume"};
};

TEST_F(Options, MissingKeysGetTheModelsDefaults)
{
    app->Initialize();
    for (const char* key : keys) {
        user.keep(key);
        nelvo::brisko::user_config().erase(key);
    }
    nelvo::brannoc::GameOptionsHolder holder;
    nelvo::brisko::Config& config = nelvo::brisko::user_config();
    EXPECT_EQ(config.get("screen/@full_screen", true), false);
    EXPECT_EQ(config.get("screen/@acceleration_3d", false), true);
    EXPECT_EQ(config.get("screen/@custom_cursors", false), true);
    EXPECT_EQ(config.get("sound/@volume", 0), 50);
    EXPECT_EQ(config.get("music/@volume", 0), 50);
    const nelvo::brannoc::GameOptions& options = holder.options();
    EXPECT_FALSE(options.full_screen());
    EXPECT_TRUE(options.acceleration());
    EXPECT_EQ(options.music_volume(), 50);
}

TEST_F(Options, VolumesAreHeardAtOnceAndStoredOnApply)
{
    app->Initialize();
    for (const char* key : keys)
        user.keep(key);
    nelvo::brannoc::GameOptionsHolder holder;
    nelvo::brannoc::GameOptions& options = holder.options();
    options.set_sound_volume(30);
    options.set_music_volume(20);
    EXPECT_NEAR(app->GetSoundVolume(), 0.30, 1e-9);
    EXPECT_NEAR(app->GetMusicVolume(), 0.20, 1e-9);
    EXPECT_NE(nelvo::brisko::user_config().get("sound/@volume", 0), 30);

    // The same screen mode: no switch; all five keys written.
    options.set_full_screen(nelvo::brisko::user_config().get("screen/@full_screen", false));
    options.set_acceleration(nelvo::brisko::user_config().get("screen/@acceleration_3d", false));
    options.set_custom_cursors(false);
    const int switches = app->display_mode_changes;
    options.apply();
    EXPECT_EQ(app->display_mode_changes, switches);
    nelvo::brisko::Config& config = nelvo::brisko::user_config();
    EXPECT_EQ(config.get("sound/@volume", 0), 30);
    EXPECT_EQ(config.get("music/@volume", 0), 20);
    EXPECT_EQ(config.get("screen/@custom_cursors", true), false);

    // Another mode switches once.
    options.set_full_screen(!options.full_screen());
    options.apply();
    EXPECT_EQ(app->display_mode_changes, switches + 1);
}

TEST_F(Options, VolumesOutsideZeroToAHundredInTheFileAreTakenAtTheirNearestEnd)
{
    // A hand-edited file: the sliders can only show 0 to 100, and the music
    // library refuses anything else, keeping whatever level it had.
    app->Initialize();
    for (const char* key : keys)
        user.keep(key);
    nelvo::brisko::Config& config = nelvo::brisko::user_config();
    config.set("sound/@volume", -20);
    config.set("music/@volume", 250);
    nelvo::brannoc::GameOptionsHolder holder;
    nelvo::brannoc::GameOptions& options = holder.options();
    EXPECT_EQ(options.sound_volume(), 0);
    EXPECT_EQ(options.music_volume(), 100);
    EXPECT_EQ(app->GetSoundVolume(), 0.0);
    EXPECT_EQ(app->GetMusicVolume(), 1.0);
    options.apply();
    EXPECT_EQ(config.get("sound/@volume", -1), 0);
    EXPECT_EQ(config.get("music/@volume", -1), 100);

    // The start-up applies the stored values without the model.
    nelvo::brisko::set_sound_volume(101);
    nelvo::brisko::set_music_volume(-1);
    EXPECT_EQ(app->GetSoundVolume(), 1.0);
    EXPECT_EQ(app->GetMusicVolume(), 0.0);
}

} // namespace

} // namespace stats_options_test
