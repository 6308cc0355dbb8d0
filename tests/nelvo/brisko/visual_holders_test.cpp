// Named controls laid out from the skin with their layout properties, and the
// overlay that drags them.
#include "nelvo/brisko/visual_holders.h"

#include "nelvo/brisko/control.h"
#include "nelvo/brisko/screen_control.h"
#include "nelvo/properties/property_manager.h"
#include "support/layout_fixture.h"
#include "support/recording_controls.h"
#include "support/screen_fixture.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"
#include "engine/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace visual_holders_test {

namespace {

using nelvo::brisko::Control;
using nelvo::brisko::ControlPropertyHolder;
using testing_support::ControlLog;
using testing_support::RecordingControl;
using Point = Control::Point;
using Size = Control::Size;

std::string property_text(Control& control, const char* name)
{
    ControlPropertyHolder* holder = control.property_holder();
    if (!holder || !holder->set())
        return "<none>";
    const nelvo::properties::Property* property = holder->set()->find(name);
    return property ? property->value() : "<none>";
}

class SkinLayoutTest : public ::testing::Test, public testing_support::LayoutFixture {};

TEST_F(SkinLayoutTest, ANamedControlTakesItsLayoutFromTheSkinAndRegistersIt)
{
    Control panel("menu/layout/panel");
    EXPECT_EQ(panel.position(), Point(20, 30));
    EXPECT_EQ(panel.dimensions(), Size(200, 100));
    ASSERT_NE(panel.property_holder(), nullptr);
    // The skin registered its own texts first; the holder binds to them.
    EXPECT_EQ(property_text(panel, "position"), "20,30");
    EXPECT_EQ(property_text(panel, "dimensions"), "200,100");
    // The holder works on the fixture's own manager, so values reached through language are the
    // ones the panel follows.
    EXPECT_EQ(panel.property_holder()->manager(), &language);
    // An edit of the property moves or resizes it at once.
    panel.property_holder()->set()->find("position")->set_value("30; 40");
    EXPECT_EQ(panel.position(), Point(30, 40));
    panel.property_holder()->set()->find("dimensions")->set_value("10; 11");
    EXPECT_EQ(panel.dimensions(), Size(10, 11));
    // Moving it by code writes nothing.
    panel.set_position({1, 2});
    // The panel now stands at (1, 2) while the text keeps the last edit. The link runs from
    // property to control, not back.
    EXPECT_EQ(property_text(panel, "position"), "30; 40");
}

TEST_F(SkinLayoutTest, ALiveValueWinsOverTheSkin)
{
    // The value has to be registered before the panel is constructed, as the constructor reads it.
    // It stays in the manager after this temporary holder is gone, and beats the skin's (20, 30).
    nelvo::properties::PropertyHolder(&language, "menu/layout/panel").property("position", "7; 8");
    Control panel("menu/layout/panel");
    EXPECT_EQ(panel.position(), Point(7, 8));
}

TEST_F(SkinLayoutTest, AMultiInstanceControlKeepsTheSkinLayoutWithoutAHolder)
{
    Control item("menu/layout/item");
    // Both controls share one name, so a property bound to that name would move the two together.
    Control twin("menu/layout/item");
    EXPECT_TRUE(item.multi_instances());
    EXPECT_EQ(item.property_holder(), nullptr);
    EXPECT_EQ(item.position(), Point(5, 6));
    EXPECT_EQ(item.dimensions(), Size(50, 10));
    // The skin's own registration is there, but nothing is bound to it.
    nelvo::properties::Properties* set = language.find_properties("menu/layout/item");
    // An assertion, because the set is dereferenced on the next line.
    ASSERT_NE(set, nullptr);
    set->find("position")->set_value("30; 40");
    EXPECT_EQ(item.position(), Point(5, 6));
    EXPECT_EQ(twin.position(), Point(5, 6));
}

TEST_F(SkinLayoutTest, UnnamedControlsReadNoSkin)
{
    Control plain;
    EXPECT_EQ(plain.position(), Point(0, 0));
    EXPECT_EQ(plain.property_holder(), nullptr);
    EXPECT_EQ(plain.name(), "");
}

TEST_F(SkinLayoutTest, AHolderWhosePropertiesWereErasedAnswersZeroAndSetsNothing)
{
    Control panel("menu/layout/panel");
    // Taken before the erase, so the checks below use a holder that was bound and then lost its
    // properties.
    ControlPropertyHolder* holder = panel.property_holder();
    language.erase_properties("menu/layout/panel");
    EXPECT_EQ(holder->position(), Point(0, 0));
    // With no property left to write to, the call has no effect, and the panel stays where the
    // skin placed it.
    holder->set_position({3, 3});
    EXPECT_EQ(panel.position(), Point(20, 30));
}

// The overlay over the test's real widget manager, installed; the screen B
// on top, A below it.
class OverlayTest : public ::testing::Test,
                    public testing_support::LayoutFixture,
                    public testing_support::ScreenFixture {
protected:
    // The old manager is saved in the initializer list, before the body replaces it, and the
    // destructor puts it back.
    OverlayTest() : m_fake_manager(app.widgetManager)
    {
        // The overlay attaches itself to the application's widget manager, so root has to be in
        // place before a test calls show().
        app.widgetManager = &root;
        // Installed before the tests create their controls, whose holders the overlay can then
        // pick without an explicit add_holder call.
        nelvo::brisko::install_visual_holders_manager(&overlay);
        push_both();
    }
    // This body runs before any member or base is destroyed, so the overlay is detached and
    // uninstalled while root and app still exist.
    ~OverlayTest() override
    {
        overlay.hide();
        nelvo::brisko::install_visual_holders_manager(nullptr);
        app.widgetManager = m_fake_manager;
    }

    nelvo::brisko::BriskoVisualHoldersManager overlay;

private:
    Vivra::WidgetManager* m_fake_manager;
};

TEST_F(OverlayTest, ShowingCoversTheWindowAndStopsTheGamesInput)
{
    EXPECT_FALSE(nelvo::brisko::visual_holders_shown());
    overlay.show();
    EXPECT_TRUE(nelvo::brisko::visual_holders_shown());
    EXPECT_EQ(overlay.widget()->parent, &root);
    EXPECT_EQ(overlay.widget()->width, 800);
    EXPECT_EQ(overlay.widget()->height, 600);
    overlay.hide();
    EXPECT_FALSE(nelvo::brisko::visual_holders_shown());
    // Hiding detaches the widget from root, not merely makes it invisible.
    EXPECT_EQ(overlay.widget()->parent, nullptr);
}

TEST_F(OverlayTest, ADragMovesTheControlThroughItsPropertyAndTheFileKeepsIt)
{
    RecordingControl panel("panel", log, b.control(), "menu/layout/panel");
    overlay.show();
    // The panel covers 20 to 220 by 30 to 130, so (30, 40) is inside it. The hover is set by this
    // move, before any button is pressed.
    root.HandlePointerMove(30, 40);
    EXPECT_EQ(overlay.hovered(), panel.property_holder());
    root.HandlePointerDown(30, 40, 1);
    EXPECT_EQ(overlay.dragged(), panel.property_holder());
    root.HandlePointerMove(32, 41);
    // From the press at (30, 40) to (33, 38) the pointer travels (3, −2), which takes the panel
    // from (20, 30) to (23, 28). The first step, to (32, 41), must not add to that.
    root.HandlePointerMove(33, 38);
    root.HandlePointerUp(33, 38, 1);
    EXPECT_EQ(overlay.dragged(), nullptr);
    EXPECT_EQ(panel.position(), Point(23, 28));
    EXPECT_EQ(property_text(panel, "position"), "23; 28");
    EXPECT_TRUE(language.modified());
    // The file is read back right below, so the change has to be written out first.
    language.flush();
    std::ifstream in(saved_language_file());
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("position=\"23; 28\""), std::string::npos) << text.str();
}

