// Demo recording and playback: the record encodings and the file, the checks
// a demo file must pass, playback with its keys and dialogs, broken and
// hostile demos, and a whole run recorded and replayed.
#include "engine/app/DemoDialogs.h"
#include "engine/util/Folders.h"
#include "platform/command_line.h"
#include "platform/registry.h"
#include "platform/time.h"
#include "support/demo_support.h"
#include "support/env_guard.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace demo_test {

using testing_support::BoxRecorder;
using testing_support::DemoBody;
using testing_support::DemoFileBytes;
using testing_support::EnvGuard;
using testing_support::ExitCalled;
using testing_support::ScopedExitHook;
using testing_support::SettingsApp;
using testing_support::TempDir;
using testing_support::Trace;

namespace {

// Turns bytes into text such as "EF BF", so that a failed comparison shows readable byte values.
// Empty input gives an empty string, which the case of a message that leaves no record relies on.
std::string hex(const std::string& bytes)
{
    std::string out;
    // Two digits, a space and the terminating null fill the four bytes exactly.
    char text[4];
    // The unsigned type matters: a plain char holding 0xEF may be negative and would print as
    // FFFFFFEF, cut to fit the array.
    for (unsigned char c : bytes) {
        std::snprintf(text, sizeof text, "%02X ", c);
        out += text;
    }
    if (!out.empty())
        out.pop_back();
    return out;
}

using testing_support::message;
using testing_support::pointer;

// A playing application over the given demo bytes (checked by OpenDemoFile).
struct Player {
    // Wraps the body in a file that carries the application's own product version, since
    // OpenDemoFile refuses one made for another version. Playback is switched on even if opening
    // failed, so a test that depends on the file checks opened first.
    explicit Player(const std::string& body, std::uint32_t totalUpdates = 100)
        : app(trace)
    {
        DemoFileBytes file;
        file.productVersion = app.productVersion;
        file.totalUpdates = totalUpdates;
        file.body = body;
        testing_support::write_bytes(dir / "play.dmo", file.bytes());
        app.demoFileName = dir / "play.dmo";
        std::string error;
        opened = app.OpenDemoFile(error);
        app.playingDemo = true;
    }
    // The order of these members counts: the application is built on the trace and is destroyed
    // before both the trace and the folder that holds its demo.
    TempDir dir;
    Trace trace;
    SettingsApp app;
    bool opened = false;
};

// A recording application; the file it writes when it ends goes to a folder
// of the test's own, not the program's folder that every test process shares.
struct Recorder {
    // Sets the recording state directly instead of through a command line; tests then call the
    // record methods and look at demoBuffer.
    Recorder() : app(trace)
    {
        app.demoFileName = dir / "rec.dmo";
        app.recordingDemo = true;
    }
    // Declared before the application so that it outlives it: the demo file is written while the
    // application is being destroyed, and the folder must still exist then.
    TempDir dir;
    Trace trace;
    SettingsApp app;
};

} // namespace

// Encoding --------------------------------------------------------------------------------

TEST(AppDemo, IdleStretchGetsFillersBeforeTheRecord)
{
    // A record holds its distance from the one before in a small field, so the 40 idle updates
    // have to be split. The records take 10, 10 and 18 bits; these 38 bits are packed without gaps
    // and fill five bytes, with two zero bits at the end.
    Recorder recorder;
    SettingsApp& app = recorder.app;
    app.updateCount = 40;
    app.RecordQueuedMessage(message(platform::WM_KEYDOWN, 0x41));
    // Two fillers of 15 (long, type 31), then the key-down with a delta of 10.
    EXPECT_EQ(hex(testing_support::buffer_bytes(app.demoBuffer)), "EF BF AF 46 10");
    EXPECT_EQ(app.recordCount, 2);
}

