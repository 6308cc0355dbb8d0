// The level editor's control on the desktop of the running game, over the
// fixture of tests/data/editor: its panel after construction, attaching to a
// level and the lists it fills, the panel loading and editing the selected
// place, the colour wheel, and "/save" with its failures.
#include "gui/editor/editor_interface.h"

#include "gui/editor/editor_fixture.h"
#include "support/demo_support.h"

#include "gui/config_keys.h"
#include "gui/scene/game_desktop.h"
#include "gui/game_screen_fixture.h"
#include "gui/scene/obj_renderer.h"
#include "logic/level_marking.h"
#include "nelvo/brisko/events.h"
#include "nelvo/codepage.h"
#include "nelvo/io/fstream.h"
#include "nelvo/io/membuf.h"
#include "nelvo/io/stream.h"
#include "platform/message_box.h"
#include "support/config_guard.h"
#include "support/file_size_limit.h"

#include "engine/widgets/Widget.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <string>
#include <vector>

namespace editor_interface_test {

namespace {

using namespace editor_test;

TEST_F(EditorThreads, WithoutTheDeveloperSwitchTheDesktopHasNoEditor)
{
    cheat.set("debug/@cheating", false, nelvo::brannoc::logic::cheating);
    play(core::LevelID(0, 0, 1), editor_level);
    EXPECT_EQ(desktop()->editor(), nullptr);
}

TEST_F(EditorThreads, ItIsBuiltHiddenWithItsControlsHiddenAtTheirFirstValues)
{
    play(core::LevelID(0, 0, 1), editor_level);
    gui::EditorInterface& e = editor();
    EXPECT_FALSE(e.is_visible());
    const std::vector<Vivra::Widget*> widgets = e.control_widgets();
    EXPECT_EQ(widgets.size(), 36u + 11u);  // a slider is two widgets
    for (std::size_t i = 0; i < widgets.size(); ++i)
        EXPECT_FALSE(widgets[i]->visible) << i;
    EXPECT_TRUE(e.visible().is_checked());
    for (auto* check : {&e.obj_light_on(), &e.reflection_hor(), &e.reflection_ver(), &e.colouring()})
        EXPECT_FALSE(check->is_checked());
    // Each slider: its first value, then the ends of its range.
    struct Case {
        gui::SlidebarWithEdit* slider;
        float first, min, max;
    };
    const Case cases[] = {
        {&e.brightness(), 0, -1, 1},         {&e.contrast(), 0, -1, 1},        {&e.saturation(), 0, -1, 1},
        {&e.colors_shift(), 0, -1, 1},       {&e.alpha(), 0, -1, 1},           {&e.angle(), 0, -6.2831855f, 6.2831855f},
        {&e.scale(), 1, 0, 2},               {&e.shadow_alpha(), 0, -1, 1},    {&e.shadow_angle(), 0, -6.2831855f, 6.2831855f},
        {&e.shadow_scale(), 1, 0, 2},        {&e.brush_size(), 5, 1, 40},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(c.slider->value(), c.first);
        EXPECT_EQ(c.slider->edit().text(), nelvo::widen(c.first == 5 ? "5" : c.first == 1 ? "1" : "0"));
        c.slider->set_value(1000);
        EXPECT_FLOAT_EQ(c.slider->value(), c.max);
        c.slider->set_value(-1000);
        EXPECT_FLOAT_EQ(c.slider->value(), c.min);
    }
    // One snapshot of the empty document, standing before the live one: an
    // undo would go back to it.
    EXPECT_EQ(snapshots(), 1u);
    EXPECT_TRUE(e.places_doc().can_undo());
    EXPECT_FALSE(e.places_doc().can_redo());
}

TEST_F(EditorThreads, AttachingCopiesThePlacesAndFillsTheLists)
{
    play(core::LevelID(0, 1, 1), editor_level);
    edit();
    gui::EditorInterface& e = editor();
    EXPECT_TRUE(e.coord_x().visible);
    EXPECT_EQ(bytes_of(places()), bytes_of(desktop()->game().level_marking().places()));
    ASSERT_EQ(places().size(), 3u);
    EXPECT_EQ(e.renderers().size(), 3u);
    EXPECT_EQ(e.selected_place(), places().end());

    EXPECT_EQ(items_of(e.groups_list()), (Items{u"tools", u"toys"}));
    EXPECT_EQ(e.groups_list().selected(), -1);
    EXPECT_EQ(items_of(e.group_list()), Items{});
    // The chest is a dynamic description of "toys": never a place's object.
    e.groups_list().SelectItem(1);
    EXPECT_EQ(items_of(e.group_list()), (Items{u"<empty>", u"ball"}));
    EXPECT_EQ(items_of(e.shadows()), (Items{u"<empty>", u"shadow_round.png"}));

    // The campaign's levels in tree order (the entry without a game adds
    // nothing, the level used twice is the later item), then the dialogs'
    // scenes by name, the folder among them.
    EXPECT_EQ(items_of(e.levels()), (Items{u"editor_level", u"dialogs/second", u"editor_level", u"first.xml",
                                           u"second.xml", u"x.xml"}));
    EXPECT_EQ(e.levels().selected(), 2);
    ASSERT_EQ(e.level_refs().size(), 6u);
    EXPECT_EQ(e.level_refs()[0].file_name, editor_level);
    ASSERT_NE(e.level_refs()[2].level_id, nullptr);
    EXPECT_EQ(*e.level_refs()[2].level_id, core::LevelID(0, 1, 1));
    EXPECT_EQ(e.level_refs()[3].file_name, dialog_level);
    EXPECT_EQ(e.level_refs()[3].level_id, nullptr);

    // The history began with the empty document: an undo empties it, a redo
    // brings the places back.
    const std::string attached = bytes_of(places());
    e.clear_place_renderers();
    ASSERT_TRUE(e.places_doc().can_undo());
    e.places_doc().undo_state();
    EXPECT_TRUE(places().empty());
    e.places_doc().redo_state();
    EXPECT_EQ(bytes_of(places()), attached);
}

TEST_F(EditorThreads, ALevelWithoutPlacesGivesAnEmptyDocumentAndTheDefaults)
{
    play(core::LevelID(), dialog_level);
    edit();
    gui::EditorInterface& e = editor();
    EXPECT_TRUE(places().empty());
    for (const Vivra::Widget* widget : e.control_widgets())
        EXPECT_TRUE(widget->visible);
    EXPECT_TRUE(e.visible().is_checked());
    EXPECT_FLOAT_EQ(e.scale().value(), 1);
    EXPECT_EQ(items_of(e.groups_list()).size(), 2u);
    EXPECT_EQ(e.levels().selected(), 3);
}

TEST_F(EditorThreads, ThePanelShowsAndEditsTheSelectedPlace)
{
    play(core::LevelID(0, 0, 1), editor_level);
    edit();
    gui::EditorInterface& e = editor();
    const std::size_t start = snapshots();

    // The place at (−12.7, 30.9): its values on view, nothing recorded (its
    // checks showed what it holds).
    e.select_place(place(0));
    EXPECT_EQ(snapshots(), start);
    EXPECT_EQ(e.coord_x().text(), u"-12");
    EXPECT_EQ(e.coord_y().text(), u"30");
    EXPECT_EQ(e.level().text(), u"4");
    EXPECT_EQ(items_of(e.keys_list()), (Items{u"blue", u"red"}));
    EXPECT_EQ(e.shadows().selected(), 1);
    EXPECT_EQ(e.groups_list().selected(), 1);
    EXPECT_EQ(e.group_list().item_text(e.group_list().selected()), u"ball");

    // A coordinate typed: x from its box, y read from the other at once; one
    // snapshot per change.
    type(e.coord_x(), u"15.5");
    EXPECT_EQ(snapshots(), start + 4);
    EXPECT_FLOAT_EQ(place(0)->placements[0].position.x, 15.5f);
    EXPECT_FLOAT_EQ(place(0)->placements[0].position.y, 30.0f);
    type(e.coord_y(), u"abc");
    EXPECT_FLOAT_EQ(place(0)->placements[0].position.y, 0.0f);

    // The colours shift sets the tint from the wheel, coloured or not; the
    // sliders record nothing.
    const std::size_t before_sliders = snapshots();
    for (bool coloured : {false, true}) {
        e.colouring().set_checked(coloured);
        type(e.colors_shift().edit(), u"0.25");
        const logic::ObjDrawingParams& main = place(0)->placements[0].object_quad;
        EXPECT_FLOAT_EQ(main.hue, 0.25f);
        EXPECT_EQ(main.tint, (std::array<std::int32_t, 3>{255, 0, 191}));
        EXPECT_EQ(main.tinted, coloured);
    }
    drag(e.brightness(), 0.75);
    EXPECT_FLOAT_EQ(place(0)->placements[0].object_quad.brightness, 0.5f);
    EXPECT_EQ(snapshots(), before_sliders);

    // A turn the quad takes; then one it refuses (its corners fall on one
    // point), which makes the thumb spring back to the stored angle.
    drag(e.angle(), 0.55);
    const float turned = -6.2831855f + 0.55f * 2 * 6.2831855f;
    EXPECT_NEAR(place(0)->placements[0].object_quad.angle(), turned, 1e-4);
    for (unsigned i = 0; i < 4; ++i)
        place(0)->placements[0].object_quad.corner(i) = logic::Point(0, 0);
    drag(e.angle(), 0.75);
    EXPECT_NEAR(place(0)->placements[0].object_quad.angle(), turned, 1e-4);
    EXPECT_NEAR(e.angle().slidebar().fraction(), 0.55, 1e-6);

    // Keys: one added twice is there once; the list sorts on the next load;
    // "/del-key" without a selection removes nothing. Each records one.
    std::size_t at = snapshots();
    for (int i = 0; i < 2; ++i) {
        e.key_curr().set_text(u"amber");
        click(e.add_key());
    }
    EXPECT_EQ(snapshots(), at + 2);
    EXPECT_EQ(items_of(e.keys_list()), (Items{u"blue", u"red", u"amber"}));
    EXPECT_EQ(place(0)->keys.size(), 3u);
    e.refresh_selected_place();
    EXPECT_EQ(items_of(e.keys_list()), (Items{u"amber", u"blue", u"red"}));
    at = snapshots();
    click(e.del_key());
    EXPECT_EQ(snapshots(), at + 1);
    EXPECT_EQ(place(0)->keys.size(), 3u);
    e.keys_list().set_selected(1);
    click(e.del_key());
    EXPECT_EQ(items_of(e.keys_list()), (Items{u"amber", u"red"}));
    EXPECT_FALSE(place(0)->keys.contains("blue"));

    // Checks and the lighting image record one each.
    at = snapshots();
    e.reflection_hor().set_checked(true);
    e.obj_light_on().set_checked(true);
    type(e.lighting_image(), u"l");
    EXPECT_EQ(snapshots(), at + 3);
    EXPECT_TRUE(place(0)->placements[0].object_quad.mirror_x);
    EXPECT_TRUE(place(0)->light_on);
    EXPECT_EQ(place(0)->placements[0].lighting_image(), "l");

    // The end: checks and sliders back to their defaults; what names the
    // place stays on view.
    e.select_place(places().end());
    EXPECT_FALSE(e.reflection_hor().is_checked());
    EXPECT_FALSE(e.colouring().is_checked());
    EXPECT_FLOAT_EQ(e.colors_shift().value(), 0.0f);
    EXPECT_FLOAT_EQ(e.scale().value(), 1.0f);
    EXPECT_EQ(e.lighting_image().text(), u"");
    EXPECT_EQ(e.coord_x().text(), u"15");
    EXPECT_EQ(e.level().text(), u"4");
    EXPECT_EQ(items_of(e.keys_list()), (Items{u"amber", u"red"}));
    // Without a selection an edit records its snapshot and changes nothing.
    const std::string all = bytes_of(places());
    at = snapshots();
    type(e.coord_x(), u"9");
    EXPECT_EQ(snapshots(), at + 1);
    EXPECT_EQ(bytes_of(places()), all);
}

TEST_F(EditorThreads, LoadingAnInvisibleStateRecordsOnceAndTheUndoOverItStepsBackOnTheSecond)
{
    play(core::LevelID(0, 0, 1), editor_level);
    edit();
    gui::EditorInterface& e = editor();
    e.select_place(place(0));
    type(e.coord_x(), u"7");  // an edit to step back over
    const std::string edited = bytes_of(places());

    const std::size_t at = snapshots();
    e.select_place(place(1));
    EXPECT_EQ(snapshots(), at + 1);
    EXPECT_FALSE(place(1)->placements[0].visible);
    EXPECT_FALSE(e.visible().is_checked());
    EXPECT_EQ(bytes_of(places()), edited);

    // An edit of the invisible place, then the undo command over it: it
    // selects the end before it restores, so "/visible" is checked again and
    // its snapshot is what the first undo reads back.
    type(e.coord_x(), u"9");
    const std::string moved = bytes_of(places());
    const auto undo = [&] {
        e.select_place(places().end());
        e.clear_place_renderers();
        e.places_doc().undo_state();
    };
    undo();
    EXPECT_EQ(bytes_of(places()), moved);
    undo();
    EXPECT_EQ(bytes_of(places()), edited);
}

TEST_F(EditorThreads, APlaceWhoseDynamicObjectIsMissingShowsAndEditsItsFirstState)
{
    play(core::LevelID(0, 0, 1), editor_level);
    edit();
    gui::EditorInterface& e = editor();
    place(2)->parent_id = "gone";
    e.select_place(place(2));
    EXPECT_EQ(e.coord_x().text(), u"300");
    EXPECT_EQ(e.level().text(), u"3");
    type(e.coord_y(), u"12");
    EXPECT_FLOAT_EQ(place(2)->placements[0].position.y, 12.0f);
    EXPECT_FLOAT_EQ(place(2)->placements[1].position.y, 390.0f);
    step();  // its renderer draws the first state too
}

TEST_F(EditorThreads, ThePanelEditsTheStateTheChestShows)
{
    play(core::LevelID(0, 0, 1), editor_level);
    edit();
    gui::EditorInterface& e = editor();
    desktop()->game().find_dyn_obj("chest1").lock()->next_state();
    e.select_place(place(2));
    EXPECT_EQ(e.coord_x().text(), u"310");
    EXPECT_EQ(e.level().text(), u"8");
}

TEST(EditorHueColor, TheSixSectorWheel)
{
    struct Case {
        float shift;
        std::int32_t r, g, b;
    };
    const Case cases[] = {
        {0, 255, 0, 0}, {-0.5f, 127, 255, 0}, {0.5f, 127, 0, 255}, {1, 0, 255, 255}, {-1, 0, 255, 255}, {0.25f, 255, 0, 191},
    };
    for (const Case& c : cases) {
        const Vivra::Color colour = gui::hue_color(c.shift);
        EXPECT_EQ((std::array<std::int32_t, 4>{colour.r, colour.g, colour.b, colour.a}),
                  (std::array<std::int32_t, 4>{c.r, c.g, c.b, 255}))
            << c.shift;
    }
}

TEST_F(EditorThreads, SaveWritesTheDatAndAFailedSaveKeepsTheOldOneAndGoesOn)
{
    play(core::LevelID(0, 0, 1), editor_level);
    edit();
    gui::EditorInterface& e = editor();
    e.select_place(place(0));
    type(e.coord_x(), u"55");
    click(e.save());
    ASSERT_TRUE(boxes.empty());

    // A fresh read of the companion gives the document's places.
    const fs::path levels = fs::path(state.program.path()) / "data" / "logic" / "levels";
    logic::LevelMarking fresh;
    {
        nelvo::io::IFStream in((levels / "editor_level.dat").c_str());
        fresh.read_dat(in);
    }
    EXPECT_EQ(bytes_of(fresh.places()), bytes_of(places()));
    for (const auto& entry : fs::directory_iterator(levels))
        EXPECT_EQ(entry.path().filename().string().find("editor_level.dat."), std::string::npos) << entry.path();

    // A write that fails half-way: the old file whole, one "Error" box naming
    // it, and editing goes on.
    const std::string saved = file_bytes(levels / "editor_level.dat");
    type(e.coord_x(), u"66");
    {
        testing_support::FileSizeLimit full_disk(16);
        click(e.save());
    }
    EXPECT_EQ(file_bytes(levels / "editor_level.dat"), saved);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_NE(boxes[0].text.find("editor_level.dat"), std::string::npos) << boxes[0].text;
    type(e.coord_x(), u"77");
    EXPECT_FLOAT_EQ(place(0)->placements[0].position.x, 77.0f);
    step();
    EXPECT_TRUE(desktop()->game().editing());
}

// Nothing writes the editor's places but "/save": quitting with places
// changed since asks, and the answer decides whether the program ends and
// whether the file is written.
TEST_F(EditorThreads, QuittingAsksAboutPlacesNotYetSavedAndTheAnswerDecides)
{
    play(core::LevelID(0, 0, 1), editor_level);
    edit();
    gui::EditorInterface& e = editor();
    const fs::path dat = fs::path(state.program.path()) / "data" / "logic" / "levels" / "editor_level.dat";
    const std::string original = file_bytes(dat);
    // A place looked at, not changed: nothing to ask.
    e.select_place(place(0));
    {
        testing_support::BoxRecorder none;
        EXPECT_TRUE(desktop()->settle_editor_work_before_exit());
        EXPECT_EQ(none.texts(), std::vector<std::string>{});
    }

    type(e.coord_x(), u"55");
    const struct {
        int answer;
        bool ends;
        bool written;
    } cases[] = {{platform::IDCANCEL, false, false}, {platform::IDNO, true, false}, {platform::IDYES, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        testing_support::BoxRecorder asked(c.answer);
        EXPECT_EQ(desktop()->settle_editor_work_before_exit(), c.ends);
        ASSERT_EQ(asked.boxes.size(), 1u);
        EXPECT_EQ(asked.boxes[0].type & 0xF, platform::MB_YESNOCANCEL);
        EXPECT_NE(asked.boxes[0].text.find("editor_level"), std::string::npos) << asked.boxes[0].text;
        EXPECT_EQ(file_bytes(dat) != original, c.written);
    }
    {
        testing_support::BoxRecorder none;
        EXPECT_TRUE(desktop()->settle_editor_work_before_exit());
        EXPECT_EQ(none.texts(), std::vector<std::string>{});
    }

    // Changed again and given back to the level by F4: still not in the file.
    type(e.coord_x(), u"66");
    press(115);
    ASSERT_FALSE(desktop()->game().editing());
    testing_support::BoxRecorder asked(platform::IDNO);
    EXPECT_TRUE(desktop()->settle_editor_work_before_exit());
    EXPECT_EQ(asked.boxes.size(), 1u);
}

} // namespace

} // namespace editor_interface_test
