/*
 * Checks objects as light sources, their order under the cursor, the lookup of their description,
 * and their byte record. The light tests work on a Scene: objects and held keys are set up first,
 * then clicks or frames are run, and the creator is asked which actions it received. The record
 * tests need no game; they compare the written bytes with a record put together by hand and read
 * it back into a second object. The last one cuts a record short to pin down what a failed read
 * leaves behind.
 */
#include "logic/material_obj.h"

#include "record_bytes.h"
#include "logic/game_action.h"
#include "nelvo/io/membuf.h"
#include "nelvo/io/stream.h"
#include "scene.h"

#include <gtest/gtest.h>

namespace material_obj_test {

using logic_tests::Bytes;
using logic_tests::key_record;
using logic_tests::Scene;
using nelvo::brannoc::logic::AnimationKey;
using nelvo::brannoc::logic::CursorKind;
using nelvo::brannoc::logic::GameActionLightSourceChange;
using nelvo::brannoc::logic::GameActionType;
using nelvo::brannoc::logic::KeyCounter;
using nelvo::brannoc::logic::MaterialObj;
using nelvo::brannoc::logic::MaterialObjRefs;
using nelvo::brannoc::logic::Point;
using testing_support::FixedObj;

// "torch.png" lights without a key and may be switched off; "lamp.png" needs
// an object carrying the key "fire" (a match) and stays lit.
TEST(LightSource, ClicksSwitchAndSendAction4)
{
    Scene scene;
    auto torch = scene.add("torch", "torch.png", Point(100, 100));
    EXPECT_TRUE(torch->on_click());
    EXPECT_TRUE(torch->lit());
    EXPECT_TRUE(torch->on_click());
    EXPECT_FALSE(torch->lit());
    // Switching on and switching off send the same code, so the receiver has to ask the object for
    // its state.
    ASSERT_EQ(scene.creator.action_codes(), (std::vector<std::int32_t>{4, 4}));
    auto data = scene.creator.payload<GameActionLightSourceChange>(GameActionType::light_source_changed);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->obj.lock(), torch);

    // Without a held match the lamp stays dark; an ordinary object ignores clicks.
    auto dark = scene.add("lamp", "lamp.png", Point(300, 100));
    auto cup = scene.add("cup_a", "cup_a.png", Point(500, 100));
    EXPECT_FALSE(dark->on_click());
    EXPECT_FALSE(dark->lit());
    EXPECT_FALSE(cup->on_click());
    // Still the two actions of the torch: a refused click sends nothing.
    EXPECT_EQ(scene.creator.actions.size(), 2u);
}

TEST(LightSource, OneMatchLightsOneLampThatThenStaysLit)
{
    Scene scene;
    // One match for two lamps, so the second must go without. The candles are there to show that
    // only the needed key is used.
    scene.game.keys_holder().set_keys({{"match", 1}, {"candle", 2}});
    auto first = scene.add("lamp", "lamp.png", Point(100, 100));
    auto second = scene.add("lamp", "lamp.png", Point(300, 100));

    EXPECT_TRUE(first->on_click());
    EXPECT_TRUE(first->lit());
    // The only match is spent, and its entry is removed rather than kept with a count of 0.
    EXPECT_EQ(scene.game.keys_holder().keys(), (std::vector<KeyCounter>{{"candle", 2}}));
    EXPECT_FALSE(second->on_click());
    EXPECT_FALSE(second->lit());
    // No turn-off: the second click on the lit lamp is not used.
    EXPECT_FALSE(first->on_click());
    EXPECT_TRUE(first->lit());
    EXPECT_EQ(scene.creator.action_codes(), (std::vector<std::int32_t>{4}));
}

