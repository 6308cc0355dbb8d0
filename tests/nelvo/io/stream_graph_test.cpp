// The stream benchmark's graph of 100,000 objects, written and read back: its
// bytes are pinned by a digest taken when the identity tables were first
// built, so that faster tables cannot change a byte, and reading it back
// gives the same objects and the same sharing.
#include "nelvo/io/membuf.h"
#include "nelvo/io/shared.h"
#include "nelvo/io/stream.h"

#include "support/sha256.h"
#include "support/stream_graph.h"
#include "support/stream_objects.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace stream_graph_test {

namespace {

using namespace nelvo::io;
using stream_objects::Leaf;
using stream_objects::Node;
using testing_support::sha256_hex;

using Graph = std::vector<std::shared_ptr<Node>>;

std::string write_graph(const Graph& objects)
{
    MemBuf buffer;
    OStream out(&buffer, nullptr);
    out << static_cast<std::uint32_t>(objects.size());
    for (const auto& object : objects)
        out << object;
    EXPECT_EQ(out.state(), 0u);
    return buffer.str();
}

TEST(StreamGraph, TheDigestHelperKnowsTheStandardVectors)
{
    EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256_hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(StreamGraph, TheBenchmarkGraphIsWrittenByteForByteAsBefore)
{
    const Graph objects = testing_support::make_stream_graph<Node, Leaf>();
    const std::string bytes = write_graph(objects);
    EXPECT_EQ(bytes.size(), 6490292u);
    EXPECT_EQ(sha256_hex(bytes), "ed9dd84ffe59ccebf5265f96a82f1e14257e6b7ae3ae8d56eefc0046a9be2aed");
    // Writing twice through fresh streams gives the same bytes.
    EXPECT_EQ(write_graph(objects), bytes);
}

TEST(StreamGraph, ReadingTheGraphBackGivesTheSameObjectsAndSharing)
{
    const Graph objects = testing_support::make_stream_graph<Node, Leaf>();
    MemBuf buffer;
    {
        OStream out(&buffer, nullptr);
        out << static_cast<std::uint32_t>(objects.size());
        for (const auto& object : objects)
            out << object;
    }
    buffer.pubseekpos(0, std::ios_base::in);
    Graph read;
    {
        IStream in(&buffer, nullptr);
        std::uint32_t count = 0;
        in >> count;
        ASSERT_EQ(count, objects.size());
        read.resize(count);
        for (auto& object : read)
            in >> object;
        ASSERT_EQ(in.state(), 0u);
    }

    std::set<const Node*> parents;
    for (std::size_t i = 0; i < read.size(); ++i) {
        const Node& original = *objects[i];
        ASSERT_TRUE(read[i]);
        const Node& copy = *read[i];
        ASSERT_EQ(copy.value, original.value) << i;
        ASSERT_EQ(copy.name, original.name) << i;
        const auto* leaf = dynamic_cast<const Leaf*>(&copy);
        ASSERT_EQ(leaf != nullptr, i % 2 == 1) << i;
        if (leaf) {
            ASSERT_EQ(leaf->weight, static_cast<float>(i) * 0.5f) << i;
        }
        ASSERT_TRUE(copy.next) << i;
        ASSERT_EQ(copy.next->value, static_cast<std::int32_t>(i % 4)) << i;
        ASSERT_EQ(copy.next->name, "parent");
        ASSERT_TRUE(copy.peer.expired());
        parents.insert(copy.next.get());
        // One owner group per object however many pointers name it.
        if (i >= 4) {
            ASSERT_EQ(copy.next.get(), read[i - 4]->next.get());
            ASSERT_FALSE(copy.next.owner_before(read[i - 4]->next) ||
                         read[i - 4]->next.owner_before(copy.next));
        }
    }
    EXPECT_EQ(parents.size(), 4u);
    // With the stream gone, each parent is owned by the objects that point
    // at it and nothing else.
    for (const Node* parent : parents)
        EXPECT_EQ(read[static_cast<std::size_t>(parent->value)]->next.use_count(), 25000);
}

} // namespace

} // namespace stream_graph_test
