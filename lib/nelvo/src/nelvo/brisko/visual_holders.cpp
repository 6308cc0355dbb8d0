// Control property holders and the layout overlay.
#include "nelvo/brisko/visual_holders.h"

#include "nelvo/brisko/control.h"
#include "nelvo/properties/property_manager.h"

#include "engine/app/VivraAppBase.h"
#include "engine/graphics/Graphics.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetManager.h"

#include <algorithm>
#include <list>

namespace nelvo::brisko {

namespace {

// Not owned. The overlay's destructor clears it, so holders that outlive the overlay find null and
// skip unregistering.
BriskoVisualHoldersManager* installed_overlay = nullptr;

} // namespace

BriskoVisualHoldersManager* visual_holders_manager()
{
    return installed_overlay;
}

// Holders register and unregister with whichever overlay is installed at that moment, and nothing
// is carried over from one overlay to the next. Install it before the controls make their holders,
// and keep the same one while they live.
void install_visual_holders_manager(BriskoVisualHoldersManager* overlay)
{
    installed_overlay = overlay;
}

bool visual_holders_shown()
{
    return installed_overlay && installed_overlay->is_shown();
}

// ControlPropertyHolder ---------------------------------------------------------

ControlPropertyHolder::ControlPropertyHolder(Control* control, const std::string& set_name)
    : RectanglePropertyHolderBase(set_name, 0), m_control(control)
{
    if (installed_overlay)
        installed_overlay->add_holder(this);
}

ControlPropertyHolder::~ControlPropertyHolder()
{
    if (installed_overlay)
        installed_overlay->remove_holder(this);
}

// Read from the property, not from the control, so that a drag step builds on the value the
// previous step wrote.
math::Point2<int> ControlPropertyHolder::position() const
{
    const properties::Property* property = set() ? set()->find("position") : nullptr;
    return property ? parse_point(property->value()) : math::Point2<int>();
}

math::Dimensions2<int> ControlPropertyHolder::dimensions() const
{
    return m_control->dimensions();
}

void ControlPropertyHolder::set_point(const char* name, const math::Point2<int>& value)
{
    if (properties::Property* property = set() ? set()->find(name) : nullptr)
        property->set_value(format_point(value));
}

void ControlPropertyHolder::set_position(const math::Point2<int>& position)
{
    set_point("position", position);
}

void ControlPropertyHolder::set_dimensions(const math::Dimensions2<int>& dimensions)
{
    set_point("dimensions", math::Point2<int>(dimensions.width, dimensions.height));
}

math::Point2<int> ControlPropertyHolder::screen_position() const
{
    return m_control->screen_position();
}

// Asked again at each pick, so a control that is hidden or lies under another screen stays
// registered but cannot catch the pointer.
bool ControlPropertyHolder::is_editable() const
{
    return m_control->is_layout_editable() && m_control->is_visible() && m_control->is_on_top_screen();
}

// The overlay ---------------------------------------------------------------------

class BriskoVisualHoldersManager::Impl : public Vivra::Widget {
public:
    // Walks backwards, so that of two overlapping rectangles the later registered one wins. The
    // right and bottom sides are exclusive: a 20 x 5 rectangle at (10, 10) holds x from 10 to 29
    // and y from 10 to 14, and one without width or height holds no point.
    RectanglePropertyHolderBase* pick(int px, int py) const
    {
        for (auto it = holders.rbegin(); it != holders.rend(); ++it) {
            RectanglePropertyHolderBase* holder = *it;
            if (!holder->is_editable())
                continue;
            const math::Point2<int> at = holder->screen_position();
            const math::Dimensions2<int> size = holder->dimensions();
            if (px >= at.x && px < at.x + size.width && py >= at.y && py < at.y + size.height)
                return holder;
        }
        return nullptr;
    }

    void OnPointerMove(std::int32_t px, std::int32_t py) override
    {
        set_hovered(pick(px, py));
    }

    void OnPointerPressButton(std::int32_t px, std::int32_t py, std::int32_t button, std::int32_t) override
    {
        if (button != 0)
            return;
        // A press outside the editable rectangles sets this to null, and the drag events that
        // follow then do nothing.
        dragged = pick(px, py);
        last_x = px;
        last_y = py;
        FlagRedraw();
    }

    void OnPointerDrag(std::int32_t px, std::int32_t py) override
    {
        if (!dragged)
            return;
        const math::Point2<int> at = dragged->position();
        // Moves by the pointer's step since the last event. The position is in the parent's
        // coordinates and the pointer in the window's, but a difference serves both: from (40,
        // 30), a pointer going from (100, 100) to (104, 97) gives (44, 27).
        dragged->set_position(math::Point2<int>(at.x + px - last_x, at.y + py - last_y));
        // Without this update the next event would add the distance already covered a second time.
        last_x = px;
        last_y = py;
        FlagRedraw();
    }

