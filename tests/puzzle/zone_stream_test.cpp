/*
 * Pins down the byte format in which zones are stored and what reading does with damaged records.
 * Expected bytes are put together by hand with StreamBytes and compared with what the zones write,
 * or fed to a reader whose state bits are then examined. Children of a compound travel as shared
 * objects: the first occurrence carries class name and body, later ones only refer to its tags.
 * The tags in the handmade records must therefore agree with each other.
 */
#include "puzzle/zone.h"

#include "nelvo/io/factory.h"
#include "nelvo/io/membuf.h"
#include "nelvo/io/shared.h"
#include "nelvo/io/stream.h"
#include "support/stream_bytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zone_stream_test {

namespace {

using nelvo::io::IStream;
using nelvo::io::MemBuf;
using nelvo::io::OStream;
using nelvo::io::Stream;
using nelvo::math::Point2;
using nelvo::puzzle::Zone;
using nelvo::puzzle::ZoneBox;
using nelvo::puzzle::ZoneCompound;
using testing_support::StreamBytes;

const std::string box_class = "class nelvo::puzzle::ZoneBox";
const std::string compound_class = "class nelvo::puzzle::ZoneCompound";

std::shared_ptr<ZoneBox> box(float x1, float y1, float x2, float y2)
{
    auto zone = std::make_shared<ZoneBox>();
    zone->set_rect(x1, y1, x2, y2);
    return zone;
}

// Appends what ZoneBox writes for itself, without class name or tags, so it serves both for a bare
// box and as the body of a shared child.
void box_body(StreamBytes& body, float x1, float y1, float x2, float y2)
{
    body.u8(0).u8(0).f32(x1).f32(y1).f32(x2).f32(y2);
}

// Reads one compound record from bytes with the exceptions off.
struct ReadResult {
    // Has no initial value; read_compound sets it after the read.
    std::uint32_t state;
    ZoneCompound zone;
};
void read_compound(const std::string& bytes, ReadResult& result)
{
    MemBuf buffer;
    buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    IStream in(&buffer, nullptr);
    // With exceptions off a failed read shows up as bits in state(), which the tests can check
    // together with what the zone holds afterwards.
    in.set_exceptions(0);
    result.zone.read(in);
    result.state = in.state();
}

TEST(ZoneStreams, FactoriesAreRegisteredUnderTheirFixedNames)
{
    for (const std::string& name : {box_class, compound_class}) {
        nelvo::AbstractFactory* factory = nelvo::find_factory(name);
        ASSERT_NE(factory, nullptr) << name;
        void* made = factory->create();
        // A void pointer carries no type, so it is first taken back to io::Object, and only from
        // there can dynamic_cast check that the object is a Zone.
        auto* zone = dynamic_cast<Zone*>(static_cast<nelvo::io::Object*>(made));
        EXPECT_NE(zone, nullptr) << name;
        EXPECT_EQ(zone->area(), 0.0f);
        // The object goes back to the factory that made it, since the test holds it only as a raw
        // pointer.
        factory->destroy(made);
    }
    EXPECT_EQ(nelvo::find_factory(box_class), nelvo::find_factory(box_class));
}

TEST(ZoneStreams, BoxWritesTwoVersionBytesAndFourFloats)
{
    MemBuf buffer;
    {
        // The inner block ends the writer before the buffer is compared and read, so its state has
        // to be checked inside.
        OStream out(&buffer, nullptr);
        box(1.5f, -2, 800, 600.25f)->write(out);
        EXPECT_EQ(out.state(), 0u);
    }
    StreamBytes expected;
    box_body(expected, 1.5f, -2, 800, 600.25f);
    EXPECT_EQ(buffer.str(), expected.data());

    ZoneBox read;
    IStream in(&buffer, nullptr);
    read.read(in);
    EXPECT_EQ(in.state(), 0u);
    EXPECT_EQ(read.x1(), 1.5f);
    EXPECT_EQ(read.y1(), -2.0f);
    EXPECT_EQ(read.x2(), 800.0f);
    EXPECT_EQ(read.y2(), 600.25f);
}

TEST(ZoneStreams, CompoundWritesASharedChildOnceThenItsReference)
{
    ZoneCompound zone;
    const auto child = box(0, 0, 4, 5);
    zone.add(child);
    zone.add(child);
    MemBuf buffer;
    {
        OStream out(&buffer, nullptr);
        zone.write(out);
        EXPECT_EQ(out.state(), 0u);
    }
    StreamBytes expected;
    expected.u8(0).u8(0).u32(2);
    // The writer's tags count from 2.
    expected.shared(2, box_class, [](StreamBytes& body) { box_body(body, 0, 0, 4, 5); }, 3);
    // The second occurrence has no class name and no body, just the object's tag 2 and the tag 3
    // of its count record.
    expected.shared_again(2, 3);
    // The cached centre, radius and area close the record. The box from (0, 0) to (4, 5) has its
    // centre at (2, 2.5) and area 20; being added twice it counts twice, hence 40.
    expected.f32(2).f32(2.5f).f32(child->radius()).f32(40);
    EXPECT_EQ(buffer.str(), expected.data());

    ReadResult read;
    read_compound(buffer.str(), read);
    EXPECT_EQ(read.state, 0u);
    ASSERT_EQ(read.zone.children().size(), 2u);
    // Both entries must be the same object again, not two equal copies.
    EXPECT_EQ(read.zone.children()[0], read.zone.children()[1]);
    EXPECT_EQ(read.zone.area(), 40.0f);
}

// A record whose cached values disagree with its children, as a damaged or
// hand-made one may: they are taken as stored.
StreamBytes compound_of_two_boxes(std::uint32_t count_word)
{
    StreamBytes bytes;
    // The count has two forms: a plain word, or long_count_mark followed by the real count in a
    // word of its own.
    bytes.u8(0).u8(0).u32(count_word);
    if (count_word == nelvo::io::long_count_mark)
        bytes.u32(2);
    // Each child uses two tags, one for the object and one for its count record, so the second
    // child continues at 3. Numbering from 1 shows that the reader does not insist on the writer's
    // first tag.
    bytes.shared(1, box_class, [](StreamBytes& body) { box_body(body, 0, 0, 1, 1); }, 2);
    bytes.shared(3, box_class, [](StreamBytes& body) { box_body(body, 5, 5, 7, 7); }, 4);
    // The boxes have areas 1 and 4, so a recomputed area would be 5 and not 123, and no box
    // reaches the centre (-3, 9).
    bytes.f32(-3).f32(9).f32(0.5f).f32(123);
    return bytes;
}

TEST(ZoneStreams, CompoundReadsItsCountInEitherFormAndKeepsStoredValues)
{
    for (std::uint32_t count_word : {2u, nelvo::io::long_count_mark}) {
        ReadResult read;
        read_compound(compound_of_two_boxes(count_word).data(), read);
        EXPECT_EQ(read.state, 0u) << count_word;
        ASSERT_EQ(read.zone.children().size(), 2u) << count_word;
        // The point lies in the second box but far outside the stored circle of radius 0.5 around
        // (-3, 9), so contains must go by the children and not by the cached circle.
        EXPECT_TRUE(read.zone.contains(6, 6));
        EXPECT_EQ(read.zone.center(), (Point2<float>(-3, 9)));
        EXPECT_EQ(read.zone.radius(), 0.5f);
        EXPECT_EQ(read.zone.area(), 123.0f);
    }
}

TEST(ZoneStreams, DamagedCompoundRecordsFailCleanly)
{
    const std::string whole = compound_of_two_boxes(2).data();
    // Cut anywhere before its last byte.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        // A fresh result for each length keeps children and state of one attempt out of the next.
        // Length 0 covers the empty stream.
        ReadResult read;
        read_compound(whole.substr(0, length), read);
        EXPECT_NE(read.state & Stream::fail, 0u) << length;
    }
    // Counts no record can hold fail before anything is taken.
    for (std::uint32_t count : {0x7FFFFFFFu, 0xFFFFFFFDu, 20u}) {
        // One whole child follows the count, so the empty list checked below is not merely due to
        // there being no child to read.
        StreamBytes bytes;
        bytes.u8(0).u8(0).u32(count);
        bytes.shared(1, box_class, [](StreamBytes& body) { box_body(body, 0, 0, 1, 1); }, 2);
        ReadResult read;
        read_compound(bytes.data(), read);
        EXPECT_NE(read.state & Stream::fail, 0u) << count;
        EXPECT_TRUE(read.zone.children().empty()) << count;
    }
    // A missing child.
    StreamBytes empty_child;
    // A null child fails the read and is not added, so the list is left without a null pointer.
    empty_child.u8(0).u8(0).u32(1).null_shared().f32(0).f32(0).f32(0).f32(0);
    ReadResult read;
    read_compound(empty_child.data(), read);
    EXPECT_NE(read.state & Stream::fail, 0u);
    EXPECT_TRUE(read.zone.children().empty());
}

