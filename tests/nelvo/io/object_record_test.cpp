#include "nelvo/allocator.h"
#include "nelvo/io/membuf.h"
#include "nelvo/io/registry.h"
#include "nelvo/io/shared.h"
#include "nelvo/io/stream.h"

#include "stream_buffers.h"
#include "support/log_capture.h"
#include "support/stream_objects.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace object_record_test {

namespace {

using namespace nelvo::io;
using nelvo_io_test::u32;
using namespace stream_objects;

std::string text(const std::string& value)
{
    return u32(static_cast<std::uint32_t>(value.size())) + value;
}

// A node's body: version 0, value, name, no tags, two empty pointers.
std::string node_body(std::int32_t value, const std::string& name)
{
    return std::string(1, '\0') + u32(static_cast<std::uint32_t>(value)) + text(name) + u32(0) +
           std::string(16, '\0');
}

// The bytes of the hand-written example below.
std::string golden()
{
    const std::string node = "class stream_objects::Node";
    const std::string empty = "class stream_objects::Empty";
    std::string out;
    // The first shared pointer to a node: its object record (tag 2, a new
    // factory name, the body length, the body), then its count record
    // (tag 3, the new name "long", size 4, a zero count).
    out += u32(2) + u32(0) + text(node) + u32(30) + node_body(5, "a");
    out += u32(3) + u32(0) + text("long") + u32(4) + u32(0);
    // A second pointer to it: the two tags.
    out += u32(2) + u32(3);
    // An empty pointer.
    out += u32(0) + u32(0);
    // A second node: the known factories by id.
    out += u32(4) + u32(1) + u32(30) + node_body(6, "b");
    out += u32(5) + u32(2) + u32(4) + u32(0);
    // An object that writes nothing.
    out += u32(6) + u32(0) + text(empty) + u32(0);
    return out;
}

TEST(ObjectRecords, GoldenBytes)
{
    auto a = std::make_shared<Node>();
    a->value = 5;
    a->name = "a";
    auto b = std::make_shared<Node>();
    b->value = 6;
    b->name = "b";
    Empty nothing;

    MemBuf buffer;
    {
        OStream out(&buffer, nullptr);
        out << a << a << std::shared_ptr<Node>() << b;
        out.write_object(&nothing, Empty::type_name);
        EXPECT_EQ(out.state(), 0u);
    }
    EXPECT_EQ(buffer.str(), golden());
    // A memory buffer takes each body's length in place; any other buffer
    // by seeking back to it and on again: the same bytes.
    std::stringbuf other_buffer(std::ios_base::out | std::ios_base::binary);
    {
        OStream out(&other_buffer, nullptr);
        out << a << a << std::shared_ptr<Node>() << b;
        out.write_object(&nothing, Empty::type_name);
        EXPECT_EQ(out.state(), 0u);
    }
    EXPECT_EQ(other_buffer.str(), golden());

    // And back.
    MemBuf input;
    const std::string bytes = golden();
    input.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    IStream in(&input, nullptr);
    std::shared_ptr<Node> first, second, none, other;
    in >> first >> second >> none >> other;
    std::unique_ptr<Object> last(in.read_object());
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->value, 5);
    EXPECT_EQ(first->name, "a");
    EXPECT_FALSE(none);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->name, "b");
    EXPECT_NE(dynamic_cast<Empty*>(last.get()), nullptr);
    EXPECT_EQ(in.state(), 0u);
}

TEST(ObjectRecords, SameObjectTwiceIsOneRecordAndOneTag)
{
    Node node;
    node.value = 3;
    MemBuf buffer;
    OStream out(&buffer, nullptr);
    out.write_object(&node, Node::type_name);
    const std::size_t once = buffer.size();
    out.write_object(&node, Node::type_name);
    out.write_object(nullptr, Node::type_name);
    EXPECT_EQ(buffer.size(), once + 8);

    IStream in(&buffer, nullptr);
    std::unique_ptr<Object> first(in.read_object());
    EXPECT_EQ(in.read_object(), first.get());
    EXPECT_EQ(in.read_object(), nullptr);
    EXPECT_EQ(static_cast<Node*>(first.get())->value, 3);
}

