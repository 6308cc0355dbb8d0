// The sound cache: decoded Ogg Vorbis sounds written under the writable
// folder, read back while their source is unchanged, never outside the cache.
#include "engine/sound/SoundCache.h"

#include "engine/sound/DSoundManager.h"
#include "support/sound_fixtures.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace sound_cache_test {

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// A file that cannot be opened comes back as an empty string, so callers have to check the size or
// the contents.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Assembles four little-endian bytes; the cast to an unsigned byte keeps a value such as 0x80 from
// being sign-extended over the higher bytes. at + 3 must lie within the string.
std::uint32_t U32At(const std::string& bytes, std::size_t at)
{
    return std::uint32_t(std::uint8_t(bytes[at])) | std::uint32_t(std::uint8_t(bytes[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(bytes[at + 2])) << 16 | std::uint32_t(std::uint8_t(bytes[at + 3])) << 24;
}
std::uint32_t U16At(const std::string& bytes, std::size_t at) { return U32At(bytes + "\0\0", at) & 0xFFFF; }

// The FILETIME of a file's modification time, from stat.
std::uint64_t FileTimeOf(const std::string& path)
{
    struct stat status {};
    stat(path.c_str(), &status);
    // A FILETIME counts units of 100 ns from 1601; 11644473600 is the number of seconds from then
    // to 1970. So 1700000000 s becomes 133444736000000000.
    return (std::uint64_t(status.st_mtim.tv_sec) + 11644473600ull) * 10000000ull +
           std::uint64_t(status.st_mtim.tv_nsec) / 100;
}

void SetModified(const std::string& path, time_t seconds)
{
    // Neither time has a nanosecond part, so the FILETIME derived from it is exact and can be
    // computed by hand.
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Sounds on disk, in a game folder that is the working folder while the test
// runs; the writable folder beside it.
class SoundCacheTest : public ::testing::Test {
protected:
    // The previous folder is saved before the body changes it. The tests name sounds by relative
    // paths such as sounds\boom, which need game as the working folder; the fixed time gives the
    // cache a known value to store.
    SoundCacheTest() : m_previousFolder(fs::current_path())
    {
        fs::create_directories(game / "sounds");
        fs::current_path(game);
        fs::copy_file(AudioFixture("tone.ogg"), game / "sounds/boom.ogg");
        SetModified(game / "sounds/boom.ogg", 1700000000);
    }
    ~SoundCacheTest() override
    {
        // The limit and the working folder outlast the fixture, so both are put back here, even
        // when a test ends early on a failed ASSERT. The members, bed among them, are destroyed
        // afterwards.
        Vivra::SetSoundCacheWriteLimitForTesting(-1);
        fs::current_path(m_previousFolder);
    }

    std::string CacheFile() const { return bed.folder.path() + "/cached/sounds/boom.wav"; }

    SoundBed bed;
    // Declared after bed, so it takes effect once bed is set up and is undone before bed is
    // destroyed.
    ScopedPakLayer useDisk{Vivra::StdioFiles()};
    fs::path game = fs::path(bed.folder.path()) / "game";

private:
    fs::path m_previousFolder;
};

TEST_F(SoundCacheTest, TheFirstLoadDecodesAndWritesTheCacheFieldByField)
{
    Vivra::DSoundManager manager(SoundBed::Window(), false);
    // The decoder count is not tied to one manager, so the test compares differences from this
    // starting value.
    const std::uint64_t opens = Vivra::OggDecoderOpens();
    ASSERT_TRUE(manager.LoadSoundSlot(5, "sounds\\boom"));
    EXPECT_EQ(Vivra::OggDecoderOpens(), opens + 1);
    const std::string pcm = SlotBytes(manager, 5);
    ASSERT_FALSE(pcm.empty());
    EXPECT_EQ(pcm.size() % 4, 0u);

    const std::string file = ReadAll(CacheFile());
    const std::string source = "sounds\\boom.ogg";
    const std::size_t L = source.size();
    ASSERT_EQ(L, 15u);
    // With L = 15 the samples start at byte 86: RIFF header 12, fmt 24, dep 8 + 25, xor 8 + 1,
    // data header 8. Chunks follow one another without padding, even after the odd sizes 25 and 1.
    ASSERT_EQ(file.size(), 71 + L + pcm.size());
    EXPECT_EQ(file.substr(0, 4), "RIFF");
    EXPECT_EQ(U32At(file, 4), pcm.size() + 36);
    EXPECT_EQ(file.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(U32At(file, 16), 16u);
    EXPECT_EQ(U16At(file, 20), 1u);
    EXPECT_EQ(U16At(file, 22), 2u);
    EXPECT_EQ(U32At(file, 24), 44100u);
    EXPECT_EQ(U32At(file, 28), 176400u);
    EXPECT_EQ(U16At(file, 32), 4u);
    EXPECT_EQ(U16At(file, 34), 16u);
    EXPECT_EQ(file.substr(36, 4), "dep ");
    // The dep payload is a two-byte name length, the name and an eight-byte time: 2 + 15 + 8 = 25.
    EXPECT_EQ(U32At(file, 40), L + 10);
    EXPECT_EQ(U16At(file, 44), L);
    EXPECT_EQ(file.substr(46, L), source);
    const std::uint64_t time = FileTimeOf(game / "sounds/boom.ogg");
    EXPECT_EQ(time, (1700000000ull + 11644473600ull) * 10000000ull);
    EXPECT_EQ(U32At(file, 46 + L), std::uint32_t(time));
    EXPECT_EQ(U32At(file, 50 + L), std::uint32_t(time >> 32));
    EXPECT_EQ(file.substr(54 + L, 4), "xor ");
    EXPECT_EQ(U32At(file, 58 + L), 1u);
    EXPECT_EQ(std::uint8_t(file[62 + L]), Vivra::kSoundCacheScrambleByte);
    EXPECT_EQ(file.substr(63 + L, 4), "data");
    EXPECT_EQ(U32At(file, 67 + L), pcm.size());
    // XOR with one byte is its own inverse, so the same step gives the samples back on reading.
    std::string scrambled = pcm;
    for (char& byte : scrambled)
        byte = char(std::uint8_t(byte) ^ Vivra::kSoundCacheScrambleByte);
    EXPECT_EQ(file.substr(71 + L), scrambled);
    EXPECT_EQ(fs::status(bed.folder.path() + "/cached/sounds").permissions() & fs::perms::all, fs::perms::owner_all);

    // The next load reads the cache: no decoding, the same samples.
    Vivra::DSoundManager again(SoundBed::Window(), false);
    ASSERT_TRUE(again.LoadSoundSlot(5, "sounds\\boom"));
    EXPECT_EQ(Vivra::OggDecoderOpens(), opens + 1);
    EXPECT_EQ(SlotBytes(again, 5), pcm);
}

TEST_F(SoundCacheTest, ANewSourceTimeOrAForeignDependencyMakesTheCacheStale)
{
    Vivra::DSoundManager manager(SoundBed::Window(), false);
    ASSERT_TRUE(manager.LoadSoundSlot(0, "sounds\\boom"));
    const std::uint64_t opens = Vivra::OggDecoderOpens();
    const std::size_t decoded = SlotBytes(manager, 0).size();

    SetModified(game / "sounds/boom.ogg", 1700000100);
    ASSERT_TRUE(manager.LoadSoundSlot(0, "sounds\\boom"));
    // The stored time no longer matches, so the source is decoded and the cache written again with
    // the new time; the load after that leaves the count at + 1.
    EXPECT_EQ(Vivra::OggDecoderOpens(), opens + 1);
    ASSERT_TRUE(manager.LoadSoundSlot(0, "sounds\\boom"));
    EXPECT_EQ(Vivra::OggDecoderOpens(), opens + 1);

    // A cache naming a file outside the game, with that file's own time.
    std::uint64_t passwd = 0;
    Vivra::GetLastWriteTime("/etc/passwd", &passwd);
    const std::string name = "/etc/passwd";
    // The time in this dep chunk is the named file's own, so the name alone must cause the
    // refusal. Taking the cache would leave 4 bytes in the slot, not the decoded size.
    WriteFile(CacheFile(), WaveFile(FmtChunk(1, 1, 8000, 8) +
                                    Chunk("dep ", Le16(std::uint32_t(name.size())) + name +
                                                      Le32(std::uint32_t(passwd)) + Le32(std::uint32_t(passwd >> 32))) +
                                    Chunk("data", "abcd")));
    ASSERT_TRUE(manager.LoadSoundSlot(0, "sounds\\boom"));
    EXPECT_EQ(Vivra::OggDecoderOpens(), opens + 2);
    EXPECT_EQ(SlotBytes(manager, 0).size(), decoded);
}

TEST_F(SoundCacheTest, NamesThatLeaveTheCacheFolderAreNeverCached)
{
    // Parent steps with either slash, absolute paths, a drive letter, the very short "ab" and the
    // empty name give no cache name. Dots inside a name part, as in b..c below, are no parent
    // step.
    for (const char* name : {"..\\boom", "sounds/../../boom", "/tmp/boom", "\\boom", "C:\\x\\boom", "ab", ""})
        EXPECT_EQ(Vivra::SoundCacheFileName(name), "") << name;
    EXPECT_EQ(Vivra::SoundCacheFileName("a\\b..c\\d"), bed.folder.path() + "/cached/a/b..c/d.wav");

    fs::copy_file(AudioFixture("tone.ogg"), game / "../boom.ogg");
    Vivra::DSoundManager manager(SoundBed::Window(), false);
    ASSERT_TRUE(manager.LoadSoundSlot(0, "..\\boom"));
    EXPECT_FALSE(fs::exists(bed.folder.path() + "/cached"));
    // The cached folder joined with ..\boom would resolve to this path, beside the cache.
    EXPECT_FALSE(fs::exists(bed.folder.path() + "/boom.wav"));
}

TEST_F(SoundCacheTest, AFailedWriteKeepsTheOldCache)
{
    Vivra::DSoundManager manager(SoundBed::Window(), false);
    ASSERT_TRUE(manager.LoadSoundSlot(0, "sounds\\boom"));
    const std::string before = ReadAll(CacheFile());
    ASSERT_FALSE(before.empty());

    // The cuts fall before the first byte, inside the dep header, 14 bytes into the samples (100 -
    // 86) and one byte short of the end.
    for (std::int64_t limit : {std::int64_t(0), std::int64_t(40), std::int64_t(100), std::int64_t(before.size()) - 1}) {
        Vivra::SetSoundCacheWriteLimitForTesting(limit);
        EXPECT_FALSE(manager.WriteCachedSound(0, CacheFile(), "sounds\\boom.ogg")) << limit;
        EXPECT_EQ(ReadAll(CacheFile()), before) << limit;
    }
    Vivra::SetSoundCacheWriteLimitForTesting(-1);
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(bed.folder.path() + "/cached/sounds")) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1u);  // no temporary file left behind
    EXPECT_FALSE(manager.WriteCachedSound(0, "", "sounds\\boom.ogg"));
    // With the limit lifted the same call succeeds, so the failures in the loop came from the
    // limit.
    EXPECT_TRUE(manager.WriteCachedSound(0, CacheFile(), "sounds\\boom.ogg"));
}

TEST_F(SoundCacheTest, Mp3SoundsGoThroughFmodOnlyWhenItIsUsed)
{
    fs::copy_file(AudioFixture("tone.mp3"), game / "sounds/zap.mp3");
    {
        Vivra::DSoundManager manager(SoundBed::Window(), false);
        EXPECT_FALSE(manager.LoadSoundSlot(1, "sounds\\zap"));
    }
    Vivra::DSoundManager manager(SoundBed::Window(), true);
    ASSERT_TRUE(manager.UsesFmod());
    ASSERT_TRUE(manager.LoadSoundSlot(1, "sounds\\zap"));
    const platform::WAVEFORMATEX format = SlotFormat(manager, 1);
    EXPECT_EQ(format.nChannels, 1);
    EXPECT_EQ(format.nSamplesPerSec, 44100u);
    EXPECT_EQ(format.wBitsPerSample, 16);
    EXPECT_GT(manager.SlotDataSize(1), 44100u);  // about a second
    const std::string file = ReadAll(bed.folder.path() + "/cached/sounds/zap.wav");
    // The name starts at byte 46, after its two-byte length, and has the extension of the file
    // that was decoded.
    EXPECT_EQ(file.substr(46, 14), "sounds\\zap.mp3");
}

TEST_F(SoundCacheTest, LastWriteTimeOfMissingFilesIsZero)
{
    // Starts at 1, so the zero checked below must have been written by the call.
    std::uint64_t time = 1;
    EXPECT_FALSE(Vivra::GetLastWriteTime("sounds\\missing.ogg", &time));
    EXPECT_EQ(time, 0u);
    EXPECT_FALSE(Vivra::GetLastWriteTime("sounds", &time));
    EXPECT_TRUE(Vivra::GetLastWriteTime("SOUNDS\\Boom.OGG", &time));
    EXPECT_EQ(time, (1700000000ull + 11644473600ull) * 10000000ull);
}

} // namespace

} // namespace sound_cache_test