TEST_F(OverlayTest, TheLastRegisteredEditableRectangleWinsThePick)
{
    RecordingControl panel("panel", log, b.control(), "menu/layout/panel");   // 20..220 x 30..130
    RecordingControl over("over", log, b.control(), "menu/layout/over");      // 120..270 x 80..180
    // The point lies in both rectangles, and the later registration decides.
    EXPECT_EQ(overlay.pick(150, 100), over.property_holder());
    EXPECT_EQ(overlay.pick(50, 50), panel.property_holder());
    EXPECT_EQ(overlay.pick(220, 50), nullptr);     // right edge excluded
    EXPECT_EQ(overlay.pick(10, 10), nullptr);
    // Registered again, the panel comes last.
    overlay.add_holder(panel.property_holder());
    EXPECT_EQ(overlay.pick(150, 100), panel.property_holder());

    // Each change makes the panel unpickable in one way, and its undo restores it so that the next
    // row starts from the same state.
    struct Row {
        const char* what;
        std::function<void()> change;
        std::function<void()> undo;
    };
    const Row rows[] = {
        {"hidden", [&] { panel.hide(); }, [&] { panel.set_visible(true); }},
        {"not layout-editable", [&] { panel.layout_editable = false; }, [&] { panel.layout_editable = true; }},
        {"on a covered screen", [&] { a.control()->add_control(&panel); }, [&] { b.control()->add_control(&panel); }},
    };
    for (const Row& row : rows) {
        row.change();
        // Only the panel covers (50, 50), so nothing is found there. At (150, 100) the pick falls
        // through to the other control, even though the panel was registered last.
        EXPECT_EQ(overlay.pick(50, 50), nullptr) << row.what;
        EXPECT_EQ(overlay.pick(150, 100), over.property_holder()) << row.what;
        row.undo();
        EXPECT_EQ(overlay.pick(50, 50), panel.property_holder()) << row.what;
    }
}

