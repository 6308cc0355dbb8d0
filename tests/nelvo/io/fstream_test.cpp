#include "nelvo/io/fstream.h"

#include "nelvo/io/shared.h"
#include "support/file_size_limit.h"
#include "support/files.h"
#include "support/stream_objects.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace fstream_test {

namespace {

using namespace nelvo::io;
using stream_objects::Node;
using testing_support::folder_entries;
using testing_support::read_bytes;
using testing_support::TempDir;
using testing_support::write_bytes;

const std::string header = std::string("nelvo::io::Stream") + std::string("\x02\0\0\0", 4);

TEST(FileBuf, BufferIsAPageMultipleOfAtLeast4096)
{
    std::size_t size = BasicFileBuf::buffer_size();
    EXPECT_GE(size, 4096u);
    EXPECT_EQ(size % nelvo::page_size(), 0u);
}

TEST(FileBuf, WritesSeeksAndReadsAcrossTheBuffer)
{
    TempDir dir;
    const std::string path = dir / "data.bin";
    std::string data;
    for (int i = 0; i < 10000; ++i)
        data += static_cast<char>('a' + i % 26);
    {
        FileBuf buffer(path.c_str(), nelvo::mode_out | nelvo::mode_truncate);
        ASSERT_TRUE(buffer.is_open());
        EXPECT_STREQ(buffer.name(), path.c_str());
        EXPECT_EQ(buffer.sputn(data.data(), 10000), 10000);
        // Back inside what is buffered, then beyond it: both land exactly.
        EXPECT_EQ(buffer.pubseekoff(0, std::ios_base::cur, std::ios_base::out), 10000);
        EXPECT_EQ(buffer.pubseekpos(9990, std::ios_base::out), 9990);
        buffer.sputn("XY", 2);
        EXPECT_EQ(buffer.pubseekpos(10, std::ios_base::out), 10);
        buffer.sputn("Z", 1);
        EXPECT_EQ(buffer.pubseekoff(0, std::ios_base::end, std::ios_base::out), 10000);
        EXPECT_NE(buffer.close(), nullptr);
    }
    data[9990] = 'X';
    data[9991] = 'Y';
    data[10] = 'Z';
    EXPECT_EQ(read_bytes(path), data);

    FileBuf reader(path.c_str(), nelvo::mode_in | nelvo::mode_out);
    ASSERT_TRUE(reader.is_open());
    std::string got(10000, '\0');
    EXPECT_EQ(reader.sgetn(got.data(), 5000), 5000);
    // One character of put-back, also across a refill of the buffer.
    EXPECT_EQ(reader.sungetc(), data[4999]);
    EXPECT_EQ(reader.sbumpc(), data[4999]);
    EXPECT_EQ(reader.pubseekoff(0, std::ios_base::cur, std::ios_base::in), 5000);
    // Writing where reading stopped, then reading on after it.
    reader.sputn("W", 1);
    EXPECT_EQ(reader.sbumpc(), data[5001]);
    EXPECT_EQ(reader.pubseekpos(9999, std::ios_base::in), 9999);
    EXPECT_EQ(reader.sbumpc(), data[9999]);
    EXPECT_EQ(reader.sgetc(), std::char_traits<char>::eof());
    EXPECT_NE(reader.close(), nullptr);
    data[5000] = 'W';
    EXPECT_EQ(read_bytes(path), data);
    EXPECT_EQ(reader.close(), nullptr);  // nothing open any more
}

TEST(FileStreams, RoundTripOfValuesWithTheHeader)
{
    TempDir dir;
    const std::string path = dir / "values.dat";
    {
        OFStream out(path.c_str(), 0x30, 0xd);
        out << std::uint32_t(7) << std::string("seven");
    }
    EXPECT_EQ(read_bytes(path), header + std::string("\x07\0\0\0\x05\0\0\0seven", 13));
    IFStream in(path.c_str(), 0x8, 0xd);
    EXPECT_EQ(in.header_length(), 21u);
    std::uint32_t value = 0;
    std::string text;
    in >> value >> text;
    EXPECT_EQ(value, 7u);
    EXPECT_EQ(text, "seven");
}

TEST(FileStreams, AMissingFileNamesItselfInTheFailure)
{
    TempDir dir;
    const std::string path = dir / "missing.dat";
    try {
        IFStream in(path.c_str(), 0x8, 0xd);
        FAIL() << "no failure";
    } catch (const Failure& failure) {
        std::string message = failure.what();
        std::string tail = "('" + path + "')";
        ASSERT_GE(message.size(), tail.size());
        EXPECT_EQ(message.substr(message.size() - tail.size()), tail) << message;
        EXPECT_NE(message.find("No such file"), std::string::npos) << "[" << message << "]";
    }

    // Mode 0 with the mask bad alone only sets the bits.
    IFStream quiet(path.c_str(), 0, Stream::bad);
    EXPECT_EQ(quiet.state(), Stream::fail);
    EXPECT_FALSE(quiet.is_open());

    // The archive stream opens plain files and fails the same way.
    IArcStream arc;
    EXPECT_THROW(arc.open(path.c_str(), 0x8, 0xd), Failure);
    EXPECT_EQ(ArcFormatsManager::instance().format_count(), 0u);
}

TEST(FileStreams, ReopeningStartsAfresh)
{
    TempDir dir;
    const std::string first = dir / "first.dat";
    const std::string second = dir / "second.dat";
    for (const auto& [path, value] : {std::pair{first, 1}, std::pair{second, 2}}) {
        auto node = std::make_shared<Node>();
        node->value = value;
        OFStream out(path.c_str(), 0x30, 0xd);
        out << node;
    }
    IFStream in(first.c_str(), 0x8, 0xd);
    std::shared_ptr<Node> one;
    in >> one;
    ASSERT_TRUE(one);
    EXPECT_EQ(one->value, 1);
    // Ends the first file with its state spoilt, then opens the second: its
    // object carries the same tag but is a new object.
    std::uint32_t beyond = 0;
    in.set_exceptions(0);
    in >> beyond;
    EXPECT_NE(in.state(), 0u);
    in.open(second.c_str(), 0x8, 0xd);
    EXPECT_EQ(in.state(), 0u);
    EXPECT_EQ(in.header_length(), 21u);
    std::shared_ptr<Node> two;
    in >> two;
    ASSERT_TRUE(two);
    EXPECT_NE(two, one);
    EXPECT_EQ(two->value, 2);

    IArcStream arc;
    arc.open(second.c_str(), 0x8, 0xd);
    std::shared_ptr<Node> three;
    arc >> three;
    ASSERT_TRUE(three);
    EXPECT_EQ(three->value, 2);
}

TEST(FileStreams, ASaveReplacesTheOldFileOnlyWhenItSucceeds)
{
    TempDir dir;
    const std::string path = dir / "save.dat";
    write_bytes(path, "old content");

    // Writing throws halfway: the old file stays, no temporary file is left.
    try {
        OFStream out(path.c_str(), 0x30, 0xd);
        out << std::uint32_t(1);
        stream_objects::Throwing bad;
        out.write_object(&bad, stream_objects::Throwing::type_name);
        FAIL() << "no exception";
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(read_bytes(path), "old content");
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"save.dat"});

