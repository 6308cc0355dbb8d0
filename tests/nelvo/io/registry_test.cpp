/*
 * Checks the bytes with which Registry1, the legacy encoding, and Registry2 store a record's
 * identity tag and factory, and what they give back on reading. Writing tests call begin_write and
 * compare the buffer; reading tests feed hand-built bytes to begin_read. No object bodies pass
 * through here, so a reading test has to call remember or remember_raw itself before a repeated
 * tag can resolve. Both encodings write a name once and number it from 1: Registry2 puts an id
 * after the tag, with 0 announcing a new name, while Registry1 puts the name's length there, with
 * 0 announcing an id.
 */
#include "nelvo/io/registry.h"

#include "nelvo/io/factory.h"
#include "nelvo/io/stream.h"

#include "stream_buffers.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace registry_test {

namespace {

using namespace nelvo::io;
using nelvo_io_test::bytes;
using nelvo_io_test::u32;
using testing_support::LogCapture;
using testing_support::TempDir;

// The bodies of write and read stay empty because the tests drive the registry directly and only
// need an identity and a class name.
struct Thing : Object {
    static constexpr const char type_name[] = "class nelvo::test::Thing";
    void write(OStream&) const override {}
    void read(IStream&) override {}
};
// Constructing this global is all that makes the name known to the registries; no test registers
// it. Tests compare against its address to prove that a lookup by name found this very factory.
nelvo::Factory<Thing> thing_factory;

// Must spell the same text as Thing::type_name, or reading finds no factory. The lengths 24 and 23
// are written out by hand in the streams below, so a changed name needs them changed too.
const std::string thing = "class nelvo::test::Thing";  // 24 = 0x18 bytes
const std::string gone = "class nelvo::test::Gone";    // 23 = 0x17 bytes

// The loops below pass 0 or 1 as the flag, and use the same number to index their streams, so the
// Registry2 bytes must come first in each array.
std::unique_ptr<BasicRegistry> make(bool legacy)
{
    if (legacy)
        return std::make_unique<Registry1>();
    return std::make_unique<Registry2>();
}

// The stream takes a pointer to the buffer, so callers keep the result in a named variable
// declared before the IStream.
std::stringbuf input(const std::string& data)
{
    return std::stringbuf(data, std::ios_base::in | std::ios_base::binary);
}

std::size_t count_of(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    // Searching on from one character past each match ends the loop at npos and would count
    // overlapping matches too.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(Registry, FirstAndSecondObjectOfAClass)
{
    struct Case {
        bool legacy;
        std::string expected;
    };
    // Both objects share a class, so only the first record carries the name. The second is tag 3
    // and id 1: eight bytes in Registry2, but twelve in Registry1, where a zero length has to come
    // before the id.
    const Case cases[] = {
        {false, bytes({2, 0, 0, 0, 0, 0, 0, 0, 0x18, 0, 0, 0}) + thing + bytes({3, 0, 0, 0, 1, 0, 0, 0})},
        {true, bytes({2, 0, 0, 0, 0x18, 0, 0, 0}) + thing + bytes({3, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legacy ? "Registry1" : "Registry2");
        auto registry = make(c.legacy);
        std::stringbuf buffer(std::ios_base::out | std::ios_base::binary);
        OStream out(&buffer, registry.get());
        Thing first, second;
        // True tells the caller that the record's body must follow; false, as for the repeated and
        // null identities below, means the tag was all there is to write.
        EXPECT_TRUE(registry->begin_write(out, &first, thing, false));
        EXPECT_TRUE(registry->begin_write(out, &second, thing, false));
        EXPECT_EQ(buffer.str(), c.expected);

        // The same identity again is its tag alone; a null one is tag 0.
        EXPECT_FALSE(registry->begin_write(out, &first, thing, false));
        EXPECT_FALSE(registry->begin_write(out, nullptr, thing, false));
        EXPECT_EQ(buffer.str(), c.expected + bytes({2, 0, 0, 0, 0, 0, 0, 0}));

        // Read back: both records name the factory; the repeated tag gives
        // the object remembered under it.
        std::stringbuf back = input(buffer.str());
        IStream in(&back, registry.get());
        // The registry that wrote now reads. Clearing it first makes the tags and the factory name
        // come from the bytes, not from what writing left behind.
        registry->clear();
        ObjectPair pair;
        ReadContext context;
        ASSERT_TRUE(registry->begin_read(in, pair, context));
        EXPECT_EQ(pair.factory, &thing_factory);
        EXPECT_EQ(context.tag, 2u);
        // The third record is tag 2 alone, so it can only give back &first if that was remembered
        // here. Tag 3 never comes again, so the second object needs no such call.
        registry->remember(&first, context);
        ObjectPair second_pair;
        ASSERT_TRUE(registry->begin_read(in, second_pair, context));
        EXPECT_EQ(second_pair.factory, &thing_factory);
        ObjectPair again;
        EXPECT_FALSE(registry->begin_read(in, again, context));
        EXPECT_EQ(again.object, &first);
        ObjectPair none;
        EXPECT_FALSE(registry->begin_read(in, none, context));
        EXPECT_EQ(none.object, nullptr);
        EXPECT_EQ(context.tag, 0u);
        EXPECT_EQ(in.state(), 0u);
    }
}

TEST(Registry, RecordsWithoutIdentityAlwaysFollow)
{
    Registry2 registry;
    std::stringbuf buffer(std::ios_base::out | std::ios_base::binary);
    OStream out(&buffer, &registry);
    int data = 0;
    // With the last argument true the address is not tracked: both records get tag 1 and both ask
    // for a body, although the data is the same. The factory is still shared, so the second record
    // names it by id 1.
    EXPECT_TRUE(registry.begin_write(out, &data, thing, true));
    EXPECT_TRUE(registry.begin_write(out, &data, thing, true));
    EXPECT_EQ(buffer.str(), bytes({1, 0, 0, 0, 0, 0, 0, 0, 0x18, 0, 0, 0}) + thing + bytes({1, 0, 0, 0, 1, 0, 0, 0}));
}

TEST(Registry, UnknownNameWarnsOnce)
{
    TempDir dir;
    LogCapture log(dir / "io.log");
    const std::string streams[] = {
        u32(2) + u32(0) + u32(23) + gone + u32(3) + u32(1),
        u32(2) + u32(23) + gone + u32(3) + u32(0) + u32(1),
    };
    for (int legacy = 0; legacy < 2; ++legacy) {
        auto registry = make(legacy);
        std::stringbuf buffer = input(streams[legacy]);
        IStream in(&buffer, registry.get());
        for (int i = 0; i < 2; ++i) {
            ObjectPair pair;
            ReadContext context;
            EXPECT_TRUE(registry->begin_read(in, pair, context));
            EXPECT_EQ(pair.factory, nullptr);
        }
        // A name without a factory still takes its place in the list. Id 1 in the second record
        // therefore resolves, to a null factory, and later ids keep their meaning.
        EXPECT_EQ(registry->factories_read_count(), 1u);
        EXPECT_EQ(in.state(), 0u);
    }
    // Two warnings for four records: one per encoding, when the name itself is read, and none for
    // the reference by id.
    EXPECT_EQ(count_of(log.text(), "[nelvo.io] warning: `class nelvo::test::Gone' factory not found.\n"), 2u);
}

TEST(Registry, NameLengthLimit)
{
    TempDir dir;
    LogCapture log(dir / "io.log");
    for (int legacy = 0; legacy < 2; ++legacy) {
        SCOPED_TRACE(legacy ? "Registry1" : "Registry2");
        const std::string prefix = legacy ? u32(2) : u32(2) + u32(0);
        {
            auto registry = make(legacy);
            // 4096 is the longest name accepted. This one has no factory, yet reading it leaves
            // the state clear and counts it as read.
            std::stringbuf buffer = input(prefix + u32(4096) + std::string(4096, 'n'));
            IStream in(&buffer, registry.get());
            ObjectPair pair;
            ReadContext context;
            EXPECT_TRUE(registry->begin_read(in, pair, context));
            EXPECT_EQ(in.state(), 0u);
            EXPECT_EQ(registry->factories_read_count(), 1u);
        }
        {
            auto registry = make(legacy);
            std::stringbuf buffer = input(prefix + u32(4097) + std::string(4097, 'n'));
            IStream in(&buffer, registry.get());
            ObjectPair pair;
            ReadContext context;
            try {
                registry->begin_read(in, pair, context);
                ADD_FAILURE() << "nothing thrown";
            } catch (const Failure& failure) {
                // Finding the text at position 0 checks only how the message begins, as what() may
                // go on after it.
                EXPECT_EQ(std::string(failure.what()).rfind("Invalid factory name length (4097).", 0), 0u)
                    << failure.what();
            }
            EXPECT_TRUE(in.state() & Stream::fail);

            // With the mask cleared the same only sets the bits.
            auto quiet_registry = make(legacy);
            // No name bytes follow the length. The state checked below is fail without eof, so the
            // length must be refused before any attempt to read the name.
            std::stringbuf quiet_buffer = input(prefix + u32(0x10000));
            IStream quiet(&quiet_buffer, quiet_registry.get());
            quiet.set_exceptions(0);
            // Even a refused record returns true, so a caller with exceptions off has to look at
            // the state or the null factory, not at the result alone.
            EXPECT_TRUE(quiet_registry->begin_read(quiet, pair, context));
            EXPECT_EQ(pair.factory, nullptr);
            EXPECT_EQ(quiet.state(), Stream::fail);
        }
    }
    EXPECT_EQ(count_of(log.text(), "[nelvo.io] error: Invalid factory name length (4097).\n"), 2u);
}

TEST(Registry, IdBeyondTheFactoriesRead)
{
    TempDir dir;
    LogCapture log(dir / "io.log");
    // The first record is valid and becomes id 1; the second asks for id 2, the smallest id that
    // is out of range.
    const std::string streams[] = {
        u32(2) + u32(0) + u32(24) + thing + u32(3) + u32(2),
        u32(2) + u32(24) + thing + u32(3) + u32(0) + u32(2),
    };
    for (int legacy = 0; legacy < 2; ++legacy) {
        auto registry = make(legacy);
        std::stringbuf buffer = input(streams[legacy]);
        IStream in(&buffer, registry.get());
        ObjectPair pair;
        ReadContext context;
        ASSERT_TRUE(registry->begin_read(in, pair, context));
        ObjectPair second;
        try {
            registry->begin_read(in, second, context);
            ADD_FAILURE() << "nothing thrown";
        } catch (const Failure& failure) {
            EXPECT_EQ(std::string(failure.what()).rfind(
                          "Invalid factory id (2) while loading object. There are 1 factories loaded at this time.", 0),
                      0u)
                << failure.what();
        }
    }
    // The logged text ends in "at the time" and the thrown one in "at this time", so the two are
    // matched separately.
    EXPECT_EQ(count_of(log.text(), "[nelvo.io] error: Invalid factory id (2) while loading object. "
                                   "There are 1 factories loaded at the time.\n"),
              2u);
}

TEST(Registry, EmptyNameIsAProgrammingError)
{
    std::stringbuf buffer(std::ios_base::out | std::ios_base::binary);
    int object = 0;
    {
        Registry2 registry;
        OStream out(&buffer, &registry);
        try {
            registry.begin_write(out, &object, "", false);
            ADD_FAILURE() << "nothing thrown";
        } catch (const Failure&) {
            ADD_FAILURE() << "Registry2 throws the library's exception, not a stream failure";
        } catch (const nelvo::Exception& error) {
            EXPECT_STREQ(error.what(), "Invalid attempt to store empty factory name.");
        }
    }
    {
        Registry1 registry;
        OStream out(&buffer, &registry);
        // In this encoding a zero length already means that an id follows, so an empty name could
        // not be told apart from a reference. Here the error is a stream Failure, unlike in
        // Registry2.
        try {
            registry.begin_write(out, &object, "", false);
            ADD_FAILURE() << "nothing thrown";
        } catch (const Failure& error) {
            EXPECT_STREQ(error.what(), "Invalid attempt to store empty factory name.");
        }
    }
}

TEST(Registry, SkipReferenceCreatesNothing)
{
    Registry2 registry;
    // Tag 5 with a new name, tag 5 again, then tag 0. Skipping takes in the tag and the factory,
    // so the name is counted as read.
    std::stringbuf buffer = input(u32(5) + u32(0) + u32(24) + thing + u32(5) + u32(0));
    IStream in(&buffer, &registry);
    EXPECT_TRUE(registry.skip_reference(in));
    EXPECT_EQ(registry.factories_read_count(), 1u);
    ReadContext context;
    context.tag = 5;
    // Skipping does not remember the tag; the caller does, and a null object is enough. Otherwise
    // the second tag 5 would read as new and take the final 0 for the start of a name.
    registry.remember(nullptr, context);
    EXPECT_TRUE(registry.skip_reference(in));  // known tag: nothing more read
    EXPECT_FALSE(registry.skip_reference(in)); // tag 0
    EXPECT_EQ(in.state(), 0u);
}

// What a reader remembers under a tag comes back as it was given: the object
// or raw block, its kind, and a null object as present. Tags arrive in a
// writer's order, ahead of it (a damaged or legacy stream) and again after
// being forgotten; blocks may lie at any address, odd ones too.
TEST(Registry, TagsReadGiveBackWhatWasRemembered)
{
    // The alignment fixes which addresses are odd: storage + 1, + 3 and + 5 are, storage + 2 is
    // not.
    alignas(8) char storage[16] = {};
    Thing object;
    struct Case {
        std::uint32_t tag;
        void* object;
        bool raw;
    };
    // After 2 and 3 the next tag in order is 4, so 7 comes early and 4 to 6 then fill the gap
    // before it; 9 and 8 repeat this with a gap of one.
    const Case cases[] = {
        {2, &object, false},
        {3, storage, true},
        {7, storage + 1, true},  // ahead of the writer's order, at an odd address
        {4, nullptr, false},     // an object that reads as null
        {5, storage + 2, true},
        {6, storage + 3, true},
        {9, &object, false},     // ahead again, at an even address
        {8, storage + 5, true},
    };
    Registry2 registry;
    std::string tags;
    for (const Case& c : cases) {
        ReadContext context;
        context.tag = c.tag;
        if (c.raw)
            registry.remember_raw(c.object, context);
        else
            registry.remember(c.object, context);
        tags += u32(c.tag);
    }
    // These two records are read only after tags 7 and 5 are forgotten: 7 brings the name, and 5
    // refers to it as id 1.
    tags += u32(7) + u32(0) + u32(24) + thing + u32(5) + u32(1);

    std::stringbuf buffer = input(tags);
    IStream in(&buffer, &registry);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        ObjectPair pair;
        ReadContext context;
        // False is what marks a tag as known; for tag 4 the object is null as well, so a null
        // pointer alone does not mean a new record. A known tag taken for new would swallow the
        // tags after it as a factory.
        EXPECT_FALSE(registry.begin_read(in, pair, context));
        EXPECT_EQ(context.tag, c.tag);
        EXPECT_EQ(pair.object, c.object);
        EXPECT_EQ(pair.raw, c.raw);
    }
    // A forgotten tag reads as new: its record follows.
    for (std::uint32_t tag : {7u, 5u}) {
        ReadContext forgotten;
        forgotten.tag = tag;
        registry.forget(forgotten);
    }
    for (std::uint32_t tag : {7u, 5u}) {
        SCOPED_TRACE(tag);
        ObjectPair pair;
        ReadContext context;
        EXPECT_TRUE(registry.begin_read(in, pair, context));
        EXPECT_EQ(pair.factory, &thing_factory);
        EXPECT_EQ(pair.object, nullptr);
        // Remembered anew, an odd address and then an even one under one tag.
        registry.remember_raw(storage + 1, context);
        // The later call replaces both the address and the kind, as the last loop confirms.
        registry.remember(&object, context);
    }
    EXPECT_EQ(in.state(), 0u);

    // A second stream on the same registry still resolves both tags, because what is remembered
    // belongs to the registry and not to the stream.
    std::stringbuf again = input(u32(7) + u32(5));
    IStream in_again(&again, &registry);
    for (std::uint32_t tag : {7u, 5u}) {
        SCOPED_TRACE(tag);
        ObjectPair pair;
        ReadContext context;
        EXPECT_FALSE(registry.begin_read(in_again, pair, context));
        EXPECT_EQ(pair.object, &object);
        EXPECT_FALSE(pair.raw);
    }
}

TEST(Registry, StreamsMakeTheCurrentEncodingWhenTheyHaveNone)
{
    std::stringbuf buffer(std::ios_base::out | std::ios_base::binary);
    OStream out(&buffer, nullptr);
    EXPECT_NE(dynamic_cast<Registry2*>(&out.ensure_registry()), nullptr);
    Registry* made = out.registry();
    EXPECT_EQ(&out.ensure_registry(), made);
    Thing a;
    ASSERT_TRUE(made->begin_write(out, &a, thing, false));
    // Reset empties the tables but keeps the registry itself, so the pointer taken above stays
    // usable.
    out.reset();
    EXPECT_TRUE(made->begin_write(out, &a, thing, false));  // tables cleared: written afresh
    // The last 36 bytes are three numbers of 4 and the 24 of the name: tags start at 2 again and
    // the name is written in full. Without the reset, the same object would have added only its
    // 4-byte tag.
    EXPECT_EQ(buffer.str().substr(buffer.str().size() - 36), u32(2) + u32(0) + u32(24) + thing);
}

} // namespace

} // namespace registry_test
