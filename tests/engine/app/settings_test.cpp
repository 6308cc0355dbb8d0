// Registry settings and the command line of the application base: splitting
// and applying options, numbered demos, the values LoadSettings and
// SaveSettings keep, and the exit-time "Is3D" question.
#include "engine/util/Folders.h"
#include "platform/command_line.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "support/demo_support.h"
#include "support/env_guard.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace settings_test {

using testing_support::BoxRecorder;
using testing_support::EnvGuard;
using testing_support::ExitCalled;
using testing_support::ScopedExitHook;
using testing_support::SettingsApp;
using testing_support::TempDir;
using testing_support::Trace;

namespace {

using Options = std::vector<std::pair<std::string, std::string>>;

// Keeps every option it is given instead of applying it.
class OptionsApp : public SettingsApp {
public:
    explicit OptionsApp(Trace& trace) : SettingsApp(trace) {}
    // SplitCommandLine and ReadCommandLine hand each finished pair to this virtual method, so the
    // recording shows the split without its side effects. It answers true to whatever name it
    // gets, which lets made-up options such as -x and -a through; the base class would end the run
    // on -x.
    bool ApplyCommandLineOption(const std::string& name, const std::string& value) override
    {
        applied.emplace_back(name, value);
        return true;
    }
    Options applied;
};

// The destructor passes null to end the override, so it also ends when a failed assertion or an
// exception leaves the scope. The setter is given the address of the caller's string; the tests
// here pass strings from their case tables, which outlive this object.
class ScopedCommandLine {
public:
    explicit ScopedCommandLine(const std::string& text) { platform::SetCommandLineForTesting(&text); }
    ~ScopedCommandLine() { platform::SetCommandLineForTesting(nullptr); }
};

class ScopedWritableFolder {
public:
    // The old folder is read in the initialiser list, before the body replaces it. Reading it
    // later would save the new folder and restore nothing.
    explicit ScopedWritableFolder(const std::string& folder) : m_previous(Vivra::WritableFolder())
    {
        Vivra::SetWritableFolder(folder);
    }
    ~ScopedWritableFolder() { Vivra::SetWritableFolder(m_previous); }

private:
    std::string m_previous;
};

// A private settings store for one test.
class SettingsStore {
public:
    // The registry functions keep their data under XDG_CONFIG_HOME, so pointing it at a fresh
    // folder gives each store empty settings. Make the store before the app under test loads or
    // saves anything.
    SettingsStore() { m_env.set("XDG_CONFIG_HOME", m_dir.path()); }

    // The path is built from the app's current registryKey at each call, so a test that changes
    // that field also changes which key these helpers use.
    std::string key(const SettingsApp& app) const { return "SOFTWARE\\" + app.registryKey; }