TEST_F(OverlayTest, AHolderDestroyedMidDragLeavesTheOverlay)
{
    // A unique_ptr lets the test destroy the control, and its holder with it, between the press
    // and the release.
    auto panel = std::make_unique<RecordingControl>("panel", log, b.control(), "menu/layout/panel");
    overlay.show();
    root.HandlePointerMove(30, 40);
    root.HandlePointerDown(30, 40, 1);
    ASSERT_NE(overlay.dragged(), nullptr);
    panel.reset();
    EXPECT_EQ(overlay.dragged(), nullptr);
    EXPECT_EQ(overlay.hovered(), nullptr);
    // The rest of the gesture still arrives, with nothing left to drag.
    root.HandlePointerMove(40, 50);
    root.HandlePointerUp(40, 50, 1);
    // The point was inside the destroyed panel, so its holder has left the pick list too, not just
    // the hovered and dragged state.
    EXPECT_EQ(overlay.pick(30, 40), nullptr);
}

TEST_F(OverlayTest, TheOverlayOutlinesTheHoveredAndTheDraggedRectangle)
{
    RecordingControl panel("panel", log, b.control(), "menu/layout/panel");   // 20..220 x 30..130
    // Shrunk to fit the 40 by 50 image below: at (20, 30) it covers x 20 to 29 and y 30 to 37.
    panel.set_dimensions({10, 8});
    overlay.show();
    auto paint = [&](std::uint32_t& outline, std::uint32_t& inside, std::uint32_t& outside) {
        Vivra::MemoryImage image;
        image.Allocate(40, 50);
        // Opaque black as the base, so a pixel the overlay leaves alone reads 0xFF000000.
        std::fill_n(image.Pixels(), 40 * 50, 0xFF000000u);
        Vivra::Graphics g(&image);
        overlay.widget()->Paint(&g);
        // Pixels are indexed as y × 40 + x, so this is (20, 30), the rectangle's top-left corner.
        // The next two are (22, 32), inside it, and (30, 38), just past its opposite corner.
        outline = image.Pixels()[30 * 40 + 20];
        inside = image.Pixels()[32 * 40 + 22];
        outside = image.Pixels()[38 * 40 + 30];    // past the w − 1 by h − 1 rectangle
    };
    // The lowest byte stands for the brightness of the fill. The checks allow a difference of 1
    // for rounding in the blend.
    auto grey = [](std::uint32_t pixel) { return int(pixel & 0xFF); };
    std::uint32_t outline = 0, inside = 0, outside = 0;
    paint(outline, inside, outside);
    EXPECT_EQ(inside, 0xFF000000u) << "nothing hovered";
    root.HandlePointerMove(22, 32);
    paint(outline, inside, outside);
    EXPECT_EQ(outline, 0xFFFF0000u);
    EXPECT_NEAR(grey(inside), 75, 1);
    EXPECT_EQ(outside, 0xFF000000u);
    // Pressing turns the hover into a drag: the outline stays the same while the fill over black
    // darkens from about 75 to about 25.
    root.HandlePointerDown(22, 32, 1);
    paint(outline, inside, outside);
    EXPECT_EQ(outline, 0xFFFF0000u);
    EXPECT_NEAR(grey(inside), 25, 1);
    root.HandlePointerUp(22, 32, 1);
}

} // namespace

} // namespace visual_holders_test