// An object that streams but is no zone.
class NotAZone : public nelvo::io::Object {
public:
    static constexpr const char type_name[] = "class puzzle_test::NotAZone";
    void write(nelvo::io::OStream& stream) const override { stream << std::uint8_t(0); }
    // Takes exactly the one byte that write puts out, which keeps the stream in step: the failure
    // then comes from the object's type and not from misread bytes.
    void read(nelvo::io::IStream& stream) override
    {
        std::uint8_t version = 0;
        stream >> version;
    }
};

TEST(ZoneStreams, ChildOfAnotherClassFailsTheRead)
{
    // Needed for its registration alone: the class name in the record has to lead to an object
    // that can be made, which then proves to be no Zone.
    nelvo::Factory<NotAZone> factory;
    StreamBytes bytes;
    bytes.u8(0).u8(0).u32(1);
    bytes.shared(1, NotAZone::type_name, [](StreamBytes& body) { body.u8(0); }, 2);
    bytes.f32(0).f32(0).f32(0).f32(0);
    ReadResult read;
    read_compound(bytes.data(), read);
    EXPECT_NE(read.state & Stream::fail, 0u);
    EXPECT_TRUE(read.zone.children().empty());
}

TEST(ZoneStreams, CompoundInsideItselfFailsTheRead)
{
    // The outer compound names itself as its child, the child's count
    // record made first there; the outer's own count record then refers to it.
    StreamBytes bytes;
    bytes.object(2, compound_class, [](StreamBytes& body) {
        body.u8(0).u8(0).u32(1);
        // Tag 2 is the outer compound, still being read at this point. Accepting it would make the
        // compound own itself through a shared pointer, and it would never be freed.
        body.u32(2).count(3);
        body.f32(0).f32(0).f32(0).f32(0);
    });
    bytes.u32(3);
    MemBuf buffer;
    buffer.sputn(bytes.data().data(), static_cast<std::streamsize>(bytes.size()));
    IStream in(&buffer, nullptr);
    in.set_exceptions(0);
    // Read through a shared pointer and not with read_compound, because the outer object needs a
    // tag of its own for the child to refer to.
    std::shared_ptr<Zone> read;
    in >> read;
    EXPECT_NE(in.state() & Stream::fail, 0u);
    EXPECT_EQ(read, nullptr);
}