    // The four bytes are stored in the machine's memory order. dword() puts them together lowest
    // byte first, so the two agree on a little-endian machine.
    void setDword(const SettingsApp& app, const std::string& name, platform::DWORD value)
    {
        set(app, name, platform::REG_DWORD, std::string(reinterpret_cast<const char*>(&value), 4));
    }
    void set(const SettingsApp& app, const std::string& name, platform::DWORD type, const std::string& bytes)
    {
        platform::HKEY handle = nullptr;
        // Creating a key that already exists opens it, so several values can be set in a row. A
        // failed ASSERT returns from this helper but not from the calling test, which goes on with
        // the value unset.
        ASSERT_EQ(platform::RegCreateKeyEx(platform::HKEY_CURRENT_USER, key(app).c_str(), 0, nullptr, 0,
                                           platform::KEY_ALL_ACCESS, nullptr, &handle, nullptr),
                  platform::ERROR_SUCCESS);
        ASSERT_EQ(platform::RegSetValueEx(handle, name.c_str(), 0, type,
                                          reinterpret_cast<const platform::BYTE*>(bytes.data()),
                                          platform::DWORD(bytes.size())),
                  platform::ERROR_SUCCESS);
        platform::RegCloseKey(handle);
    }
    // The value's type and bytes; type 0 and "" when it is missing.
    std::pair<platform::DWORD, std::string> get(const SettingsApp& app, const std::string& name)
    {
        platform::HKEY handle = nullptr;
        if (platform::RegOpenKeyEx(platform::HKEY_CURRENT_USER, key(app).c_str(), 0, platform::KEY_READ, &handle) !=
            platform::ERROR_SUCCESS)
            return {0, ""};
        // A value longer than 256 bytes makes the query fail and so reads as missing. The settings
        // checked through this helper are four-byte numbers.
        platform::BYTE data[256];
        platform::DWORD size = sizeof data;
        platform::DWORD type = 0;
        const bool found =
            platform::RegQueryValueEx(handle, name.c_str(), nullptr, &type, data, &size) == platform::ERROR_SUCCESS;
        // Closed before the result is looked at, so the handle is released whether or not the
        // value was found.
        platform::RegCloseKey(handle);
        if (!found)
            return {0, ""};
        return {type, std::string(reinterpret_cast<const char*>(data), size)};
    }
    // A missing value reads as -1.
    int64_t dword(const SettingsApp& app, const std::string& name)
    {
        auto [type, bytes] = get(app, name);
        // A value of another type or length reads as -1 too, so an expected number also proves
        // that it was stored as a DWORD.
        if (type != platform::REG_DWORD || bytes.size() != 4)
            return -1;
        uint32_t value = 0;
        // Works from the highest byte down: for the bytes 21 01 00 00 (hex) the value goes 0, 0,
        // 0x01, 0x0121. The cast to uint8_t keeps a byte of 0x80 or more from being sign-extended
        // over the others.
        for (int i = 3; i >= 0; --i)
            value = value << 8 | uint8_t(bytes[size_t(i)]);
        // Widened from unsigned, so a stored 0xFFFFFFFF comes back as 4294967295 and stays
        // distinct from the -1 of a missing value.
        return value;
    }

private:
    TempDir m_dir;
    EnvGuard m_env;
};

} // namespace

// The command line ------------------------------------------------------------------

