// Controls: the tree, state and geometry over the owned widget, the skin
// layout of named controls, and the widget's forwarding to the control.
#include "nelvo/brisko/control.h"

#include "nelvo/brisko/basic_screen.h"
#include "nelvo/brisko/control_impl.h"
#include "nelvo/brisko/screen_control.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/brisko/visual_holders.h"
#include "nelvo/properties/property_manager.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"
#include "engine/widgets/WidgetManager.h"

namespace nelvo::brisko {

// Control_Impl_ ---------------------------------------------------------------

Control_Impl_::~Control_Impl_() = default;

void Control_Impl_::Paint(Vivra::Graphics* g)
{
    owner->draw(g);
}

void Control_Impl_::OnPointerEnter()
{
    owner->on_mouse_enter();
}

void Control_Impl_::OnPointerLeave()
{
    owner->on_mouse_leave();
}

void Control_Impl_::OnPointerMove(std::int32_t x, std::int32_t y)
{
    owner->on_mouse_move(x, y);
}

// Buttons: 0 left, 1 right, 2 middle. The middle button and other click
// counts reach nothing.
void Control_Impl_::OnPointerPressButton(std::int32_t x, std::int32_t y, std::int32_t button, std::int32_t clicks)
{
    // The second press of a double click, with clicks 2, reaches on_left_double instead of
    // on_left_down, so a control that counts presses must handle both.
    if (button == 0 && clicks == 1)
        owner->on_left_down(x, y);
    else if (button == 0 && clicks == 2)
        owner->on_left_double(x, y);
    else if (button == 1 && clicks == 1)
        owner->on_right_down(x, y);
    else if (button == 1 && clicks == 2)
        owner->on_right_double(x, y);
}

void Control_Impl_::OnPointerReleaseButton(std::int32_t x, std::int32_t y, std::int32_t button, std::int32_t clicks)
{
    // A release with clicks 2 is dropped, so on_left_double is not followed by an on_left_up from
    // that release.
    if (clicks != 1)
        return;
    if (button == 0)
        owner->on_left_up(x, y);
    else if (button == 1)
        owner->on_right_up(x, y);
}

// Control ---------------------------------------------------------------------

Control::Control() : m_impl(new Control_Impl_(this)) {}

Control::Control(const std::string& name) : m_impl(new Control_Impl_(this))
{
    m_impl->name = name;
    // Needs the name set above for its skin lookups. The virtual calls it leads to, such as
    // adjust_position and on_moved, run Control's own versions here, because the derived object
    // does not exist yet.
    apply_skin_layout();
}

Control::Control(Control* parent, const std::string& name) : Control(name)
{
    // The parent's on_child_added therefore runs before the derived constructor of this child has
    // begun.
    parent->add_control(this);
}

Control::~Control()
{
    // Undoes only a link to a parent control; m_impl->parent can still be set afterwards when the
    // widget sits in a plain container.
    detach();
    // A widget still in a tree (a screen root, a popup) leaves it first, so
    // the manager forgets it as hover, focus or pointer owner.
    if (m_impl->parent)
        m_impl->parent->DetachChild(m_impl);
    delete m_impl;
    m_impl = nullptr;
}

void Control::apply_skin_layout()
{
    const std::string& name = m_impl->name;
    Skin* main_skin = skin();
    // Without a main skin the control keeps its name but gets no layout and no property holder.
    if (!main_skin)
        return;
    set_position(main_skin->position(name));
    set_dimensions(main_skin->dimensions(name));
    m_impl->multi_instances = main_skin->bool_value(name, "multi_instances");
    if (m_impl->multi_instances)
        return;
    // Assigning directly would build the new holder while the old one still existed; the reset
    // keeps two holders for one name from overlapping.
    m_impl->property_holder.reset();
    m_impl->property_holder = std::make_unique<ControlPropertyHolder>(this, name);
    ControlPropertyHolder& holder = *m_impl->property_holder;
    using Updater = properties::PropertyValueUpdater<Point>;
    using SizeUpdater = properties::PropertyValueUpdater<Size>;
    // The two local points are not read again: edits reach the control through the lambdas. These
    // capture this, so the holder must not outlive the control; the widget owns it and is deleted
    // in ~Control. The defaults are taken from the control after the skin layout was applied.
    Point at;
    holder.point_value(at, "position", position(),
                       std::make_shared<Updater>([this](const Point& p) { set_position(p); }));
    Point size;
    holder.point_value(size, "dimensions", Point(dimensions().width, dimensions().height),
                       std::make_shared<SizeUpdater>([this](const Size& d) { set_dimensions(d); }));
}

void Control::add_control(Control* child)
{
    // A child of another control goes through detach so that its parent_control is cleared as
    // well; a widget in a plain container has only the widget link to undo.
    if (child->m_impl->parent_control)
        child->detach();
    else if (child->m_impl->parent)
        child->m_impl->parent->DetachChild(child->m_impl);
    m_impl->AttachChild(child->m_impl);
    child->m_impl->parent_control = this;
    // Called last, so the hook already sees the child attached and its parent() answering this
    // control.
    on_child_added();
}

void Control::detach()
{
    // Does nothing without a parent control, so repeated calls do no harm.
    Control* parent = m_impl->parent_control;
    if (!parent)
        return;
    parent->m_impl->DetachChild(m_impl);
    m_impl->parent_control = nullptr;
}

Control* Control::parent() const
{
    // Null also for a widget held by a plain container, such as a screen root.
    return m_impl->parent_control;
}

const std::string& Control::name() const
{
    return m_impl->name;
}

bool Control::is_visible() const
{
    return m_impl->visible;
}

void Control::set_visible(bool visible)
{
    m_impl->SetShown(visible);
}

bool Control::is_enabled() const
{
    return !m_impl->disabled;
}

void Control::set_enabled(bool enabled)
{
    m_impl->SetInactive(!enabled);
}

void Control::mark_dirty()
{
    m_impl->FlagRedraw();
}

void Control::set_hand_cursor(bool hand)
{
    m_impl->showsPointingCursor = hand;
}

void Control::set_tooltip(std::shared_ptr<Control> tooltip)
{
    m_impl->tooltip = std::move(tooltip);
}

void Control::set_input_mask(std::unique_ptr<Vivra::MemoryImage> mask)
{
    m_impl->input_mask = std::move(mask);
}

Vivra::MemoryImage* Control::input_mask() const
{
    return m_impl->input_mask.get();
}

bool Control::multi_instances() const
{
    return m_impl->multi_instances;
}

ControlPropertyHolder* Control::property_holder() const
{
    return m_impl->property_holder.get();
}

std::shared_ptr<Control> Control::tooltip() const
{
    return m_impl->tooltip;
}

Control::Point Control::position() const
{
    return Point(m_impl->x, m_impl->y);
}

Control::Size Control::dimensions() const
{
    return Size(m_impl->width, m_impl->height);
}

Control::Point Control::screen_position() const
{
    const Vivra::WidgetPoint origin = m_impl->GetScreenOrigin();
    return Point(origin.x, origin.y);
}

void Control::set_position(const Point& position)
{
    Point p = position;
    // Compared twice: an unchanged request skips the hook, and a request the hook turns back into
    // the current position moves nothing. At (10, 5), a request for (12, 5) that adjust_position
    // snaps to (10, 5) ends without on_moved.
    if (p == this->position())
        return;
    adjust_position(p);
    if (p == this->position())
        return;
    m_impl->MoveTo(p.x, p.y);
    on_moved();
}

void Control::set_dimensions(const Size& dimensions)
{
    // Clamped before the comparison, so (-5, 20) on a 0 by 20 control counts as no change. The
    // result of adjust_dimensions is not clamped again, so an override must keep both parts
    // non-negative.
    Size d(dimensions.width < 0 ? 0 : dimensions.width, dimensions.height < 0 ? 0 : dimensions.height);
    if (d == this->dimensions())
        return;
    adjust_dimensions(d);
    if (d == this->dimensions())
        return;
    m_impl->SetBounds(m_impl->x, m_impl->y, d.width, d.height);
    on_resized();
}

bool Control::contains(const Point& p) const
{
    const Point origin = screen_position();
    const int x = p.x - origin.x;
    const int y = p.y - origin.y;
    // The right and bottom edges are outside: a width of 100 accepts x from 0 to 99, and a control
    // of zero size contains nothing.
    if (x < 0 || y < 0 || x >= m_impl->width || y >= m_impl->height)
        return false;
    Vivra::MemoryImage* mask = m_impl->input_mask.get();
    if (!mask)
        return true;
    // A mask smaller than the control leaves the rest outside.
    if (x >= mask->Width() || y >= mask->Height())
        return false;
    // The top byte of a pixel is its alpha. Rows follow one another, so in a mask 64 wide the
    // point (3, 2) is pixel 2 * 64 + 3 = 131.
    return (mask->Pixels()[std::size_t(y) * mask->Width() + x] >> 24) != 0;
}

bool Control::is_on_top_screen() const
{
    // Climbs from the control's own widget, so a screen root finds itself. The first ScreenControl
    // met decides, and one without a screen answers false; a container that is no widget ends the
    // climb.
    for (Vivra::WidgetContainer* node = m_impl; node; node = node->parent) {
        auto* widget = dynamic_cast<Vivra::Widget*>(node);
        if (!widget)
            break;
        if (auto* root = dynamic_cast<ScreenControl*>(from_widget(widget)))
            return root->screen() && root->screen()->is_top();
    }
    return false;
}

void Control::draw_to(Vivra::Graphics* g, int x, int y)
{
    if (!is_visible())
        return;
    // Translating a copy leaves the caller's origin where it was.
    Vivra::Graphics at(*g);
    at.Translate(x, y);
    Vivra::WidgetFlagSet flags;
    flags.overFlags = flags.underFlags = Vivra::WIDGETFLAG_PAINT | Vivra::WIDGETFLAG_CLIP;
    // The paint flag is put into the added set and taken out of the removed one, so neither can
    // suppress this painting. Both sets are restored afterwards, or later ordinary painting of the
    // widget would keep the forced state.
    const std::uint32_t added = m_impl->addedFlags;
    const std::uint32_t removed = m_impl->removedFlags;
    m_impl->addedFlags |= Vivra::WIDGETFLAG_PAINT;
    m_impl->removedFlags &= ~std::uint32_t(Vivra::WIDGETFLAG_PAINT);
    m_impl->PaintTree(flags, &at);
    m_impl->addedFlags = added;
    m_impl->removedFlags = removed;
}

Vivra::Widget* Control::widget() const
{
    return m_impl;
}

Control* Control::from_widget(Vivra::Widget* widget)
{
    // The cast yields null for a null widget as well as for a foreign one, so callers may pass
    // either.
    auto* impl = dynamic_cast<Control_Impl_*>(widget);
    return impl ? impl->owner : nullptr;
}

} // namespace nelvo::brisko
