// The wrapper's screen system: input messages translated into events and
// offered to the controls, tooltips on pointer rest, and the cursor
// switching. Attaching a pushed screen's widgets to the tree is the screen's
// side (basic_screen.cpp), so this file knows nothing of BasicScreen.
#include "nelvo/brisko/screen_system.h"

#include "nelvo/brisko/control.h"
#include "nelvo/brisko/screen_control.h"

#include "engine/app/VivraAppBase.h"
#include "engine/widgets/WidgetManager.h"

#include <vector>

namespace nelvo::brisko {

namespace {

// Window message numbers the dispatch translates.
enum : std::uint32_t {
    message_nc_pointer_move = 160,
    message_key_down = 256,
    message_key_up = 257,
    message_char = 258,
    message_sys_key_down = 260,
    message_sys_key_up = 261,
    message_sys_char = 262,
    message_pointer_move = 512,
    message_left_down = 513,
    message_left_up = 514,
    message_left_double = 515,
    message_right_down = 516,
    message_right_up = 517,
    message_right_double = 518,
    message_middle_down = 519,
    message_middle_up = 520,
    message_wheel = 522,
    message_pointer_hover = 673,
};

constexpr int busy_cursor = 11;

// Bit 30 of a Windows key message's lparam is set when the key was already down, which marks an
// automatic repeat: 0x40000000 gives true.
bool repeat_bit(std::int32_t lparam)
{
    return (std::uint32_t(lparam) >> 30) & 1u;
}

// Works on a reversed copy, because later children lie on top and because a callback may change
// the container's own list during the walk.
std::vector<Vivra::Widget*> children_top_first(const Vivra::WidgetContainer& container)
{
    return std::vector<Vivra::Widget*>(container.children.rbegin(), container.children.rend());
}

} // namespace

class ScreenSystem_Impl_ {
public:
    ScreenSystem_Impl_(ScreenSystem* owner, Vivra::WidgetManager* root, ResourceManager* resources)
        : owner(owner), root(root), resources(resources)
    {
    }

    // The point of a pointer message, in logical coordinates.
    math::Point2<int> map_point(std::int32_t lparam) const
    {
        // Both halves are signed 16-bit numbers, since a pointer can be left of or above the
        // origin: for 0x0014FFFF x is -1 and y is 20, not 65535 and 20. The manager then maps them
        // in place to logical coordinates.
        std::int32_t x = std::int16_t(std::uint32_t(lparam) & 0xFFFFu);
        std::int32_t y = std::int16_t(std::uint32_t(lparam) >> 16);
        root->MapPointerToLogical(x, y);
        return math::Point2<int>(x, y);
    }

    void close_tooltip()
    {
        // Dismissed before it is released, so the manager never names a
        // destroyed widget.
        root->DismissPopup();
        tooltip.reset();
    }

    void close_tooltip_outside(const math::Point2<int>& p)
    {
        if (tooltip && !tooltip->contains(p))
            close_tooltip();
    }

    // Adds children before their parent, top-most child first: a panel with A below B yields B, A,
    // panel. A disabled or hidden control drops its whole subtree, whatever the state of the
    // children. It reads current, so dispatch_event must set that first.
    void collect(Control* c, std::vector<ControlHandle>& list)
    {
        if (!c->is_enabled() || !c->is_visible())
            return;
        for (Vivra::Widget* child : children_top_first(*c->widget()))
            if (Control* control = Control::from_widget(child))
                collect(control, list);
        if (c->accepts_event(current).handled())
            list.emplace_back(c);
    }

    // The deepest control under the point that has a tooltip wins, and a child without one falls
    // back to its parent's. A child is reached only through parents that contain the point, so a
    // part sticking out of its parent is not found.
    std::shared_ptr<Control> search_tooltip(Control* c, const math::Point2<int>& p)
    {
        if (!c->is_enabled() || !c->is_visible() || !c->contains(p))
            return nullptr;
        for (Vivra::Widget* child : children_top_first(*c->widget()))
            if (Control* control = Control::from_widget(child))
                if (std::shared_ptr<Control> found = search_tooltip(control, p))
                    return found;
        return c->tooltip();
    }

