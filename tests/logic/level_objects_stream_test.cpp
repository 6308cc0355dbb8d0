// Level objects in object streams: their records, their factories, the
// references between them, and damaged records.
#include "logic/animated_obj.h"
#include "logic/compound_obj.h"
#include "logic/dynamic_obj.h"
#include "logic/placed_obj.h"
#include "logic/static_obj.h"

#include "record_bytes.h"
#include "logic/game_action.h"
#include "nelvo/io/factory.h"
#include "nelvo/io/membuf.h"
#include "nelvo/io/shared.h"
#include "nelvo/io/stream.h"
#include "scene.h"
#include "support/fixed_obj.h"

#include <gtest/gtest.h>

namespace level_objects_stream_test {


using logic_tests::Bytes;
using logic_tests::key_record;
using logic_tests::Scene;
using nelvo::brannoc::logic::AnimatedObj;
using nelvo::brannoc::logic::AnimatedObjData;
using nelvo::brannoc::logic::AnimationKey;
using nelvo::brannoc::logic::AnimationState;
using nelvo::brannoc::logic::AnimationStates;
using nelvo::brannoc::logic::CompoundObj;
using nelvo::brannoc::logic::create_obj;
using nelvo::brannoc::logic::DynamicObj;
using nelvo::brannoc::logic::GameActionType;
using nelvo::brannoc::logic::MaterialObj;
using nelvo::brannoc::logic::Obj;
using nelvo::brannoc::logic::PlacedObj;
using nelvo::brannoc::logic::Point;
using nelvo::brannoc::logic::StaticObj;
using nelvo::io::IStream;
using nelvo::io::MemBuf;
using nelvo::io::OStream;
using nelvo::io::Stream;

namespace {

using Codes = std::vector<std::int32_t>;
using Objects = std::vector<std::shared_ptr<Obj>>;

// The fixed arguments match key_record(0, 0, position, 0, true), so objects built with this key
// can be compared with records put together by hand.
AnimationKey at(Point position, std::int32_t level = 0)
{
    return AnimationKey(0, 0, position, level, true);
}

// Writes the objects as shared objects, one after the other, and reads them
// back through their factories.
Objects round_trip(const Objects& objects)
{
    // One stream writes the whole list and one reads it back, because references between objects
    // are resolved within a stream. Objects written in separate streams would lose the link
    // between them.
    MemBuf buffer;
    {
        OStream out(&buffer, nullptr);
        for (const auto& obj : objects)
            out << obj;
        EXPECT_EQ(out.state(), 0u);
    }
    // The pointers start out empty; reading makes each object through the factory of its type, so
    // callers cast the results to the kind they expect.
    Objects back(objects.size());
    IStream in(&buffer, nullptr);
    for (auto& obj : back)
        in >> obj;
    EXPECT_EQ(in.state(), 0u);
    return back;
}

// The first animation lasts 2 and leaves a feather at an offset of (10, 5); the second names no
// new object. Each scene has object data of its own, so a test that moves the clock to a second
// scene has to describe it there again.
void describe_mantel_clock(Scene& scene)
{
    auto data = std::make_shared<AnimatedObjData>();
    data->name = "mantel_clock";
    AnimationState drop;
    drop.presentation = "clock_a.png";
    drop.animation = "clock_drop.png";
    drop.animation_time = 2;
    drop.obj_new_name = "feather";
    drop.obj_new_position_delta = Point(10, 5);
    drop.obj_new_limitation = nelvo::brannoc::logic::limitation_disable_parent;
    AnimationState chime;
    chime.presentation = "clock_b.png";
    chime.animation = "clock_chime.png";
    chime.animation_time = 1;
    data->animation_states.states = {drop, chime};
    data->animation_states.current = 0;
    scene.game.objs_data()->objects["mantel_clock"] = data;
}

// The object has no parent and no placements besides its own position, which suits things that
// stand free in the scene.
PlacedObj placed(const std::string& name, Point position)
{
    return PlacedObj(name, "", {0, 0}, at(position), "", {}, false);
}

// The Obj and MaterialObj parts of an object named name at (1, 2), up to its
// parent reference.
Bytes material_head(const std::string& name)
{
    // Stopping before the parent lets a test put a real written reference there; material_part
    // fills in the empty one.
    return Bytes()
        .u8(0)
        .u8(0).text(name).text("").u32(0).u32(0)
        .append(key_record(0, 0, Point(1, 2), 0, true))
        .u8(0);
}

// The same parts of a free object without placements.
Bytes material_part(const std::string& name)
{
    return material_head(name)
        .u32(0).u32(0)  // no parent: no object, no count block
        .u32(0);        // no placements
}

Bytes dyn_state_record(const std::string& presentation, Point position, bool separate_window)
{
    // The position here belongs to the state and is separate from the object's placement in
    // material_head.
    return Bytes().u8(0).text(presentation).append(key_record(0, 0, position, 0, true)).u8(separate_window ? 1 : 0);
}

// A dynamic object "box" with count states (closed, open, …) and current.
Bytes dyn_record(std::uint32_t count, std::uint32_t current)
{
    // Neither count nor current is checked, so that the same function builds sound records and
    // damaged ones, such as dyn_record(2, 2).
    Bytes bytes = material_part("box");
    bytes.u8(1).text("box").u32(count);
    // States 0, 1 and 2 lie at y = 100, 90 and 80, and the third has a separate window. The factor
    // is a float because i is unsigned: in whole numbers 100 - 10 * i would wrap below zero.
    for (std::uint32_t i = 0; i < count; ++i)
        bytes.append(dyn_state_record(i == 0 ? "closed.png" : "open.png", Point(100, 100 - 10.0f * i), i == 2));
    // The tail is that of a box locked with key_small and otherwise untouched, as
    // RecordsMatchTheirLayout builds it.
    return bytes.u32(current)
        .u8(1).text("key_small").text("").text("")
        .u8(0).u8(1).u8(1).u8(0);
}

Bytes animated_state_record(const std::string& presentation, const std::string& animation)
{
    // Apart from the two pictures the values are fixed, and RecordsMatchTheirLayout sets the same
    // ones on its states: time 2, a feather at (10, 5) and the limitation.
    return Bytes()
        .u8(0).text(presentation).text(animation).f32(2).text("feather").f32(10).f32(5)
        .u32(nelvo::brannoc::logic::limitation_disable_parent);
}

// An animated object "clock" showing presentation, with count states,
// current, and spawns empty entries.
Bytes animated_record(std::uint32_t count, std::int32_t current, std::uint32_t spawns,
                      const std::string& presentation = "clock_0.png")
{
    // The number of spawn entries is given apart from the number of states, because a record where
    // the two differ is one of the damaged cases.
    Bytes bytes = material_part("clock");
    bytes.u8(0).text(presentation).u8(0).u32(count);
    for (std::uint32_t i = 0; i < count; ++i)
        bytes.append(animated_state_record("clock_" + std::to_string(i) + ".png", "anim.png"));
    bytes.i32(current).u32(spawns);
    // An empty entry is three zero words: two for a reference to no object, as for the parent in
    // material_part, and one for the count.
    for (std::uint32_t i = 0; i < spawns; ++i)
        bytes.u32(0).u32(0).u32(0);
    return bytes.u8(0).f32(0).u32(0);
}

std::string record_of(const Obj& obj)
{
    MemBuf buffer;
    OStream out(&buffer, nullptr);
    // Calling write directly gives the bare record, without the type name and reference data that
    // a shared pointer adds in round_trip.
    obj.write(out);
    EXPECT_EQ(out.state(), 0u);
    return buffer.str();
}

template <class Kind>
std::uint32_t read_state_bits(const std::string& bytes)
{
    MemBuf buffer;
    buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    IStream in(&buffer, nullptr);
    // With exceptions off, a failed read leaves its bits in the state for the caller to look at
    // instead of throwing.
    in.set_exceptions(0);
    Kind obj;
    obj.read(in);
    return in.state();
}

// The counterpart of read_state_bits: exceptions keep their default here, and the same damaged
// bytes have to throw.
template <class Kind>
void expect_throws(const std::string& bytes)
{
    MemBuf buffer;
    buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    IStream in(&buffer, nullptr);
    Kind obj;
    EXPECT_THROW(obj.read(in), nelvo::io::Failure);
}

} // namespace

TEST(LevelObjectStreams, FactoriesAreRegisteredUnderTheTypeNames)
{
    for (const char* name : {"class nelvo::brannoc::logic::StaticObj", "class nelvo::brannoc::logic::AnimatedObj",
                             "class nelvo::brannoc::logic::CompoundObj", "class nelvo::brannoc::logic::DynamicObj"}) {
        nelvo::AbstractFactory* factory = nelvo::find_factory(name);
        ASSERT_NE(factory, nullptr) << name;
        void* made = factory->create();
        // A void pointer has to go back to the type it came from before dynamic_cast can look for
        // the real class, hence the step through io::Object.
        auto* obj = dynamic_cast<MaterialObj*>(static_cast<nelvo::io::Object*>(made));
        EXPECT_NE(obj, nullptr) << name;
        // The name written for an object must be the name its factory is found under, or a written
        // object could not be made again on reading.
        EXPECT_EQ(nelvo::io::dynamic_type_name(*obj, typeid(Obj), nullptr), std::string(name));
        // The pointer goes back as create() gave it, to the factory that made it.
        factory->destroy(made);
    }
}

TEST(LevelObjectStreams, RecordsMatchTheirLayout)
{
    // The box is in no game, so adding states does not move it: the record keeps the placement (1,
    // 2) next to the states at (100, 100) and (100, 90).
    DynamicObj box;
    box.set_name("box");
    box.set_placement(at(Point(1, 2)));
    box.set_id("box");
    box.add_state({"closed.png", at(Point(100, 100)), false});
    box.add_state({"open.png", at(Point(100, 90)), false});
    box.lock_with_key("key_small");
    EXPECT_EQ(record_of(box), dyn_record(2, 0).data());

    AnimatedObj clock;
    clock.set_name("clock");
    clock.set_placement(at(Point(1, 2)));
    AnimationStates states;
    for (int i = 0; i < 2; ++i) {
        AnimationState state;
        state.presentation = "clock_" + std::to_string(i) + ".png";
        state.animation = "anim.png";
        state.animation_time = 2;
        state.obj_new_name = "feather";
        state.obj_new_position_delta = Point(10, 5);
        state.obj_new_limitation = nelvo::brannoc::logic::limitation_disable_parent;
        states.states.push_back(state);
    }
    states.current = 0;
    // Setting the states also makes one empty spawn entry for each, which is why the expected
    // record has two. The presentation stays empty without a game, so "" replaces the default of
    // animated_record.
    clock.set_from_data(states);
    EXPECT_EQ(record_of(clock), animated_record(2, 0, 2, "").data());

    StaticObj cup;
    cup.set_name("box");
    cup.set_placement(at(Point(1, 2)));
    // The cup is named box just to share material_part; a static object adds a single byte to the
    // common parts.
    EXPECT_EQ(record_of(cup), Bytes(material_part("box")).u8(0).data());
}

TEST(LevelObjectStreams, CompoundRecordMatchesItsLayout)
{
    Scene scene;
    // The part is not set up here but comes from the scene's description of the candlestick. The
    // static cast relies on that description making a compound object.
    auto stick = std::static_pointer_cast<CompoundObj>(create_obj(scene.game, placed("candlestick", Point(1, 2))));
    // After the number of parts come the part's two texts, and last the picture shown now, which
    // is still the unlit one.
    const std::string expected = Bytes(material_part("candlestick"))
                                     .u8(0).u32(1).text("candle").text("candlestick_lit.png")
                                     .text("candlestick.png")
                                     .data();
    EXPECT_EQ(record_of(*stick), expected);
    auto back = std::dynamic_pointer_cast<CompoundObj>(round_trip({stick})[0]);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->current_presentation(), "candlestick.png");
    ASSERT_EQ(back->parts().size(), 1u);
    EXPECT_EQ(back->parts().front().presentation, "candlestick_lit.png");
}

