#pragma once
// The toolkit's screen stack. Requests to push, push modally or pop only
// queue; calculate, called once per update step, applies the queue and then
// runs every enabled screen's per-frame step. Each change reaches the screens
// through a fixed sequence of hooks, and the system itself through request
// and change hooks (the wrapper attaches root controls there).
//
//     system.push_screen(&menu);   // queued
//     system.calculate();          // menu: on_activated, on_enabled, on_calculate
//
// The stack does not own its screens. A screen destroyed while stacked leaves
// a null entry, popped when a pop uncovers it; one destroyed while its push is
// only queued takes its queued actions with it.
#include <cstdint>
#include <memory>

namespace nelvo::screens {

class Screen;
class ScreenSystem_Impl_;
class Screen_Impl_;

struct ScreenAction {
    enum Kind : std::int32_t { push = 0, push_modal = 1, pop = 3 };
    std::int32_t kind;
    Screen* screen;  // null for a pop
};

class ScreenSystem {
public:
    ScreenSystem();
    virtual ~ScreenSystem();
    ScreenSystem(const ScreenSystem&) = delete;
    ScreenSystem& operator=(const ScreenSystem&) = delete;

    void push_screen(Screen* screen);
    void push_modal_screen(Screen* screen);
    void pop_screen();

    void calculate();
    void apply_actions();

    bool actions_empty() const;
    bool empty() const;
    // The top entry: null for an empty stack, and also for a destroyed top.
    Screen* top_screen() const;
    bool has_screen(const Screen* screen) const;
    bool pop_pending() const;

    // For the Screen destructor only.
    void remove_screen(Screen* screen);

protected:
    virtual void on_push_requested(Screen*) {}
    virtual void on_push_modal_requested(Screen*) {}
    virtual void on_pop_requested() {}
    virtual void on_screen_pushed(Screen*) {}
    virtual void on_modal_screen_pushed(Screen*) {}
    virtual void on_screen_popping() {}
    virtual void on_calculating() {}
    // After every screen's step: the state a watcher from outside would see.
    virtual void on_calculated() {}

private:
    friend class ScreenSystem_Impl_;
    friend class Screen;
    std::unique_ptr<ScreenSystem_Impl_> m_impl;
};

class Screen {
public:
    explicit Screen(ScreenSystem* system);
    virtual ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    bool is_enabled() const;
    void set_enabled(bool enabled);
    void disable() { set_enabled(false); }
    bool is_modal() const;
    void set_modal(bool modal);
    bool is_top() const;
    ScreenSystem* system() const;

protected:
    virtual void on_enabled() {}
    virtual void on_disabled() {}
    // A request was queued while this screen is the top and is not modal.
    virtual void on_action_queued() {}
    virtual void on_activated() {}
    virtual void on_deactivated() {}
    // A request was queued while this screen is the top, modal or not.
    virtual void on_any_action_queued() {}
    virtual void on_calculate() {}

private:
    friend class ScreenSystem_Impl_;
    std::unique_ptr<Screen_Impl_> m_impl;
};

} // namespace nelvo::screens