TEST(ZoneStreams, NestedCompoundsRoundTripAsSharedObjects)
{
    auto inner = std::make_shared<ZoneCompound>();
    inner->add(box(0, 0, 2, 2));
    auto outer = std::make_shared<ZoneCompound>();
    outer->add(inner);
    outer->add(box(10, 10, 12, 13));
    MemBuf buffer;
    {
        OStream out(&buffer, nullptr);
        // Written as a pointer to the base class, the same type that is read back; the class name
        // in the record is what restores the ZoneCompound.
        out << std::shared_ptr<Zone>(outer);
    }
    std::shared_ptr<Zone> read;
    IStream in(&buffer, nullptr);
    in >> read;
    EXPECT_EQ(in.state(), 0u);
    auto* compound = dynamic_cast<ZoneCompound*>(read.get());
    ASSERT_NE(compound, nullptr);
    ASSERT_EQ(compound->children().size(), 2u);
    EXPECT_NE(dynamic_cast<ZoneCompound*>(compound->children()[0].get()), nullptr);
    // The inner compound brings 2 × 2 = 4 and the second box 2 × 3 = 6.
    EXPECT_EQ(compound->area(), 10.0f);
    // The first point lies only in the box of the inner compound, so the question has to pass
    // through both levels; the second lies only in the outer's own box.
    EXPECT_TRUE(compound->contains(1, 1));
    EXPECT_TRUE(compound->contains(11, 12));
}

} // namespace

} // namespace zone_stream_test