// Each row gets a scene of its own, so neither held keys nor lights carry over. The cursor kind is
// only a hint: after the frames the match must still be held and no action sent.
TEST(LightSource, HoveringAsksForItsCursorAndTakesNothing)
{
    struct Case {
        const char* what;
        const char* presentation;
        bool lit;
        bool match_held;
        bool covered;
        Point cursor;
        CursorKind kind;
    };
    const Case cases[] = {
        {"unlit torch", "torch.png", false, false, false, Point(100, 100), CursorKind::turn_on},
        {"lit torch", "torch.png", true, false, false, Point(100, 100), CursorKind::turn_off},
        {"unlit lamp, match held", "lamp.png", false, true, false, Point(100, 100), CursorKind::match},
        {"unlit lamp, no match", "lamp.png", false, false, false, Point(100, 100), CursorKind::pointer},
        {"lit lamp", "lamp.png", true, true, false, Point(100, 100), CursorKind::pointer},
        {"covered torch", "torch.png", false, false, true, Point(100, 100), CursorKind::pointer},
        {"torch not hovered", "torch.png", false, false, false, Point(300, 100), CursorKind::pointer},
        {"ordinary object", "cup_a.png", false, false, false, Point(100, 100), CursorKind::pointer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        if (c.match_held)
            scene.game.keys_holder().set_keys({{"match", 1}});
        // The light is at level 1. The cup of a covered row goes to the same position at level 2,
        // so it lies above the light and takes the hover away from it.
        auto light = scene.add("light", c.presentation, Point(100, 100), 1);
        light->set_lit(c.lit);
        if (c.covered)
            scene.add("cup_a", "cup_a.png", Point(100, 100), 2);
        scene.creator.cursor = c.cursor;
        scene.game.update(0.1f);  // files the objects
        // The cursor kind is read after this second frame, when the objects have been filed by the
        // first.
        scene.game.update(0.1f);
        EXPECT_EQ(scene.game.cursor_kind(), nelvo::brannoc::logic::cursor_code(c.kind));
        // Showing the match cursor does not use up the match; that takes a click.
        EXPECT_EQ(scene.game.keys_holder().keys().size(), c.match_held ? 1u : 0u);
        EXPECT_TRUE(scene.creator.actions.empty());
    }
    EXPECT_STREQ(nelvo::brannoc::logic::cursor_name(2), "match");
    EXPECT_STREQ(nelvo::brannoc::logic::cursor_name(8), "turn_off");
    // A code past the last name gives null, so callers must check before using the text.
    EXPECT_EQ(nelvo::brannoc::logic::cursor_name(9), nullptr);
}

TEST(MaterialObj, IsTopmostAsksTheFirstLiveEntry)
{
    auto self = std::make_shared<FixedObj>("cup_a", "cup_a.png");
    auto other = std::make_shared<FixedObj>("cup_b", "cup_b.png");
    // The only owner is a temporary, so the pointer has already expired when the next line runs.
    std::weak_ptr<MaterialObj> gone = std::make_shared<FixedObj>("rose", "rose.png");
    // The expired entry is skipped and the first live one is compared with the object, so its
    // place behind a dead entry does not matter. A list with no live entry has no topmost object
    // at all.
    EXPECT_TRUE(self->is_topmost({gone, self, other}));
    EXPECT_FALSE(self->is_topmost({gone, other, self}));
    EXPECT_FALSE(self->is_topmost({gone}));
    EXPECT_FALSE(self->is_topmost({}));
}

TEST(MaterialObj, DescriptionIsNullForAnUnknownName)
{
    Scene scene;
    auto known = scene.add("match", "match.png", Point(100, 100));
    // The picture is a known one but the name is not. The lookup goes by name, so null comes back.
    auto unknown = scene.add("no_such_object", "match.png", Point(100, 100));
    ASSERT_NE(known->obj_data(), nullptr);
    EXPECT_EQ(known->obj_data()->name, "match");
    EXPECT_EQ(unknown->obj_data(), nullptr);
    EXPECT_EQ(FixedObj("match", "match.png").obj_data(), nullptr);  // no game
}

namespace {

// Unlike a fixed default key, every field is given, so that two fields swapped in the record would
// show up.
AnimationKey key(std::uint32_t window, std::int32_t plane, Point position, std::int32_t level, bool visible)
{
    return AnimationKey(window, plane, position, level, visible);
}

} // namespace

TEST(MaterialObj, RecordRoundTripsAndMatchesItsLayout)
{
    FixedObj obj("lamp", "lamp.png", key(1, 2, Point(3, 4), 5, true));
    // The four bytes of the first word all differ, so a wrong byte order cannot pass.
    obj.set_shadow("lamp_shadow.png", {0x01020304u, 7u});
    obj.set_lit(true);
    obj.set_parent({}, {key(0, 0, Point(10, 20), 1, true), key(0, 1, Point(30, 40), 2, false)});

    // The expected bytes are written out by hand. A round trip alone would still pass if writing
    // and reading changed in the same way, and records stored earlier could then no longer be
    // read.
    const std::string golden = Bytes()
                                   .u8(0)  // the Obj part
                                   .u8(0)
                                   .text("lamp")
                                   .text("lamp_shadow.png")
                                   .u32(0x01020304u).u32(7)
                                   .append(key_record(1, 2, Point(3, 4), 5, true))
                                   .u8(1)
                                   .u32(0).u32(0)  // the empty parent: no object, no count block
                                   .u32(2)
                                   .append(key_record(0, 0, Point(10, 20), 1, true))
                                   .append(key_record(0, 1, Point(30, 40), 2, false))
                                   .data();
    nelvo::io::MemBuf buffer;
    {
        nelvo::io::OStream out(&buffer, nullptr);
        obj.write(out);
        EXPECT_EQ(out.state(), 0u);
    }
    ASSERT_EQ(buffer.str(), golden);

    // The object starts with other values than the record: one placement in window 3 and not lit.
    // Two placements afterwards show that reading replaces the list and does not add to it.
    FixedObj back;
    back.set_lit(false);
    back.set_parent({}, {key(3, 3, Point(), 0, false)});
    nelvo::io::IStream in(&buffer, nullptr);
    back.read(in);
    EXPECT_EQ(in.state(), 0u);
    EXPECT_EQ(back.name(), "lamp");
    EXPECT_EQ(back.shadow(), "lamp_shadow.png");
    EXPECT_EQ(back.place_words(), (MaterialObj::PlaceWords{0x01020304u, 7u}));
    EXPECT_EQ(back.placement().window_index, 1u);
    EXPECT_EQ(back.placement().position, Point(3, 4));
    EXPECT_TRUE(back.lit());
    EXPECT_TRUE(back.parent().expired());
    ASSERT_EQ(back.placements().size(), 2u);
    EXPECT_EQ(back.placements()[1].plane_index, 1);
    // The game and the shape are not part of the record, so a freshly read object has neither.
    EXPECT_EQ(back.game(), nullptr);
    EXPECT_EQ(back.shape(), nullptr);

    nelvo::io::MemBuf again;
    {
        nelvo::io::OStream out(&again, nullptr);
        back.write(out);
    }
    // Writing the read object again must give the same bytes, which also covers fields not checked
    // one by one above.
    EXPECT_EQ(again.str(), golden);
}

TEST(MaterialObj, ACutRecordKeepsThePlacementsReadBeforeTheCut)
{
    // A count of 0xFFFFFFFE is followed by the real count (3); the third
    // record is cut short.
    const Bytes head = Bytes().u8(0).u8(0).text("cup_a").text("").u32(0).u32(0)
                           .append(key_record(0, 0, Point(1, 1), 0, true))
                           .u8(0).u32(0).u32(0);
    // Two whole placements follow the count of 3, and then 10 zero bytes, too few for the third.
    const std::string bytes = Bytes()
                                  .append(head)
                                  .u32(0xFFFFFFFEu).u32(3)
                                  .append(key_record(0, 0, Point(5, 5), 1, true))
                                  .append(key_record(0, 1, Point(6, 6), 2, true))
                                  .data() + std::string(10, '\0');
    nelvo::io::MemBuf buffer;
    buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    nelvo::io::IStream in(&buffer, nullptr);
    // Without exceptions the read returns normally and the cut shows only in the fail bit of the
    // state.
    in.set_exceptions(0);
    FixedObj obj;
    obj.read(in);
    EXPECT_NE(in.state() & nelvo::io::Stream::fail, 0u);
    // The list holds what was read in full, not the three entries announced by the count.
    ASSERT_EQ(obj.placements().size(), 2u);
    EXPECT_EQ(obj.placements()[1].position, Point(6, 6));

    // With the default mask the cut throws the stream failure.
    nelvo::io::MemBuf thrown;
    thrown.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    nelvo::io::IStream strict(&thrown, nullptr);
    FixedObj other;
    EXPECT_THROW(other.read(strict), nelvo::io::Failure);
}

} // namespace material_obj_test