    // A stream that failed without a throw drops its file too.
    {
        OFStream out(path.c_str(), 0x30, 0);
        out << std::uint32_t(1);
        out.set_state(Stream::fail);
    }
    EXPECT_EQ(read_bytes(path), "old content");
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"save.dat"});

    // Nothing reaches the target before the stream is closed.
    {
        OFStream out(path.c_str(), 0x30, 0xd);
        out << std::uint32_t(3);
        EXPECT_EQ(read_bytes(path), "old content");
        EXPECT_EQ(folder_entries(dir.path()).size(), 2u);
        out.close();
        EXPECT_EQ(read_bytes(path), header + std::string("\x03\0\0\0", 4));
    }
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"save.dat"});
}

TEST(FileStreams, AnOutputFileThatCannotBeMadeNamesItselfAndTheReason)
{
    TempDir dir;
    const std::string path = dir / "missing/save.dat";
    try {
        OFStream out(path.c_str(), 0x30, 0xd);
        FAIL() << "no failure";
    } catch (const Failure& failure) {
        std::string message = failure.what();
        EXPECT_NE(message.find("No such file or directory ('" + path + "')"), std::string::npos) << message;
    }
}

// The message of the failure that closing out throws ("" when none).
std::string close_failure(OFStream& out)
{
    try {
        out.close();
    } catch (const Failure& failure) {
        return failure.what();
    }
    return "";
}

