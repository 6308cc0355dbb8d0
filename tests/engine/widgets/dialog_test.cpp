#include "engine/widgets/Dialog.h"
#include "engine/widgets/DialogButton.h"
#include "engine/widgets/DialogListener.h"
#include "engine/widgets/WidgetManager.h"
#include "support/fake_font.h"
#include "support/font_folder.h"
#include "support/scripted_loop_app.h"
#include "support/test_app.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace dialog_test {

namespace {

using testing_support::FakeFont;
using testing_support::TestApp;
using testing_support::Trace;
using Vivra::Dialog;
using Vivra::IntRect;
using Strings = std::vector<std::string>;

// A dialog with the fixed-metric font (height 25, ascent padding 2, line
// advance 24) for both its fonts.
std::unique_ptr<Dialog> MakeDialog(int32_t mode, const std::u16string& header = u"Header",
                                   const std::u16string& body = u"", const std::u16string& footer = u"")
{
    auto dialog = std::make_unique<Dialog>(4, true, header, body, footer, mode);
    dialog->headerFont = new FakeFont;
    dialog->bodyFont = new FakeFont;
    return dialog;
}

IntRect BoundsOf(const Vivra::Widget* widget)
{
    return IntRect(widget->x, widget->y, widget->width, widget->height);
}

TEST(Dialog, LayoutByButtonMode)
{
    // Insets 24 + 24, the header 25 − 2; with buttons 8 before the row and
    // 8 + 24 for it.
    EXPECT_EQ(MakeDialog(2)->NeededHeight(400), 111);
    EXPECT_EQ(MakeDialog(0)->NeededHeight(400), 71);
    // A footer line adds 8 and a line advance.
    EXPECT_EQ(MakeDialog(1, u"Header", u"", u"Footer")->NeededHeight(400), 143);
    // Mode 3: the footer is the button's label, not a line.
    EXPECT_EQ(MakeDialog(3, u"Header", u"", u"Footer")->NeededHeight(400), 111);
    // Nothing but the insets and a button row.
    EXPECT_EQ(MakeDialog(2, u"")->NeededHeight(400), 80);

    auto pair = MakeDialog(2);
    pair->SetBounds(100, 50, 400, 200);
    ASSERT_NE(pair->firstButton, nullptr);
    ASSERT_NE(pair->secondButton, nullptr);
    EXPECT_EQ(BoundsOf(pair->firstButton), IntRect(124, 202, 172, 24));
    EXPECT_EQ(BoundsOf(pair->secondButton), IntRect(304, 202, 172, 24));
    EXPECT_EQ(pair->firstButton->label, u"OK");
    EXPECT_EQ(pair->secondButton->label, u"CANCEL");
    EXPECT_EQ(MakeDialog(1)->firstButton->label, u"YES");
    EXPECT_EQ(MakeDialog(1)->secondButton->label, u"NO");
    EXPECT_EQ(MakeDialog(0)->firstButton, nullptr);
    EXPECT_EQ(MakeDialog(7)->firstButton, nullptr);

    auto single = MakeDialog(3, u"Header", u"", u"Go on");
    single->SetBounds(100, 50, 400, 200);
    ASSERT_NE(single->firstButton, nullptr);
    EXPECT_EQ(single->secondButton, nullptr);
    EXPECT_EQ(single->firstButton->label, u"Go on");
    EXPECT_EQ(BoundsOf(single->firstButton), IntRect(124, 202, 352, 24));

    // The label colours pass on to the buttons.
    pair->SetColourAt(Dialog::COLOUR_BUTTON_LABEL_HOVERED, Vivra::Color(1, 2, 3));
    EXPECT_EQ(pair->secondButton->GetColourAt(1), Vivra::Color(1, 2, 3));
    EXPECT_EQ(pair->firstButton->GetColourAt(0), Vivra::Color(0, 0, 0));
}

class RecordingDialogListener : public Vivra::DialogListener {
public:
    Strings calls;
    void OnDialogButtonPressed(int32_t dialogId, int32_t buttonId) override
    {
        calls.push_back("pressed " + std::to_string(dialogId) + "," + std::to_string(buttonId));
    }
    void OnDialogButtonReleased(int32_t dialogId, int32_t buttonId) override
    {
        calls.push_back("released " + std::to_string(dialogId) + "," + std::to_string(buttonId));
    }
};

// An 800 × 600 manager holding a 400 × 200 dialog at (200, 100).
struct Scene {
    Trace trace;
    TestApp app{trace};
    Vivra::WidgetManager root{&app};
    RecordingDialogListener listener;
    std::unique_ptr<Dialog> dialog = MakeDialog(2);