// A short move stores signed six-bit steps from the last position, while a long one stores the
// absolute position in two twelve-bit fields. A button record has no position of its own, so a
// press somewhere new is preceded by a move.
TEST(AppDemo, PointerMovesAreShortBelowThirtyTwoAndClampedToTwelveBits)
{
    struct Case {
        const char* name;
        int fromX, fromY;
        platform::MSG msg;
        std::string expected;
    };
    // Negative values are given as unsigned numbers of which the field keeps the low bits: -31 in
    // six bits is 100001. In the button records the first bit is 1 for a press and 0 for a
    // release; the three bits after it tell left (1), right (-1) and middle (3) apart, with 2 for
    // a left double-click.
    const Case cases[] = {
        {"31 px: short", 0, 0, pointer(platform::WM_MOUSEMOVE, 31, 0),
         DemoBody().shortRecord(0, 0).bits(31, 6).bits(0, 6).bytes()},
        {"32 px: long", 0, 0, pointer(platform::WM_MOUSEMOVE, 32, 0),
         DemoBody().longRecord(0, 0).bits(32, 12).bits(0, 12).bytes()},
        {"back by 31", 40, 40, pointer(platform::WM_MOUSEMOVE, 9, 40),
         DemoBody().shortRecord(0, 0).bits(uint32_t(-31), 6).bits(0, 6).bytes()},
        {"drag to x = -5", 100, 100, pointer(platform::WM_MOUSEMOVE, -5, 100),
         DemoBody().longRecord(0, 0).bits(0, 12).bits(100, 12).bytes()},
        {"beyond 4095", 4000, 10, pointer(platform::WM_MOUSEMOVE, 5000, 10),
         DemoBody().longRecord(0, 0).bits(4095, 12).bits(10, 12).bytes()},
        {"no move, a right press", 7, 7, pointer(platform::WM_RBUTTONDOWN, 7, 7),
         DemoBody().shortRecord(0, 1).bits(1, 1).bits(uint32_t(-1), 3).bytes()},
        {"move then left double-click", 0, 0, pointer(platform::WM_LBUTTONDBLCLK, 1, 2),
         DemoBody().shortRecord(0, 0).bits(1, 6).bits(2, 6).shortRecord(0, 1).bits(1, 1).bits(2, 3).bytes()},
        {"middle release", 0, 0, pointer(platform::WM_MBUTTONUP, 0, 0),
         DemoBody().shortRecord(0, 1).bits(0, 1).bits(3, 3).bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each case keeps the buffer down to the records of that one message.
        Recorder recorder;
        SettingsApp& app = recorder.app;
        // Stands for the position the last recorded move left behind; both the choice between
        // short and long and the size of the step depend on it.
        app.demoLastX = c.fromX;
        app.demoLastY = c.fromY;
        app.RecordQueuedMessage(c.msg);
        EXPECT_EQ(hex(testing_support::buffer_bytes(app.demoBuffer)), hex(c.expected));
    }

    // The next move is taken from the clamped position.
    Recorder recorder;
    SettingsApp& app = recorder.app;
    app.demoLastX = 100;
    app.RecordQueuedMessage(pointer(platform::WM_MOUSEMOVE, -5, 0));
    app.RecordQueuedMessage(pointer(platform::WM_MOUSEMOVE, 20, 0));
    // The second move is a step of 20 from the clamped 0. Measured from the raw -5 it would be
    // stored as 25, and playback, which only knows the 0, would end up at x = 25.
    EXPECT_EQ(hex(testing_support::buffer_bytes(app.demoBuffer)),
              hex(DemoBody().longRecord(0, 0).bits(0, 12).bits(0, 12).shortRecord(0, 0).bits(20, 6).bits(0, 6).bytes()));
}

TEST(AppDemo, OtherMessagesGiveTheirLongRecords)
{
    // The wheel case holds -240 in the high word, two notches of 120, and is stored as -2. Its
    // cast to 16 bits before the shift keeps the sign from filling the bits above that word. The
    // character 0x0416 does not fit in a byte and takes 16 bits after a set flag. The timer
    // message must leave the buffer empty.
    const std::pair<platform::MSG, std::string> cases[] = {
        {message(platform::WM_SYSKEYUP, platform::VK_MENU), DemoBody().longRecord(0, 4).bits(0x12, 8).bytes()},
        {message(platform::WM_CHAR, 0x0416), DemoBody().longRecord(0, 5).bits(1, 1).bits(0x0416, 16).bytes()},
        {message(platform::WM_SIZE, platform::SIZE_MINIMIZED), DemoBody().longRecord(0, 2).byte(1).bytes()},
        {message(platform::WM_CLOSE), DemoBody().longRecord(0, 6).bytes()},
        {message(platform::WM_ACTIVATEAPP, 0), DemoBody().longRecord(0, 1).bits(0, 1).bytes()},
        {message(platform::WM_MOUSEWHEEL, platform::WPARAM(uint16_t(-240)) << 16),
         DemoBody().longRecord(0, 21).bits(uint32_t(-2), 8).bytes()},
        {message(platform::WM_TIMER), ""},
    };
    for (const auto& [msg, expected] : cases) {
        SCOPED_TRACE(msg.message);
        Recorder recorder;
        SettingsApp& app = recorder.app;
        app.RecordQueuedMessage(msg);
        EXPECT_EQ(hex(testing_support::buffer_bytes(app.demoBuffer)), hex(expected));
    }
}

// The application lives in an inner scope because its destruction writes the file. What the
// comparison needs, the seed, the version and the body, is copied out before that.
TEST(AppDemo, WrittenFileHasItsHeaderMarkersAndBody)
{
    TempDir dir;
    std::string expectedBody;
    std::uint32_t seed = 0;
    std::string version;
    {
        Trace trace;
        SettingsApp app(trace);
        app.demoFileName = dir / "rec.dmo";
        app.recordingDemo = true;
        app.randomSeed = seed = 0xA1B2C3D4;
        version = app.productVersion;
        app.demoMarkers.push_back({"boss", 300});
        app.updateCount = 3;
        app.RecordQueuedMessage(message(platform::WM_KEYDOWN, 0x41));
        // No message is recorded after update 3, so the 77 in the file can only come from the
        // update count at the end. The idle tail adds no filler to the body; the total alone tells
        // how long the run lasted.
        app.updateCount = 77;
        expectedBody = testing_support::buffer_bytes(app.demoBuffer);
    }
    DemoFileBytes expected;
    expected.seed = seed;
    expected.productVersion = version;
    expected.markers = {{"boss", 300}};
    expected.totalUpdates = 77;
    expected.body = expectedBody;
    const std::string bytes = testing_support::read_bytes(dir / "rec.dmo");
    // The first eight bytes are also spelled out by hand: 0x42BEEF78 and the format version 2,
    // both with the lowest byte first. An error made alike by the writer and by DemoFileBytes
    // would pass the full comparison below.
    EXPECT_EQ(hex(bytes.substr(0, 8)), "78 EF BE 42 02 00 00 00");
    EXPECT_EQ(hex(bytes), hex(expected.bytes()));
    // With an empty version the comparison above would hold without showing that the version is
    // stored at all.
    EXPECT_FALSE(version.empty());
}

// The file's checks ------------------------------------------------------------------------

TEST(AppDemo, OpenDemoFileRefusesBrokenFiles)
{
    TempDir dir;
    Trace trace;
    SettingsApp app(trace);
    const std::string body = DemoBody().longRecord(0, 31).bytes();
    // Builds a new valid file on each call, so that a case breaks one thing and its refusal can
    // have no other cause.
    const auto good = [&] {
        DemoFileBytes file;
        file.productVersion = app.productVersion;
        file.markers = {{"a", 5}, {"b", 9}};
        file.totalUpdates = 20;
        file.body = body;
        return file;
    };
    struct Case {
        const char* name;
        std::function<std::string()> bytes;
        std::string error;
    };
    const std::string invalid = "Invalid demo file.";
    const Case cases[] = {
        {"bad signature", [&] { auto f = good(); f.signature = 0x42BEEF79; return f.bytes(); }, invalid},
        {"too short for a header", [&] { return good().bytes().substr(0, 6); }, invalid},
        {"other version",
         [&] {
             auto f = good();
             f.productVersion = "9.9";
             return f.bytes();
         },
         "This demo file appears to be for '9.9'"},
        {"version text past the end",
         [&] {
             // The first twelve bytes are kept, and the version text that follows claims a length
             // of 0x7FFF, or 32767, with three characters behind it.
             std::string bytes = good().bytes().substr(0, 12);
             // The two literals must stay apart: joined into one, the hex escape would also take
             // in the digit 1 and no longer fit in a char.
             return bytes + "\xFF\x7F" + "1.0";
         },
         invalid},
        {"marker block as long as the rest",
         [&] {
             // Each marker takes a two-byte length, one character and a four-byte update. With a
             // body of two bytes the claimed length is 4 + 14 + 4 + 2 = 24, so the block would
             // swallow the total and the body as well.
             auto f = good();
             // The rest after L: the block, total updates and the body.
             f.blockLengthOverride = 4 + 2 * (2 + 1 + 4) + 4 + long(body.size());
             return f.bytes();
         },
         invalid},
        {"fewer markers than counted",
         [&] {
             auto f = good();
             // The block itself still holds two markers, so reading the third would run past its
             // end.
             f.markerCountOverride = 3;
             return f.bytes();
         },
         invalid},
        {"no body",
         [&] {
             auto f = good();
             f.body.clear();
             return f.bytes();
         },
         invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::write_bytes(dir / "x.dmo", c.bytes());
        app.demoFileName = dir / "x.dmo";
        // One application serves all cases, so markers left by an earlier file must not be carried
        // into the next.
        app.demoMarkers.clear();
        std::string error;
        EXPECT_FALSE(app.OpenDemoFile(error));
        EXPECT_EQ(error, c.error);
    }
    app.demoFileName = dir / "missing.dmo";
    std::string error;
    EXPECT_FALSE(app.OpenDemoFile(error));
    // The division binds tighter than the plus, so the path is joined first and the message ends
    // with the full path.
    EXPECT_EQ(error, "Demo file not found: " + dir / "missing.dmo");

    // The good file opens, with its markers, total and seed.
    testing_support::write_bytes(dir / "x.dmo", good().bytes());
    app.demoFileName = dir / "x.dmo";
    app.demoMarkers.clear();
    ASSERT_TRUE(app.OpenDemoFile(error));
    ASSERT_EQ(app.demoMarkers.size(), 2u);
    EXPECT_EQ(app.demoMarkers[1].name, "b");
    EXPECT_EQ(app.demoMarkers[1].update, 9);
    EXPECT_EQ(app.demoTotalUpdates, 20);
    // The test gives the file no seed of its own; 1234 is what DemoFileBytes fills in.
    EXPECT_EQ(app.randomSeed, 1234u);
}

// The key record is due two updates after the start: feeding at update 0 must leave it in the
// stream, and feeding again at update 2 must apply it.
TEST(AppDemo, VersionOneFilePlays)
{
    TempDir dir;
    Trace trace;
    SettingsApp app(trace);
    DemoFileBytes file;
    file.version = 1;
    file.productVersion = app.productVersion;
    file.totalUpdates = 5;
    file.body = DemoBody().longRecord(2, 3).bits(0x41, 8).bytes();
    testing_support::write_bytes(dir / "v1.dmo", file.bytes());
    app.demoFileName = dir / "v1.dmo";
    std::string error;
    ASSERT_TRUE(app.OpenDemoFile(error)) << error;
    app.playingDemo = true;
    app.FeedDemoRecords();
    EXPECT_TRUE(app.manager->calls.empty());
    app.updateCount = 2;
    app.FeedDemoRecords();
    EXPECT_EQ(app.manager->calls, std::vector<std::string>{"HandleKeyDown 0x41"});
}

// Playback ------------------------------------------------------------------------------------

TEST(AppDemo, PlaybackAppliesEveryInputRecordAtItsUpdate)
{
    // A delta counts from the record before, not from the start. The first three records are due
    // at update 0; the single delta of 1 moves everything from there on to update 1, although the
    // later records all carry 0.
    const std::string body = DemoBody()
                                 .longRecord(0, 0).bits(100, 12).bits(50, 12)
                                 .shortRecord(0, 0).bits(uint32_t(-3), 6).bits(4, 6)
                                 .shortRecord(0, 1).bits(1, 1).bits(uint32_t(-2), 3)
                                 .longRecord(1, 7)
                                 .longRecord(0, 21).bits(uint32_t(-1), 8)
                                 .longRecord(0, 4).bits(0x41, 8)
                                 .longRecord(0, 5).bits(1, 1).bits(0x0416, 16)
                                 .longRecord(0, 8)
                                 .longRecord(0, 1).bits(0, 1)
                                 .longRecord(0, 23).byte(0).byte(60)
                                 .longRecord(0, 9)
                                 .bytes();
    Player player(body);
    ASSERT_TRUE(player.opened);
    SettingsApp& app = player.app;
    app.FeedDemoRecords();
    // The small move adds -3 and 4 to 100,50 and gives 97,54. The press carries no position and is
    // reported where that move ended.
    EXPECT_EQ(app.manager->calls,
              (std::vector<std::string>{"HandlePointerMove 100,50", "HandlePointerMove 97,54", "HandlePointerDown 97,54,-2"}));
    app.manager->calls.clear();
    app.updateCount = 1;
    app.FeedDemoRecords();
    // Six calls come from eight records: losing the focus also releases the held buttons, while
    // the records of types 7, 23 and 9 make no call. The display and loading records show in the
    // fields checked below.
    EXPECT_EQ(app.manager->calls,
              (std::vector<std::string>{"HandleWheel -1", "HandleKeyUp 0x41", "HandleChar 0x416", "HandlePointerExit",
                                        "OnAppFocusLost", "ReleaseHeldButtons"}));
    EXPECT_FALSE(app.pointerInside);
    EXPECT_FALSE(app.active);
    EXPECT_FALSE(app.windowed);
    EXPECT_EQ(app.refreshRate, 60);
    EXPECT_TRUE(app.demoLoadingComplete);
}

TEST(AppDemo, PlaybackKeysChangeSpeedTargetsAndVolumes)
{
    // The filler is there because a file without a body is refused. At 10 ms an update, the 10000
    // updates make a demo of 100 s.
    Player player(DemoBody().longRecord(15, 31).bytes(), 10000);
    SettingsApp& app = player.app;
    app.updateCount = 100;
    app.OnPlaybackChar('+');
    EXPECT_DOUBLE_EQ(app.updateMultiplier, 1.5);
    app.OnPlaybackChar('-');
    EXPECT_DOUBLE_EQ(app.updateMultiplier, 1.0);
    app.OnPlaybackChar('-');
    app.OnPlaybackChar('=');
    EXPECT_DOUBLE_EQ(app.updateMultiplier, 1.0);

    // 120 s back from the end of a 100 s demo: behind the start, no effect.
    app.OnPlaybackChar('4');
    // The digit keys aim at a time before the end: 120 s are 12000 updates, which gives -2000
    // here, and the 5 s of the next key are 500 updates. The target is stored even when it is
    // negative.
    EXPECT_EQ(app.fastForwardTarget, 10000 - 12000);
    app.OnPlaybackChar('9');
    EXPECT_EQ(app.fastForwardTarget, 10000 - 500);
    app.OnPlaybackChar('0');
    EXPECT_EQ(app.fastForwardTarget, 10000);
    app.OnPlaybackChar('n');
    // A single step is a fast-forward to the very next update, 100 + 1.
    EXPECT_EQ(app.fastForwardTarget, 101);
    EXPECT_TRUE(app.singleStep);
    app.OnPlaybackChar('M');
    EXPECT_TRUE(app.runToEnd);
    app.OnPlaybackChar('p');
    EXPECT_TRUE(app.paused);
    app.OnPlaybackChar('P');
    EXPECT_FALSE(app.paused);

    // Two different volumes, so that restoring them in the wrong order would show.
    app.musicVolume = 0.7;
    app.soundVolume = 0.3;
    app.OnPlaybackChar('S');
    EXPECT_EQ(app.musicVolume, 0.0);
    EXPECT_EQ(app.soundVolume, 0.0);
    app.OnPlaybackChar('s');
    EXPECT_DOUBLE_EQ(app.musicVolume, 0.7);
    EXPECT_DOUBLE_EQ(app.soundVolume, 0.3);
}

// The fake clock never advances, so ordinary playback has no update due and progress beyond the
// first updates has to come from the fast-forward.
TEST(AppDemo, FastForwardRunsToTheTargetAndNearTheStartDoesNothing)
{
    platform::FakeClock clock(1000000);
    platform::ScopedClock scoped(clock);
    // A key at update 40, then nothing until the end at 60.
    Player player(DemoBody().longRecord(15, 31).longRecord(15, 31).longRecord(10, 3).bits(0x41, 8).bytes(), 60);
    SettingsApp& app = player.app;
    app.loadingCompletionHandled = false;

    // The target becomes 60 - 12000, far behind the current update, and must not start a
    // fast-forward.
    app.OnPlaybackChar('4');
    bool updated = false;
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(app.LoopStep(&updated));
    EXPECT_LT(app.updateCount, 3);   // the clock stood still: no update was due

    app.OnPlaybackChar('0');
    // Twenty steps have to cover nearly 60 updates, so a step must run several updates while it
    // catches up. The limit also ends the loop if the target is never reached.
    for (int i = 0; i < 20 && app.updateCount < 60; ++i)
        ASSERT_TRUE(app.LoopStep(&updated));
    EXPECT_EQ(app.updateCount, 60);
    EXPECT_EQ(app.manager->calls, std::vector<std::string>{"HandleKeyDown 0x41"});
    // Caught up: the fast-forward mute is gone again.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(app.LoopStep(&updated));
    EXPECT_FALSE(app.mutedForFastForward);
    EXPECT_EQ(app.muteCount, 0);
}

TEST(AppDemo, UserCloseEndsReadingFromTheDemo)
{
    ScopedExitHook exitHook;
    Player player(DemoBody().longRecord(0, 11).bits(0, 1).bytes());
    SettingsApp& app = player.app;
    app.registryKey = "VivraTests\\" + app.productName;
    // The player closes the window: only the close is dispatched.
    app.inputQueue.push_back(message(platform::WM_KEYDOWN, 0x41));
    // The key was queued first and is still dropped, because live input other than the close has
    // no place in a playback.
    app.inputQueue.push_back(message(platform::WM_CLOSE));
    app.ProcessQueuedMessages(false);
    EXPECT_TRUE(app.demoClosedByUser);
    EXPECT_TRUE(app.manager->calls.empty());

    // Both values of the flag must give the same answers: it is the user's close that ends reading
    // from the demo, not the state of the shutdown. Reads then fail, writes report success and
    // synchronised data keeps the caller's bytes.
    for (bool shutDown : {true, false}) {
        SCOPED_TRACE(shutDown);
        app.shutDown = shutDown;
        platform::DWORD type = 0;
        uint8_t data[4] = {1, 2, 3, 4};
        platform::DWORD length = sizeof data;
        EXPECT_FALSE(app.RegistryRead("Value", &type, data, &length));
        EXPECT_TRUE(app.RegistryWriteBoolean("Value", true));
        Vivra::Buffer file;
        EXPECT_FALSE(app.ReadFileThroughDemo("/etc/hostname", file, false));
        Vivra::Buffer buffer;
        buffer.WriteByte(7);
        app.SyncDemoData(buffer);
        EXPECT_EQ(testing_support::buffer_bytes(buffer), "\x07");
    }
}

TEST(AppDemo, RecordedRegistryValueNeverPassesTheCallersBuffer)
{
    // All 5000 bytes are really in the stream, so the record itself is valid and only the caller's
    // buffer of four is too small.
    const std::string big(5000, '\xAB');
    Player player(DemoBody()
                      .longRecord(0, 11).bits(1, 1).longValue(platform::REG_BINARY).longValue(5000).raw(big)
                      .longRecord(0, 11).bits(1, 1).longValue(platform::REG_DWORD).longValue(4)
                      .byte(0x2A).byte(0).byte(0).byte(0)
                      .bytes());
    SettingsApp& app = player.app;
    app.registryKey = "VivraTests\\" + app.productName;
    platform::DWORD type = 0;
    uint8_t data[4] = {1, 2, 3, 4};
    platform::DWORD length = sizeof data;
    // The read fails but reports the needed length of 5000, and the caller's bytes stay as they
    // were. The record holds no value name, so answers are matched by the order of the calls
    // alone.
    EXPECT_FALSE(app.RegistryRead("Big", &type, data, &length));
    EXPECT_EQ(length, 5000u);
    EXPECT_EQ(data[0], 1);
    EXPECT_EQ(data[3], 4);
    // The stream stays in step: the next record reads whole.
    int32_t value = 0;
    EXPECT_TRUE(app.RegistryReadInteger("Small", &value));
    EXPECT_EQ(value, 42);
}

// A mismatch shows one message box and then ends the program. The exit hook turns that exit into
// an ExitCalled exception, which lets the test look at the application afterwards.
TEST(AppDemo, RecordsThatDoNotFitEndPlaybackAsInvalid)
{
    struct Case {
        const char* name;
        std::string body;
        std::function<void(SettingsApp&)> act;
    };
    const auto registryRead = [](SettingsApp& app) {
        platform::DWORD type = 0;
        uint8_t data[4] = {};
        platform::DWORD length = sizeof data;
        app.RegistryRead("Value", &type, data, &length);
    };
    // The records are wrong in their type, their update or their length. The cut pointer record,
    // for example, needs 10 + 24 = 34 bits, but its 20 bits are padded to only 24.
    const Case cases[] = {
        {"key-down met by a registry read", DemoBody().longRecord(0, 3).bits(0x41, 8).bytes(), registryRead},
        {"registry record not due yet", DemoBody().longRecord(3, 11).bits(0, 1).bytes(), registryRead},
        {"registry length past the end",
         DemoBody().longRecord(0, 11).bits(1, 1).longValue(4).longValue(100000).raw("abc").bytes(), registryRead},
        {"data length past the end", DemoBody().longRecord(0, 18).longValue(64).raw("short").bytes(),
         [](SettingsApp& app) {
             Vivra::Buffer buffer;
             app.SyncDemoData(buffer);
         }},
        {"negative file length", DemoBody().longRecord(0, 15).bits(1, 1).longValue(-8).raw("abcdefgh").bytes(),
         [](SettingsApp& app) {
             Vivra::Buffer buffer;
             app.ReadFileThroughDemo("x", buffer, false);
         }},
        {"unknown type reached by the feed", DemoBody().longRecord(0, 10).raw("xx").bytes(),
         [](SettingsApp& app) { app.FeedDemoRecords(); }},
        {"a primitive's record reached by the feed", DemoBody().longRecord(0, 12).bits(1, 1).raw("x").bytes(),
         [](SettingsApp& app) { app.FeedDemoRecords(); }},
        {"pointer record cut short", DemoBody().longRecord(0, 0).bits(5, 10).bytes(),
         [](SettingsApp& app) { app.FeedDemoRecords(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedExitHook exitHook;
        BoxRecorder boxes;
        Player player(c.body);
        ASSERT_TRUE(player.opened);
        player.app.registryKey = "VivraTests\\" + player.app.productName;
        try {
            c.act(player.app);
            // Reached only when the call returns normally; it fails the test and leaves it at
            // once.
            FAIL() << "no exit";
        } catch (const ExitCalled& exit) {
            EXPECT_EQ(exit.code, 0);
        }
        EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Invalid demo file."});
        EXPECT_TRUE(player.app.demoInvalid);
        // Nothing more is read.
        player.app.FeedDemoRecords();
        // Once the demo is marked invalid, a read returns false without a second exit, which would
        // escape here as an uncaught exception.
        platform::DWORD type = 0;
        platform::DWORD length = 0;
        EXPECT_FALSE(player.app.RegistryRead("Value", &type, nullptr, &length));
    }
}

TEST(AppDemo, LastByteBitsAreNotARecord)
{
    // Six bits of a record followed by two zero bits: the feed ends quietly.
    Player player(DemoBody().longRecord(0, 6).bytes());
    player.app.FeedDemoRecords();
    EXPECT_TRUE(player.app.shutDown.load());   // the close record ran
    Player quiet(DemoBody().longRecord(0, 31).bytes());
    quiet.app.FeedDemoRecords();
    platform::DWORD type = 0;
    uint8_t data[4] = {};
    platform::DWORD length = sizeof data;
    quiet.app.registryKey = "VivraTests\\" + quiet.app.productName;
    // A read after the last record just fails. Running out of records is a normal end, unlike a
    // record that does not fit, so the demo is not marked invalid.
    EXPECT_FALSE(quiet.app.RegistryRead("Value", &type, data, &length));
    EXPECT_FALSE(quiet.app.demoInvalid);
}

TEST(AppDemo, TransferResultsGoToTheirOwnTransfer)
{
    Recorder recording;
    SettingsApp& recorder = recording.app;
    // The text given with status 2 is not kept: on playback it comes back empty and replaces what
    // the caller had.
    recorder.RecordHttpResult(7, 2, "ignored while running");
    recorder.updateCount = 3;
    recorder.RecordHttpResult(7, 0, "<html>ok</html>");
    Player player(testing_support::buffer_bytes(recorder.demoBuffer));
    SettingsApp& app = player.app;
    uint8_t status = 99;
    std::string text = "before";
    // The identifier is compared before the record is taken, so asking for transfer 8 leaves the
    // result for transfer 7 in place.
    EXPECT_FALSE(app.ReadHttpResult(8, &status, &text));   // another transfer: left pending
    ASSERT_TRUE(app.ReadHttpResult(7, &status, &text));
    EXPECT_EQ(status, 2);
    EXPECT_EQ(text, "");
    EXPECT_FALSE(app.ReadHttpResult(7, &status, &text));   // not due yet
    app.updateCount = 3;
    ASSERT_TRUE(app.ReadHttpResult(7, &status, &text));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(text, "<html>ok</html>");
}

// Dialogs -----------------------------------------------------------------------------------

namespace {

// Answers the playback dialogs from its fields and notes what it was shown. A choice of -1 or a
// null answer stands for cancel, and both are the defaults.
class ScriptedDialogs : public Vivra::DemoDialogPresenter {
public:
    // Installing returns the presenter that was active before. The destructor puts it back, so
    // later tests do not call into a destroyed object.
    ScriptedDialogs() : m_previous(Vivra::SetDemoDialogPresenter(this)) {}
    ~ScriptedDialogs() override { Vivra::SetDemoDialogPresenter(m_previous); }
    int ChooseListItem(const std::string& title, const std::vector<std::string>& items) override
    {
        titles.push_back(title);
        shownItems = items;
        return choice;
    }
    bool EditText(const std::string& title, const std::string& initial, std::string* text) override
    {
        titles.push_back(title);
        shownText = initial;
        if (!answer)
            return false;
        *text = answer;
        return true;
    }
    std::vector<std::string> titles;
    std::vector<std::string> shownItems;
    std::string shownText;
    int choice = -1;
    const char* answer = nullptr;

private:
    // Declared last, so that the other fields are ready by the time its initialiser installs this
    // object.
    Vivra::DemoDialogPresenter* m_previous;
};

} // namespace

TEST(AppDemo, MarkerListShowsTheMarkersAheadWithTheirTimeToTheEnd)
{
    ScriptedDialogs dialogs;
    Player player(DemoBody().longRecord(15, 31).bytes(), 400000);
    SettingsApp& app = player.app;
    app.demoMarkers = {{"start", 10}, {"cave", 1000}, {"boss", 36000}};
    // The marker at update 10 already lies behind, so it is left out of the list.
    app.updateCount = 500;
    dialogs.choice = 1;
    app.OnPlaybackChar('L');
    EXPECT_EQ(dialogs.titles, std::vector<std::string>{"Marker List"});
    // (400000 - 1000) x 10 ms = 3990 s; (400000 - 36000) x 10 ms = 3640 s.
    EXPECT_EQ(dialogs.shownItems, (std::vector<std::string>{"cave (01:06:30)", "boss (01:00:40)"}));
    // The choice counts within the list as shown: entry 1 there is "boss", while index 1 in
    // demoMarkers would be "cave" at 1000.
    EXPECT_EQ(app.fastForwardTarget, 36000);

    dialogs.choice = -1;
    app.fastForwardTarget = 0;
    app.OnPlaybackChar('l');
    EXPECT_EQ(app.fastForwardTarget, 0);
    EXPECT_EQ(Vivra::DemoMarkerText("x", 0, 100, 10), "x (00:00:01)");
}

TEST(AppDemo, JumpToTimeKeepsItsTextAndTargetsTheTimeLeft)
{
    TempDir config;
    EnvGuard env;
    // The entered text is kept in the registry, whose file lies below this folder; setting the
    // variable first keeps the test out of the user's own settings.
    env.set("XDG_CONFIG_HOME", config.path());
    ScriptedDialogs dialogs;
    Player player(DemoBody().longRecord(15, 31).bytes(), 100000);
    SettingsApp& app = player.app;
    app.registryKey = "VivraTests\\" + app.productName;
    dialogs.answer = "1:30";
    app.OnPlaybackChar('J');
    // 90 s left: 100000 - 91 x 1000 / 10.
    EXPECT_EQ(app.fastForwardTarget, 100000 - 9100);
    EXPECT_EQ(dialogs.shownText, "");

    dialogs.answer = nullptr;
    app.fastForwardTarget = 0;
    app.OnPlaybackChar('j');
    EXPECT_EQ(dialogs.shownText, "1:30");   // kept, although a demo plays
    EXPECT_EQ(app.fastForwardTarget, 0);    // cancelled

    // Empty or unreadable parts count as 0, and a sign applies only to its own part: "-1:30" is
    // -60 + 30 = -30.
    const std::pair<const char*, int64_t> texts[] = {
        {"", 0}, {"45", 45}, {"2:00:05", 7205}, {"1::", 3600}, {"x:10", 10}, {"-1:30", -30}};
    for (const auto& [text, seconds] : texts)
        EXPECT_EQ(Vivra::ParseDemoJumpSeconds(text), seconds) << text;
    // Only 500 characters count: the ":9" after them is never read.
    EXPECT_EQ(Vivra::ParseDemoJumpSeconds(std::string(499, '0') + "7:9"), 7);
}

// No scripted presenter is installed here, so the default one answers. The marker at 500 lies
// ahead, which gives the list something to offer, yet neither key may set a target.
TEST(AppDemo, HeadlessDialogsAnswerCancel)
{
    Player player(DemoBody().longRecord(15, 31).bytes(), 1000);
    SettingsApp& app = player.app;
    app.demoMarkers = {{"m", 500}};
    app.OnPlaybackChar('L');
    app.OnPlaybackChar('J');
    EXPECT_EQ(app.fastForwardTarget, 0);
}

} // namespace demo_test
