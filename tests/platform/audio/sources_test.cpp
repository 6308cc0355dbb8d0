/*
 * Builds small RIFF WAVE files byte by byte in a temporary directory, opens them and the recorded
 * fixtures through platform::audio, and compares what Read returns with known samples, lengths and
 * loudness. The helpers nest: Le16 and Le32 make the fields, Chunk wraps a body, Fmt and Samples16
 * fill the format and data bodies, and Wave puts the RIFF header in front. ReadAll drains a Source
 * from wherever it stands, so within a test an earlier Read or seek decides what a later check
 * sees. Lossy files and modules are judged by RMS or by length, not sample by sample.
 */
#include "platform/audio/source.h"

#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace sources_test {

namespace {

using platform::audio::Source;

// Least significant byte first, as RIFF stores numbers: 44100 is 0xAC44 and becomes 44 AC 00 00.
// The braced list keeps zero bytes that a C string would end at, and needs the casts because it
// refuses narrowing.
std::string Le32(std::uint32_t v)
{
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}
std::string Le16(std::uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; }

std::string Chunk(const std::string& id, const std::string& body)
{
    std::string chunk = id + Le32(std::uint32_t(body.size())) + body;
    // RIFF chunks start at even offsets, so an odd body gets a pad byte that its size field does
    // not count: "abc" is stored with size 3 and takes 4 + 4 + 3 + 1 = 12 bytes.
    if (body.size() & 1)
        chunk += '\0';
    return chunk;
}

std::string Fmt(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits)
{
    // Bytes in one frame across all channels: 16-bit stereo gives 2 * 16 / 8 = 4, and the byte
    // rate below is then 44100 * 4 = 176400.
    const std::uint16_t align = std::uint16_t(channels * bits / 8);
    return Chunk("fmt ", Le16(tag) + Le16(channels) + Le32(rate) + Le32(rate * align) + Le16(align) + Le16(bits));
}

// The RIFF size counts "WAVE" and the chunks but not the eight bytes of "RIFF" and the size field
// itself, hence the 4.
std::string Wave(const std::string& chunks) { return "RIFF" + Le32(std::uint32_t(4 + chunks.size())) + "WAVE" + chunks; }

std::string Samples16(const std::vector<std::int16_t>& samples)
{
    std::string bytes;
    for (std::int16_t s : samples)
        bytes += Le16(std::uint16_t(s));
    return bytes;
}

// Read counts in frames while the vector counts samples, so each result is multiplied by the
// channel count. The bound is in samples too and is what ends the loop for a looping source; it is
// checked between reads, so the result may exceed it by part of a block.
std::vector<std::int16_t> ReadAll(Source& source, std::size_t most = 1 << 20)
{
    std::vector<std::int16_t> all;
    std::vector<std::int16_t> chunk(1000 * std::size_t(source.Channels()));
    while (all.size() < most) {
        const std::size_t got = source.Read(chunk.data(), 1000);
        if (got == 0)
            break;
        all.insert(all.end(), chunk.begin(), chunk.begin() + std::ptrdiff_t(got * std::size_t(source.Channels())));
    }
    return all;
}

// Sums in double, since a few squares near full scale already overflow an int. An empty input
// gives 0 instead of a division by zero.
double Rms(const std::vector<std::int16_t>& samples)
{
    double sum = 0;
    for (std::int16_t s : samples)
        sum += double(s) * s;
    return samples.empty() ? 0.0 : std::sqrt(sum / double(samples.size()));
}

std::string Fixture(const char* name) { return std::string(BRANNOC_AUDIO_FIXTURES) + "/" + name; }

TEST(AudioSources, WaveStreamsReadTheirSamplesExactly)
{
    testing_support::TempDir dir;
    // A LIST chunk before "fmt " is skipped; 8-bit samples are unsigned.
    testing_support::write_bytes(dir / "eight.wav", Wave(Chunk("LIST", "abc") + Fmt(1, 1, 22050, 8) +
                                                          Chunk("data", std::string{'\x80', '\xFF', '\x00'})));
    testing_support::write_bytes(dir / "stereo.wav",
                                 Wave(Fmt(1, 2, 44100, 16) + Chunk("data", Samples16({1, -2, 3, -4, 5, -6}))));

    std::string error;
    auto eight = platform::audio::OpenStreamFile(dir / "eight.wav", &error);
    ASSERT_NE(eight, nullptr) << error;
    EXPECT_EQ(eight->Rate(), 22050u);
    EXPECT_EQ(eight->Channels(), 1);
    EXPECT_EQ(eight->Length(), 3u);
    // 8-bit samples are centred on 0x80 and widened by 256: 0x80 gives 0, 0xFF gives 127 * 256 =
    // 32512, and 0x00 gives -128 * 256 = -32768. The three-byte body also has a pad byte, which
    // must not show up as a fourth sample.
    EXPECT_EQ(ReadAll(*eight), (std::vector<std::int16_t>{0, 32512, -32768}));

    auto stereo = platform::audio::OpenStreamFile(dir / "stereo.wav", &error);
    ASSERT_NE(stereo, nullptr) << error;
    EXPECT_EQ(stereo->Channels(), 2);
    // Positions are in frames: seeking to 1 skips the pair 1, -2, and reading the other two pairs
    // leaves Tell at 3.
    ASSERT_TRUE(stereo->Seek(1));
    EXPECT_EQ(stereo->Tell(), 1u);
    EXPECT_EQ(ReadAll(*stereo), (std::vector<std::int16_t>{3, -4, 5, -6}));
    EXPECT_EQ(stereo->Tell(), 3u);
}

TEST(AudioSources, BadWaveFilesAreRefusedWithTheirName)
{
    testing_support::TempDir dir;
    // Sound data shared by the rows below, so that a row with a bad format is refused for the
    // format alone.
    const std::string data = Chunk("data", Samples16({1, 2}));
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"float.wav", Wave(Fmt(3, 1, 44100, 32) + data), "is not PCM"},
        {"wide.wav", Wave(Fmt(1, 1, 44100, 24) + data), "not played"},
        {"many.wav", Wave(Fmt(1, 6, 44100, 16) + data), "not played"},
        {"fast.wav", Wave(Fmt(1, 1, 400000, 16) + data), "not played"},
        {"nofmt.wav", Wave(data), "no \"fmt \" chunk"},
        {"nodata.wav", Wave(Fmt(1, 1, 44100, 16)), "no \"data\" chunk"},
        {"short.wav", Wave("fmt " + Le32(16) + "abc"), "short \"fmt \" chunk"},
        {"notwave.wav", "RIFF" + Le32(4) + "AVI ", "not a RIFF WAVE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::write_bytes(dir / c.name, c.bytes);
        // A new string for each case, so that a message left by the case before cannot satisfy the
        // checks.
        std::string error;
        EXPECT_EQ(platform::audio::OpenStreamFile(dir / c.name, &error), nullptr);
        EXPECT_NE(error.find(c.name), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // A data chunk that claims more than the file holds plays what is there.
    testing_support::write_bytes(dir / "cut.wav",
                                 Wave(Fmt(1, 1, 44100, 16)) + "data" + Le32(1000) + Samples16({7, 8, 9}));
    std::string error;
    auto cut = platform::audio::OpenStreamFile(dir / "cut.wav", &error);
    ASSERT_NE(cut, nullptr) << error;
    // The "data" chunk is appended after Wave has counted its size, so it lies past the RIFF size
    // of 4 + 24 = 28 and claims 1000 bytes where 6 follow. All three samples must still come out.
    EXPECT_EQ(ReadAll(*cut), (std::vector<std::int16_t>{7, 8, 9}));

    EXPECT_EQ(platform::audio::OpenStreamFile(dir / "missing.ogg", &error), nullptr);
    EXPECT_NE(error.find("missing.ogg"), std::string::npos);
    // Neither RIFF nor Ogg: taken for MP3, and it is none.
    testing_support::write_bytes(dir / "junk.mp3", std::string(200, 'j'));
    EXPECT_EQ(platform::audio::OpenStreamFile(dir / "junk.mp3", &error), nullptr);
    EXPECT_EQ(platform::audio::OpenModuleFile(dir / "junk.mp3", &error), nullptr);
    EXPECT_NE(error.find("junk.mp3"), std::string::npos);
}

// The fixtures hold one second of a 441 Hz sine at half scale: an RMS of
// 0.5 / sqrt(2) of full scale, 11585, which lossy coding keeps within a few
// per cent.
constexpr double kToneRms = 0.5 / 1.4142135623730951 * 32767;

TEST(AudioSources, OggVorbisAndMp3DecodeTheTone)
{
    std::string error;
    auto ogg = platform::audio::OpenStreamFile(Fixture("tone.ogg"), &error);
    ASSERT_NE(ogg, nullptr) << error;
    EXPECT_EQ(ogg->Rate(), 44100u);
    EXPECT_EQ(ogg->Channels(), 2);
    // Length counts frames, so one second is 44100 here although ReadAll returns twice as many
    // samples.
    EXPECT_EQ(ogg->Length(), 44100u);
    const std::vector<std::int16_t> oggSamples = ReadAll(*ogg);
    EXPECT_EQ(oggSamples.size(), 2 * 44100u);
    EXPECT_NEAR(Rms(oggSamples), kToneRms, kToneRms * 0.05);
    ASSERT_TRUE(ogg->Seek(22050));
    EXPECT_EQ(ReadAll(*ogg).size(), 2 * 22050u);

    auto mp3 = platform::audio::OpenStreamFile(Fixture("tone.mp3"), &error);
    ASSERT_NE(mp3, nullptr) << error;
    EXPECT_EQ(mp3->Rate(), 44100u);
    EXPECT_EQ(mp3->Channels(), 1);
    // The encoder's delay puts silence first: the middle holds the tone.
    const std::vector<std::int16_t> mp3Samples = ReadAll(*mp3);
    // Has to stop the test when it fails: the slice below takes iterators up to sample 40000.
    ASSERT_GT(mp3Samples.size(), 40000u);
    // Skips the first tenth of a second. A period of 441 Hz is 100 samples at this rate, so the
    // 35590 samples left span about 356 periods and the cut one at the end hardly moves the RMS.
    EXPECT_NEAR(Rms(std::vector<std::int16_t>(mp3Samples.begin() + 4410, mp3Samples.begin() + 40000)), kToneRms,
                kToneRms * 0.05);

    auto block = platform::audio::DecodeMp3File(Fixture("tone.mp3"), &error);
    ASSERT_NE(block, nullptr) << error;
    EXPECT_EQ(block->format.rate, 44100u);
    EXPECT_EQ(block->format.channels, 1);
    EXPECT_EQ(block->format.bits, 16);
    // The encoder's delay and padding add a few frames of 1152 samples.
    EXPECT_GE(block->Frames(), 44100u);
    EXPECT_LE(block->Frames(), 44100u + 4 * 1152u);
    EXPECT_EQ(block->bytes.size(), block->Frames() * 2);
    EXPECT_EQ(platform::audio::DecodeMp3File(Fixture("missing.mp3"), &error), nullptr);
}

TEST(AudioSources, ACutOggStreamIsRefusedOrEndsEarly)
{
    testing_support::TempDir dir;
    const std::string whole = testing_support::read_bytes(Fixture("tone.ogg"));
    // Ten bytes do not even fill an Ogg page header, which takes 27; the half file is the cut most
    // likely to get as far as sound.
    for (std::size_t keep : {std::size_t(10), std::size_t(200), whole.size() / 2}) {
        SCOPED_TRACE(keep);
        testing_support::write_bytes(dir / "cut.ogg", whole.substr(0, keep));
        std::string error;
        auto cut = platform::audio::OpenStreamFile(dir / "cut.ogg", &error);
        // Both outcomes are allowed. A file that opens must give fewer samples than the whole
        // second, and one that does not must be named in the error.
        if (cut)
            EXPECT_LT(ReadAll(*cut).size(), 2 * 44100u);
        else
            EXPECT_NE(error.find("cut.ogg"), std::string::npos);
    }
}

TEST(AudioSources, ModulesPlayOnceOrLoopAndSeekByOrder)
{
    std::string error;
    auto module = platform::audio::OpenModuleFile(Fixture("tone.mod"), &error);
    ASSERT_NE(module, nullptr) << error;
    EXPECT_EQ(module->Rate(), 44100u);
    EXPECT_EQ(module->Channels(), 2);
    std::vector<std::int16_t> block(2 * 4410);
    ASSERT_EQ(module->Read(block.data(), 4410), 4410u);
    EXPECT_GT(Rms(block), 1000.0);
    // Orders count from 0 and this module has four, so 3 is the last one accepted.
    EXPECT_TRUE(module->SeekOrder(3));
    EXPECT_FALSE(module->SeekOrder(4));
    EXPECT_FALSE(module->SeekOrder(-1));
    // Order 3 is the last: played once it ends, looping it goes on.
    const std::size_t rest = ReadAll(*module, 1 << 24).size() / 2;
    EXPECT_GT(rest, 44100u);
    // A source that has ended keeps answering 0 until it is moved back, which is why the looping
    // check seeks first.
    EXPECT_EQ(module->Read(block.data(), 10), 0u);
    ASSERT_TRUE(module->SeekOrder(3));
    ASSERT_TRUE(module->SetLooping(true));
    // Asks for one second more than the single pass lasted, a length that only a module starting
    // over can reach. The bound given to ReadAll then stops the endless source.
    EXPECT_GE(ReadAll(*module, 2 * (rest + 44100)).size(), 2 * (rest + 44100));
}

} // namespace

} // namespace sources_test
