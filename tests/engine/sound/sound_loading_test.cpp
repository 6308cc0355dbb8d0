// The WAVE and Sun audio readers, from files served by a memory file layer.
#include "engine/sound/DSoundManager.h"

#include "support/sound_fixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace sound_loading_test {

namespace {

using namespace testing_support;

struct Expect {
    // The defaults let a refused row be written as {false}; CheckSlot does not look at the other
    // fields then.
    Expect(bool loads_, int channels_ = 0, unsigned rate_ = 0, int bits_ = 0, std::string bytes_ = "")
        : loads(loads_), channels(channels_), rate(rate_), bits(bits_), bytes(std::move(bytes_))
    {
    }
    bool loads;
    int channels;
    unsigned rate;
    int bits;
    std::string bytes;
};

void CheckSlot(Vivra::DSoundManager& manager, int id, const Expect& expect, const std::string& label)
{
    SCOPED_TRACE(label);
    if (!expect.loads) {
        // Besides the load returning false, a refused file must leave the slot without a buffer.
        EXPECT_EQ(manager.SlotBuffer(id), nullptr);
        return;
    }
    const platform::WAVEFORMATEX format = SlotFormat(manager, id);
    EXPECT_EQ(format.nChannels, expect.channels);
    EXPECT_EQ(format.nSamplesPerSec, expect.rate);
    EXPECT_EQ(format.wBitsPerSample, expect.bits);
    EXPECT_EQ(SlotBytes(manager, id), expect.bytes);
}

TEST(SoundLoading, WaveFiles)
{
    const std::string pcm = Pcm16({1, -2, 3, -4});
    // The xor chunk's byte is applied to the whole data chunk: 0x10 ^ 0x0F = 0x1F. Without a fmt
    // chunk the reader falls back to a default format. "data past the end" states 0x7FFFFFF0 bytes
    // but holds 4. Six bytes make two whole frames of three channels, so that row is refused for
    // its channel count, not its length.
    const struct {
        const char* label;
        std::string file;
        Expect expect;
    } table[] = {
        {"plain", WaveFile(FmtChunk(1, 2, 11025, 16) + Chunk("data", pcm)), {true, 2, 11025, 16, pcm}},
        {"LIST before fmt", WaveFile(Chunk("LIST", "INFOabc") + FmtChunk(1, 1, 8000, 8) + Chunk("data", "\x10\x20\x30\x40")),
         {true, 1, 8000, 8, "\x10\x20\x30\x40"}},
        {"float format refused", WaveFile(FmtChunk(3, 1, 44100, 32) + Chunk("data", pcm)), {false}},
        {"no fmt: 16-bit mono 22,050 Hz", WaveFile(Chunk("data", pcm)), {true, 1, 22050, 16, pcm}},
        {"xor applied", WaveFile(FmtChunk(1, 1, 8000, 8) + Chunk("xor ", "\x0F") + Chunk("data", "\x10\x20\x30\x40")),
         {true, 1, 8000, 8, "\x1F\x2F\x3F\x4F"}},
        {"data past the end", WaveFile(FmtChunk(1, 1, 8000, 8) + "data" + Le32(0x7FFFFFF0) + "\x10\x20\x30\x40"), {false}},
        {"chunk past the end", WaveFile(FmtChunk(1, 1, 8000, 8) + "junk" + Le32(1000) + "abcd"), {false}},
        {"no data chunk", WaveFile(FmtChunk(1, 1, 8000, 8)), {false}},
        {"three channels", WaveFile(FmtChunk(1, 3, 8000, 8) + Chunk("data", "abcdef")), {false}},
        {"not RIFF", "RIFX" + Le32(4) + "WAVE", {false}},
        {"short fmt", WaveFile(Chunk("fmt ", Le16(1) + Le16(1)) + Chunk("data", "abcd")), {false}},
    };
    // Each row gets its own bed and manager, so neither call counts nor slot contents carry over
    // from the row before.
    for (const auto& row : table) {
        SoundBed bed;
        bed.files.Add("s.wav", row.file);
        Vivra::DSoundManager manager(SoundBed::Window(), false);
        EXPECT_EQ(manager.LoadWavFile(7, "s.wav"), row.expect.loads) << row.label;
        CheckSlot(manager, 7, row.expect, row.label);
        // Refused rows leave the reader early, and this catches a handle left open on such a path.
        EXPECT_EQ(bed.files.calls().open, bed.files.calls().close) << row.label;
    }
}

TEST(SoundLoading, SunAudioFiles)
{
    // Negative samples go to Le16 as their unsigned bit pattern: -31616 as 33920.
    const auto le16 = [](std::int16_t s) { return Le16(std::uint16_t(s)); };
    // Encoding 1 (mu-law) becomes 16-bit, one byte to two; encoding 2 (signed 8-bit) is shifted by
    // 0x80, so 0x7F turns into 0xFF and 0x80 into 0x00. Doubling 0x80000001 wraps to 2 in 32 bits,
    // so a check made after the doubling would let the huge mu-law size through. Strings holding a
    // zero byte carry an explicit length, or they would end there.
    const struct {
        const char* label;
        std::string file;
        Expect expect;
    } table[] = {
        {"mu-law", AuFile(3, 1, 8000, 1, std::string("\xFF\x80\x00", 3)), {true, 1, 8000, 16, le16(0) + le16(31616) + le16(-31616)}},
        {"mu-law 0x7F and 0xF0", AuFile(2, 1, 8000, 1, "\x7F\xF0"), {true, 1, 8000, 16, le16(0) + le16(120)}},
        {"linear 8-bit becomes unsigned", AuFile(4, 2, 8000, 1, std::string("\x00\x7F\x80\x01", 4)),
         {true, 1, 8000, 8, std::string("\x80\xFF\x00\x81", 4)}},
        {"encoding 3 refused", AuFile(2, 3, 8000, 1, "ab"), {false}},
        {"unknown size reads to the end", AuFile(0xFFFFFFFF, 2, 8000, 2, "abcd"), {true, 2, 8000, 8, "\xE1\xE2\xE3\xE4"}},
        {"size past the end", AuFile(100, 2, 8000, 1, "abcd"), {false}},
        {"huge mu-law size", AuFile(0x80000001, 1, 8000, 1, "abcd"), {false}},
        {"bad magic", ".snx" + AuFile(2, 2, 8000, 1, "ab").substr(4), {false}},
        {"five channels", AuFile(5, 2, 8000, 5, "abcde"), {false}},
    };
    for (const auto& row : table) {
        SoundBed bed;
        bed.files.Add("s.au", row.file);
        Vivra::DSoundManager manager(SoundBed::Window(), false);
        EXPECT_EQ(manager.LoadAuSound(7, "s.au"), row.expect.loads) << row.label;
        CheckSlot(manager, 7, row.expect, row.label);
        EXPECT_EQ(bed.files.calls().open, bed.files.calls().close) << row.label;
    }
}

TEST(SoundLoading, TheSlotTriesWaveThenOggThenSunAudio)
{
    SoundBed bed;
    // Both files are valid and hold different bytes, so the slot's contents tell which reader won.
    bed.files.Add("both.wav", WaveFile(FmtChunk(1, 1, 8000, 8) + Chunk("data", "wave")));
    bed.files.Add("both.au", AuFile(4, 2, 8000, 1, "auau"));
    bed.files.Add("sun.au", AuFile(4, 2, 8000, 1, "auau"));
    bed.files.Add("sun.mp3", "not read without fmod");
    Vivra::DSoundManager manager(SoundBed::Window(), false);
    ASSERT_TRUE(manager.LoadSoundSlot(1, "both"));
    EXPECT_EQ(SlotBytes(manager, 1), "wave");
    const int opens = bed.files.calls().open;
    ASSERT_TRUE(manager.LoadSoundSlot(2, "sun"));
    // Signed samples made unsigned: 'a' 0x61 becomes 0xE1 and 'u' 0x75 becomes 0xF5.
    EXPECT_EQ(SlotBytes(manager, 2), "\xE1\xF5\xE1\xF5");
    // The cache, the WAVE, the Ogg and the Sun file: never the MP3.
    EXPECT_EQ(bed.files.calls().open - opens, 4);
    EXPECT_FALSE(manager.LoadSoundSlot(3, "none"));
    EXPECT_EQ(manager.FindSoundBySource("none"), -1);
}

// The Ogg page checksum: CRC-32 of polynomial 0x04C11DB7, not reflected,
// over the page with its checksum field zero.
std::uint32_t OggCrc(const std::string& page)
{
    std::uint32_t crc = 0;
    for (unsigned char byte : page) {
        // Each byte enters at the top and bits leave from the highest down, as the unreflected
        // form needs; the start value is 0 and nothing is inverted at the end.
        crc ^= std::uint32_t(byte) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// The stream with its last page's granule position (the length in samples
// it states) set to granule, its checksum made again.
std::string WithLastGranule(std::string ogg, std::uint64_t granule)
{
    // Finds the last page by its OggS mark. In a page header the granule position sits at byte 6,
    // eight bytes little-endian, and the checksum at byte 22, four bytes.
    const std::size_t last = ogg.rfind("OggS");
    for (int i = 0; i < 8; ++i)
        ogg[last + 6 + i] = char((granule >> (8 * i)) & 0xFF);
    // The checksum is computed with its own field zeroed, so the old value must go before OggCrc
    // runs. A page whose checksum does not match would be dropped by an Ogg reader.
    for (int i = 0; i < 4; ++i)
        ogg[last + 22 + i] = 0;
    // Runs to the end of the string, so nothing may follow the last page.
    const std::uint32_t crc = OggCrc(ogg.substr(last));
    for (int i = 0; i < 4; ++i)
        ogg[last + 22 + i] = char((crc >> (8 * i)) & 0xFF);
    return ogg;
}

// One second of 44,100 Hz stereo loads whole; the same stream stating
// 0x3FFFFFF samples is refused without a buffer of the stated size (256 MiB)
// ever being asked for.
TEST(SoundLoading, AnOggSoundIsBufferedAsItDecodesNotAsItStates)
{
    std::ifstream in(AudioFixture("tone_paged.ogg"), std::ios::binary);
    const std::string tone((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing fixture would read as an empty string; the test stops here then.
    ASSERT_GT(tone.size(), 1000u);
    SoundBed bed;
    bed.files.Add("tone.ogg", tone);
    // 0x3FFFFFF samples of 4 bytes each come to 268435452 bytes.
    bed.files.Add("long.ogg", WithLastGranule(tone, 0x3FFFFFF));
    bed.files.Add("short.ogg", WithLastGranule(tone, 22050));
    Vivra::DSoundManager manager(SoundBed::Window(), false);
    // Taken after the manager is built, so buffers made during its construction are not counted.
    const int made = platform::DSoundCallCount("CreateSoundBuffer");

    ASSERT_TRUE(manager.LoadOggSound(1, "tone.ogg"));
    EXPECT_EQ(manager.SlotDataSize(1), 44100u * 2 * 2);
    EXPECT_EQ(SlotFormat(manager, 1).nChannels, 2);
    EXPECT_EQ(platform::DSoundCallCount("CreateSoundBuffer"), made + 1);

    EXPECT_FALSE(manager.LoadOggSound(2, "long.ogg"));
    EXPECT_EQ(manager.SlotBuffer(2), nullptr);
    EXPECT_EQ(platform::DSoundCallCount("CreateSoundBuffer"), made + 1);
    EXPECT_EQ(bed.files.calls().open, bed.files.calls().close);

    // A stream that states fewer samples than it holds keeps what it states.
    ASSERT_TRUE(manager.LoadOggSound(3, "short.ogg"));
    // 22050 frames of 4 bytes are 88200, half of what the stream really holds.
    EXPECT_EQ(manager.SlotDataSize(3), 22050u * 2 * 2);
}

// Zeros after the last page (a damaged tail) do not make the reader go over
// the file again and again: the library's own search for the last page
// read about 32 MiB of this file.
TEST(SoundLoading, AnOggSoundWithALongTailIsReadInLinearTime)
{
    std::ifstream in(AudioFixture("tone_paged.ogg"), std::ios::binary);
    const std::string tone((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string bytes = tone + std::string(2 << 20, '\0');
    SoundBed bed;
    bed.files.Add("tail.ogg", bytes);
    Vivra::DSoundManager manager(SoundBed::Window(), false);
    ASSERT_TRUE(manager.LoadOggSound(1, "tail.ogg"));
    EXPECT_EQ(manager.SlotDataSize(1), 44100u * 2 * 2);
    // The limit is four times the file's size: room for a few passes over it, but not for a search
    // that starts again and again.
    EXPECT_LT(bed.files.calls().bytesRead, 4 * bytes.size());
    EXPECT_EQ(bed.files.calls().open, bed.files.calls().close);
}

TEST(SoundLoading, OggSeekRefusesNoFile)
{
    // Offset 0 from the start would be a valid seek, so the null file alone causes the -1.
    EXPECT_EQ(Vivra::OggPakSeek(nullptr, 0, 0), -1);
}

} // namespace

} // namespace sound_loading_test