// A stream holding an unknown object twice, then a marker.
std::string unknown_stream(bool legacy)
{
    MemBuf buffer;
    Registry1 old;
    OStream out(&buffer, legacy ? &old : nullptr);
    if (legacy)
        out.set_flags(0);
    Unknown unknown;
    out.write_object(&unknown, Unknown::type_name);
    out.write_object(&unknown, Unknown::type_name);
    out << std::uint32_t(0x600D);
    return buffer.str();
}

TEST(ObjectRecords, UnknownClassesAreSkipped)
{
    testing_support::TempDir dir;
    testing_support::LogCapture log(dir / "log.txt");
    const std::string bytes = unknown_stream(false);

    for (std::uint32_t mask : {0xdu, 0x5u}) {
        SCOPED_TRACE(mask);
        MemBuf buffer;
        buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        IStream in(&buffer, nullptr);
        in.set_exceptions(mask);
        if (mask & Stream::incomplete) {
            EXPECT_THROW(in.read_object(), Failure);
        } else {
            EXPECT_EQ(in.read_object(), nullptr);
        }
        EXPECT_EQ(in.state(), Stream::incomplete);
        in.set_exceptions(0x5);
        EXPECT_EQ(in.read_object(), nullptr);  // the later reference
        std::uint32_t marker = 0;
        in >> marker;
        EXPECT_EQ(marker, 0x600Du);
        EXPECT_EQ(in.state(), Stream::incomplete);
    }
    EXPECT_NE(log.text().find("[nelvo.io] warning: Object skipped.\n"), std::string::npos) << log.text();
    EXPECT_EQ(Counts::alive(), 0);

    // A legacy stream has no lengths to skip by.
    const std::string legacy = unknown_stream(true);
    MemBuf buffer;
    buffer.sputn(legacy.data(), static_cast<std::streamsize>(legacy.size()));
    IStream in(&buffer, nullptr);
    in.read_header();
    in.set_exceptions(0x5);
    try {
        in.read_object();
        FAIL() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_NE(std::string(failure.what()).find("Failed to skip object."), std::string::npos)
            << failure.what();
    }
    EXPECT_TRUE(in.state() & Stream::fail);
    EXPECT_NE(log.text().find("[nelvo.io] error: Failed to skip object.\n"), std::string::npos);
}

TEST(ObjectRecords, ABodyReadShortFailsWithoutLeaking)
{
    testing_support::TempDir dir;
    testing_support::LogCapture log(dir / "log.txt");
    Counts::clear();
    MemBuf buffer;
    {
        OStream out(&buffer, nullptr);
        Short object;
        out.write_object(&object, Short::type_name);
    }
    Counts::clear();
    IStream in(&buffer, nullptr);
    EXPECT_THROW(in.read_object(), Failure);
    EXPECT_EQ(in.state(), Stream::bad | Stream::fail);
    EXPECT_EQ(Counts::made, 1);
    EXPECT_EQ(Counts::alive(), 0);
    EXPECT_NE(log.text().find("[] error: Object: class stream_objects::Short - loaded less than must\n"),
              std::string::npos)
        << log.text();

    // Without a throw the object is returned, as read.
    IStream quiet(&buffer, nullptr);
    quiet.seekg(0);
    quiet.set_exceptions(0);
    std::unique_ptr<Object> object(quiet.read_object());
    EXPECT_NE(object, nullptr);
    EXPECT_EQ(quiet.state(), Stream::bad | Stream::fail);
}

TEST(ObjectRecords, AThrowingWriteLeavesTheStreamBroken)
{
    MemBuf buffer;
    OStream out(&buffer, nullptr);
    Throwing object;
    EXPECT_THROW(out.write_object(&object, Throwing::type_name), std::runtime_error);
    EXPECT_EQ(out.state(), Stream::bad | Stream::fail);
}

