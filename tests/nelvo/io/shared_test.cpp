#include "nelvo/allocator.h"
#include "nelvo/io/fstream.h"
#include "nelvo/io/membuf.h"
#include "nelvo/io/shared.h"
#include "nelvo/ptr.h"

#include "support/files.h"
#include "support/stream_objects.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace shared_test {

namespace {

using namespace nelvo::io;
using namespace stream_objects;

bool same_owner(const std::shared_ptr<Node>& a, const std::shared_ptr<Node>& b)
{
    return !a.owner_before(b) && !b.owner_before(a);
}

TEST(SharedObjects, RoundTripThroughAFile)
{
    testing_support::TempDir dir;
    const std::string path = dir / "web.dat";
    Counts::clear();
    {
        auto a = std::make_shared<Node>();
        a->value = 1;
        a->name = "a";
        a->tags = {"x", "y"};
        auto b = std::make_shared<Leaf>();
        b->value = 2;
        b->weight = 0.5f;
        auto d = std::make_shared<Node>();
        d->value = 4;
        auto gone = std::make_shared<Node>();
        std::weak_ptr<Node> expired = gone;
        gone.reset();

        a->next = b;   // a shared pointer to a derived class
        b->peer = a;   // a weak pointer back, written inside a's own body
        a->peer = d;   // d is named weakly before it is named strongly

        OFStream out(path.c_str(), 0x30, 0xd);
        out << a << a << d << expired;
        std::shared_ptr<Node> only_weak = std::make_shared<Node>();
        only_weak->value = 9;
        out << std::weak_ptr<Node>(only_weak);
        out.close();
    }
    EXPECT_EQ(Counts::alive(), 0);
    const std::string bytes = testing_support::read_bytes(path);
    ASSERT_GE(bytes.size(), 21u);
    EXPECT_EQ(bytes.substr(0, 21), std::string("nelvo::io::Stream\x02\0\0\0", 21));

    Counts::clear();
    {
        std::shared_ptr<Node> a1, a2, d;
        std::weak_ptr<Node> expired, only_weak;
        {
            IFStream in(path.c_str(), 0x8, 0xd);
            in >> a1 >> a2 >> d >> expired >> only_weak;
            EXPECT_EQ(in.state(), 0u);
            ASSERT_TRUE(a1);
            EXPECT_EQ(a1, a2);
            EXPECT_TRUE(same_owner(a1, a2));
            EXPECT_EQ(a1->name, "a");
            EXPECT_EQ(a1->tags, (std::vector<std::string>{"x", "y"}));

            auto* b = dynamic_cast<Leaf*>(a1->next.get());
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->weight, 0.5f);
            EXPECT_EQ(b->peer.lock(), a1);
            EXPECT_TRUE(same_owner(b->peer.lock(), a1));

            ASSERT_TRUE(d);
            EXPECT_EQ(d->value, 4);
            EXPECT_EQ(a1->peer.lock(), d);
            EXPECT_TRUE(same_owner(a1->peer.lock(), d));
            EXPECT_TRUE(expired.expired());
            // Only weakly named: alive while the stream lives.
            ASSERT_FALSE(only_weak.expired());
            EXPECT_EQ(only_weak.lock()->value, 9);
        }
        EXPECT_TRUE(only_weak.expired());
        EXPECT_EQ(Counts::alive(), 3);  // a, b and d
        // a and b name each other only weakly the way back; a holds b.
        a1.reset();
        a2.reset();
        EXPECT_EQ(Counts::alive(), 1);
    }
    EXPECT_EQ(Counts::alive(), 0);
    EXPECT_EQ(Counts::made, Counts::destroyed);
}

TEST(SharedObjects, CountedPointersShareTheirBlock)
{
    Counts::clear();
    MemBuf buffer;
    {
        nelvo::Ptr<Node> node(new Node);
        node->value = 8;
        nelvo::Ptr<Node> copy = node;
        EXPECT_EQ(node.use_count(), 2);
        OStream out(&buffer, nullptr);
        out << node << copy << nelvo::Ptr<Node>();
        // The count was written as 0 and is back.
        EXPECT_EQ(node.use_count(), 2);
    }
    EXPECT_EQ(Counts::alive(), 0);
    {
        nelvo::Ptr<Node> first, second, none;
        {
            IStream in(&buffer, nullptr);
            in >> first >> second >> none;
            EXPECT_EQ(in.state(), 0u);
        }
        ASSERT_TRUE(first);
        EXPECT_EQ(first.get(), second.get());
        EXPECT_EQ(first.refs(), second.refs());
        EXPECT_EQ(first.use_count(), 2);
        EXPECT_EQ(first.refs()->weak, 2);
        EXPECT_FALSE(none);
        EXPECT_EQ(first->value, 8);
        first.reset();
        EXPECT_EQ(Counts::alive(), 1);
    }
    EXPECT_EQ(Counts::alive(), 0);
}

