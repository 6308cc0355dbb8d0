#include "platform/bass.h"

#include "platform/audio/mixer.h"
#include "platform/platform_log.h"
#include "platform/stub_exports.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bass_test {


namespace {

using namespace platform::bass;
using Frames = std::vector<std::int16_t>;

std::string Le32(std::uint32_t v)
{
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}

// 16-bit mono at 44,100 Hz: each sample plays as one frame on both sides.
std::string MonoWave(const std::vector<std::int16_t>& samples)
{
    std::string data;
    for (std::int16_t s : samples)
        data += std::string{char(std::uint16_t(s) & 0xFF), char(std::uint16_t(s) >> 8)};
    // The explicit length 4 keeps the zero bytes, at which a plain literal would end. The fields
    // are tag 1, one channel, 44100 frames and 44100 * 2 = 88200 bytes a second, 2 bytes a frame
    // and 16 bits.
    const std::string fmt = std::string("\x01\x00\x01\x00", 4) + Le32(44100) + Le32(88200) + std::string("\x02\x00\x10\x00", 4);
    const std::string chunks = "fmt " + Le32(16) + fmt + "data" + Le32(std::uint32_t(data.size())) + data;
    return "RIFF" + Le32(std::uint32_t(4 + chunks.size())) + "WAVE" + chunks;
}

// The stand-in as the engine reaches it, over a mixer of the test's own.
class BassStandIn : public testing::Test {
protected:
    // Members are built in the order they are declared, so mixer exists and m_scope has taken it
    // before LoadModule runs, whatever the order written here.
    BassStandIn() : m_scope(mixer), m_module(platform::LoadModule("bass.dll")) {}
    ~BassStandIn() override
    {
        // The destructor runs even when loading failed, and then there is nothing to look up or
        // unload. BASS_Free comes first because its pointer is good only while the module is
        // loaded; the members, mixer among them, are destroyed after this body.
        if (m_module) {
            get<NoArguments>("BASS_Free")();
            platform::FreeModule(m_module);
        }
    }

    // F must be the export's real signature, since the cast checks nothing. A missing name is
    // recorded as a failure, yet the null pointer is still returned, so the caller must not rely
    // on the test having stopped.
    template <typename F>
    F get(const char* name)
    {
        F function = reinterpret_cast<F>(platform::FindModuleFunction(m_module, name));
        EXPECT_NE(function, nullptr) << name;
        return function;
    }

    // The output is interleaved left and right, two samples a frame. Each call uses up frames of
    // the playing channels, so render(1) twice gives two successive frames.
    Frames render(std::size_t frames)
    {
        Frames out(frames * 2);
        mixer.Render(out.data(), frames);
        return out;
    }

