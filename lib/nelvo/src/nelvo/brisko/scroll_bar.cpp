/*
 * Draws a vertical scroll bar and its two arrows from skin images and ties the bar to a list. The
 * bar's listener is a small forwarder whose target is the attached list, so positions reported to
 * it reach that list and are dropped while there is none. An arrow press goes the other way,
 * through the button's own listener to the bar's position. Pointer handlers run the engine's
 * behaviour and pick the image to paint, asking for a redraw when the look changes.
 */
#include "nelvo/brisko/scroll_bar.h"

#include "nelvo/brisko/skinned_widget.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"
#include "engine/widgets/ListWidget.h"

namespace nelvo::brisko {

void ScrollBar::SBListener::OnScrolled(std::int32_t id, double position)
{
    if (target)
        target->OnScrolled(id, position);
}

ScrollBar::ScrollBar(const std::string& skin_path)
    : Vivra::ScrollbarWidget(0, nullptr), m_forwarder(std::make_shared<SBListener>())
{
    // The base was built with a null listener because the forwarder, a member, did not exist yet.
    // The base holds a plain pointer, so m_forwarder has to live as long as it is set.
    listener = m_forwarder.get();
    Skin& skin = widget_skin();
    const math::Dimensions2<int> size = skin.dimensions(skin_path);
    SetBounds(0, 0, size.width, size.height);
    // Asked first because the thumb size is optional; without it the length stays -1 and the
    // engine computes it.
    if (skin.value_exist(skin_path + "/thumb", "dimensions"))
        m_thumb_length = skin.dimensions(skin_path + "/thumb").height;

    // The skinned arrows take the places of the bar's plain ones, which stay
    // behind as disabled children of no size and go with the bar.
    upButton = new ScrollBarButton(this, 1, skin_path + "/buttons/up");
    upButton->SetInactive(true);
    downButton = new ScrollBarButton(this, 2, skin_path + "/buttons/down");
    downButton->SetInactive(true);

    m_thumb_normal = skin.image(skin_path + "/thumb_normal");
    m_thumb_hovered = skin.image(skin_path + "/thumb_active");
    m_thumb_pressed = skin.image(skin_path + "/thumb_selected");
    m_background = skin.image(skin_path + "/background");
    m_thumb = m_thumb_normal;
}

ScrollBar::~ScrollBar()
{
    // Detaching writes through the forwarder, so it comes before the reset, and the listener is
    // cleared so that the base destructor finds no pointer to a freed object.
    detach_from_list();
    listener = nullptr;
    m_forwarder.reset();
}

void ScrollBar::detach_from_list()
{
    if (!m_list)
        return;
    m_list->DetachChild(this);
    m_list->scrollbar = nullptr;
    m_forwarder->target = nullptr;
    m_list = nullptr;
}

void ScrollBar::AttachToList(Vivra::ListWidget* list)
{
    // Any earlier list is left first, which also clears the forwarder's target. Total and page are
    // then set while the target is null, so reports made during set-up do not scroll the new list.
    // A bar 16 wide on a list 200 wide stands at x 184.
    detach_from_list();
    SetBoundsAndLayout(list->width - width, 0, width, height);
    SetTotal(list->LineCount());
    SetPage(list->page);
    list->scrollbar = this;
    m_forwarder->target = list;
    m_list = list;
    list->AttachChild(this);
}

void ScrollBar::Paint(Vivra::Graphics* g)
{
    g->DrawImage(m_background, 0, 0);
    PaintBevelBox(g, 0, GetThumbOffset(), width, GetThumbLength());
}

// The given width and height are not used: the image is drawn at its own size, so it should be as
// long as GetThumbLength says.
void ScrollBar::PaintBevelBox(Vivra::Graphics* g, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t)
{
    g->DrawImage(m_thumb, x, y);
}

std::int32_t ScrollBar::GetThumbLength()
{
    return m_thumb_length != -1 ? m_thumb_length : Vivra::ScrollbarWidget::GetThumbLength();
}

void ScrollBar::Tick()
{
    Vivra::ScrollbarWidget::Tick();
    // The pressed look is set from the tick, and only for a thumb of fixed length.
    if (m_thumb_length != -1 && thumbDragging && m_thumb != m_thumb_pressed)
        show(m_thumb_pressed);
}

void ScrollBar::show(Vivra::Image* image)
{
    if (m_thumb == image)
        return;
    m_thumb = image;
    FlagFullRedraw();
}

void ScrollBar::show_hover_at(std::int32_t x, std::int32_t y)
{
    // The thumb's length is the one painted, computed or fixed, so that
    // every bar shows its hovered thumb.
    const std::int32_t offset = GetThumbOffset();
    // The far edges are exclusive: a thumb at offset 40 with length 20 covers rows 40 to 59.
    const bool over = x >= 0 && x < width && y >= offset && y < offset + GetThumbLength();
    show(over ? m_thumb_hovered : m_thumb_normal);
}

void ScrollBar::OnPointerMove(std::int32_t x, std::int32_t y)
{
    Vivra::ScrollbarWidget::OnPointerMove(x, y);
    show_hover_at(x, y);
}

void ScrollBar::OnPointerReleaseAt(std::int32_t x, std::int32_t y)
{
    Vivra::ScrollbarWidget::OnPointerReleaseAt(x, y);
    // The manager gives a release relative to the bar's place in its
    // parent, not to the bar itself, when the parent is not at the origin.
    const Vivra::WidgetPoint origin = GetScreenOrigin();
    // Adding the bar's place and taking off its screen origin gives bar coordinates. With the
    // parent at x 100 and the bar at 184 in it, a pointer at 289 arrives as 105, and 105 + 184 -
    // 284 = 5.
    show_hover_at(x + this->x - origin.x, y + this->y - origin.y);
}

void ScrollBar::OnPointerLeave()
{
    Vivra::ScrollbarWidget::OnPointerLeave();
    show(m_thumb_normal);
}

void ScrollBarButton::BL::OnButtonPressed(std::int32_t)
{
    ScrollBar* bar = m_button->m_bar;
    // Without a list there is nothing to step, so the press is ignored.
    if (!bar->list())
        return;
    bar->SetPosition(m_button->m_direction == 1 ? bar->position - 1.0 : bar->position + 1.0);
}

ScrollBarButton::ScrollBarButton(ScrollBar* bar, std::int32_t direction, const std::string& skin_path)
    : Vivra::ScrollbuttonWidget(direction, nullptr, direction), m_bar(bar),
      m_normal(widget_skin().image(skin_path + "/normal")), m_hovered(widget_skin().image(skin_path + "/active")),
      m_pressed(widget_skin().image(skin_path + "/selected")), m_current(m_normal), m_direction(direction),
      m_listener(this)
{
    // Set here and not through the base constructor, which runs before m_listener exists.
    listener = &m_listener;
    bar->AttachChild(this);
}

void ScrollBarButton::show(Vivra::Image* image)
{
    m_current = image;
    FlagFullRedraw();
}

void ScrollBarButton::Paint(Vivra::Graphics* g) { g->DrawImage(m_current, 0, 0); }

void ScrollBarButton::OnPointerEnter()
{
    Vivra::ScrollbuttonWidget::OnPointerEnter();
    show(m_hovered);
}

void ScrollBarButton::OnPointerLeave()
{
    Vivra::ScrollbuttonWidget::OnPointerLeave();
    show(m_normal);
}

void ScrollBarButton::OnPointerPressButton(std::int32_t x, std::int32_t y, std::int32_t button,
                                           std::int32_t click_count)
{
    show(m_pressed);
    Vivra::ScrollbuttonWidget::OnPointerPressButton(x, y, button, click_count);
}

void ScrollBarButton::OnPointerReleaseAt(std::int32_t x, std::int32_t y)
{
    Vivra::ScrollbuttonWidget::OnPointerReleaseAt(x, y);
    show(m_hovered);
}

} // namespace nelvo::brisko