    void OnPointerReleaseButton(std::int32_t, std::int32_t, std::int32_t button, std::int32_t) override
    {
        if (button != 0)
            return;
        dragged = nullptr;
        FlagRedraw();
    }

    void Paint(Vivra::Graphics* g) override
    {
        // The dragged holder takes precedence and gets the fainter fill, 25 against 75, so that
        // what lies under it shows better while it moves.
        if (dragged)
            paint_holder(g, dragged, 25);
        else if (hovered)
            paint_holder(g, hovered, 75);
    }

    void set_hovered(RectanglePropertyHolderBase* holder)
    {
        if (holder == hovered)
            return;
        hovered = holder;
        FlagRedraw();
    }

    static void paint_holder(Vivra::Graphics* g, RectanglePropertyHolderBase* holder, int alpha)
    {
        const math::Point2<int> at = holder->screen_position();
        const math::Dimensions2<int> size = holder->dimensions();
        // Saved and put back at the end, so that the overlay's colours do not leak into whatever
        // is drawn next with the same graphics.
        const Vivra::Color saved = g->GetColor();
        g->SetColor(Vivra::Color(255, 255, 255, alpha));
        g->FillRect(at.x, at.y, size.width - 1, size.height - 1);
        g->SetColor(Vivra::Color(255, 0, 0, 255));
        g->DrawRect(at.x, at.y, size.width - 1, size.height - 1);
        g->SetColor(saved);
    }

    // In order of registration, which pick reads as bottom to top. The pointers are not owned;
    // each holder takes itself out in its destructor.
    std::list<RectanglePropertyHolderBase*> holders;
    bool shown = false;
    RectanglePropertyHolderBase* dragged = nullptr;
    RectanglePropertyHolderBase* hovered = nullptr;
    int last_x = 0;
    int last_y = 0;
};

BriskoVisualHoldersManager::BriskoVisualHoldersManager() : m_impl(std::make_unique<Impl>()) {}

// The widget has to leave the tree before m_impl is destroyed with the members, since the tree
// would otherwise keep a pointer to a dead widget.
BriskoVisualHoldersManager::~BriskoVisualHoldersManager()
{
    if (installed_overlay == this)
        installed_overlay = nullptr;
    hide();
}

void BriskoVisualHoldersManager::add_holder(RectanglePropertyHolderBase* holder)
{
    // Removing first keeps a holder from being listed twice; remove_holder erases one entry only,
    // so a second would be left dangling.
    m_impl->holders.remove(holder);
    m_impl->holders.push_back(holder);
}

void BriskoVisualHoldersManager::remove_holder(RectanglePropertyHolderBase* holder)
{
    auto it = std::find(m_impl->holders.begin(), m_impl->holders.end(), holder);
    if (it != m_impl->holders.end())
        m_impl->holders.erase(it);
    // A holder destroyed mid-drag must not be moved or drawn afterwards.
    if (m_impl->dragged == holder)
        m_impl->dragged = nullptr;
    if (m_impl->hovered == holder)
        m_impl->hovered = nullptr;
}

void BriskoVisualHoldersManager::show()
{
    Vivra::VivraAppBase* app = Vivra::gVivraApp;
    if (m_impl->shown || !app || !app->widgetManager)
        return;
    // Placed at the window's origin, so that the widget's own coordinates equal the window
    // coordinates that screen_position gives. The size is taken once, at this call.
    m_impl->SetBounds(0, 0, app->width, app->height);
    app->widgetManager->AttachChild(m_impl.get());
    m_impl->shown = true;
}

void BriskoVisualHoldersManager::hide()
{
    if (!m_impl->shown)
        return;
    // The parent is checked apart from the shown flag, because the widget may have been detached
    // by other means.
    if (m_impl->parent)
        m_impl->parent->DetachChild(m_impl.get());
    m_impl->shown = false;
}

bool BriskoVisualHoldersManager::is_shown() const
{
    return m_impl->shown;
}

RectanglePropertyHolderBase* BriskoVisualHoldersManager::pick(int x, int y) const
{
    return m_impl->pick(x, y);
}

RectanglePropertyHolderBase* BriskoVisualHoldersManager::dragged() const
{
    return m_impl->dragged;
}

RectanglePropertyHolderBase* BriskoVisualHoldersManager::hovered() const
{
    return m_impl->hovered;
}

Vivra::Widget* BriskoVisualHoldersManager::widget() const
{
    return m_impl.get();
}

} // namespace nelvo::brisko