    // Declared ahead of m_scope, which refers to it, so that it is built first and destroyed last.
    platform::audio::Mixer mixer;
    testing_support::TempDir dir;

private:
    platform::audio::ScopedMixer m_scope;
    platform::Module* m_module;
};

TEST_F(BassStandIn, StreamsPlayAtTheirChannelAndGlobalVolume)
{
    testing_support::write_bytes(dir / "four.wav", MonoWave({1000, 2000, 3000, 4000}));
    ASSERT_EQ(get<InitNew>("BASS_Init")(1, 44100, 0, nullptr, nullptr), 1);
    // Created stopped; an extension in capitals and a Windows path both find it.
    const std::string windowsName = dir.path() + "\\FOUR.WAV";
    const HSTREAM stream = get<StreamCreateFile>("BASS_StreamCreateFile")(0, windowsName.c_str(), 0, 0, 0);
    ASSERT_NE(stream, 0u);
    EXPECT_EQ(get<ChannelIsActive>("BASS_ChannelIsActive")(stream), 0u);
    EXPECT_EQ(render(1), (Frames{0, 0}));

    ASSERT_EQ(get<ChannelPlay>("BASS_ChannelPlay")(stream, 1), 1);
    EXPECT_EQ(get<ChannelIsActive>("BASS_ChannelIsActive")(stream), 1u);
    EXPECT_EQ(render(1), (Frames{1000, 1000}));
    // Channel volume 50 of global 50: a quarter.
    ASSERT_EQ(get<ChannelSetAttributes>("BASS_ChannelSetAttributes")(stream, -1, 50, -101), 1);
    ASSERT_EQ(get<SetConfig>("BASS_SetConfig")(kConfigStreamVolume, 50), 1u);
    // The second frame: 2000 * 0.5 * 0.5 = 500 on both sides.
    EXPECT_EQ(render(1), (Frames{500, 500}));
    // The module volume leaves streams alone.
    ASSERT_EQ(get<SetConfig>("BASS_SetConfig")(kConfigMusicVolume, 0), 1u);
    ASSERT_EQ(get<SetConfig>("BASS_SetConfig")(kConfigBuffer, 2000), 1u);
    // Frames three and four, still at a quarter: 3000 gives 750 and 4000 gives 1000. A module
    // volume of 0 that reached streams would make them silent.
    EXPECT_EQ(render(2), (Frames{750, 750, 1000, 1000}));
    // The last frame has been rendered, but the channel counts as active until a further render
    // finds nothing left.
    EXPECT_EQ(get<ChannelIsActive>("BASS_ChannelIsActive")(stream), 1u);
    // It played once to its end.
    EXPECT_EQ(render(1), (Frames{0, 0}));
    EXPECT_EQ(get<ChannelIsActive>("BASS_ChannelIsActive")(stream), 0u);

    // Values the back end never sends are refused, the channel unchanged.
    EXPECT_EQ(get<ChannelSetAttributes>("BASS_ChannelSetAttributes")(stream, 22050, 100, -101), 0);
    EXPECT_EQ(get<ChannelSetAttributes>("BASS_ChannelSetAttributes")(stream, -1, 101, -101), 0);
    // A refused setting answers 0, an accepted one 1.
    EXPECT_EQ(get<SetConfig>("BASS_SetConfig")(kConfigStreamVolume, 101), 0u);
    EXPECT_EQ(get<SetConfig>("BASS_SetConfig")(7, 1), 0u);
}

TEST_F(BassStandIn, PositionsLoopingRestartAndFree)
{
    testing_support::write_bytes(dir / "four.wav", MonoWave({1000, 2000, 3000, 4000}));
    const std::string name = dir / "four.wav";
    const HSTREAM stream = get<StreamCreateFile>("BASS_StreamCreateFile")(0, name.c_str(), 0, 0, 0);
    ASSERT_NE(stream, 0u);
    // Byte 4 of 16-bit mono is the third frame.
    ASSERT_EQ(get<ChannelSetPosition>("BASS_ChannelSetPosition")(stream, 4), 1);
    ASSERT_EQ(get<ChannelSetFlags>("BASS_ChannelSetFlags")(stream, kLoop | 0x10000), 1);
    // With 0 as second argument playing goes on from the position just set; with 1, as further
    // down, it starts over. The loop flag makes 1000 follow 4000.
    ASSERT_EQ(get<ChannelPlay>("BASS_ChannelPlay")(stream, 0), 1);
    EXPECT_EQ(render(3), (Frames{3000, 3000, 4000, 4000, 1000, 1000}));
    ASSERT_EQ(get<ChannelStop>("BASS_ChannelStop")(stream), 1);
    // A stopped channel is silent and keeps its place: after this render it resumes with 2000, the
    // frame after the last one heard.
    EXPECT_EQ(render(1), (Frames{0, 0}));
    ASSERT_EQ(get<ChannelPlay>("BASS_ChannelPlay")(stream, 0), 1);
    EXPECT_EQ(render(1), (Frames{2000, 2000}));
    ASSERT_EQ(get<ChannelPlay>("BASS_ChannelPlay")(stream, 1), 1);
    EXPECT_EQ(render(1), (Frames{1000, 1000}));
    // Order positions are for modules.
    EXPECT_EQ(get<ChannelSetPosition>("BASS_ChannelSetPosition")(stream, 0xFFFFFFFF80000001ull), 0);

    // A handle is freed only by the call for its own kind, and only once. The refused MusicFree
    // leaves the stream alive, so the StreamFree after it succeeds; from then on the handle is
    // dead to every call tried here.
    EXPECT_EQ(get<MusicFree>("BASS_MusicFree")(stream), 0);
    EXPECT_EQ(get<StreamFree>("BASS_StreamFree")(stream), 1);
    EXPECT_EQ(get<StreamFree>("BASS_StreamFree")(stream), 0);
    EXPECT_EQ(get<ChannelPlay>("BASS_ChannelPlay")(stream, 1), 0);
    EXPECT_EQ(mixer.VoiceCount(), 0u);
}

TEST_F(BassStandIn, ModulesLoadFromDiskAndTakeOrderPositions)
{
    const std::string name = std::string(BRANNOC_AUDIO_FIXTURES) + "/tone.mod";
    const HMUSIC module = get<MusicLoadNew>("BASS_MusicLoad")(0, name.c_str(), 0, 0, kLoop | kMusicRamp, 0);
    ASSERT_NE(module, 0u);
    // Order 3 is the last one in this module. Order 9 lies past the end, and a plain byte position
    // such as 100 is refused for a module.
    EXPECT_EQ(get<ChannelSetPosition>("BASS_ChannelSetPosition")(module, 0xFFFFFFFF80000003ull), 1);
    EXPECT_EQ(get<ChannelSetPosition>("BASS_ChannelSetPosition")(module, 0xFFFFFFFF80000009ull), 0);
    EXPECT_EQ(get<ChannelSetPosition>("BASS_ChannelSetPosition")(module, 100), 0);
    ASSERT_EQ(get<ChannelPlay>("BASS_ChannelPlay")(module, 0), 1);
    const Frames sound = render(4410);
    // Checks only that something other than silence came out, since no exact samples are expected
    // of a module.
    EXPECT_NE(sound, Frames(sound.size(), 0));
    // Stop halts every channel; Free drops them all.
    ASSERT_EQ(get<NoArguments>("BASS_Stop")(), 1);
    EXPECT_EQ(get<ChannelIsActive>("BASS_ChannelIsActive")(module), 0u);
    ASSERT_EQ(get<NoArguments>("BASS_Free")(), 1);
    EXPECT_EQ(mixer.VoiceCount(), 0u);

    // What cannot be read or is asked from memory gives no handle.
    EXPECT_EQ(get<MusicLoadNew>("BASS_MusicLoad")(0, (dir / "none.it").c_str(), 0, 0, 0, 0), 0u);
    // A first argument of 1 says the pointer is file data in memory, not a name.
    EXPECT_EQ(get<MusicLoadNew>("BASS_MusicLoad")(1, name.c_str(), 0, 0, 0, 0), 0u);
    EXPECT_EQ(get<StreamCreateFile>("BASS_StreamCreateFile")(0, name.c_str(), 10, 0, 0), 0u);
}

TEST_F(BassStandIn, NamesNotImplementedLogOnceAndAnswerFailure)
{
    // Forgets what earlier tests in the same process reported; otherwise the one line expected
    // below might already have been used up.
    platform::ResetUnsupportedReportsForTesting();
    testing_support::LogCapture log(dir / "log.txt");
    auto version = get<platform::UnsupportedFunction>("BASS_GetVersion");
    EXPECT_EQ(version(), 0u);
    EXPECT_EQ(version(), 0u);
    EXPECT_EQ(get<platform::UnsupportedFunction>("BASS_ErrorGetCode")(), 0u);
    const std::string text = log.text();
    const std::string line = "BASS_GetVersion is not supported";
    ASSERT_NE(text.find(line), std::string::npos) << text;
    // Searches again from one character past the first hit, so a second line from the second call
    // would be found.
    EXPECT_EQ(text.find(line, text.find(line) + 1), std::string::npos) << text;
    // These are looked up but not called: get alone fails the test if a name does not resolve.
    for (const char* name : {"BASS_PluginLoad", "BASS_ChannelGetLength", "BASS_ChannelPreBuf", "BASS_SampleLoad"})
        get<platform::UnsupportedFunction>(name);
}

// A playlist asks for its track again every frame while the track will not
// open; the log says so once a file, not once a frame.
TEST_F(BassStandIn, FilesThatWillNotOpenAreLoggedOnceEach)
{
    platform::ResetWarnOnceForTesting();
    testing_support::LogCapture log(dir / "log.txt");
    // Two ways to fail: this file exists but holds no stream, the other does not exist at all.
    testing_support::write_bytes(dir / "empty.ogg", "");
    const std::string missing = dir / "missing.ogg";
    const std::string empty = dir / "empty.ogg";
    ASSERT_EQ(get<InitNew>("BASS_Init")(1, 44100, 0, nullptr, nullptr), 1);
    // Three rounds over two files make six failed opens, for which two log lines are expected.
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(get<StreamCreateFile>("BASS_StreamCreateFile")(0, missing.c_str(), 0, 0, 0), 0u);
        EXPECT_EQ(get<StreamCreateFile>("BASS_StreamCreateFile")(0, empty.c_str(), 0, 0, 0), 0u);
    }
    const std::string text = log.text();
    // Counts each place where the text occurs, so a file name that a single line repeated would
    // count twice.
    auto count = [&text](const std::string& part) {
        std::size_t n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("missing.ogg"), 1u) << text;
    EXPECT_EQ(count("empty.ogg"), 1u) << text;
    // Clears the record again, so that the names warned about here do not silence a later test.
    platform::ResetWarnOnceForTesting();
}

} // namespace

} // namespace bass_test