TEST(AppCommandLine, SplitsOptionsAtSpacesQuotesAndEquals)
{
    struct Case {
        const char* options;
        Options expected;
    };
    // The last three rows never get an option name, so nothing is applied, even where a value
    // follows the equals sign.
    const Case cases[] = {
        {"-play -record", {{"-play", ""}, {"-record", ""}}},
        {"-recnum=3", {{"-recnum", "3"}}},
        // A quoted value keeps its space; the quotes are never kept.
        {"-demofile=\"/a b/c.dmo\"", {{"-demofile", "/a b/c.dmo"}}},
        // An equals sign switches to the value inside quotes too.
        {"\"-demofile=/a b/c.dmo\"", {{"-demofile", "/a b/c.dmo"}}},
        // Every further equals sign is dropped.
        {"-x=a=b", {{"-x", "ab"}}},
        // A closing quote ends the option.
        {"\"-a\"-b", {{"-a", ""}, {"-b", ""}}},
        {"  -play   ", {{"-play", ""}}},
        {"", {}},
        {"\"\"", {}},
        {"=value", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        Trace trace;
        OptionsApp app(trace);
        app.SplitCommandLine(c.options);
        EXPECT_EQ(app.applied, c.expected);
    }
}

TEST(AppCommandLine, ProgramNameIsSkippedAndAloneAppliesNothing)
{
    struct Case {
        std::string commandLine;
        Options expected;
    };
    // A quoted program name ends at its closing quote, not at the first space, so "my games" is
    // skipped whole. When the quote is never closed, the rest of the line belongs to the name and
    // -play is lost with it.
    const Case cases[] = {
        {"\"/usr/games/brannoc\"", {}},
        {"\"/usr/games/brannoc\" -play", {{"-play", ""}}},
        {"\"/opt/my games/brannoc\" -record -recnum=2", {{"-record", ""}, {"-recnum", "2"}}},
        {"\"/never/closed -play", {}},
        {"brannoc -play", {{"-play", ""}}},
        {"brannoc", {}},
        // The rebuilt command line quotes an argument that holds a space.
        {platform::BuildCommandLine({"/bin/game", "-demofile=/a b/c.dmo", "-play"}),
         {{"-demofile", "/a b/c.dmo"}, {"-play", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        ScopedCommandLine line(c.commandLine);
        Trace trace;
        OptionsApp app(trace);
        app.ReadCommandLine();
        // The flag is raised even when the line holds no options.
        EXPECT_TRUE(app.commandLineRead);
        EXPECT_EQ(app.applied, c.expected);
    }
}

TEST(AppCommandLine, UnknownOptionIsFatalAndEndsWithCodeZero)
{
    // With the hook in place an exit arrives as an ExitCalled exception that the test can catch,
    // instead of ending the test process.
    ScopedExitHook exitHook;
    BoxRecorder boxes;
    Trace trace;
    // The plain SettingsApp is needed here, because OptionsApp accepts unknown names and would
    // never reach the fatal path.
    SettingsApp app(trace);
    try {
        app.SplitCommandLine("-play -x -record");
        FAIL() << "no exit";
    } catch (const ExitCalled& exit) {
        EXPECT_EQ(exit.code, 0);
    }
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Invalid command line parameter: -x");
    // Options before it have taken effect, those after it not.
    EXPECT_TRUE(app.playingDemo);
    EXPECT_FALSE(app.recordingDemo);
}

TEST(AppCommandLine, OptionsSetTheirFields)
{
    TempDir dir;
    // The folder is set with its trailing slash, and the relative demo name below is appended to
    // it.
    ScopedWritableFolder folder(dir.path() + "/");
    Trace trace;
    SettingsApp app(trace);
    app.ApplyCommandLineOption("-demofile", "mine.dmo");
    EXPECT_EQ(app.demoFileName, dir.path() + "/mine.dmo");
    // A leading slash, a drive colon or a backslash anywhere is enough for the name to be kept as
    // given, without the writable folder in front.
    for (const char* absolute : {"/elsewhere/x.dmo", "C:x.dmo", "ab\\x.dmo"}) {
        app.ApplyCommandLineOption("-demofile", absolute);
        EXPECT_EQ(app.demoFileName, absolute);
    }
    app.ApplyCommandLineOption("-record", "");
    EXPECT_TRUE(app.recordingDemo);
    // Applied after -record on purpose: playing has to clear a recording flag that is already set.
    app.ApplyCommandLineOption("-play", "");
    EXPECT_TRUE(app.playingDemo);
    EXPECT_FALSE(app.recordingDemo);
    app.ApplyCommandLineOption("-screensaver", "");
    EXPECT_TRUE(app.screenSaverMode);
    app.ApplyCommandLineOption("-changedir", "/some/where");
    EXPECT_EQ(app.programFolder, "/some/where");
    app.ApplyCommandLineOption("-crash", "");
    EXPECT_TRUE(app.crashTestRequested);
}

TEST(AppCommandLine, RecnumDeletesTheOldestAndRecordsAfterTheNewest)
{
    TempDir dir;
    ScopedWritableFolder folder(dir.path() + "/");
    for (const char* name : {"vivraapp4.dmo", "vivraapp7.dmo", "vivraapp9.dmo", "vivraappx.dmo", "other3.dmo"})
        testing_support::write_bytes(dir / name, "demo");
    Trace trace;
    SettingsApp app(trace);
    // The demos numbered 4, 7 and 9 count; vivraappx has no number and other3 has another prefix.
    // With a limit of 3 the oldest goes, which leaves two and room for the new recording as the
    // third.
    app.ApplyCommandLineOption("-recnum", "3");
    EXPECT_FALSE(testing_support::path_exists(dir / "vivraapp4.dmo"));
    EXPECT_TRUE(testing_support::path_exists(dir / "vivraapp7.dmo"));
    EXPECT_TRUE(testing_support::path_exists(dir / "vivraapp9.dmo"));
    EXPECT_TRUE(testing_support::path_exists(dir / "vivraappx.dmo"));
    // One more than the highest number, 9 + 1. The free numbers 4 to 6 and 8 are not used again,
    // so a higher number is a newer demo.
    EXPECT_EQ(app.demoFileName, dir / "vivraapp10.dmo");
    EXPECT_TRUE(app.recordingDemo);
    EXPECT_FALSE(app.playingDemo);

    // Two left, below the default of five: nothing more is deleted.
    app.ApplyCommandLineOption("-recnum", "0");
    EXPECT_TRUE(testing_support::path_exists(dir / "vivraapp7.dmo"));
    // The number is 10 again because the first -recnum chose a name but wrote no file, so 9 is
    // still the newest on disk.
    EXPECT_EQ(app.demoFileName, dir / "vivraapp10.dmo");
}

TEST(AppCommandLine, PlaynumCountsBackFromTheNewest)
{
    TempDir dir;
    ScopedWritableFolder folder(dir.path() + "/");
    for (const char* name : {"vivraapp7.dmo", "vivraapp8.dmo", "vivraapp9.dmo"})
        testing_support::write_bytes(dir / name, "demo");
    // With 9 the newest, 1 means 9 itself and 2 means the one before it, 8. Zero and an empty
    // value count as 1.
    const std::pair<const char*, const char*> cases[] = {
        {"2", "vivraapp8.dmo"}, {"1", "vivraapp9.dmo"}, {"0", "vivraapp9.dmo"}, {"", "vivraapp9.dmo"}};
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value);
        Trace trace;
        SettingsApp app(trace);
        // Set beforehand so that the check below shows -playnum clearing it.
        app.recordingDemo = true;
        app.ApplyCommandLineOption("-playnum", value);
        EXPECT_EQ(app.demoFileName, dir / expected);
        EXPECT_TRUE(app.playingDemo);
        EXPECT_FALSE(app.recordingDemo);
    }
    // Unlike -recnum, -playnum deletes nothing.
    EXPECT_TRUE(testing_support::path_exists(dir / "vivraapp7.dmo"));
}

// Settings ------------------------------------------------------------------------------

TEST(AppSettings, LoadSettingsReadsDwordsAndIgnoresOtherTypes)
{
    SettingsStore store;
    Trace trace;
    SettingsApp app(trace);
    // If the text were taken as a number the volume would become 0.50, which differs from the
    // initial 0.85 checked below.
    store.set(app, "MusicVolume", platform::REG_SZ, "50");
    store.setDword(app, "SfxVolume", 40);
    store.setDword(app, "Muted", 1);
    // ScreenMode is the reverse of the windowed field: 1 stands for full screen.
    store.setDword(app, "ScreenMode", 1);
    store.setDword(app, "PreferredX", 120);
    store.setDword(app, "PreferredY", 0xFFFFFFFF);
    store.setDword(app, "CustomCursors", 1);
    store.setDword(app, "WaitForVSync", 1);

    // ReadCommandLine normally raises this flag. The test raises it by hand, so LoadSettings runs
    // with no options applied.
    app.commandLineRead = true;
    app.LoadSettings();
    EXPECT_TRUE(app.saveSettingsAtExit);
    EXPECT_DOUBLE_EQ(app.musicVolume, 0.85);   // a string: left as it was
    EXPECT_DOUBLE_EQ(app.soundVolume, 0.40);
    // A stored mute becomes a count of one with no automatic share, so it counts as the user's
    // own.
    EXPECT_EQ(app.muteCount, 1);
    EXPECT_EQ(app.automaticMuteCount, 0);
    EXPECT_TRUE(app.IsMuted());
    EXPECT_FALSE(app.windowed);
    EXPECT_EQ(app.preferredX, 120);
    EXPECT_EQ(app.preferredY, -1);
    EXPECT_TRUE(app.customCursors);
    EXPECT_TRUE(app.waitForVSync);
    // Loading itself leaves this mark, and SaveSettings sets it back to 0.
    EXPECT_EQ(store.dword(app, "InProgress"), 1);
}

// Stored values are outside input: each comes back in the range its writer
// stores, whatever the store holds.
TEST(AppSettings, LoadSettingsBringsHostileValuesIntoRange)
{
    struct Case {
        const char* name;
        platform::DWORD stored;
        bool desktop;  // 1280 x 800 with a work area of (0, 0)-(1280, 760), else unknown
        double music;
        double sound;
        int32_t mutes;
        int32_t x;
        int32_t y;
    };
    // One stored number goes into all five values. Positions stop at the last pixel of the work
    // area, 1280 - 1 = 1279 and 760 - 1 = 759, not at the screen height of 800. With no desktop
    // size the limits are those of a signed 16-bit number. So 101 is too loud for a volume but
    // fine as a position.
    const Case cases[] = {
        {"ordinary", 50, true, 0.50, 0.50, 1, 50, 50},
        {"largest", 0x7FFFFFFF, true, 1.0, 1.0, 1, 1279, 759},
        {"smallest", 0x80000000, true, 0.0, 0.0, 0, 0, 0},
        {"just above", 101, true, 1.0, 1.0, 1, 101, 101},
        {"minus two", 0xFFFFFFFE, true, 0.0, 0.0, 0, 0, 0},
        // -1 is "no position yet" and stays.
        {"minus one", 0xFFFFFFFF, true, 0.0, 0.0, 0, -1, -1},
        {"largest, no desktop", 0x7FFFFFFF, false, 1.0, 1.0, 1, 32767, 32767},
        {"smallest, no desktop", 0x80000000, false, 0.0, 0.0, 0, -32768, -32768},
        {"ordinary, no desktop", 2000, false, 1.0, 1.0, 1, 2000, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsStore store;
        Trace trace;
        SettingsApp app(trace);
        // Set before LoadSettings, which limits the positions against the desktop as it is at that
        // moment.
        if (c.desktop)
            platform::SetDesktopForTesting(platform::RECT{0, 0, 1280, 760}, 1280, 800);
        else  // a desktop of unknown size
            platform::SetDesktopForTesting(platform::RECT{0, 0, 0, 0}, 0, 0);
        for (const char* name : {"MusicVolume", "SfxVolume", "Muted", "PreferredX", "PreferredY"})
            store.setDword(app, name, c.stored);
        app.commandLineRead = true;
        app.LoadSettings();
        platform::ClearDesktopForTesting();
        EXPECT_DOUBLE_EQ(app.musicVolume, c.music);
        EXPECT_DOUBLE_EQ(app.soundVolume, c.sound);
        EXPECT_EQ(app.muteCount, c.mutes);
        EXPECT_EQ(app.preferredX, c.x);
        EXPECT_EQ(app.preferredY, c.y);

        // What is loaded is stored back as it was read.
        app.SaveSettings();
        // Adding 0.5 keeps a product just under a whole number from being cut to the one below:
        // 0.50 gives 50.5 and so 50, 1.0 gives 100.5 and so 100.
        EXPECT_EQ(store.dword(app, "MusicVolume"), int64_t(c.music * 100 + 0.5));
        EXPECT_EQ(store.dword(app, "Muted"), c.mutes);
    }
}

// A mute count at its limit stays there (and muted) instead of wrapping.
TEST(AppSettings, MuteCountStopsAtItsLimit)
{
    Trace trace;
    SettingsApp app(trace);
    app.muteCount = std::numeric_limits<int32_t>::max();
    app.automaticMuteCount = 0;
    // An automatic mute normally raises both counts. At the limit neither may move: if the
    // automatic one rose alone, the difference that SaveSettings takes for manual mutes would be
    // wrong.
    app.Mute(true);
    EXPECT_EQ(app.muteCount, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(app.automaticMuteCount, 0);
    EXPECT_TRUE(app.IsMuted());
    app.Unmute(false);
    EXPECT_EQ(app.muteCount, std::numeric_limits<int32_t>::max() - 1);
    EXPECT_TRUE(app.IsMuted());
}

TEST(AppSettings, SaveSettingsWritesEveryValueAndCountsOnlyManualMutes)
{
    SettingsStore store;
    Trace trace;
    SettingsApp app(trace);
    store.setDword(app, "Muted", 1);
    app.commandLineRead = true;
    app.LoadSettings();
    // The stored mute is a manual one; an automatic mute on top of it.
    app.Mute(true);
    // The count is now 2 with 1 of it automatic, so 2 - 1 = 1 manual mute is stored.
    app.SaveSettings();
    EXPECT_EQ(store.dword(app, "Muted"), 1);

    // Only the automatic mute remains.
    app.Unmute(false);
    app.musicVolume = 0.5;
    // 0.257 * 100 is 25.7 and is stored as 25: the volume is cut to a whole percentage, not
    // rounded.
    app.soundVolume = 0.257;
    app.windowed = false;
    app.preferredX = 33;
    app.preferredY = -1;
    app.SaveSettings();
    EXPECT_EQ(store.dword(app, "Muted"), 0);
    EXPECT_EQ(store.dword(app, "MusicVolume"), 50);
    EXPECT_EQ(store.dword(app, "SfxVolume"), 25);
    EXPECT_EQ(store.dword(app, "ScreenMode"), 1);
    EXPECT_EQ(store.dword(app, "PreferredX"), 33);
    EXPECT_EQ(store.dword(app, "PreferredY"), 0xFFFFFFFF);
    EXPECT_EQ(store.dword(app, "CustomCursors"), 0);
    EXPECT_EQ(store.dword(app, "WaitForVSync"), 0);
    EXPECT_EQ(store.dword(app, "InProgress"), 0);
}

TEST(AppSettings, InProgressIsMarkedUnlessScreenSaverOrPlayback)
{
    struct Case {
        const char* name;
        std::string commandLine;
        int64_t expected;
    };
    const Case cases[] = {
        {"plain run", "\"/bin/game\"", 1},
        {"screen saver", "\"/bin/game\" -screensaver", 0},
        // A played demo must leave the registry as it was.
        {"playback", "\"/bin/game\" -play -demofile=/nonexistent/x.dmo", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsStore store;
        ScopedCommandLine line(c.commandLine);
        ScopedExitHook exitHook;
        BoxRecorder boxes;
        Trace trace;
        SettingsApp app(trace);
        // Starting from 0 makes an expected 0 mean "left alone"; without it an untouched value
        // would read as -1.
        store.setDword(app, "InProgress", 0);
        try {
            app.Initialize();
        } catch (const ExitCalled&) {
            // The missing demo ends the playing run after the check.
        }
        EXPECT_EQ(store.dword(app, "InProgress"), c.expected);
    }
}

TEST(AppSettings, RegistryPrimitivesUseSubKeysAndTheirOwnTypes)
{
    SettingsStore store;
    Trace trace;
    SettingsApp app(trace);
    // The part before the backslash names a sub-key below the app's own key, and the rest names
    // the value.
    EXPECT_TRUE(app.RegistryWriteString("Test3D\\FailureReason", "none"));
    EXPECT_TRUE(app.RegistryWriteBoolean("Flag", true));

    platform::DWORD type = 0;
    uint8_t data[16] = {};
    platform::DWORD length = sizeof data;
    ASSERT_TRUE(app.RegistryRead("Test3D\\FailureReason", &type, data, &length));
    EXPECT_EQ(type, platform::REG_SZ);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), length), "none");   // no terminator stored

    bool flag = false;
    EXPECT_TRUE(app.RegistryReadBool("Flag", &flag));
    EXPECT_TRUE(flag);
    EXPECT_FALSE(app.RegistryReadBool("Test3D\\FailureReason", &flag));   // not a number

    // A buffer too small fails and tells the size.
    length = 2;
    // The length holds the buffer's capacity going in and the value's size coming out, so it has
    // to be set again before each read.
    EXPECT_FALSE(app.RegistryRead("Test3D\\FailureReason", &type, data, &length));
    // Only the current user's key exists.
    length = sizeof data;
    EXPECT_FALSE(app.RegistryRead("Flag", &type, data, &length, reinterpret_cast<platform::HKEY>(0x80000002u)));

    // The name is a UTF-16 string here, while the read and write calls take narrow ones; both
    // reach the same value.
    app.RegistryErase(u"Flag");
    EXPECT_FALSE(app.RegistryReadBool("Flag", &flag));

    // Without a registry key nothing is read or written.
    app.registryKey.clear();
    EXPECT_FALSE(app.RegistryWriteBoolean("Flag", true));
    app.registryKey = "VivraTests\\" + app.productName;
    // With a key set again the value is still absent, so the refused write left nothing behind.
    EXPECT_FALSE(app.RegistryReadBool("Flag", &flag));
}

TEST(AppSettings, AccelerationConfirmationWritesIs3DOnlyOnYes)
{
    // The recorder gives the answer passed to it, so both branches run without a real dialog.
    for (int answer : {platform::IDYES, platform::IDNO}) {
        SCOPED_TRACE(answer);
        SettingsStore store;
        BoxRecorder boxes(answer);
        Trace trace;
        SettingsApp app(trace);
        auto* display = new testing_support::FakeDisplay(&app, trace);
        app.display = display;
        display->is3D = true;
        app.accelerationSwitched = true;
        app.ConfirmHardwareAcceleration();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        // Answering no leaves the value missing, which reads as -1, and does not store a 0.
        EXPECT_EQ(store.dword(app, "Is3D"), answer == platform::IDYES ? 1 : -1);
        // Answering no also switches the display itself back from 3D.
        EXPECT_EQ(display->is3D, answer == platform::IDYES);
    }
}

} // namespace settings_test