// An object read first through a shared pointer, then named by counted
// pointers in the same stream: they share one block, which outlives the
// stream, and the shared pointer keeps owning the object.
TEST(SharedObjects, CountedPointersToAnObjectReadSharedOutliveTheStream)
{
    Counts::clear();
    MemBuf buffer;
    {
        auto node = std::make_shared<Node>();
        node->value = 12;
        OStream out(&buffer, nullptr);
        out << node << node << node;
    }
    {
        std::shared_ptr<Node> shared;
        nelvo::Ptr<Node> first, second;
        {
            IStream in(&buffer, nullptr);
            in >> shared >> first >> second;
            EXPECT_EQ(in.state(), 0u);
        }
        ASSERT_TRUE(shared);
        EXPECT_EQ(first.get(), shared.get());
        EXPECT_EQ(second.get(), shared.get());
        EXPECT_EQ(first.refs(), second.refs());
        // The stream's strong reference is never given back; its weak one
        // went with the stream.
        EXPECT_EQ(first.use_count(), 3);
        EXPECT_EQ(first.refs()->weak, 2);
        EXPECT_EQ(first->value, 12);
        first.reset();
        second.reset();
        EXPECT_EQ(Counts::alive(), 1);
        EXPECT_EQ(shared->value, 12);
    }
    EXPECT_EQ(Counts::alive(), 0);
}

// A shared object's count block keeps its tag beside it, not in the
// registry: the registry forgetting its objects must still make the next
// write of it a full record again, word for word the first one.
TEST(SharedObjects, AfterTheRegistryIsClearedASharedObjectIsWrittenInFullAgain)
{
    auto node = std::make_shared<Node>();
    node->value = 3;
    MemBuf first, second;
    OStream out(&first, nullptr);
    out << node;
    const std::string full = first.str();
    // Written again: the object's tag and the count block's tag alone.
    out << node;
    const std::uint32_t object_tag = 2, counts_tag = 3;
    std::string again = full;
    again.append(reinterpret_cast<const char*>(&object_tag), 4);
    again.append(reinterpret_cast<const char*>(&counts_tag), 4);
    EXPECT_EQ(first.str(), again);

    out.ensure_registry().clear();
    out.rdbuf(&second);
    out << node;
    EXPECT_EQ(out.state(), 0u);
    EXPECT_EQ(second.str(), full);
}

// A shared object keeps its tag in the stream's table of shared objects,
// an object written as a plain record in the registry's table of addresses:
// written both ways in one stream, in either order, it is one object, the
// second write its tag (2) alone, and it reads back as one object.
TEST(SharedObjects, AnObjectWrittenSharedAndPlainIsOneObject)
{
    for (const bool shared_first : {true, false}) {
        SCOPED_TRACE(shared_first ? "shared first" : "plain first");
        Counts::clear();
        MemBuf buffer;
        {
            auto node = std::make_shared<Node>();
            node->value = 21;
            OStream out(&buffer, nullptr);
            if (shared_first)
                out << node;
            else
                out.write_object(node.get(), Node::type_name);
            const std::size_t first = buffer.size();
            if (shared_first)
                out.write_object(node.get(), Node::type_name);
            else
                out << node;
            EXPECT_EQ(out.state(), 0u);
            const std::string bytes = buffer.str();
            ASSERT_GE(bytes.size(), first + 4);
            EXPECT_EQ(bytes.substr(first, 4), std::string("\x02\0\0\0", 4));
            if (shared_first) {
                EXPECT_EQ(bytes.size(), first + 4);
            }
        }
        Counts::clear();
        {
            std::shared_ptr<Node> shared;
            Object* plain = nullptr;
            IStream in(&buffer, nullptr);
            if (shared_first) {
                in >> shared;
                plain = in.read_object();
            } else {
                plain = in.read_object();
                in >> shared;
            }
            EXPECT_EQ(in.state(), 0u);
            ASSERT_TRUE(shared);
            EXPECT_EQ(plain, static_cast<Object*>(shared.get()));
            EXPECT_EQ(shared->value, 21);
            EXPECT_EQ(Counts::made, 1);
        }
        EXPECT_EQ(Counts::alive(), 0);
    }
}

// Rings of shared objects: each object's pointer back to the first one is
// read while that one's own read is still under way, and names it by its
// address. Read back, each ring is whole, each object made once, and every
// pointer to the first shares its owner.
TEST(SharedObjects, RingsOfSharedObjectsReadBackWhole)
{
    for (const int length : {1, 3, 200}) {
        SCOPED_TRACE(length);
        Counts::clear();
        MemBuf buffer;
        {
            std::vector<std::shared_ptr<Node>> ring;
            for (int i = 0; i < length; ++i) {
                ring.push_back(std::make_shared<Node>());
                ring.back()->value = i;
            }
            for (int i = 0; i < length; ++i)
                ring[static_cast<std::size_t>(i)]->next = ring[static_cast<std::size_t>((i + 1) % length)];
            OStream out(&buffer, nullptr);
            out << ring.front() << ring.back();
            EXPECT_EQ(out.state(), 0u);
            for (auto& node : ring)
                node->next.reset();
        }
        Counts::clear();
        {
            std::shared_ptr<Node> first, last;
            {
                IStream in(&buffer, nullptr);
                in >> first >> last;
                EXPECT_EQ(in.state(), 0u);
            }
            EXPECT_EQ(Counts::made, length);
            ASSERT_TRUE(first && last);
            std::shared_ptr<Node> node = first;
            for (int i = 0; i < length; ++i) {
                ASSERT_TRUE(node);
                EXPECT_EQ(node->value, i);
                if (i == length - 1) {
                    EXPECT_EQ(node.get(), last.get());
                    EXPECT_EQ(node->next.get(), first.get());
                    EXPECT_TRUE(same_owner(node->next, first));
                }
                node = node->next;
            }
            // The ring holds itself: cut it.
            std::shared_ptr<Node> cut = std::move(last->next);
        }
        EXPECT_EQ(Counts::alive(), 0);
    }
}

