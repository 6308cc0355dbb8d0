/*
 * Tests the widget manager both as a router of input and as a painter. The scripted input cases
 * are rows of one table: each runs on a fresh Scene, whose recording widgets write their callbacks
 * to a shared log, and the whole log is compared, so the order of callbacks counts as much as
 * their content. Separate tests cover the stack of modal records, the scaling of pointer
 * coordinates, the choice of widgets to repaint, and the surface lock and display flags during a
 * paint. The widgets are not heap objects, so they are detached before they are destroyed.
 */
#include "engine/display/DDInterface.h"
#include "engine/graphics/Graphics.h"
#include "engine/images/DDImage.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetManager.h"
#include "support/recording_widget.h"
#include "support/test_app.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace widget_manager_test {

namespace {

using testing_support::RecordingWidget;
using Vivra::IntRect;
using Log = RecordingWidget::Log;

// Top-level a and b side by side, a popup-sized p and a modal-sized m kept
// detached until a script attaches them.
struct Scene {
    // The manager and the log are declared before the widgets and outlive them, so the destructor
    // has to detach the widgets while they still exist.
    Vivra::WidgetManager root{nullptr};
    Log log;
    RecordingWidget a{"a", log, IntRect(10, 10, 100, 100)};
    RecordingWidget b{"b", log, IntRect(200, 10, 100, 100)};
    RecordingWidget c{"c", log, IntRect(400, 10, 100, 100)};
    RecordingWidget p{"p", log, IntRect(400, 400, 100, 100)};
    RecordingWidget m{"m", log, IntRect(600, 10, 100, 100)};

