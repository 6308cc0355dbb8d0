#include "nelvo/io/identity_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace {

using nelvo::io::stream::IdentityTable;
using nelvo::io::stream::Pool;

struct TagEntry {
    std::uint32_t key = 0;
    int value = 0;
};

struct AddressEntry {
    const void* key = nullptr;
    int value = 0;
};

// Inserts and erases at random against an ordered map: every key stays
// reachable after the entries behind an erased one move back, including
// keys crowded into one neighbourhood (consecutive tags, addresses 16 bytes
// apart) and keys far apart.
TEST(IdentityTable, AgreesWithAMapThroughInsertsAndErases)
{
    std::mt19937 random(5u);
    std::uniform_int_distribution<std::uint32_t> crowded(2, 600), far(2, 0xFFFFFFF0u);
    IdentityTable<TagEntry> table;
    std::map<std::uint32_t, int> model;
    for (int step = 0; step < 20000; ++step) {
        const std::uint32_t key = step % 3 ? crowded(random) : far(random);
        if (step % 4 == 3) {
            EXPECT_EQ(table.erase(key), model.erase(key) == 1);
        } else {
            auto [entry, added] = table.insert(key);
            EXPECT_EQ(added, model.count(key) == 0);
            entry->value = step;
            model[key] = step;
        }
        if (step % 500 == 0) {
            ASSERT_EQ(table.size(), model.size());
            for (const auto& [k, v] : model) {
                const TagEntry* found = table.find(k);
                ASSERT_TRUE(found) << k;
                ASSERT_EQ(found->value, v);
            }
        }
    }
    EXPECT_FALSE(table.find(1));

    std::vector<char> block(4096);
    IdentityTable<AddressEntry> addresses;
    for (int i = 0; i < 256; ++i)
        addresses.insert(&block[static_cast<std::size_t>(i) * 16]).first->value = i;
    for (int i = 0; i < 256; i += 2)
        EXPECT_TRUE(addresses.erase(&block[static_cast<std::size_t>(i) * 16]));
    for (int i = 0; i < 256; ++i) {
        const AddressEntry* found = addresses.find(&block[static_cast<std::size_t>(i) * 16]);
        ASSERT_EQ(found != nullptr, i % 2 == 1) << i;
        if (found) {
            EXPECT_EQ(found->value, i);
        }
    }
}

// Records keep their addresses while more are made, and go in the order made.
TEST(IdentityTable, PoolRecordsStayPutAndGoInOrder)
{
    static std::vector<int> destroyed;
    struct Record {
        explicit Record(int n) : n(n) {}
        ~Record() { destroyed.push_back(n); }
        int n;
    };
    destroyed.clear();
    {
        Pool<Record> pool;
        std::vector<Record*> made;
        for (int i = 0; i < 5000; ++i)
            made.push_back(pool.make(i));
        for (int i = 0; i < 5000; ++i)
            ASSERT_EQ(made[static_cast<std::size_t>(i)]->n, i);
        EXPECT_EQ(pool.size(), 5000u);
    }
    ASSERT_EQ(destroyed.size(), 5000u);
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(destroyed[static_cast<std::size_t>(i)], i);
    destroyed.clear();
}

} // namespace

#include "nelvo/io/registry.h"
#include "nelvo/io/stream.h"

#include <sstream>

namespace identity_table_test {

namespace {

// Tags met out of a writer's order still resolve, whichever table holds them,
// and a tag remembered as a raw block says so however its address is reused.
TEST(IdentityTable, ReaderTagsOutOfOrderAndRawBlocks)
{
    nelvo::io::Registry2 registry;
    int objects[4] = {};
    auto context = [](std::uint32_t tag) { return nelvo::io::ReadContext{tag}; };
    registry.remember(&objects[3], context(5));     // ahead of the order
    registry.remember(&objects[0], context(2));
    registry.remember_raw(&objects[1], context(3));
    registry.remember(&objects[2], context(4));     // now 5 follows in order
    registry.forget(context(4));
    registry.remember(&objects[1], context(4));     // the raw block's address, as an object
    registry.remember(&objects[0], context(0x7FFFFFFF));

    std::string tags;
    for (std::uint32_t tag : {5u, 2u, 3u, 4u, 0x7FFFFFFFu})
        tags.append(reinterpret_cast<const char*>(&tag), 4);
    std::stringbuf buffer(tags, std::ios_base::in | std::ios_base::binary);
    nelvo::io::IStream in(&buffer, &registry);
    struct Expected {
        void* object;
        bool raw;
    };
    for (const Expected& expected : {Expected{&objects[3], false}, Expected{&objects[0], false},
                                     Expected{&objects[1], true}, Expected{&objects[1], false},
                                     Expected{&objects[0], false}}) {
        nelvo::io::ObjectPair pair;
        nelvo::io::ReadContext read;
        EXPECT_FALSE(registry.begin_read(in, pair, read));
        EXPECT_EQ(pair.object, expected.object);
        EXPECT_EQ(pair.raw, expected.raw);
    }
    EXPECT_EQ(in.state(), 0u);
}

} // namespace

} // namespace identity_table_test