// The registry hands back the counted pointer stored beside the shared
// pointer that owns an object, as a stream's read stores them: the same
// object and count block. Its block never deletes the object, so the shared
// pointer alone decides when it goes. Nothing comes back for an address it
// never stored, nor for none.
TEST(SharedObjects, TheRegistryHandsBackTheCountedPointerStoredForAnObject)
{
    Counts::clear();
    {
        nelvo::Ptr<Node> counted(new Node);
        std::shared_ptr<Node> owner(counted.get());
        Node other;
        {
            stream::BoostRegistry registry;
            registry.insert(owner, nelvo::Ptr<Object>(counted));
            nelvo::Ptr<Object> found = registry.get_refs(owner.get());
            ASSERT_TRUE(found);
            EXPECT_EQ(found.get(), static_cast<Object*>(owner.get()));
            EXPECT_EQ(found.refs(), counted.refs());
            EXPECT_FALSE(registry.get_refs(&other));
            EXPECT_FALSE(registry.get_refs(nullptr));
            found.reset();
            counted.reset();
            EXPECT_EQ(Counts::alive(), 2);
        }
        EXPECT_EQ(owner.use_count(), 1);
    }
    EXPECT_EQ(Counts::alive(), 0);
}

TEST(SharedObjects, TheKeepAliveSetHoldsOneEntryPerOwnerGroup)
{
    stream::ObjectMap map;
    auto a = std::make_shared<Node>();
    std::shared_ptr<Node> alias(a, a.get());
    stream_map_insert(map, a);
    stream_map_insert(map, alias);
    stream_map_insert(map, std::shared_ptr<Node>());
    EXPECT_EQ(map.size(), 1u);
    stream_map_insert(map, std::make_shared<Node>());
    EXPECT_EQ(map.size(), 2u);
}

TEST(SharedObjects, ATypedReadOfTheWrongClassFails)
{
    Counts::clear();
    MemBuf buffer;
    {
        OStream out(&buffer, nullptr);
        out << std::make_shared<Node>();
    }
    {
        IStream in(&buffer, nullptr);
        std::shared_ptr<Leaf> leaf;
        EXPECT_THROW(in >> leaf, Failure);
        EXPECT_FALSE(leaf);
    }
    EXPECT_EQ(Counts::alive(), 0);
}

// A class this program lacks: with the skip bit masked the read fails; with
// it unmasked the slot reads as empty, the skip bit stays set, and the
// records after it read as usual.
TEST(SharedObjects, AClassWithoutFactoryReadsAsEmptyWhenSkipsAreNotMasked)
{
    Counts::clear();
    MemBuf buffer;
    {
        OStream out(&buffer, nullptr);
        auto unknown = std::make_shared<Unknown>();
        auto node = std::make_shared<Node>();
        node->value = 5;
        out << unknown << unknown << node;
    }
    {
        IStream in(&buffer, nullptr);
        std::shared_ptr<Node> slot;
        EXPECT_THROW(in >> slot, Failure);
        EXPECT_FALSE(slot);
    }
    {
        MemBuf copy;
        const std::string bytes = buffer.str();
        copy.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        IStream in(&copy, nullptr);
        in.set_exceptions(Stream::bad | Stream::fail);
        std::shared_ptr<Node> first, again, node;
        in >> first >> again >> node;
        EXPECT_EQ(in.state(), Stream::incomplete);
        EXPECT_FALSE(first);
        EXPECT_FALSE(again);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->value, 5);
    }
    EXPECT_EQ(Counts::alive(), 0);
}

TEST(Allocator, TheNewestIsCurrentUntilItGoes)
{
    struct Failing : nelvo::Allocator {
        void* do_allocate(std::size_t) override { return nullptr; }
    };
    void* memory = nelvo::Allocator::allocate(16);
    ASSERT_NE(memory, nullptr);
    nelvo::Allocator::deallocate(memory);
    {
        Failing failing;
        EXPECT_EQ(&nelvo::Allocator::current(), &failing);
        EXPECT_THROW(nelvo::Allocator::allocate(16), nelvo::Exception);
    }
    memory = nelvo::Allocator::allocate(16);
    EXPECT_NE(memory, nullptr);
    nelvo::Allocator::deallocate(memory);
}

} // namespace

} // namespace shared_test