TEST(FileStreams, AReplacementRefusedAtCloseSaysTheSystemsReason)
{
    // The rename refused: a folder stands where the file goes.
    {
        TempDir dir;
        const std::string path = dir / "save.dat";
        ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
        OFStream out(path.c_str(), 0x30, 0xd);
        out << std::uint32_t(1);
        EXPECT_EQ(close_failure(out), "The file could not be replaced: Is a directory. ('" + path + "')");
        EXPECT_EQ(out.state(), Stream::fail);
        EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"save.dat"});
    }

    // The rename refused: the folder went away while the file was written.
    {
        TempDir dir;
        const std::string folder = dir / "saves";
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        const std::string path = folder + "/save.dat";
        OFStream out(path.c_str(), 0x30, 0xd);
        out << std::uint32_t(1);
        for (const std::string& name : folder_entries(folder))
            ASSERT_EQ(unlink((folder + "/" + name).c_str()), 0);
        ASSERT_EQ(rmdir(folder.c_str()), 0);
        EXPECT_EQ(close_failure(out),
                  "The file could not be replaced: No such file or directory. ('" + path + "')");
    }

    // The buffered bytes refused as they go out: the old file stays, nothing
    // is left beside it, and a stream without exceptions only fails.
    for (std::uint32_t mask : {std::uint32_t(0xd), std::uint32_t(0)}) {
        TempDir dir;
        const std::string path = dir / "save.dat";
        write_bytes(path, "old content");
        OFStream out(path.c_str(), 0x30, mask);
        out << std::uint32_t(1);
        std::string message;
        {
            testing_support::FileSizeLimit full_disk(4);
            message = close_failure(out);
        }
        EXPECT_EQ(message, mask ? "The file could not be replaced: File too large. ('" + path + "')" : "");
        EXPECT_EQ(out.state(), Stream::fail);
        EXPECT_EQ(read_bytes(path), "old content");
        EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"save.dat"});
    }
}

TEST(FileStreams, AWriteRefusedMidwaySaysTheSystemsReason)
{
    // More than the buffer holds, so the file refuses bytes while they are
    // written, not at close; the stream fails there and does not carry on
    // past the bytes that were dropped.
    const std::string block(3 * BasicFileBuf::buffer_size(), 'x');
    for (std::uint32_t mask : {std::uint32_t(0xd), std::uint32_t(0)}) {
        TempDir dir;
        const std::string path = dir / "save.dat";
        write_bytes(path, "old content");
        std::string message;
        {
            testing_support::FileSizeLimit full_disk(100);
            OFStream out(path.c_str(), 0x30, mask);
            try {
                out.write(block.data(), block.size());
            } catch (const Failure& failure) {
                message = failure.what();
            }
            EXPECT_EQ(out.state(), Stream::eof | Stream::fail);
            EXPECT_EQ(close_failure(out), "");
        }
        EXPECT_EQ(message, mask ? "i/o error: File too large" : "");
        EXPECT_EQ(read_bytes(path), "old content");
        EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"save.dat"});
    }
}

TEST(FileStreams, OpenWithDirsCreatesTheFolders)
{
    TempDir dir;
    const std::string path = dir / "a/b/c/file.dat";
    OFStream out;
    out.open_with_dirs(path.c_str(), 0x30, 0xd);
    out << std::uint32_t(9);
    out.close();
    EXPECT_EQ(read_bytes(path), header + std::string("\x09\0\0\0", 4));

    // Folders that cannot be made: the opening fails and says which file and why.
    write_bytes(dir / "plain", "x");
    const std::string blocked_path = dir / "plain/sub/file.dat";
    OFStream blocked;
    try {
        blocked.open_with_dirs(blocked_path.c_str(), 0x30, 0xd);
        FAIL() << "no failure";
    } catch (const Failure& failure) {
        std::string message = failure.what();
        EXPECT_NE(message.find("Not a directory ('" + blocked_path + "')"), std::string::npos) << message;
    }
    EXPECT_FALSE(blocked.is_open());
    OFStream quiet;
    quiet.open_with_dirs(blocked_path.c_str(), 0x30, 0);
    EXPECT_EQ(quiet.state(), Stream::fail);
    EXPECT_EQ(blocked.state(), Stream::fail);
}

TEST(FileStreams, NoHeaderWhenTheFlagsSaySo)
{
    TempDir dir;
    const std::string path = dir / "raw.dat";
    {
        OFStream out;
        out.set_flags(Stream::no_header | Stream::lengths);
        out.open(path.c_str(), 0x30, 0xd);
        out << std::uint32_t(5);
    }
    EXPECT_EQ(read_bytes(path), std::string("\x05\0\0\0", 4));
}

} // namespace

} // namespace fstream_test
