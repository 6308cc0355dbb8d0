// The level reference with its stream form, the level point of a place and
// the current presentation of a description.
#include "gui/common/level_ref.h"
#include "gui/scene/scene_view_helpers.h"
#include "logic/Game.h"
#include "logic/current_presentation.h"
#include "logic/obj_drawing_params.h"
#include "nelvo/exception.h"
#include "nelvo/io/membuf.h"
#include "nelvo/io/stream.h"
#include "support/stream_bytes.h"

#include <gtest/gtest.h>

#include <memory>

namespace scene_view_helpers_test {

namespace {

namespace gui = nelvo::brannoc::gui;
namespace logic = nelvo::brannoc::logic;
using nelvo::brannoc::core::LevelID;
using testing_support::StreamBytes;

// Serialises a reference into a memory buffer and returns the raw bytes, so a test can compare the
// stream form byte for byte. The state check makes a failed write show up here and not only as a
// mismatch in the caller.
std::string written(const gui::LevelRef& ref)
{
    nelvo::io::MemBuf buffer;
    nelvo::io::OStream out(&buffer);
    out << ref;
    EXPECT_EQ(out.state(), 0u);
    return buffer.str();
}

// Reads bytes with no exceptions enabled; the stream's state after it.
std::uint32_t read_back(const std::string& bytes, gui::LevelRef& ref)
{
    nelvo::io::MemBuf buffer;
    buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    nelvo::io::IStream in(&buffer);
    // With exceptions off, a failed read comes back as state bits that the caller can test,
    // instead of leaving this function by a throw.
    in.set_exceptions(0);
    in >> ref;
    return in.state();
}

TEST(LevelRef, StreamFormWithAndWithoutALevelId)
{
    // The second byte tells whether an id follows: after 0 the file name comes at once, after 1
    // come three 32-bit numbers, here 1, 2, 3, and then the name.
    const std::string by_file = StreamBytes().u8(0).u8(0).text("lvl.xml").data();
    const std::string with_id = StreamBytes().u8(0).u8(1).u32(1).u32(2).u32(3).text("lvl.xml").data();
    EXPECT_EQ(written(gui::LevelRef("lvl.xml")), by_file);
    EXPECT_EQ(written(gui::LevelRef(LevelID(1, 2, 3), "lvl.xml")), with_id);

    // A reference read back takes the id read, or loses the one it had.
    gui::LevelRef ref(LevelID(7, 7, 7), "old");
    // The order matters: the first read must drop the id 7, 7, 7 set above, and the second must
    // then create one where the pointer is null.
    EXPECT_EQ(read_back(by_file, ref), 0u);
    EXPECT_EQ(ref.file_name, "lvl.xml");
    EXPECT_EQ(ref.level_id, nullptr);
    EXPECT_EQ(read_back(with_id, ref), 0u);
    // Fatal on purpose, since the next check dereferences the pointer.
    ASSERT_NE(ref.level_id, nullptr);
    EXPECT_EQ(*ref.level_id, LevelID(1, 2, 3));
}

TEST(LevelRef, EqualityIsByFileNameOnly)
{
    // Because ids play no part in equality, comparing two references cannot reveal a wrong id;
    // level_id has to be checked separately.
    EXPECT_EQ(gui::LevelRef(LevelID(0, 0, 1), "a"), gui::LevelRef(LevelID(2, 3, 4), "a"));
    EXPECT_EQ(gui::LevelRef("a"), gui::LevelRef(LevelID(2, 3, 4), "a"));
    EXPECT_NE(gui::LevelRef("a"), gui::LevelRef("A"));
    // The id is a copy, not the caller's object.
    LevelID id(1, 1, 1);
    gui::LevelRef ref(id, "a");
    id.set_level(9);
    EXPECT_EQ(ref.level_id->level(), 1u);
}

TEST(LevelRef, AFileNameLongerThanTheBytesLeftFailsTheStream)
{
    // About four gigabytes announced, two bytes there: no room is taken for it.
    const std::string bytes = StreamBytes().u8(0).u8(0).u32(0xFFFFFFF0u).bytes("ab").data();
    // Starting from a non-empty name shows that the failed read clears the old value.
    gui::LevelRef ref("kept");
    const std::uint32_t state = read_back(bytes, ref);
    // Only the fail bit is tested, so other state bits may be set beside it.
    EXPECT_NE(state & nelvo::io::Stream::fail, 0u);
    EXPECT_TRUE(ref.file_name.empty());

    // A cut-off id fails as well.
    EXPECT_NE(read_back(StreamBytes().u8(0).u8(1).u32(1).data(), ref) & nelvo::io::Stream::fail, 0u);
}

TEST(ScenePoint, WindowPlusPlanePlusPlace)
{
    logic::Game game;
    game.windows().add(logic::LevelWindow(100, 0, 400, 600));
    game.planes().add(std::make_shared<logic::Plane>(logic::Point(0, 0), logic::Point(800, 600)));
    game.planes().add(std::make_shared<logic::Plane>(logic::Point(-50, 0), logic::Point(900, 600)));
    const logic::AnimationKey place(0, 1, logic::Point(10, 20), 0, true);
    // The key's 1 picks the second plane: x is 100 - 50 + 10 = 60 and y is 0 + 0 + 20 = 20. The
    // first plane would give x = 110.
    EXPECT_EQ(gui::scene_point(game, place), logic::Point(60, 20));
}

TEST(ParseColorTriple, MissingPartsAreZeroAndBlanksLead)
{
    EXPECT_EQ(gui::parse_color_triple("1;2"), (std::array<int, 3>{1, 2, 0}));
    EXPECT_EQ(gui::parse_color_triple(" 7; 8; 9"), (std::array<int, 3>{7, 8, 9}));
    EXPECT_EQ(gui::parse_color_triple(""), (std::array<int, 3>{0, 0, 0}));
    // A part that is not a number becomes 0 without disturbing its neighbours, and a negative
    // value is kept, not clamped.
    EXPECT_EQ(gui::parse_color_triple("255;x;-3"), (std::array<int, 3>{255, 0, -3}));
}

TEST(CurrentPresentation, ByTheKindOfTheDescription)
{
    logic::StaticObjData fixed;
    fixed.presentation = "cup";
    EXPECT_EQ(logic::current_presentation(fixed), "cup");

    logic::CompoundObjData compound;
    compound.presentation = "vase_broken";
    compound.states.push_back({"shard", "vase_whole"});
    // The compound's own presentation wins over the one listed in its states.
    EXPECT_EQ(logic::current_presentation(compound), "vase_broken");

    logic::AnimatedObjData animated;
    animated.animation_states.states.resize(3);
    animated.animation_states.states[0].presentation = "clock_0";
    animated.animation_states.states[2].presentation = "clock_2";
    // The index counts from 0, so 2 selects the last of the three states.
    animated.animation_states.current = 2;
    EXPECT_EQ(logic::current_presentation(animated), "clock_2");

    logic::DynamicObjData dynamic;
    dynamic.add_presentation("door_open");
    try {
        logic::current_presentation(dynamic);
        // Reached only when nothing was thrown; it records the failure without throwing, so the
        // handler below does not run.
        ADD_FAILURE() << "a dynamic description has no current presentation of its own";
    } catch (const nelvo::Exception& error) {
        EXPECT_STREQ(error.what(), "NOT IMPLEMENTED");
    }
}

} // namespace

} // namespace scene_view_helpers_test