TEST(LevelObjectStreams, DamagedRecordsFailTheStream)
{
    struct Case {
        const char* what;
        std::string bytes;
        bool animated;
    };
    // The rules behind the cases: there is at least one state, current lies between 0 and the
    // number of states less one, and an animated object has exactly as many spawn entries as
    // states. With two states, 2 and -1 are therefore both refused.
    const Case cases[] = {
        {"dynamic object without states", dyn_record(0, 0).data(), false},
        {"dynamic current state past the end", dyn_record(2, 2).data(), false},
        {"dynamic record cut inside a state", dyn_record(2, 0).data().substr(0, material_part("box").data().size() + 20), false},
        {"animated current state past the end", animated_record(2, 2, 2).data(), true},
        {"animated current state -1", animated_record(2, -1, 2).data(), true},
        {"animated without states", animated_record(0, 0, 0).data(), true},
        {"animated with fewer spawns than states", animated_record(2, 0, 1).data(), true},
        {"animated with more spawns than states", animated_record(1, 0, 2).data(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Damaged bytes are read twice, by a new object each time: once for the fail bit and once
        // for the exception.
        const std::uint32_t state = c.animated ? read_state_bits<AnimatedObj>(c.bytes) : read_state_bits<DynamicObj>(c.bytes);
        EXPECT_NE(state & Stream::fail, 0u);
        if (c.animated)
            expect_throws<AnimatedObj>(c.bytes);
        else
            expect_throws<DynamicObj>(c.bytes);
    }
    // The sound records read cleanly.
    EXPECT_EQ(read_state_bits<DynamicObj>(dyn_record(3, 2).data()), 0u);
    EXPECT_EQ(read_state_bits<AnimatedObj>(animated_record(2, 1, 2).data()), 0u);
}

TEST(LevelObjectStreams, BoxSavedDuringItsUnlockOpensOnItsFirstFrame)
{
    // Kept outside the block, the read object outlives the scene it was saved from.
    std::shared_ptr<Obj> saved;
    {
        Scene scene;
        scene.game.keys_holder().set_keys({{"key_small", 1}});
        auto box = scene.add_dyn("box", {{"closed.png", Point(100, 100)}, {"open.png", Point(100, 90)}},
                                 [](DynamicObj& obj) { obj.lock_with_key("key_small"); });
        ASSERT_TRUE(box->on_click());
        ASSERT_TRUE(box->unlock_pending());
        // The click has started the unlock but not finished it, and this is the moment that gets
        // saved.
        saved = round_trip({box})[0];
    }
    auto box = std::dynamic_pointer_cast<DynamicObj>(saved);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->game(), nullptr);
    EXPECT_TRUE(box->active());
    // The pending unlock is not carried over as such: the box comes back already unlocked, though
    // still in its closed state and still reserved.
    EXPECT_FALSE(box->locked());
    EXPECT_FALSE(box->unlock_pending());
    EXPECT_EQ(box->key_name(), "key_small");
    EXPECT_TRUE(box->reserved());

    Scene scene;
    // Attaching places the box at its closed state and opens nothing; the first update does that.
    // The test gives the new scene no key, since the lock is already off.
    scene.game.add_object(box);
    EXPECT_EQ(box->current_state(), 0u);
    EXPECT_EQ(box->placement().position, Point(100, 100));
    scene.game.update(0.1f);
    EXPECT_EQ(box->current_state(), 1u);
    EXPECT_EQ(box->placement().position, Point(100, 90));
    // The second scene has recorded a single action, so the opening is reported once.
    EXPECT_EQ(scene.creator.action_codes(), (Codes{10}));
}

TEST(LevelObjectStreams, ContainedObjectKeepsItsParent)
{
    Scene scene;
    // The open state has a separate window, and the cup gets a placement for each of the two
    // states.
    auto cupboard = scene.add_dyn("cupboard", {{"closed.png", Point(100, 100)}, {"open.png", Point(400, 300), true}});
    auto cup = create_obj(scene.game, PlacedObj("cup_a", "", {0, 0}, at(Point(100, 100)), "cupboard",
                                                {at(Point(100, 100)), at(Point(420, 300))}, false));
    ASSERT_EQ(cup->parent().lock(), cupboard);

    // The contained object first: its parent reference carries the cupboard.
    Objects back = round_trip({cup, cupboard});
    auto cup_back = std::dynamic_pointer_cast<StaticObj>(back[0]);
    auto cupboard_back = std::dynamic_pointer_cast<DynamicObj>(back[1]);
    ASSERT_NE(cup_back, nullptr);
    ASSERT_NE(cupboard_back, nullptr);
    // The pointers are compared, not the contents: the cupboard read through the cup and the one
    // read after it must be the same object, not two copies.
    EXPECT_EQ(cup_back->parent().lock(), cupboard_back);
    EXPECT_EQ(cupboard_back->id(), "cupboard");
    ASSERT_EQ(cupboard_back->states().size(), 2u);
    EXPECT_TRUE(cupboard_back->states()[1].separate_window);
    EXPECT_EQ(cup_back->placements().size(), 2u);

    // A parent record that is not a dynamic object is refused.
    auto with_parent = [](std::shared_ptr<Obj> parent) {
        // The reference is written by a real stream and set between the head and an empty
        // placement list. The result ends after the common parts, so it is read as a FixedObj.
        MemBuf buffer;
        {
            OStream out(&buffer, nullptr);
            out << parent;
        }
        return material_head("cup_a").data() + buffer.str() + Bytes().u32(0).data();
    };
    // The door needs a state, because a dynamic object without one is refused by itself. Since
    // this record reads cleanly, the failure below is down to the type of the parent.
    auto door = std::make_shared<DynamicObj>();
    door->add_state({"door.png", at(Point(5, 5)), false});
    EXPECT_EQ(read_state_bits<testing_support::FixedObj>(with_parent(door)), 0u);
    EXPECT_NE(read_state_bits<testing_support::FixedObj>(with_parent(std::make_shared<StaticObj>())) & Stream::fail,
              0u);
}

TEST(LevelObjectStreams, AnimatedObjectSavedWhilePlayingSpawnsAtItsEndTime)
{
    std::shared_ptr<Obj> saved;
    {
        Scene scene;
        describe_mantel_clock(scene);
        auto clock = create_obj(scene.game, placed("mantel_clock", Point(100, 100)));
        // The clock is clicked at game time 10 and its animation lasts 2, hence the end time 12
        // checked below.
        scene.game.update(10);
        ASSERT_TRUE(clock->on_click());
        saved = round_trip({clock})[0];
    }
    auto clock = std::dynamic_pointer_cast<AnimatedObj>(saved);
    ASSERT_NE(clock, nullptr);
    EXPECT_TRUE(clock->playing());
    EXPECT_FLOAT_EQ(clock->end_time(), 12);

    Scene scene;
    describe_mantel_clock(scene);
    scene.game.add_object(clock);
    EXPECT_EQ(clock->current_presentation(), "clock_a.png");  // attaching shows the state again
    // The end time is a point in game time and not a remainder: 11.5 in the new scene is still
    // before 12, and the next 0.5 reaches it.
    scene.game.update(11.5f);
    EXPECT_TRUE(clock->playing());
    EXPECT_EQ(scene.game.objects().size(), 1u);
    scene.game.update(0.5f);
    EXPECT_FALSE(clock->playing());
    // Once played, the clock moves on to its next state, and the feather is added behind it in the
    // object list.
    EXPECT_EQ(clock->current_presentation(), "clock_b.png");
    ASSERT_EQ(scene.game.objects().size(), 2u);
    auto feather = std::dynamic_pointer_cast<StaticObj>(scene.game.objects().back());
    ASSERT_NE(feather, nullptr);
    // The clock's (100, 100) plus the offset (10, 5).
    EXPECT_EQ(feather->placement().position, Point(110, 105));
    // The limitation of the finished state holds the clock back for as long as the feather exists.
    EXPECT_FALSE(clock->can_play());

    // The spawn link survives a second save: the clock stays disabled.
    Objects back = round_trip({clock, feather});
    auto clock_back = std::dynamic_pointer_cast<AnimatedObj>(back[0]);
    ASSERT_NE(clock_back, nullptr);
    // The link must point to the very feather read from the same stream, which is why both objects
    // go through one round_trip.
    EXPECT_EQ(clock_back->spawned()[0].obj.lock(), back[1]);
    EXPECT_EQ(clock_back->spawned()[0].count, 1u);
    EXPECT_EQ(clock_back->limitation(), nelvo::brannoc::logic::limitation_disable_parent);
    EXPECT_FALSE(clock_back->can_play());
    // The clock holds its feather weakly, so this drops the last owner. The feather is gone, and
    // with it the reason not to play.
    back[1].reset();
    EXPECT_TRUE(clock_back->can_play());
}

} // namespace level_objects_stream_test