    void hover(std::int32_t lparam)
    {
        // Another popup has taken the place of the tooltip, or it was dismissed elsewhere. Only
        // the reference is dropped here, as close_tooltip would dismiss the popup that is now
        // shown.
        if (tooltip && root->popup != tooltip->widget())
            tooltip.reset();
        const math::Point2<int> p = map_point(lparam);
        if (tooltip && tooltip->contains(p))
            return;
        std::shared_ptr<Control> found;
        for (Vivra::Widget* child : children_top_first(*root)) {
            Control* control = Control::from_widget(child);
            if (!control)
                continue;
            found = search_tooltip(control, p);
            // Only the top-most screen is searched.
            if (found || dynamic_cast<ScreenControl*>(control))
                break;
        }
        if (!found) {
            close_tooltip();
            return;
        }
        // The old popup is dismissed before the assignment, which may release the last reference
        // to its control.
        root->DismissPopup();
        tooltip = found;
        root->ShowPopup(found->widget());
        const math::Dimensions2<int> size = found->dimensions();
        const int app_width = root->application ? root->application->width : root->width;
        // Centred on the pointer, then pushed back inside the application's width: with the
        // pointer at 790, a width of 100 and an application 800 wide, 740 becomes 700.
        int x = p.x - size.width / 2;
        if (x < 0)
            x = 0;
        if (x + size.width > app_width)
            x = app_width - size.width;
        // The bottom edge goes two pixels below the pointer, so that the pointer lies inside the
        // tooltip and the next small move does not close it. At y 100 a tooltip 20 high spans 82
        // to 102.
        int y = p.y + 2 - size.height;
        if (y < 0)
            y = 0;
        found->set_position(math::Point2<int>(x, y));
    }

    // The event lives on this stack frame, so a handler must not keep a pointer to it after the
    // dispatch returns.
    template <class E, class... Args>
    void dispatch(Args... args)
    {
        E e(input.get(), args...);
        owner->dispatch_event(&e);
    }