    Scene()
    {
        root.SetPointerMapping(IntRect(0, 0, 800, 600), IntRect(0, 0, 800, 600));
        root.AttachChild(&a);
        root.AttachChild(&b);
        root.AttachChild(&c);
    }
    ~Scene() { root.DetachAllChildren(false, true); }
};

TEST(WidgetManager, ScriptedEventsReachTheExpectedWidgets)
{
    struct Row {
        const char* what;
        std::function<void(Scene&)> setup;    // its log lines are dropped
        std::function<void(Scene&)> script;
        Log expected;
        std::function<void(Scene&)> check;
    };
    const Row rows[] = {
        {"press, drag outside and back, release", nullptr,
         [](Scene& s) {
             // Widget a sits at (10, 10), so (20, 30) is local (10, 20). The press first causes an
             // enter and a move. While a owns the pointer it gets the drags even over b, which
             // hears nothing.
             s.root.HandlePointerDown(20, 30, 1);
             s.root.HandlePointerMove(250, 30);
             s.root.HandlePointerMove(30, 40);
             s.root.HandlePointerUp(30, 40, 1);
         },
         {"a OnPointerEnter", "a OnPointerMove 10,20", "a OnPointerPress 10,20,1", "a OnPointerDrag 240,20",
          "a OnPointerLeave", "a OnPointerDrag 20,30", "a OnPointerEnter", "a OnPointerRelease 20,30,1"},
         [](Scene& s) {
             EXPECT_EQ(s.root.pointerOwner, nullptr);
             EXPECT_FALSE(s.a.pressed);
         }},
        {"the release is relative to the owner's own x and y",
         [](Scene& s) {
             s.root.DetachChild(&s.a);
             s.b.AttachChild(&s.a);   // a inside b: screen origin (210, 20)
         },
         [](Scene& s) {
             // The press subtracts the whole screen origin, 215 − 210 = 5; the release subtracts
             // just a's own x and y, 215 − 10 = 205 and 25 − 10 = 15.
             s.root.HandlePointerDown(215, 25, 1);
             s.root.HandlePointerUp(215, 25, 1);
         },
         {"a OnPointerEnter", "a OnPointerMove 5,5", "a OnPointerPress 5,5,1", "a OnPointerRelease 205,15,1"},
         nullptr},
        {"a right press while the left is held goes to the owner", nullptr,
         [](Scene& s) {
             s.root.HandlePointerDown(20, 30, 1);
             s.root.HandlePointerMove(250, 30);
             // The pointer is over b, which gets the enter and the move, but the press goes to a.
             // Releasing the left button does not end the ownership while the right is held; after
             // both are up, the next press reaches b.
             s.root.HandlePointerDown(250, 30, -1);
             s.root.HandlePointerUp(250, 30, 1);
             s.root.HandlePointerUp(250, 30, -1);
             s.root.HandlePointerDown(250, 30, 1);
         },
         {"a OnPointerEnter", "a OnPointerMove 10,20", "a OnPointerPress 10,20,1", "a OnPointerDrag 240,20",
          "a OnPointerLeave", "b OnPointerEnter", "b OnPointerMove 50,20", "a OnPointerPress 240,20,-1",
          "a OnPointerRelease 240,20,1", "a OnPointerRelease 240,20,-1", "b OnPointerPress 50,20,1"},
         nullptr},
        {"a press outside the popup closes it before it is routed",
         [](Scene& s) { s.root.ShowPopup(&s.p); },
         [](Scene& s) { s.root.HandlePointerDown(20, 30, 1); },
         {"a OnPointerEnter", "a OnPointerMove 10,20", "a OnPointerPress 10,20,1"},
         [](Scene& s) {
             // Closing also detaches p, and the same press still reaches a.
             EXPECT_EQ(s.root.popup, nullptr);
             EXPECT_FALSE(s.root.HasChild(&s.p));
         }},
        {"a press inside the popup keeps it",
         [](Scene& s) { s.root.ShowPopup(&s.p); },
         [](Scene& s) { s.root.HandlePointerDown(410, 420, 1); },
         {"p OnPointerEnter", "p OnPointerMove 10,20", "p OnPointerPress 10,20,1"},
         [](Scene& s) { EXPECT_EQ(s.root.popup, &s.p); }},
        {"a base-modal widget blocks presses below and takes their focus",
         [](Scene& s) {
             s.root.AttachChild(&s.m);
             s.root.GiveFocus(&s.a);
         },
         [](Scene& s) {
             // Adding the modal takes the focus from a at once. Until it is removed, a press on a
             // produces no line at all, not even an enter. Removal gives the focus back before m
             // is left and a entered.
             s.root.AddBaseModal(&s.m);
             s.root.HandlePointerDown(20, 30, 1);
             s.root.HandlePointerUp(20, 30, 1);
             s.root.HandlePointerDown(620, 30, 1);
             s.root.HandlePointerUp(620, 30, 1);
             s.root.RemoveBaseModal(&s.m);
             s.root.HandlePointerDown(20, 30, 1);
         },
         {"a OnFocusLost", "m OnPointerEnter", "m OnPointerMove 20,20", "m OnPointerPress 20,20,1",
          "m OnPointerRelease 20,20,1", "a OnFocusGained", "m OnPointerLeave", "a OnPointerEnter",
          "a OnPointerMove 10,20", "a OnPointerPress 10,20,1"},
         [](Scene& s) {
             EXPECT_EQ(s.root.baseModal, nullptr);
             EXPECT_EQ(s.root.focus, &s.a);
         }},
        {"Tab and Shift+Tab move along the tab chain",
         [](Scene& s) {
             // Each direction has its own link: Tab follows nextTabWidget, Shift+Tab
             // previousTabWidget.
             s.a.nextTabWidget = &s.b;
             s.b.previousTabWidget = &s.a;
             s.root.GiveFocus(&s.a);
         },
         [](Scene& s) {
             // The focused widget gets the key press before the focus moves, so a sees Tab go down
             // and b sees it come up.
             s.root.HandleKeyDown(9);
             s.root.HandleKeyUp(9);
             s.root.HandleKeyDown(16);
             s.root.HandleKeyDown(9);
         },
         {"a OnKeyPressed 9", "a OnFocusLost", "b OnFocusGained", "b OnKeyReleased 9", "b OnKeyPressed 16",
          "b OnKeyPressed 9", "b OnFocusLost", "a OnFocusGained"},
         nullptr},
        {"Ctrl+Tab reaches no widget as a character or release; the wheel goes to the focus",
         [](Scene& s) { s.root.GiveFocus(&s.c); },
         [](Scene& s) {
             s.root.HandlePointerMove(20, 30);
             // While Ctrl (17) is held, character 9 and the release of key 9 are swallowed; once
             // it is up, the character passes. The wheel reaches c by focus although the pointer
             // is over a.
             s.root.HandleKeyDown(17);
             s.root.HandleChar(9);
             s.root.HandleKeyUp(9);
             s.root.HandleKeyUp(17);
             s.root.HandleChar(9);
             s.root.HandleWheel(-3);
         },
         {"a OnPointerEnter", "a OnPointerMove 10,20", "c OnKeyPressed 17", "c OnKeyReleased 17",
          "c OnCharTyped 9", "c OnWheel -3"},
         nullptr},
        {"losing the application focus releases held keys",
         [](Scene& s) { s.root.GiveFocus(&s.c); },
         [](Scene& s) {
             s.root.HandleKeyDown(65);
             s.root.HandleKeyDown(300);   // beyond the table: passed on, not kept
             // Key 65 gets its release before the focus goes; 300 was not kept and gets none. A
             // second loss in a row does nothing, and gaining the focus hands it back to c.
             s.root.OnAppFocusLost();
             s.root.OnAppFocusLost();
             s.root.OnAppFocusGained();
         },
         {"c OnKeyPressed 65", "c OnKeyPressed 300", "c OnKeyReleased 65", "c OnFocusLost", "c OnFocusGained"},
         [](Scene& s) { EXPECT_EQ(s.root.keyStates[65], 0); }},
        {"a disabled widget under the pointer counts as none",
         [](Scene& s) { s.a.SetInactive(true); },
         [](Scene& s) {
             s.root.HandlePointerMove(20, 30);
             s.root.HandlePointerDown(20, 30, 1);
             s.root.HandlePointerUp(20, 30, 1);
         },
         {},
         [](Scene& s) { EXPECT_EQ(s.root.hovered, nullptr); }},
        {"disabling the hovered, owning and focused widget drops all three links",
         [](Scene& s) { s.a.wantsFocus = true; },
         [](Scene& s) {
             s.root.HandlePointerDown(20, 30, 1);
             // Disabling ends what the press began: a gets a leave, a release at the last place
             // (10, 20) and the loss of the focus. The real release that follows adds nothing.
             s.a.SetInactive(true);
             s.root.HandlePointerUp(20, 30, 1);
         },
         {"a OnPointerEnter", "a OnPointerMove 10,20", "a OnFocusGained", "a OnPointerPress 10,20,1",
          "a OnPointerLeave", "a OnPointerRelease 10,20,1", "a OnFocusLost"},
         [](Scene& s) {
             EXPECT_EQ(s.root.hovered, nullptr);
             EXPECT_EQ(s.root.pointerOwner, nullptr);
             EXPECT_EQ(s.root.focus, nullptr);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Scene s;
        if (row.setup)
            row.setup(s);
        s.log.clear();
        row.script(s);
        EXPECT_EQ(s.log, row.expected);
        if (row.check)
            row.check(s);
    }
}

TEST(WidgetManager, RemovingTheModalUnwindsRecordsOfDetachedWidgets)
{
    Scene s;
    s.root.AttachChild(&s.m);
    s.root.AttachChild(&s.p);
    s.root.GiveFocus(&s.a);
    s.root.AddBaseModal(&s.m);
    s.root.AddBaseModal(&s.p);
    ASSERT_EQ(s.root.modalStack.size(), 2u);
    // The record of p names m as the previous modal; detaching m must clear that entry, or
    // removing p would bring back a widget that is gone.
    s.root.DetachChild(&s.m);
    EXPECT_EQ(s.root.modalStack.back().previousBaseModal, nullptr);
    s.log.clear();
    s.root.RemoveBaseModal(&s.a);   // not the top: nothing
    EXPECT_EQ(s.root.modalStack.size(), 2u);
    // One call removes both records: p's has no previous modal left, so the unwinding goes on to
    // the record made when a had the focus.
    s.root.RemoveBaseModal(&s.p);
    EXPECT_TRUE(s.root.modalStack.empty());
    EXPECT_EQ(s.root.baseModal, nullptr);
    EXPECT_EQ(s.root.focus, &s.a);
    EXPECT_EQ(s.log, (Log{"a OnFocusGained"}));
}

TEST(WidgetManager, MapsPointerToLogical)
{
    Vivra::WidgetManager root(nullptr);
    int32_t x = 801, y = 3;
    root.MapPointerToLogical(x, y);
    EXPECT_EQ((std::vector<int32_t>{x, y}), (std::vector<int32_t>{801, 3}));
    // The first rectangle is the logical one, the second the physical one: 801 × 800 / 1600 =
    // 400.5 is cut to 400, and 3 × 600 / 1200 = 1.5 to 1.
    root.SetPointerMapping(IntRect(0, 0, 800, 600), IntRect(0, 0, 1600, 1200));
    root.MapPointerToLogical(x, y);
    EXPECT_EQ((std::vector<int32_t>{x, y}), (std::vector<int32_t>{400, 1}));
    EXPECT_EQ((std::vector<int32_t>{root.Width(), root.Height()}), (std::vector<int32_t>{800, 600}));
    // Scaling from an empty physical rectangle would divide by zero; the point stays as it is.
    root.SetPointerMapping(IntRect(80, 60, 640, 480), IntRect(0, 0, 0, 0));
    EXPECT_EQ(root.Width(), 800);
    x = 5;
    root.MapPointerToLogical(x, y);
    EXPECT_EQ(x, 5);
}

// Tells who painted by comparing paint counters with those of the last call; the constructor's own
// Take just sets the baseline. Names come in the order of the list, not of painting, and once
// however often a widget painted.
struct Paints {
    std::vector<RecordingWidget*> widgets;
    std::vector<int> before;
    explicit Paints(std::vector<RecordingWidget*> w) : widgets(std::move(w)) { Take(); }
    // Which widgets painted since the last call, by name.
    std::string Take()
    {
        std::string names;
        for (size_t i = 0; i < widgets.size(); ++i)
            if (i < before.size() && widgets[i]->paints != before[i])
                names += widgets[i]->name;
        before.clear();
        for (auto* w : widgets)
            before.push_back(w->paints);
        return names;
    }
};

TEST(WidgetManager, DrawScreenRepaintsExactlyTheChangedTopLevelWidgets)
{
    Vivra::WidgetManager root(nullptr);
    root.SetPointerMapping(IntRect(0, 0, 800, 600), IntRect(0, 0, 800, 600));
    Log log;
    // Here a and b overlap from (50, 50) to (100, 100), c stands clear of both, and inner will lie
    // within a.
    RecordingWidget a("a", log, IntRect(0, 0, 100, 100));
    RecordingWidget b("b", log, IntRect(50, 50, 100, 100));
    RecordingWidget c("c", log, IntRect(300, 300, 50, 50));
    RecordingWidget inner("i", log, IntRect(10, 10, 10, 10));
    a.AttachChild(&inner);
    for (auto* w : {&a, &b, &c})
        root.AttachChild(w);
    Paints paints({&a, &b, &c, &inner});
    struct Step {
        const char* what;
        std::function<void()> change;
        const char* painted;
    };
    // The steps share one tree and must run in order: the first uses up the initial need to paint,
    // and b stays translucent once set.
    const Step steps[] = {
        {"everything is new", [] {}, "abci"},
        {"nothing changed", [] {}, ""},
        {"a repaints with the overlapping b above it", [&] { a.FlagRedraw(); }, "abi"},
        {"an opaque b repaints alone", [&] { b.FlagRedraw(); }, "b"},
        {"a child's change repaints its top-level widget", [&] { inner.FlagRedraw(); }, "abi"},
        {"a translucent b repaints a below it", [&] {
             // A see-through b needs fresh pixels below it, so a and inner are painted as well;
             // the opaque b above did not need them.
             b.translucent = true;
             b.FlagRedraw();
         }, "abi"},
        {"hiding c paints nothing", [&] { c.SetShown(false); }, ""},
        {"showing it again paints it", [&] { c.SetShown(true); }, "c"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        const bool painted = root.DrawScreen();
        EXPECT_EQ(paints.Take(), step.painted);
        // Looks at the first character: an empty string means nobody painted, and DrawScreen must
        // then return false.
        EXPECT_EQ(painted, *step.painted != 0);
        EXPECT_EQ(root.currentGraphics, nullptr);
    }
    root.DetachAllChildren(false, true);
}

// Counts the surface locks; there is no surface behind it.
class CountingSurfaceImage : public Vivra::DDImage {
public:
    using DDImage::DDImage;
    int locks = 0;
    int unlocks = 0;
    bool LockSurface() override
    {
        ++locks;
        ++lockCount;
        return true;
    }
    bool UnlockSurface() override
    {
        ++unlocks;
        --lockCount;
        return true;
    }
};

TEST(WidgetManager, DrawScreenLocksTheSurfaceOnceAndSetsTheDisplayFlags)
{
    testing_support::Trace trace;
    testing_support::TestApp app(trace);
    auto* display = new Vivra::DDInterface(&app);
    app.display = display;   // the application deletes it
    {
        // The inner scope destroys the image and the manager before the application deletes the
        // display.
        CountingSurfaceImage image(display);
        Vivra::WidgetManager root(&app);
        root.SetPointerMapping(IntRect(0, 0, 800, 600), IntRect(0, 0, 800, 600));
        root.drawingImage = &image;
        Log log;
        RecordingWidget a("a", log, IntRect(0, 0, 10, 10));
        RecordingWidget b("b", log, IntRect(20, 0, 10, 10));
        // Starts at −1 so that a paint that never ran cannot pass for one lock held.
        int locksSeen = -1;
        std::vector<std::pair<bool, bool>> seen;   // quick stretch, triangle flag
        auto record = [&](Vivra::Graphics* g) {
            // Locks minus unlocks is the number held during this paint; 1 means the drawing
            // happens inside the pair.
            locksSeen = image.locks - image.unlocks;
            seen.emplace_back(g->IsStretchQuick(), g->triangleFlag);
        };
        a.onPaint = record;
        b.onPaint = record;
        root.AttachChild(&a);
        root.AttachChild(&b);
        for (bool accelerated : {false, true}) {
            SCOPED_TRACE(accelerated);
            display->is3D = accelerated;
            image.locks = image.unlocks = 0;
            seen.clear();
            // The pass before left nothing to repaint, so the whole tree is marked again.
            root.FlagTreeRedraw();
            EXPECT_TRUE(root.DrawScreen());
            EXPECT_EQ(image.locks, 1);
            EXPECT_EQ(image.unlocks, 1);
            EXPECT_EQ(locksSeen, 1);
            // Quick stretching is the opposite of acceleration, and the triangle flag equals it.
            // Two equal entries are expected because a and b must both see the same settings.
            const std::pair<bool, bool> expected{!accelerated, accelerated};
            EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{expected, expected}));
        }
        root.DetachAllChildren(false, false);
        display->is3D = false;
    }
}

} // namespace

} // namespace widget_manager_test
