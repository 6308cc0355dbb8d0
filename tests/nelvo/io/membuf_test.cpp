#include "nelvo/io/membuf.h"

#include "nelvo/io/stream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace membuf_test {

namespace {

using nelvo::io::IStream;
using nelvo::io::MemBuf;
using nelvo::io::OStream;
using nelvo::io::Stream;

const auto in = std::ios_base::in;
const auto out = std::ios_base::out;
const auto both = in | out;

TEST(MemBuf, ReadsBackWhatWasWrittenThenEnds)
{
    MemBuf buffer;
    EXPECT_EQ(buffer.sputn("0123456789", 10), 10);
    ASSERT_EQ(buffer.pubseekpos(0, in), 0);
    char got[16] = {};
    EXPECT_EQ(buffer.sgetn(got, sizeof got), 10);
    EXPECT_EQ(std::string(got, 10), "0123456789");
    EXPECT_EQ(buffer.sgetc(), std::char_traits<char>::eof());

    // Through a stream: the eleventh byte is end-of-file.
    MemBuf again;
    again.sputn("0123456789", 10);
    IStream stream(&again, nullptr);
    stream.set_exceptions(0);
    char ten[10];
    EXPECT_TRUE(stream.read(ten, 10));
    char one;
    EXPECT_FALSE(stream.read(&one, 1));
    EXPECT_EQ(stream.state(), Stream::eof | Stream::fail);
}

TEST(MemBuf, StorageDoublesFromPageSize)
{
    MemBuf buffer;
    EXPECT_EQ(buffer.capacity(), 0u);
    buffer.sputc('x');
    EXPECT_EQ(buffer.capacity(), 4096u);
    std::string data(4999, 'y');
    buffer.sputn(data.data(), static_cast<std::streamsize>(data.size()));
    EXPECT_EQ(buffer.capacity(), 8192u);
    EXPECT_EQ(buffer.size(), 5000u);
    EXPECT_EQ(buffer.str(), "x" + data);
}

TEST(MemBuf, SeeksBeyondTheDataAreAcceptedAndSafe)
{
    MemBuf buffer;
    buffer.sputn("abc", 3);

    // Reading beyond the written data meets the end.
    EXPECT_EQ(buffer.pubseekpos(100, in), 100);
    EXPECT_EQ(buffer.sgetc(), std::char_traits<char>::eof());
    EXPECT_EQ(buffer.size(), 3u);

    // Writing beyond it grows the data; the gap reads as zero bytes, also
    // beyond the storage's current end.
    EXPECT_EQ(buffer.pubseekpos(6000, out), 6000);
    EXPECT_EQ(buffer.sputc('z'), 'z');
    EXPECT_EQ(buffer.size(), 6001u);
    EXPECT_EQ(buffer.capacity(), 8192u);
    std::string expected = "abc" + std::string(5997, '\0') + "z";
    EXPECT_EQ(buffer.str(), expected);

    // A read position left beyond the data sees what was written since.
    EXPECT_EQ(buffer.sgetc(), 0);

    // Negative positions fail, and a seek without a side too.
    EXPECT_EQ(buffer.pubseekpos(-1, both), -1);
    EXPECT_EQ(buffer.pubseekoff(-7000, std::ios_base::end, in), -1);
    EXPECT_EQ(buffer.pubseekoff(0, std::ios_base::cur, std::ios_base::openmode()), -1);
}

TEST(MemBuf, AGapInsideTheStorageReadsAsZeroBytes)
{
    // The storage is not cleared when made: memory that held other bytes
    // (freed just before, so likely handed out again) must still read as
    // zeros where a seek left a gap, in storage and past it.
    for (int round = 0; round < 4; ++round) {
        {
            // Through a volatile pointer, so that the block is really made.
            char* volatile dirty = static_cast<char*>(std::malloc(4096));
            std::memset(dirty, 0xff, 4096);
            std::free(dirty);
        }
        MemBuf buffer;
        buffer.sputn("abc", 3);
        EXPECT_EQ(buffer.pubseekpos(1000, out), 1000);
        buffer.sputc('y');
        EXPECT_EQ(buffer.pubseekpos(5000, out), 5000);
        buffer.sputc('z');
        EXPECT_EQ(buffer.str(), "abc" + std::string(997, '\0') + "y" + std::string(3999, '\0') + "z");
    }
}

TEST(MemBuf, SeeksFromTheEndAreRelativeToTheWrittenEnd)
{
    MemBuf buffer;
    buffer.sputn("0123456789", 10);
    EXPECT_EQ(buffer.capacity(), 4096u);
    EXPECT_EQ(buffer.pubseekoff(-3, std::ios_base::end, in), 7);
    EXPECT_EQ(buffer.sbumpc(), '7');
    EXPECT_EQ(buffer.pubseekoff(0, std::ios_base::end, out), 10);
    buffer.sputc('!');
    EXPECT_EQ(buffer.str(), "0123456789!");
    // From the current position: the read side when asked, else the write side.
    EXPECT_EQ(buffer.pubseekoff(1, std::ios_base::cur, in), 9);
    EXPECT_EQ(buffer.pubseekoff(-1, std::ios_base::cur, out), 10);
}

TEST(MemBuf, OverwritingInsideTheDataKeepsItsSize)
{
    MemBuf buffer;
    buffer.sputn("0123456789", 10);
    buffer.pubseekpos(2, out);
    buffer.sputn("ab", 2);
    EXPECT_EQ(buffer.str(), "01ab456789");
    // A seek back without a write does not cut the data.
    buffer.pubseekpos(0, out);
    EXPECT_EQ(buffer.size(), 10u);
}

// Bytes put over written data in place: the put position stays, and only
// bytes already written can be overwritten.
TEST(MemBuf, OverwritingInPlaceLeavesThePutPosition)
{
    struct Case {
        std::size_t position;
        std::size_t n;
        bool done;
        const char* after;
    };
    const Case cases[] = {
        {0, 2, true, "ab23456789"},
        {8, 2, true, "01234567ab"},
        {10, 0, true, "0123456789"},
        {9, 2, false, "0123456789"},
        {11, 0, false, "0123456789"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        MemBuf buffer;
        buffer.sputn("0123456789", 10);
        buffer.pubseekpos(6, out);
        buffer.sputn("6", 1);
        EXPECT_EQ(buffer.put_position(), 7u);
        EXPECT_EQ(buffer.overwrite(c.position, "ab", c.n), c.done);
        EXPECT_EQ(buffer.str(), c.after);
        EXPECT_EQ(buffer.put_position(), 7u);
        buffer.sputn("x", 1);
        EXPECT_EQ(buffer.size(), 10u);
        EXPECT_EQ(buffer.str().substr(7, 1), "x");
    }
}

TEST(MemBuf, AWriteBeyondTheLargestStorageFailsAndKeepsTheData)
{
    MemBuf buffer;
    OStream stream(&buffer, nullptr);
    stream.set_exceptions(0);
    stream.write("keep", 4);
    EXPECT_EQ(stream.seekp(static_cast<nelvo::io::StreamPos>(MemBuf::max_capacity) + 5),
              static_cast<nelvo::io::StreamPos>(MemBuf::max_capacity) + 5);
    EXPECT_FALSE(stream.write("x", 1));
    EXPECT_EQ(stream.state(), Stream::eof | Stream::fail);
    EXPECT_EQ(buffer.str(), "keep");
}

} // namespace

} // namespace membuf_test