TEST(ObjectRecords, LengthsOfBodiesThatCannotBeWrittenBack)
{
    // A buffer that cannot seek keeps 0xFFFFFFFF and marks the stream.
    nelvo_io_test::PipeBuf pipe;
    OStream out(&pipe, nullptr);
    out.set_exceptions(0);
    Empty nothing;
    out.write_object(&nothing, Empty::type_name);
    EXPECT_EQ(out.state(), Stream::incomplete);
    EXPECT_EQ(pipe.output().substr(pipe.output().size() - 4), u32(0xFFFFFFFF));
}

TEST(ObjectRecords, RawRecordsWithAndWithoutAFactory)
{
    MemBuf buffer;
    OStream out(&buffer, nullptr);
    const char block[6] = "abcde";
    out.write_refs(block, 6, "block");
    out.write_refs(block, 6, "block");
    out.write_refs(nullptr, 6, "block");

    IStream in(&buffer, nullptr);
    void* got = in.read_refs(nullptr);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(got), 6), std::string(block, 6));
    EXPECT_EQ(in.read_refs(nullptr), got);
    EXPECT_EQ(in.read_refs(nullptr), nullptr);
    nelvo::Allocator::deallocate(got);
}

TEST(ObjectRecords, CraftedRecordsFailCleanly)
{
    const std::string node = "class stream_objects::Node";
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        // A count record of 1000 bytes where a count has 4.
        {"long count of size 1000", u32(2) + u32(0) + text(node) + u32(30) + node_body(5, "a") + u32(3) +
                                        u32(0) + text("long") + u32(1000) + std::string(1000, '\0')},
        // The count names the object's own tag.
        {"count names an object", u32(2) + u32(0) + text(node) + u32(30) + node_body(5, "a") + u32(2)},
        // An object reference names a count read before.
        {"object names a count", u32(2) + u32(0) + text(node) + u32(30) + node_body(5, "a") + u32(3) +
                                     u32(0) + text("long") + u32(4) + u32(0) + u32(3) + u32(3)},
        // A node pointer whose record is an Empty.
        {"wrong class", u32(2) + u32(0) + text("class stream_objects::Empty") + u32(0) + u32(3) + u32(0) +
                            text("long") + u32(4) + u32(0)},
        // An object without a count.
        {"no count", u32(2) + u32(0) + text(node) + u32(30) + node_body(5, "a") + u32(0)},
        // The count's bytes end after two of four.
        {"count cut short", u32(2) + u32(0) + text(node) + u32(30) + node_body(5, "a") + u32(3) + u32(0) +
                                text("long") + u32(4) + std::string(2, '\0')},
        // The object read whole, then named again with a count of its own.
        {"second count", u32(2) + u32(0) + text(node) + u32(30) + node_body(5, "a") + u32(3) + u32(0) +
                             text("long") + u32(4) + u32(0) + u32(2) + u32(4) + u32(2) + u32(4) + u32(0)},
        // A raw block without a factory larger than the stream.
        {"huge raw", u32(2) + u32(0) + text("long") + u32(0x7FFFFFFF)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        for (std::uint32_t mask : {0xdu, 0u}) {
            Counts::clear();
            {
                MemBuf buffer;
                buffer.sputn(test.bytes.data(), static_cast<std::streamsize>(test.bytes.size()));
                IStream in(&buffer, nullptr);
                in.set_exceptions(mask);
                std::shared_ptr<Node> first, second;
                try {
                    if (std::string(test.what) == "huge raw") {
                        EXPECT_EQ(in.read_refs(nullptr), nullptr);
                    } else {
                        in >> first >> second;
                    }
                    EXPECT_EQ(mask, 0u) << "no failure";
                } catch (const Failure&) {
                    EXPECT_NE(mask, 0u);
                }
                EXPECT_TRUE(in.state() & Stream::fail);
                if (first) {
                    EXPECT_EQ(first->value, 5);
                }
                EXPECT_FALSE(second);
            }
            EXPECT_EQ(Counts::alive(), 0);
        }
    }
}

TEST(ObjectRecords, TheTraceFormatsNothingWithoutAFile)
{
    EXPECT_FALSE(nelvo::object_trace_has_file());
}

} // namespace

} // namespace object_record_test
