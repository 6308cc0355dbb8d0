/*
 * Checks the names of the editor's modes, the stepping from plane to plane, and the copying of one
 * place's drawing parameters to another. The copy tests go through a clipboard that lives outside
 * both places and outlasts a single test, so their fixture empties it first and puts the former
 * content back afterwards.
 */
#include "gui/editor/editor_modes.h"

#include "gui/editor/editor_parts_fixture.h"

#include <gtest/gtest.h>

namespace nelvo::brannoc::gui {
namespace editor_modes_test {
namespace {

using logic::AnimationKey;
using logic::Point;

TEST(EditorModes, NamesByValue)
{
    // The index is the mode's value, so the order counts: 2 must give "mask_edit".
    const char* const names[] = {"default", "texture_corners", "mask_edit", "mask_source_choosing", "select", ""};
    for (std::uint32_t mode = 0; mode < 6; ++mode)
        EXPECT_EQ(mode_name(mode), names[mode]) << mode;
    EXPECT_EQ(mode_name(0xFFFFFFFFu), "");
}

TEST(EditorModes, PlanesStopAtTheEndsOfTheList)
{
    std::uint32_t plane = 0;
    // With three planes the steps run 0, 1, 2, and the last three stay at 2, the highest index.
    for (int i = 0; i < 5; ++i)
        plane = plane_after_inc(plane, 3);
    EXPECT_EQ(plane, 2u);
    // The index is unsigned, so a plain decrement of 0 would wrap to a huge plane number.
    EXPECT_EQ(plane_after_dec(0), 0u);
    EXPECT_EQ(plane_after_dec(2), 1u);
    // No planes: nothing moves.
    EXPECT_EQ(plane_after_inc(0, 0), 0u);
}

class PlaceParamsClipboard : public testing_support::EditorPartsFixture {
protected:
    void SetUp() override
    {
        EditorPartsFixture::SetUp();
        // Saved before the reset: this pointer keeps the earlier record alive while the test
        // replaces it.
        m_saved = g_place_params_clipboard();
        g_place_params_clipboard().reset();
    }
    void TearDown() override { g_place_params_clipboard() = m_saved; }

private:
    std::shared_ptr<logic::ObjDrawingParams> m_saved;
};

TEST_F(PlaceParamsClipboard, PasteCopiesTheWholeRecordOfTheCurrentState)
{
    logic::Place source(AnimationKey(0, 0, Point(10, 10), 1, true));
    logic::ObjDrawingParams& params = source.placements.front().object_quad;
    ASSERT_TRUE(params.set_angle(0.5f));
    ASSERT_TRUE(params.set_scale(1.5f));
    params.brightness = 0.25f;
    params.hue = -0.5f;
    params.tinted = true;
    params.tint = {255, 0, 191};
    params.mirror_x = true;
    logic::Place target(AnimationKey(0, 0, Point(90, 90), 4, true));
    // A copy, not a reference, so it still holds the old state after the paste.
    const logic::AnimationKey before = target.placements.front();

    // Nothing copied yet: pasting changes nothing.
    EXPECT_FALSE(paste_place_params(game, target));
    EXPECT_EQ(target.placements.front(), before);

    copy_place_params(game, source);
    params.brightness = 0.75f;  // the copy is the record as it was
    ASSERT_TRUE(paste_place_params(game, target));
    const logic::AnimationKey& pasted = target.placements.front();
    EXPECT_FLOAT_EQ(pasted.object_quad.angle(), 0.5f);
    EXPECT_FLOAT_EQ(pasted.object_quad.scale(), 1.5f);
    EXPECT_FLOAT_EQ(pasted.object_quad.brightness, 0.25f);
    EXPECT_EQ(pasted.object_quad.tint, (std::array<std::int32_t, 3>{255, 0, 191}));
    // Only the source's brightness changed since the copy, so its corners still serve as the
    // expected ones.
    EXPECT_EQ(pasted.object_quad.corners(), source.placements.front().object_quad.corners());
    // Only the main parameters: place, level and shadow stay.
    EXPECT_EQ(pasted.position, Point(90, 90));
    EXPECT_EQ(pasted.level, 4);
    EXPECT_EQ(pasted.shadow_quad, before.shadow_quad);

    // The clipboard outlives what it was copied from.
    logic::Place third(AnimationKey(0, 0, Point(), 0, true));
    // A second paste from the same copy: the first did not use it up.
    ASSERT_TRUE(paste_place_params(game, third));
    EXPECT_FLOAT_EQ(third.placements.front().object_quad.angle(), 0.5f);
}

} // namespace
} // namespace editor_modes_test
} // namespace nelvo::brannoc::gui
