// The screen stack: hook order of queued pushes, modal pushes and pops, and
// screens destroyed while stacked or while their push is queued.
#include "nelvo/screens/screen_system.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace screen_system_test {

namespace {

using nelvo::screens::Screen;
using nelvo::screens::ScreenSystem;
using Trace = std::vector<std::string>;

// Writes the system's hooks into the same trace that the screens use, so one list shows the order
// of calls across both.
class TracingSystem : public ScreenSystem {
public:
    // Only a reference is kept, so the trace has to outlive the system.
    explicit TracingSystem(Trace& trace) : m_trace(trace) {}
    std::function<void()> when_calculating;

protected:
    void on_push_requested(Screen*) override { m_trace.push_back("sys.push_requested"); }
    void on_push_modal_requested(Screen*) override { m_trace.push_back("sys.modal_requested"); }
    void on_pop_requested() override { m_trace.push_back("sys.pop_requested"); }
    void on_screen_pushed(Screen*) override { m_trace.push_back("sys.pushed"); }
    void on_modal_screen_pushed(Screen*) override { m_trace.push_back("sys.modal_pushed"); }
    void on_screen_popping() override { m_trace.push_back("sys.popping"); }
    void on_calculating() override
    {
        m_trace.push_back("sys.calculating");
        if (when_calculating) {
            // Moved to a local and cleared before the call. The hook can then fire again or be
            // given a new action while this one runs, and the running function stays alive until
            // it returns.
            auto once = std::move(when_calculating);
            when_calculating = nullptr;
            once();
        }
    }

private:
    Trace& m_trace;
};

class TracingScreen : public Screen {
public:
    // The system and the trace must both outlive the screen: the destructor of a stacked or queued
    // screen still makes the system update its stack or queue.
    TracingScreen(ScreenSystem* system, std::string name, Trace& trace)
        : Screen(system), m_name(std::move(name)), m_trace(trace)
    {
    }
    // Runs once, from the named hook.
    std::string act_on;
    std::function<void()> action;

protected:
    void on_enabled() override { note("enabled"); }
    void on_disabled() override { note("disabled"); }
    void on_action_queued() override { note("action_queued"); }
    void on_activated() override { note("activated"); }
    void on_deactivated() override { note("deactivated"); }
    void on_any_action_queued() override { note("any_action_queued"); }
    void on_calculate() override { note("calculate"); }

private:
    void note(const char* hook)
    {
        // The entry is written before the action runs, so whatever the action requests comes after
        // its hook in the trace, as in "A.deactivated", "sys.pop_requested".
        m_trace.push_back(m_name + "." + hook);
        if (action && act_on == hook) {
            // One shot, as in the system's hook above: a screen that is activated a second time
            // does not repeat the action.
            auto once = std::move(action);
            action = nullptr;
            once();
        }
    }
    std::string m_name;
    Trace& m_trace;
};

// The order of the members matters. The system refers to the trace and the screens refer to both,
// and as destruction runs backwards the screens go first. They are held by pointer so that a case
// can destroy one early.
struct Stage {
    Trace trace;
    TracingSystem system{trace};
    std::unique_ptr<TracingScreen> a = std::make_unique<TracingScreen>(&system, "A", trace);
    std::unique_ptr<TracingScreen> b = std::make_unique<TracingScreen>(&system, "B", trace);
    std::unique_ptr<TracingScreen> c = std::make_unique<TracingScreen>(&system, "C", trace);
};

// One scenario. The run starts from the stack that setup left, and its hooks must match the
// expected list exactly, with nothing extra.
struct TraceCase {
    const char* name;
    std::function<void(Stage&)> setup;  // its trace is dropped
    std::function<void(Stage&)> run;
    Trace expected;
};

TEST(ScreenSystemTest, HookTraces)
{
    const std::vector<TraceCase> cases = {
        {"two pushes in one frame", [](Stage&) {},
         [](Stage& s) {
             // Both requests are made on an empty stack, so no screen hears of them. They are
             // applied one after the other, which is why A is fully brought in and taken out again
             // before B, although only B is stepped.
             s.system.push_screen(s.a.get());
             s.system.push_screen(s.b.get());
             s.system.calculate();
         },
         {"sys.push_requested", "sys.push_requested", "sys.pushed", "A.activated", "A.enabled",
          "A.disabled", "A.deactivated", "sys.pushed", "B.activated", "B.enabled", "sys.calculating",
          "B.calculate"}},
        {"push of a covered screen moves it",
         [](Stage& s) {
             s.system.push_screen(s.a.get());
             s.system.push_screen(s.b.get());
             s.system.calculate();
         },
         [](Stage& s) {
             // A lies below B here. The push turns the stack A, B into B, A instead of adding a
             // second entry for A.
             s.system.push_screen(s.a.get());
             s.system.calculate();
             s.system.pop_screen();
             s.system.calculate();
         },
         {"sys.push_requested", "B.action_queued", "B.any_action_queued", "B.disabled",
          "B.deactivated", "sys.pushed", "A.activated", "A.enabled", "sys.calculating", "A.calculate",
          // A's older entry is gone: the pop uncovers B.
          "sys.pop_requested", "A.action_queued", "A.any_action_queued", "A.disabled",
          "A.deactivated", "sys.popping", "B.activated", "B.enabled", "sys.calculating",
          "B.calculate"}},
        {"re-push of the top",
         [](Stage& s) {
             s.system.push_screen(s.a.get());
             s.system.calculate();
         },
         [](Stage& s) {
             s.system.push_screen(s.a.get());
             // Applies the queue without a step, so the trace has no calculating entries. The
             // screen on top is taken out and brought in again even though it is the one being
             // pushed.
             s.system.apply_actions();
         },
         {"sys.push_requested", "A.action_queued", "A.any_action_queued", "A.disabled",
          "A.deactivated", "sys.pushed", "A.activated", "A.enabled"}},
        {"modal push and its pop",
         [](Stage& s) {
             s.system.push_screen(s.a.get());
             s.system.calculate();
         },
         [](Stage& s) {
             // Under a modal screen A is deactivated but stays enabled, so both are stepped, from
             // the bottom up. For the same reason the pop only activates A and does not enable it
             // again.
             s.system.push_modal_screen(s.b.get());
             s.system.calculate();
             s.system.pop_screen();  // on a modal top: no on_action_queued
             s.system.calculate();
         },
         {"sys.modal_requested", "A.action_queued", "A.any_action_queued", "A.deactivated",
          "sys.modal_pushed", "B.activated", "B.enabled", "sys.calculating", "A.calculate",
          "B.calculate", "sys.pop_requested", "B.any_action_queued", "B.disabled", "B.deactivated",
          "sys.popping", "A.activated", "sys.calculating", "A.calculate"}},
        {"destroying the enabled top queues one pop",
         [](Stage& s) {
             s.system.push_screen(s.a.get());
             s.system.push_screen(s.b.get());
             s.system.calculate();
         },
         [](Stage& s) {
             // The system queues the pop by itself. B's own hooks are absent because its derived
             // part is already destroyed, while A is uncovered as after any other pop.
             s.b.reset();
             s.system.calculate();
         },
         {"sys.pop_requested", "sys.popping", "A.activated", "A.enabled", "sys.calculating",
          "A.calculate"}},
        {"destroying the top with a pop pending queues none",
         [](Stage& s) {
             s.system.push_screen(s.a.get());
             s.system.push_screen(s.b.get());
             s.system.push_screen(s.c.get());
             s.system.calculate();
         },
         [](Stage& s) {
             s.system.pop_screen();
             // The pending pop already covers C. A second one would take B away as well and leave
             // A on top.
             s.c.reset();
             s.system.calculate();
         },
         {"sys.pop_requested", "C.action_queued", "C.any_action_queued", "sys.popping",
          "B.activated", "B.enabled", "sys.calculating", "B.calculate"}},
        {"a destroyed covered screen is popped with the one above it",
         [](Stage& s) {
             s.system.push_screen(s.a.get());
             s.system.push_screen(s.b.get());
             s.system.push_screen(s.c.get());
             s.system.calculate();
         },
         [](Stage& s) {
             // Nothing is requested at this point, since a covered screen can go without changing
             // what is on top. The later pop of C removes the dead entry too, hence two popping
             // entries before A returns.
             s.b.reset();
             s.system.calculate();
             s.system.pop_screen();
             s.system.calculate();
         },
         {"sys.calculating", "C.calculate", "sys.pop_requested", "C.action_queued",
          "C.any_action_queued", "C.disabled", "C.deactivated", "sys.popping", "sys.popping",
          "A.activated", "A.enabled", "sys.calculating", "A.calculate"}},
        {"requests from hooks apply in the same calculate",
         [](Stage& s) {
             s.system.push_screen(s.a.get());
             s.system.calculate();
             s.a->act_on = "deactivated";
             // This pop is requested in the middle of applying the push of B. It has to wait until
             // that push is complete, so B is brought in, taken out again and A is back, all
             // before the step.
             s.a->action = [&s] { s.system.pop_screen(); };
         },
         [](Stage& s) {
             s.system.push_screen(s.b.get());
             s.system.calculate();
         },
         {"sys.push_requested", "A.action_queued", "A.any_action_queued", "A.disabled",
          "A.deactivated", "sys.pop_requested", "A.action_queued", "A.any_action_queued",
          "sys.pushed", "B.activated", "B.enabled", "B.disabled", "B.deactivated", "sys.popping", "A.activated", "A.enabled",
          "sys.calculating", "A.calculate"}},
        {"requests from on_calculate apply at the next calculate",
         [](Stage& s) {
             s.system.push_screen(s.a.get());
             s.system.calculate();
             s.a->act_on = "calculate";
             // By the time a screen is stepped, the queue for this frame has been applied. The
             // push therefore waits, and A is still on top after the first calculate.
             s.a->action = [&s] { s.system.push_screen(s.b.get()); };
         },
         [](Stage& s) {
             s.system.calculate();
             EXPECT_TRUE(s.system.top_screen() == s.a.get());
             s.system.calculate();
         },
         {"sys.calculating", "A.calculate", "sys.push_requested", "A.action_queued",
          "A.any_action_queued", "A.disabled", "A.deactivated",
          "sys.pushed", "B.activated", "B.enabled", "sys.calculating", "B.calculate"}},
        {"requests from on_calculating apply at the next calculate",
         [](Stage& s) {
             s.system.push_screen(s.a.get());
             s.system.calculate();
             // This hook also runs after the queue was applied. A is still stepped once although
             // its pop is pending, and the second calculate removes it and finds no screen to
             // step.
             s.system.when_calculating = [&s] { s.system.pop_screen(); };
         },
         [](Stage& s) {
             s.system.calculate();
             s.system.calculate();
         },
         {"sys.calculating", "sys.pop_requested", "A.action_queued", "A.any_action_queued",
          "A.calculate", "A.disabled", "A.deactivated", "sys.popping", "sys.calculating"}},
    };
    for (const TraceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh stage for each case, so that no stacked screen, queued request or unused action
        // reaches the next one.
        Stage stage;
        c.setup(stage);
        stage.trace.clear();
        c.run(stage);
        EXPECT_EQ(stage.trace, c.expected);
    }
}

// What a watcher from outside reads at the end of a step (the scripted runs'
// probe) must be the state after every screen's step, with the changes
// those steps asked for still queued, not the state before them.
TEST(ScreenSystemTest, TheCalculatedHookFollowsEveryScreensStep)
{
    class Watched : public TracingSystem {
    public:
        using TracingSystem::TracingSystem;
        // The base class keeps its reference private, so this hook needs its own pointer to the
        // same trace. It must be set before the first calculate, which would otherwise go through
        // a null pointer.
        Trace* trace = nullptr;

    protected:
        void on_calculated() override { trace->push_back("sys.calculated"); }
    };
    Trace trace;
    Watched system(trace);
    system.trace = &trace;
    TracingScreen a(&system, "A", trace);
    TracingScreen b(&system, "B", trace);
    system.push_screen(&a);
    // Pushed as modal so that A stays enabled beneath B and the trace can show two screens stepped
    // before the closing hook.
    system.push_modal_screen(&b);
    system.calculate();
    trace.clear();
    b.act_on = "calculate";
    b.action = [&] { system.pop_screen(); };
    system.calculate();
    // A modal top hears of the queued pop only through any_action_queued.
    EXPECT_EQ(trace, (Trace{"sys.calculating", "A.calculate", "B.calculate", "sys.pop_requested",
                            "B.any_action_queued", "sys.calculated"}));
    trace.clear();
    system.calculate();
    EXPECT_EQ(trace.front(), "B.disabled") << "the pop is applied in the next step";
    EXPECT_EQ(trace.back(), "sys.calculated");
}

TEST(ScreenSystemTest, RequestsWaitForCalculate)
{
    Trace trace;
    TracingSystem system(trace);
    TracingScreen a(&system, "A", trace);
    EXPECT_TRUE(system.empty());
    system.push_screen(&a);
    EXPECT_FALSE(system.actions_empty());
    // A push is only a request: until calculate there is no top screen, even though the queue is
    // no longer empty.
    EXPECT_EQ(system.top_screen(), nullptr);
    EXPECT_FALSE(system.pop_pending());
    system.pop_screen();
    EXPECT_TRUE(system.pop_pending());
    system.pop_screen();  // a pop of an empty stack does nothing
    // Applies the push and both pops in order: A comes in, A goes out, and the last pop finds
    // nothing.
    system.calculate();
    EXPECT_TRUE(system.empty());
    EXPECT_TRUE(system.actions_empty());
    EXPECT_FALSE(a.is_enabled());
}

TEST(ScreenSystemTest, ScreenDestroyedWithItsPushQueuedLeavesNothingToApply)
{
    Trace trace;
    TracingSystem system(trace);
    TracingScreen a(&system, "A", trace);
    {
        // B's inner scope ends while its two pushes are still queued. Both must leave the queue,
        // because the system would otherwise call hooks on a screen that no longer exists.
        TracingScreen b(&system, "B", trace);
        system.push_screen(&a);
        system.push_modal_screen(&b);
        system.push_screen(&b);
        system.pop_screen();
    }
    // Cleared after B is gone, so the entries written while the requests were made are not
    // compared.
    trace.clear();
    system.calculate();  // under ASan, a freed screen would be reported here
    // What remains of the queue is the push of A and the pop. The pop now takes A, which leaves
    // the stack empty.
    EXPECT_EQ(trace, (Trace{"sys.pushed", "A.activated", "A.enabled", "A.disabled", "A.deactivated",
                            "sys.popping", "sys.calculating"}));
    EXPECT_TRUE(system.empty());
}

TEST(ScreenSystemTest, ScreenDestroyedByAHookLeavesNothingOfTheBatch)
{
    Trace trace;
    TracingSystem system(trace);
    TracingScreen a(&system, "A", trace);
    auto b = std::make_unique<TracingScreen>(&system, "B", trace);
    a.act_on = "activated";
    // B is destroyed while the batch that contains its push is being applied. The push must be
    // removed from that batch too, not just from requests still waiting.
    a.action = [&b] { b.reset(); };
    system.push_screen(&a);
    system.push_screen(b.get());
    system.calculate();
    EXPECT_TRUE(system.top_screen() == &a);
    EXPECT_TRUE(a.is_enabled());
    EXPECT_TRUE(system.actions_empty());
}

TEST(ScreenSystemTest, AHookThatThrowsLeavesNoBatchBehind)
{
    Trace trace;
    TracingSystem system(trace);
    auto a = std::make_unique<TracingScreen>(&system, "A", trace);
    TracingScreen b(&system, "B", trace);
    a->act_on = "activated";
    // The exception leaves calculate while the batch is only partly applied. Nothing may keep
    // referring to that batch afterwards.
    a->action = [] { throw std::runtime_error("activation failed"); };
    system.push_screen(a.get());
    system.push_screen(&b);
    EXPECT_THROW(system.calculate(), std::runtime_error);
    // Destroying a screen searches the batch being applied, which is gone.
    a.reset();
    // The system has to stay usable after the failure: another calculate runs through and leaves
    // no requests waiting.
    system.calculate();
    EXPECT_TRUE(system.actions_empty());
}

} // namespace

} // namespace screen_system_test
