// The screen stack: queued requests, applied in order at one point of the frame.
#include "nelvo/screens/screen_system.h"

#include "nelvo/profiler.h"

#include <algorithm>
#include <vector>

namespace nelvo::screens {

// State behind ScreenSystem. Requests only append to m_queue; the stack gains, loses or reorders
// entries later, when apply_actions runs the queued actions in order.
class ScreenSystem_Impl_ {
public:
    explicit ScreenSystem_Impl_(ScreenSystem* owner) : m_owner(owner) {}

    void request(ScreenAction action);
    void apply(const ScreenAction& action);
    void apply_push(Screen* screen);
    void apply_push_modal(Screen* screen);
    void apply_pop();
    void remove_duplicates(Screen* screen);
    Screen* top() const { return m_stack.empty() ? nullptr : m_stack.back(); }

    // Hooks of the screens, reached through the friendship with Screen.
    static void activated(Screen* s) { s->on_activated(); }
    static void deactivated(Screen* s) { s->on_deactivated(); }
    static void calculate(Screen* s) { s->on_calculate(); }

    ScreenSystem* m_owner;
    std::vector<Screen*> m_stack;  // bottom to top; null where a screen was destroyed
    std::vector<ScreenAction> m_queue;
    // The batch apply_actions is working through, and the index of its next
    // action: a screen destroyed by a hook takes its later actions out of it.
    std::vector<ScreenAction>* m_batch = nullptr;
    std::size_t m_next = 0;

    void forget_actions_of(const Screen* screen);
};

class Screen_Impl_ {
public:
    Screen_Impl_(Screen* owner, ScreenSystem* system) : m_owner(owner), m_system(system) {}

    Screen* m_owner;
    // May be null: the destructor then has nothing to undo and is_top answers false.
    ScreenSystem* m_system;
    bool m_enabled = false;
    bool m_modal = false;
};

// ---------------------------------------------------------------- system

ScreenSystem::ScreenSystem() : m_impl(std::make_unique<ScreenSystem_Impl_>(this)) {}

// Screens keep a plain pointer to the system and call it from their destructors, so the system
// must outlive every screen made with it.
ScreenSystem::~ScreenSystem() = default;

void ScreenSystem::push_screen(Screen* screen)
{
    // The hook runs before the action is queued, so pop_pending and actions_empty don't reflect
    // this request yet.
    on_push_requested(screen);
    m_impl->request({ScreenAction::push, screen});
}

void ScreenSystem::push_modal_screen(Screen* screen)
{
    on_push_modal_requested(screen);
    m_impl->request({ScreenAction::push_modal, screen});
}

void ScreenSystem::pop_screen()
{
    on_pop_requested();
    m_impl->request({ScreenAction::pop, nullptr});
}

void ScreenSystem_Impl_::request(ScreenAction action)
{
    m_queue.push_back(action);
    if (Screen* t = top()) {
        // A modal top hears only on_any_action_queued; any other top hears both hooks, with the
        // action already in the queue.
        if (!t->is_modal())
            t->on_action_queued();
        t->on_any_action_queued();
    }
}

void ScreenSystem::calculate()
{
    ProfileScope scope("screens::ScreenSystem::calculate()", false, false);
    // Runs before the steps, so a screen pushed since the last frame is calculated in this one.
    // Requests made by the hooks and steps below wait for the next apply_actions.
    apply_actions();
    on_calculating();
    // By index: a screen's step may queue requests, never change the stack.
    auto& stack = m_impl->m_stack;
    for (std::size_t i = 0; i < stack.size(); ++i) {
        Screen* s = stack[i];
        // Skips destroyed entries and disabled screens. A screen covered by a modal push is still
        // enabled and so keeps being calculated.
        if (s && s->is_enabled())
            ScreenSystem_Impl_::calculate(s);
    }
    on_calculated();
}

void ScreenSystem::apply_actions()
{
    ProfileScope scope("apply_actions", false, false);
    ScreenSystem_Impl_& impl = *m_impl;
    // A hook that throws leaves the batch behind: the pointer to it must go
    // with it, or a screen destroyed later would search a dead batch.
    struct BatchReset {
        ScreenSystem_Impl_& impl;
        ~BatchReset() { impl.m_batch = nullptr; }
    };
    // Requests made by hooks during a batch form the next batch of the same call. With push A,
    // push B queued and A's activation requesting a pop, the order is A, B, pop: the pop removes
    // B, not A.
    while (!impl.m_queue.empty()) {
        std::vector<ScreenAction> batch;
        // Leaves m_queue empty, so a hook's request can't reallocate the vector being worked
        // through.
        batch.swap(impl.m_queue);
        BatchReset reset{impl};
        impl.m_batch = &batch;
        impl.m_next = 0;
        while (impl.m_next < batch.size()) {
            // Copied, and the index advanced, before the action runs: forget_actions_of may shift
            // the rest of the batch while a hook is active.
            ScreenAction action = batch[impl.m_next++];
            impl.apply(action);
        }
    }
}

void ScreenSystem_Impl_::apply(const ScreenAction& action)
{
    switch (action.kind) {
    case ScreenAction::push: {
        ProfileScope scope("push_screen", false, false);
        apply_push(action.screen);
        break;
    }
    case ScreenAction::push_modal: {
        ProfileScope scope("push_modal_screen", false, false);
        apply_push_modal(action.screen);
        break;
    }
    case ScreenAction::pop: {
        ProfileScope scope("pop_screen", false, false);
        apply_pop();
        break;
    }
    default:
        break;
    }
}

void ScreenSystem_Impl_::remove_duplicates(Screen* screen)
{
    // A screen stands on the stack at most once, so pushing one again moves it up: A, B with a
    // push of A becomes B, A.
    m_stack.erase(std::remove(m_stack.begin(), m_stack.end(), screen), m_stack.end());
}

void ScreenSystem_Impl_::apply_push(Screen* screen)
{
    if (Screen* t = top()) {
        t->disable();
        deactivated(t);
    }
    remove_duplicates(screen);
    m_stack.push_back(screen);
    m_owner->on_screen_pushed(screen);
    // The screen is already on the stack when its hooks run, and activation comes before enabling.
    activated(screen);
    screen->set_enabled(true);
}

void ScreenSystem_Impl_::apply_push_modal(Screen* screen)
{
    if (Screen* t = top())
        deactivated(t);  // a modal push leaves the covered screen enabled
    remove_duplicates(screen);
    screen->set_modal(true);
    m_stack.push_back(screen);
    m_owner->on_modal_screen_pushed(screen);
    activated(screen);
    screen->set_enabled(true);
}

void ScreenSystem_Impl_::apply_pop()
{
    // Normally one pass. With A, null, B the first pass removes B, the second the null entry, then
    // A is activated; on_screen_popping runs in both passes.
    while (!m_stack.empty()) {
        if (Screen* t = top()) {
            t->disable();
            deactivated(t);
        }
        m_owner->on_screen_popping();
        m_stack.pop_back();
        if (m_stack.empty())
            return;
        if (Screen* t = top()) {
            activated(t);
            // A screen that was under a modal one was never disabled, so it is activated without a
            // second on_enabled.
            if (!t->is_enabled())
                t->set_enabled(true);
            return;
        }
        // A destroyed screen was uncovered: it goes too.
    }
}

void ScreenSystem_Impl_::forget_actions_of(const Screen* screen)
{
    auto names = [screen](const ScreenAction& a) { return a.screen == screen; };
    m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(), names), m_queue.end());
    if (m_batch) {
        // Only actions not yet started are searched; erasing earlier ones would make m_next skip
        // some. With push A, push B, pop and m_next 1, destroying B leaves push A, pop.
        auto from = m_batch->begin() + static_cast<std::ptrdiff_t>(m_next);
        m_batch->erase(std::remove_if(from, m_batch->end(), names), m_batch->end());
    }
}

