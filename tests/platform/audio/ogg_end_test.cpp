// Where an Ogg file's data ends, and the Ogg stream reader over a file whose
// tail is not Ogg data: the library's own search for the last page reads
// from each step back to the end again, so such a tail costs the square of
// its length unless the reader cuts it off first.
#include "platform/audio/ogg_end.h"
#include "platform/audio/source.h"

#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace ogg_end_test {

namespace {

std::string Tone() { return testing_support::read_bytes(std::string(BRANNOC_AUDIO_FIXTURES) + "/tone.ogg"); }

std::uint64_t DataEnd(const std::string& bytes)
{
    return platform::audio::OggDataEnd(bytes.size(), [&](std::uint64_t offset, void* buffer, std::size_t count) {
        if (offset >= bytes.size())
            return std::size_t(0);
        const std::size_t n = std::min<std::size_t>(count, bytes.size() - std::size_t(offset));
        std::memcpy(buffer, bytes.data() + offset, n);
        return n;
    });
}

// Bytes this process has read from files so far.
std::uint64_t BytesReadByProcess()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return 0;
}

TEST(OggDataEnd, EndsAfterTheLastPageWhoseChecksumHolds)
{
    const std::string tone = Tone();
    ASSERT_GT(tone.size(), 1000u);
    const std::size_t lastPage = tone.rfind("OggS");
    ASSERT_NE(lastPage, std::string::npos);
    ASSERT_GT(lastPage, 0u);
    // A page header whose checksum does not hold, then junk.
    const std::string fakePage =
        "OggS" + std::string(1, '\0') + std::string(21, '\x11') + std::string(1, '\x01') + "\x05" + "abcde";
    const struct {
        const char* label;
        std::string bytes;
        std::uint64_t end;
    } cases[] = {
        {"whole", tone, tone.size()},
        {"zeros after it", tone + std::string(100000, '\0'), tone.size()},
        {"a false page after it", tone + std::string(70000, '\x55') + fakePage + std::string(3000, '\x55'),
         tone.size()},
        {"the last page cut", tone.substr(0, tone.size() - 10), lastPage},
        {"no page", std::string(4096, '\xAB'), 0},
        {"empty", std::string(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DataEnd(c.bytes), c.end) << c.label;
}

// A tail of false page starts, one every five bytes, each claiming a page of
// about 7.5 kB: checking each would read and sum 60,000 such pages, 450 MB
// for a 300 kB tail. The search reads a few times the file at most, and a
// file so damaged is taken as holding no Ogg data.
TEST(OggDataEnd, ATailOfFalsePagesIsNotCheckedPageByPage)
{
    std::string falseStarts;
    for (int i = 0; i < 60000; ++i)
        falseStarts += std::string("OggS", 4) + '\0';
    const struct {
        const char* label;
        std::string bytes;
        std::uint64_t end;
    } cases[] = {
        {"after the tone", Tone() + falseStarts, 0},
        {"alone", falseStarts, 0},
    };
    for (const auto& c : cases) {
        std::uint64_t read = 0;
        const std::uint64_t end =
            platform::audio::OggDataEnd(c.bytes.size(), [&](std::uint64_t offset, void* buffer, std::size_t count) {
                if (offset >= c.bytes.size())
                    return std::size_t(0);
                const std::size_t n = std::min<std::size_t>(count, c.bytes.size() - std::size_t(offset));
                std::memcpy(buffer, c.bytes.data() + offset, n);
                read += n;
                return n;
            });
        EXPECT_EQ(end, c.end) << c.label;
        EXPECT_LT(read, 4 * c.bytes.size()) << c.label;
    }
}

// Two MiB of zeros after the tone: the stream still opens and plays all of
// it, reading the file a few times at most (the library alone read about 32
// MiB here, and 550 MiB for 8 MiB of zeros).
TEST(OggDataEnd, AStreamWithALongTailOpensInLinearReads)
{
    testing_support::TempDir dir;
    const std::string bytes = Tone() + std::string(2 << 20, '\0');
    testing_support::write_bytes(dir / "tail.ogg", bytes);
    const std::uint64_t before = BytesReadByProcess();
    std::string error;
    auto stream = platform::audio::OpenStreamFile(dir / "tail.ogg", &error);
    ASSERT_NE(stream, nullptr) << error;
    EXPECT_EQ(stream->Length(), 44100u);
    std::vector<std::int16_t> out(2 * 4096);
    std::size_t frames = 0;
    while (const std::size_t got = stream->Read(out.data(), 4096))
        frames += got;
    EXPECT_EQ(frames, 44100u);
    ASSERT_TRUE(stream->Seek(0));
    EXPECT_EQ(stream->Read(out.data(), 4096), 4096u);
    EXPECT_LT(BytesReadByProcess() - before, 4 * bytes.size());
}

} // namespace

} // namespace ogg_end_test