    ScreenSystem* owner;
    Vivra::WidgetManager* root;
    ResourceManager* resources;
    std::unique_ptr<Input> input = std::make_unique<Input>();
    // The event being offered, null outside a dispatch; collect passes it to accepts_event.
    events::Event* current = nullptr;
    int saved_cursor = 0;
    int modal_count = 0;
    // Shares ownership with the control that supplied it, so the popup's widget stays alive while
    // it is shown even if that control goes away.
    std::shared_ptr<Control> tooltip;
};

ScreenSystem::ScreenSystem(Vivra::WidgetManager* root, ResourceManager* resources)
    : m_impl(std::make_unique<ScreenSystem_Impl_>(this, root, resources))
{
}

ScreenSystem::~ScreenSystem()
{
    // The popup is dismissed through the widget manager, which therefore has to outlive this
    // object while a tooltip is open.
    if (m_impl->tooltip)
        m_impl->close_tooltip();
}

Vivra::WidgetManager* ScreenSystem::root() const
{
    return m_impl->root;
}

ResourceManager* ScreenSystem::resource_manager() const
{
    return m_impl->resources;
}

Input* ScreenSystem::input() const
{
    return m_impl->input.get();
}

void ScreenSystem::dispatch_input(std::uint32_t message, std::uint32_t wparam, std::int32_t lparam)
{
    // Input that arrives while screen changes wait is lost, not deferred.
    if (!actions_empty())
        return;
    ScreenSystem_Impl_& d = *m_impl;
    switch (message) {
    case message_pointer_move: {
        const math::Point2<int> p = d.map_point(lparam);
        d.close_tooltip_outside(p);
        // The old position is read before it is overwritten, and the new one is stored before the
        // dispatch, so handlers see the new position along with the step. A move from (10, 10) to
        // (14, 7) carries (4, -3).
        const math::Point2<int> old = d.input->position();
        d.input->set_position(p);
        d.dispatch<PositionEvent>(math::Point2<int>(p.x - old.x, p.y - old.y));
        break;
    }
    // Moves over the window frame can close the tooltip but send no event and leave the stored
    // position alone.
    case message_nc_pointer_move:
        d.close_tooltip_outside(d.map_point(lparam));
        break;
    case message_left_down:
        d.dispatch<SelectPressEvent>();
        break;
    case message_left_up:
        d.dispatch<SelectReleaseEvent>();
        break;
    // Windows sends this message in place of the second press, so the press event is made here
    // too; otherwise a fast second click would be a release without a press.
    case message_left_double:
        d.dispatch<SelectPressEvent>();
        d.dispatch<OpenEvent_>();
        break;
    case message_right_down:
        d.dispatch<ContextPressEvent>();
        break;
    case message_right_up:
        d.dispatch<ContextReleaseEvent>();
        break;
    case message_right_double:
        d.dispatch<ContextPressEvent>();
        d.dispatch<ContextOpenEvent>();
        break;
    case message_middle_down:
        d.dispatch<MiddlePressEvent>();
        break;
    case message_middle_up:
        d.dispatch<MiddleReleaseEvent>();
        break;
    case message_wheel:
        // The wheel step is the signed high half of wparam: 0xFF880000 gives -120.
        d.dispatch<WheelEvent>(std::int32_t(std::int16_t(wparam >> 16)));
        break;
    case message_key_down:
    case message_sys_key_down:
        // The table changes after the dispatch: a first press's handlers
        // still see the key up.
        d.dispatch<KeyPressEvent>(std::int32_t(wparam), repeat_bit(lparam));
        // A key number beyond the table is passed as -1 instead of being used as an index.
        d.input->set_key_state(wparam < Input::key_count ? int(wparam) : -1, true);
        break;
    case message_key_up:
    case message_sys_key_up:
        d.dispatch<KeyReleaseEvent>(std::int32_t(wparam));
        d.input->set_key_state(wparam < Input::key_count ? int(wparam) : -1, false);
        break;
    case message_char:
    case message_sys_char:
        d.dispatch<CharEvent>(std::uint8_t(wparam & 0xFFu), repeat_bit(lparam));
        break;
    case message_pointer_hover:
        d.hover(lparam);
        break;
    default:
        break;
    }
}

// Runs in two passes: the candidates are gathered first and the handlers called afterwards, so
// what a handler shows, hides or adds does not change who gets this event. A nested dispatch sets
// its own current event and puts the outer one back at the end.
void ScreenSystem::dispatch_event(events::Event* e)
{
    if (!actions_empty())
        return;
    ScreenSystem_Impl_& d = *m_impl;
    events::Event* previous = d.current;
    d.current = e;
    // The list is the run's own, so a handler that dispatches again cannot
    // disturb it; a control destroyed meanwhile is skipped.
    std::vector<ControlHandle> candidates;
    for (Vivra::Widget* child : children_top_first(*d.root))
        if (Control* control = Control::from_widget(child))
            d.collect(control, candidates);
    // Clears what an earlier dispatch of the same event object may have left, since the first
    // taker is recognised by a null handler.
    e->set_handler(nullptr);
    for (const ControlHandle& handle : candidates) {
        Control* control = handle.get();
        if (!control)
            continue;
        // handle_event stands first in the condition on purpose: with the operands swapped,
        // candidates after the first taker would no longer be called.
        if (control->handle_event(e).handled() && !e->handler())
            e->set_handler(control);
    }
    d.current = previous;
}

int ScreenSystem::modal_count() const
{
    return m_impl->modal_count;
}

int ScreenSystem::cursor() const
{
    Vivra::VivraAppBase* app = m_impl->root ? m_impl->root->application : nullptr;
    return app ? app->GetCursorKind() : 0;
}

void ScreenSystem::set_cursor(int cursor)
{
    Vivra::VivraAppBase* app = m_impl->root ? m_impl->root->application : nullptr;
    if (app && app->GetCursorKind() != cursor)
        app->SetCursorKind(cursor);
}

void ScreenSystem::set_busy(bool busy)
{
    if (!busy) {
        // The two calls must alternate: a second false in a row would save the busy cursor itself,
        // and true would then restore that one.
        m_impl->saved_cursor = cursor();
        set_cursor(busy_cursor);
    } else {
        set_cursor(m_impl->saved_cursor);
    }
}

// The change is added without a bound, so what a push adds its pop has to take away again.
void ScreenSystem::count_modal(int change)
{
    m_impl->modal_count += change;
}

} // namespace nelvo::brisko