bool ScreenSystem::actions_empty() const
{
    return m_impl->m_queue.empty();
}

bool ScreenSystem::empty() const
{
    // Entries of destroyed screens count, so this can be false while top_screen is null.
    return m_impl->m_stack.empty();
}

Screen* ScreenSystem::top_screen() const
{
    return m_impl->top();
}

bool ScreenSystem::has_screen(const Screen* screen) const
{
    const auto& stack = m_impl->m_stack;
    return std::find(stack.begin(), stack.end(), screen) != stack.end();
}

bool ScreenSystem::pop_pending() const
{
    // Sees only m_queue: a pop already moved into the running batch is not counted.
    const auto& queue = m_impl->m_queue;
    return std::any_of(queue.begin(), queue.end(),
                       [](const ScreenAction& a) { return a.kind == ScreenAction::pop; });
}

void ScreenSystem::remove_screen(Screen* screen)
{
    // The pop will clear the null entry left below and activate the screen underneath. It must be
    // requested while the entry still names the screen, and is left out when one is already
    // queued, which would otherwise take a second screen.
    if (screen == top_screen() && screen->is_enabled() && !pop_pending())
        pop_screen();
    auto& stack = m_impl->m_stack;
    auto it = std::find(stack.begin(), stack.end(), screen);
    // Nulled rather than erased, so the stack keeps its size: calculate's index and the pop_back
    // in apply_pop stay right when a hook destroys a screen.
    if (it != stack.end())
        *it = nullptr;
}

// ---------------------------------------------------------------- screen

Screen::Screen(ScreenSystem* system) : m_impl(std::make_unique<Screen_Impl_>(this, system)) {}

Screen::~Screen()
{
    ScreenSystem* system = m_impl->m_system;
    if (!system)
        return;
    if (system->has_screen(this))
        system->remove_screen(this);
    // A push still queued would otherwise hand freed memory to the next
    // calculate; pops name no screen and stay.
    system->m_impl->forget_actions_of(this);
}

bool Screen::is_enabled() const
{
    return m_impl->m_enabled;
}

void Screen::set_enabled(bool enabled)
{
    if (m_impl->m_enabled == enabled)
        return;
    // Stored before the hook, so is_enabled gives the new state inside on_enabled and on_disabled.
    m_impl->m_enabled = enabled;
    if (enabled)
        on_enabled();
    else
        on_disabled();
}

bool Screen::is_modal() const
{
    return m_impl->m_modal;
}

void Screen::set_modal(bool modal)
{
    m_impl->m_modal = modal;
}

bool Screen::is_top() const
{
    return m_impl->m_system && m_impl->m_system->top_screen() == this;
}

ScreenSystem* Screen::system() const
{
    return m_impl->m_system;
}

} // namespace nelvo::screens
