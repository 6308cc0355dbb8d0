// The level editor's keys, presses and drags through the desktop's events and
// its frame step, over the fixture of tests/data/editor: the place at
// (400, 250) on plane 1, the window and planes at the origin, so plane and
// level points agree.
#include "gui/editor/editor_interface.h"

#include "gui/editor/editor_fixture.h"
#include "gui/editor/editor_modes.h"
#include "gui/editor/editor_points.h"
#include "gui/scene/obj_renderer.h"
#include "Core/mask_data.h"
#include "Core/objs_data_reader.h"
#include "Core/session.h"
#include "support/recording_image.h"

#include "engine/graphics/Graphics.h"

#include <gtest/gtest.h>

namespace editor_commands_test {


namespace {

using namespace editor_test;
using logic::Point;

constexpr std::int32_t key_t = 0x54;  // a virtual-key code


class EditorCommandsThreads : public EditorThreads {
protected:
    void SetUp() override
    {
        EditorThreads::SetUp();
        play(core::LevelID(0, 0, 1), editor_level);
        edit();
        press(key_plus);  // plane 1
        ASSERT_EQ(editor().current_plane(), 1u);
    }
    logic::AnimationKey& state(int index)
    {
        return place(index)->current_placement(desktop()->game());
    }
};

TEST_F(EditorCommandsThreads, APressOnAMarkerSelectsAndDragsThePlaceAndTheCoordinatesFollow)
{
    left_press(402, 247);
    ASSERT_EQ(editor().selected_place(), place(1));
    move(412, 242);
    editor_frame();
    EXPECT_EQ(state(1).position, Point(410, 245));
    EXPECT_EQ(editor().coord_x().text(), u"410");
    EXPECT_EQ(editor().coord_y().text(), u"245");
    left_release();
    move(500, 500);
    editor_frame();
    EXPECT_EQ(state(1).position, Point(410, 245));
}

TEST_F(EditorCommandsThreads, PaintingThePanelRunsNoFrameStep)
{
    // The desktop runs the frame step once a frame in scene coordinates;
    // the panel painted with its controls, in its own coordinates, must
    // neither step a drag nor draw the markers a second time, shifted by the
    // panel's position.
    left_press(402, 247);
    ASSERT_EQ(editor().selected_place(), place(1));
    ASSERT_TRUE(editor().is_visible());
    move(412, 242);
    testing_support::RecordingImage target(800, 600);
    Vivra::Graphics g(&target);
    editor().draw_to(&g, 0, 0);
    EXPECT_EQ(state(1).position, Point(400, 250));
    for (const std::string& call : target.calls)
        EXPECT_FALSE(call.rfind("FillRect", 0) == 0 && call.find("#255,0,0,255") != std::string::npos) << call;
    editor_frame();
    EXPECT_EQ(state(1).position, Point(410, 245));
}

TEST_F(EditorCommandsThreads, TheCurrentModesKeyKeepsADragAndAnotherDropsIt)
{
    left_press(400, 250);
    press(key_d);
    move(405, 250);
    editor_frame();
    EXPECT_EQ(state(1).position, Point(405, 250));
    press(key_t);
    move(420, 250);
    editor_frame();
    EXPECT_EQ(state(1).position, Point(405, 250));
    press(key_e);
    EXPECT_EQ(editor().mode(), 4u);
}

TEST_F(EditorCommandsThreads, DeleteUndoAndReloadDuringADragLeaveNothingToMove)
{
    left_press(400, 250);
    move(410, 250);
    press(key_delete);
    EXPECT_EQ(places().size(), 2u);
    editor_frame();  // nothing left to move: no read of the erased place
    // The deleted place was hidden: the panel's defaults checked "/visible"
    // with a snapshot of their own, which the first undo steps back to.
    press(key_z);
    press(key_z);
    ASSERT_EQ(places().size(), 3u);
    EXPECT_EQ(editor().selected_place(), places().end());
    EXPECT_EQ(state(1).position, Point(400, 250));

    left_press(400, 250);
    move(420, 260);
    press(key_z);
    editor_frame();
    left_press(400, 250);
    move(430, 260);
    editor().reload_places();
    editor_frame();
    EXPECT_EQ(state(1).position, Point(400, 250));
}

TEST_F(EditorCommandsThreads, PasteCopiesTheParametersAndUndoBringsThemBack)
{
    const auto saved = gui::g_place_params_clipboard();
    left_press(400, 250);
    left_release();
    ASSERT_TRUE(state(1).object_quad.set_angle(0.5f));
    press(key_c);
    editor().select_place(place(2));
    const logic::ObjDrawingParams before = state(2).object_quad;
    press(key_v);
    EXPECT_EQ(state(2).object_quad, state(1).object_quad);
    EXPECT_FLOAT_EQ(editor().angle().value(), 0.5f);
    press(key_z);
    EXPECT_EQ(state(2).object_quad, before);
    gui::g_place_params_clipboard() = saved;
}

TEST_F(EditorCommandsThreads, APressOnThePanelInSelectModeGrabsTheSelectedPlace)
{
    left_press(400, 250);
    left_release();
    press(key_e);
    editor().set_position({0, 0});
    const auto size = editor().dimensions();
    left_press(size.width / 2, size.height / 2);
    move(size.width / 2 + 5, size.height / 2 + 7);
    editor_frame();
    EXPECT_EQ(state(1).position, Point(405, 257));
}

TEST_F(EditorCommandsThreads, MarkersAndTheCountAreDrawnForThePlane)
{
    move(700, 500);
    editor_frame();
    // Plane 1 holds one place: its red square at (400 - 3, 250 - 3).
    const std::string marker = "FillRect (397,247,6,6) #255,0,0,255 m0";
    EXPECT_EQ(std::count(calls.begin(), calls.end(), marker), 1);
    press(key_x);  // nothing to redo: nothing changes
    EXPECT_EQ(places().size(), 3u);
}

TEST_F(EditorCommandsThreads, ATextureCornerIsGrabbedWithinFiveUnitsAndAMissingObjectGivesNoOffset)
{
    left_press(400, 250);
    left_release();
    press(key_t);
    // No description by that name: the corners are taken from the place's
    // point itself. Corner 2 of the default quad is at (464, 314).
    place(1)->obj_name = "missing";
    left_press(469, 314);  // 5 units off: nothing there, and the marker is far
    move(470, 314);
    editor_frame();
    EXPECT_EQ(state(1).object_quad.corner(2), Point(64, 64));
    left_release();
    left_press(468, 314);  // 4 units off: corner 2, dragged along side 2
    move(469, 314);
    editor_frame();
    EXPECT_EQ(state(1).object_quad.corner(2), Point(65, 64));
    EXPECT_EQ(state(1).object_quad.corner(3), Point(-65, 64));
    left_release();
}

TEST_F(EditorCommandsThreads, ARightPressInsideTheShadowDragsItsOffset)
{
    editor().select_place(place(0));
    const auto rect = gui::shadow_rect(desktop()->game(), desktop()->images(), state(0), place(0)->shadow,
                                       gui::place_shadow_offset(*place(0)));
    ASSERT_TRUE(rect);
    const int x = int((rect->left + rect->right) / 2);
    const int y = int((rect->top + rect->bottom) / 2);
    right_press(x, y);
    move(x + 10, y - 5);
    editor_frame();
    right_release();
    EXPECT_EQ(gui::place_shadow_offset(*place(0)), Point(10, -5));

    right_press(int(rect->right) + 20, y);
    move(int(rect->right) + 40, y);
    editor_frame();
    right_release();
    EXPECT_EQ(gui::place_shadow_offset(*place(0)), Point(10, -5));
}

TEST_F(EditorCommandsThreads, F4ShrinksTheMasksOnLeavingAndExpandsThemOnEntering)
{
    core::ObjsDataReader& reader = session().objs_data();
    auto mask = std::make_shared<core::MaskData>(reader.unique_mask_name("book.png"), Point(10, 10), "book.png",
                                                 Point(0, 0));
    mask->attach(reader);
    ASSERT_NE(mask->source_image(), nullptr);
    mask->expand();
    reader.add_mask(mask);
    const logic::ObjsDataManager descriptions(reader.data());
    mask->paint(descriptions, {3, 4}, 200, core::MaskData::raise);

    press(0x73);  // editing ends
    EXPECT_FALSE(mask->expanded());
    EXPECT_EQ(mask->rect_width(), 1u);
    EXPECT_EQ(mask->rect_height(), 1u);
    press(0x73);  // and starts again
    EXPECT_TRUE(mask->expanded());
    EXPECT_EQ(mask->bits().at(3 + 4 * mask->rect_width()), 200);
    reader.remove_mask(mask->name());
}

} // namespace

TEST_F(EditorCommandsThreads, AnUndoDuringAShadowDragEndsTheDrag)
{
    editor().select_place(place(0));
    const auto rect = gui::shadow_rect(desktop()->game(), desktop()->images(), state(0), place(0)->shadow,
                                       gui::place_shadow_offset(*place(0)));
    ASSERT_TRUE(rect);
    const int x = int((rect->left + rect->right) / 2);
    const int y = int((rect->top + rect->bottom) / 2);
    right_press(x, y);
    move(x + 10, y - 5);
    editor_frame();
    ASSERT_EQ(gui::place_shadow_offset(*place(0)), Point(10, -5));
    press(key_z);
    EXPECT_EQ(editor().selected_place(), places().end());
    const Point after_undo = gui::place_shadow_offset(*place(0));
    // The drag is over: further moves and frames write to no place.
    move(x + 40, y + 30);
    editor_frame();
    right_release();
    EXPECT_EQ(gui::place_shadow_offset(*place(0)), after_undo);
}

TEST_F(EditorCommandsThreads, F7AndF5DockThePanelAndF6HidesItWhileEditingGoesOn)
{
    const int width = editor().width();
    ASSERT_GT(width, 0);
    press(0x76);  // F7: docked at the right edge of the 800-pixel screen
    EXPECT_TRUE(editor().is_visible());
    EXPECT_EQ(editor().position(), (nelvo::math::Point2<int>(800 - width, 0)));
    press(0x75);  // F6
    EXPECT_FALSE(editor().is_visible());
    EXPECT_TRUE(desktop()->game().editing());
    press(0x74);  // F5: docked at the left edge
    EXPECT_TRUE(editor().is_visible());
    EXPECT_EQ(editor().position(), (nelvo::math::Point2<int>(0, 0)));
    EXPECT_TRUE(desktop()->game().editing());
}

TEST_F(EditorCommandsThreads, UndoAndRedoDropTheSelectionAndRebuildEveryPlaceRenderer)
{
    left_press(400, 250);
    left_release();
    press(key_delete);
    ASSERT_EQ(places().size(), 2u);
    for (std::int32_t key : {key_z, key_x}) {
        std::vector<std::shared_ptr<gui::PlaceRenderer>> before;
        for (const auto& entry : editor().renderers())
            before.push_back(entry.second.lock());
        editor().select_place(place(0));
        press(key);
        EXPECT_EQ(editor().selected_place(), places().end());
        // The old renderers point at no place; each place of the new list
        // has a renderer of its own.
        for (const auto& renderer : before) {
            if (!renderer)
                continue;
            EXPECT_EQ(renderer->place(), nullptr);
        }
        EXPECT_EQ(editor().renderers().size(), places().size());
        for (auto it = places().begin(); it != places().end(); ++it) {
            const auto found = editor().renderers().find(&*it);
            ASSERT_NE(found, editor().renderers().end());
            const auto renderer = found->second.lock();
            ASSERT_NE(renderer, nullptr);
            EXPECT_EQ(renderer->place(), &*it);
        }
    }
    EXPECT_EQ(places().size(), 2u);
}

} // namespace editor_commands_test