    Scene()
    {
        root.SetPointerMapping(IntRect(0, 0, 800, 600), IntRect(0, 0, 800, 600));
        dialog->listener = &listener;
        dialog->SetBounds(200, 100, 400, 200);
        root.AttachChild(dialog.get());
    }
    ~Scene() { root.DetachAllChildren(false, true); }

    void click(int32_t x, int32_t y, int32_t code = 1)
    {
        root.HandlePointerMove(x, y);
        root.HandlePointerDown(x, y, code);
        root.HandlePointerUp(x, y, code);
    }
};

TEST(Dialog, ButtonsStandBesideItInTheManager)
{
    Scene s;
    const std::list<Vivra::Widget*> order = {s.dialog.get(), s.dialog->firstButton, s.dialog->secondButton};
    EXPECT_EQ(s.root.children, order);
    // Restacking the dialog brings its buttons along, just above it.
    Vivra::Widget other;
    s.root.AttachChild(&other);
    s.root.RaiseChild(s.dialog.get());
    const std::list<Vivra::Widget*> raised = {&other, s.dialog.get(), s.dialog->firstButton,
                                              s.dialog->secondButton};
    EXPECT_EQ(s.root.children, raised);
    s.root.DetachChild(s.dialog.get());
    EXPECT_EQ(s.root.children, std::list<Vivra::Widget*>{&other});
    s.root.DetachChild(&other);
}

TEST(Dialog, DraggingStopsOutsideTheEdgeWhileTheGrabPointSlides)
{
    Scene s;
    s.root.HandlePointerMove(300, 150);
    s.root.HandlePointerDown(300, 150, 1);   // grabbed at (100, 50)
    EXPECT_TRUE(s.dialog->dragging);
    EXPECT_EQ(s.app.GetCursorKind(), 2);
    s.root.HandlePointerMove(700, 150);
    EXPECT_EQ(s.dialog->x, 408);   // 800 + 8 − 400
    EXPECT_EQ(s.dialog->dragX, 292);
    s.root.HandlePointerMove(850, 150);
    EXPECT_EQ(s.dialog->x, 408);
    EXPECT_EQ(s.dialog->dragX, 391);   // the grab point stops 9 inside
    s.root.HandlePointerMove(500, 170);
    EXPECT_EQ(s.dialog->x, 109);
    EXPECT_EQ(s.dialog->y, 120);
    EXPECT_EQ(s.dialog->firstButton->x, 133);   // the buttons move along
    s.root.HandlePointerMove(-100, -100);
    EXPECT_EQ(s.dialog->x, -8);
    EXPECT_EQ(s.dialog->y, -8);
    EXPECT_EQ(s.dialog->dragX, 8);
    EXPECT_EQ(s.dialog->dragY, 8);
    s.root.HandlePointerUp(-100, -100, 1);
    EXPECT_FALSE(s.dialog->dragging);
    EXPECT_EQ(s.app.GetCursorKind(), 0);

    // The second press of a double click starts no drag.
    s.click(300, 150);
    s.root.HandlePointerDown(300, 150, 2);
    EXPECT_FALSE(s.dialog->dragging);
    s.root.HandlePointerUp(300, 150, 2);
}

TEST(Dialog, AReleasedButtonAnswersAndTellsTheListener)
{
    Scene s;
    EXPECT_EQ(s.dialog->Result(), Dialog::kNoAnswer);
    // The second button: (404, 252, 172, 24).
    s.root.HandlePointerMove(410, 260);
    s.root.HandlePointerDown(410, 260, 1);
    EXPECT_EQ(s.dialog->Result(), Dialog::kNoAnswer);
    s.root.HandlePointerUp(410, 260, 1);
    EXPECT_EQ(s.dialog->Result(), 1001);
    EXPECT_EQ(s.listener.calls, (Strings{"pressed 4,1001", "released 4,1001"}));
    // A press that leaves the button before the release answers nothing.
    s.root.HandlePointerDown(240, 260, 1);
    s.root.HandlePointerMove(100, 500);
    s.root.HandlePointerUp(100, 500, 1);
    EXPECT_EQ(s.dialog->Result(), 1001);
}

using ScriptedApp = testing_support::ScriptedLoopApp;

TEST(Dialog, RunUntilAnsweredReturnsTheButton)
{
    testing_support::ScopedDejaVuFonts fonts;   // the fallback fonts
    Trace trace;
    ScriptedApp app(trace);
    Dialog* dialog = app.OpenDialog(7, true, u"Question", u"", u"", 1);
    ASSERT_NE(dialog->secondButton, nullptr);
    app.Click(dialog->secondButton);
    app.script.push_back([] { ADD_FAILURE() << "a step after the answer"; });
    EXPECT_EQ(dialog->RunUntilAnswered(true), 1001);
    EXPECT_EQ(app.steps, 3);
    // Through the application's dialog listener: dialog 7's button 1001.
    EXPECT_EQ(app.released, std::vector<int32_t>{3007});
    // Closed afterwards, deleted at the next safe point.
    EXPECT_EQ(app.FindDialog(7), nullptr);
    EXPECT_EQ(app.DeferredDeletionCount(), 1u);
    app.DeleteDeferredWidgets();
    EXPECT_TRUE(app.widgetManager->children.empty());
}

TEST(Dialog, RunUntilAnsweredSurvivesTheDialogsDeletion)
{
    testing_support::ScopedDejaVuFonts fonts;   // the fallback fonts
    Trace trace;
    ScriptedApp app(trace);
    Dialog* dialog = app.OpenDialog(7, true, u"Question", u"", u"", 2);
    // Closed by other means and deleted within one step.
    app.script.push_back([&] {
        app.CloseDialog(7);
        app.DeleteDeferredWidgets();
    });
    app.script.push_back([] { ADD_FAILURE() << "a step after the deletion"; });
    EXPECT_EQ(dialog->RunUntilAnswered(true), Dialog::kNoAnswer);
    EXPECT_EQ(app.steps, 1);

    // Closed but not yet deleted: the dialog left the manager.
    Dialog* second = app.OpenDialog(8, false, u"Question", u"", u"", 2);
    app.script = {[&] { app.CloseDialog(8); }};
    EXPECT_EQ(second->RunUntilAnswered(true), Dialog::kNoAnswer);
    EXPECT_EQ(app.steps, 2);
    app.DeleteDeferredWidgets();

    // A loop that ends leaves an open dialog to its owner unless asked.
    Dialog* third = app.OpenDialog(9, false, u"Question", u"", u"", 2);
    app.script.clear();
    EXPECT_EQ(third->RunUntilAnswered(false), Dialog::kNoAnswer);
    EXPECT_EQ(app.FindDialog(9), third);
    EXPECT_EQ(third->RunUntilAnswered(true), Dialog::kNoAnswer);
    EXPECT_EQ(app.FindDialog(9), nullptr);
    app.DeleteDeferredWidgets();
}

} // namespace

} // namespace dialog_test
