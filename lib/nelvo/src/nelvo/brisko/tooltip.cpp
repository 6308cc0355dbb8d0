/*
 * Frames a content control with a skin picture and sizes the whole to fit around it. The
 * constructor reads borders and paddings from the skin and cuts the frame's pieces; set_content
 * then adds the control and lays it out. Both layout calls flip the frame on one axis and place
 * the content again, so that its position follows the current paddings. The content must be sized
 * before it is set, as its dimensions are read at that moment.
 */
#include "nelvo/brisko/tooltip.h"

#include "nelvo/brisko/skinned_widget.h"
#include "nelvo/brisko/tooltip_frame.h"

#include "engine/images/MemoryImage.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetManager.h"

namespace nelvo::brisko {

class Tooltip_Impl_ {
public:
    TooltipFrame frame;
    // Shared with whoever made the content, which may therefore outlive the tooltip and has to be
    // detached explicitly.
    std::shared_ptr<Control> content;
};

Tooltip::Tooltip(const std::string& skin_path) : m_tip(std::make_unique<Tooltip_Impl_>())
{
    TooltipFrame& frame = m_tip->frame;
    frame.skin_path = skin_path;
    const Skin& skin = widget_skin();
    const std::string border = skin_path + "/border";
    const std::string padding = skin_path + "/padding";
    // Read in this order, so that the first missing side is the one named.
    const int left = skin.int_value(border, "left");
    const int top = skin.int_value(border, "top");
    const int right = skin.int_value(border, "right");
    const int bottom = skin.int_value(border, "bottom");
    frame.set_borders(left, top, right, bottom);
    // Unlike the borders, a padding may be missing from the skin: the frame then keeps the value
    // it already has.
    const auto read_padding = [&](const char* side, int& value) {
        if (skin.value_exist(padding, side))
            value = skin.int_value(padding, side);
    };
    read_padding("left", frame.padding_left);
    read_padding("top", frame.padding_top);
    read_padding("right", frame.padding_right);
    read_padding("bottom", frame.padding_bottom);
    // Comes after the borders and paddings are filled in, so that the frame is complete when its
    // pieces are cut.
    CutFramePieces(frame, *skin.image(skin_path));
    // Repainting the box repaints what lies under it.
    widget()->translucent = true;
}

Tooltip::~Tooltip()
{
    // The popup is dismissed while the widget still exists, and only if a manager holds it.
    if (Vivra::WidgetManager* manager = widget()->manager)
        manager->DismissPopup();
    if (m_tip->content)
        m_tip->content->detach();
}

void Tooltip::set_content(std::shared_ptr<Control> content)
{
    // Setting the same control again must not detach it. A different one is detached first, while
    // this pointer still keeps the old control alive.
    if (m_tip->content && m_tip->content != content)
        m_tip->content->detach();
    m_tip->content = std::move(content);
    if (m_tip->content)
        add_control(m_tip->content.get());
    place_content();
}

void Tooltip::place_content()
{
    const std::shared_ptr<Control>& content = m_tip->content;
    if (!content)
        return;
    const TooltipFrame& frame = m_tip->frame;
    content->set_position({frame.padding_left, frame.padding_top});
    const Size size = content->dimensions();
    // Paddings of 8 at the sides and 6 above and below, around a content of 100 by 20, give a
    // tooltip of 116 by 32.
    set_dimensions({frame.padding_left + size.width + frame.padding_right,
                    frame.padding_top + size.height + frame.padding_bottom});
}

void Tooltip::layout_first()
{
    // The skin image is looked up again by the stored path, since the record keeps no pointer to
    // it.
    m_tip->frame.toggle_left_right(*widget_skin().image(m_tip->frame.skin_path));
    place_content();
}

void Tooltip::layout_second()
{
    m_tip->frame.toggle_top_bottom(*widget_skin().image(m_tip->frame.skin_path));
    place_content();
}

bool Tooltip::pointer_first() const { return m_tip->frame.mirrored_left_right; }
bool Tooltip::pointer_second() const { return m_tip->frame.mirrored_top_bottom; }
int Tooltip::padding_left() const { return m_tip->frame.padding_left; }
int Tooltip::padding_top() const { return m_tip->frame.padding_top; }
int Tooltip::padding_right() const { return m_tip->frame.padding_right; }
int Tooltip::padding_bottom() const { return m_tip->frame.padding_bottom; }

void Tooltip::draw(Vivra::Graphics* g)
{
    const Size size = dimensions();
    m_tip->frame.draw(g, size.width, size.height);
}

// Corrects the right and bottom edges: at x 700, a tooltip 200 wide on a screen of 800 moves to
// 600. One wider than the screen ends up at a negative x. When nothing had to move, the tooltip's
// position is not set here, so the caller has to place it.
bool pull_inside_screen(Tooltip& tooltip, Control::Point& at, const Control::Size& screen)
{
    const int w = tooltip.dimensions().width;
    const int h = tooltip.dimensions().height;
    bool moved = false;
    if (at.x + w > screen.width) {
        at.x = screen.width - w;
        moved = true;
    }
    if (at.y + h > screen.height) {
        at.y = screen.height - h;
        moved = true;
    }
    if (moved)
        tooltip.set_position(at);
    return moved;
}

} // namespace nelvo::brisko
