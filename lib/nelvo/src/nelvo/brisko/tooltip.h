#pragma once
// A tooltip box: a control that draws a nine-piece frame cut from a skin
// image around one content control, with paddings between frame and content.
// The screen system shows it as the widget manager's popup while the pointer
// rests over a control whose tooltip it is. The frame can be mirrored left-
// right (layout_first) and top-bottom (layout_second), so that a pointer tip
// drawn in the frame image faces what the tooltip describes.
//
// Skin, for the tooltip's path P: the attributes "left", "top", "right" and
// "bottom" of P + "/border" (required) and of P + "/padding" (each
// defaulting to its border), and the image resource P (the frame).
#include "nelvo/brisko/control.h"

#include <memory>
#include <string>

namespace nelvo::brisko {

class Tooltip_Impl_;

class Tooltip : public Control {
public:
    // Throws the skin's error for a missing border or frame image.
    explicit Tooltip(const std::string& skin_path);
    // Dismisses the manager's popup when shown.
    ~Tooltip() override;

    // The content becomes a child at the paddings, and the box takes its
    // size around it.
    void set_content(std::shared_ptr<Control> content);
    // Toggle the left-right and the top-bottom mirroring of the frame.
    void layout_first();
    void layout_second();

    // Whether the frame is mirrored left-right, and top-bottom.
    bool pointer_first() const;
    bool pointer_second() const;
    int padding_left() const;
    int padding_top() const;
    int padding_right() const;
    int padding_bottom() const;

    void draw(Vivra::Graphics* g) override;

private:
    void place_content();

    std::unique_ptr<Tooltip_Impl_> m_tip;
};

// For a tooltip just placed at at: pulls at back inside the screen on the
// right and at the bottom and places the tooltip there when it moved;
// answers whether it moved (that placement is then final).
bool pull_inside_screen(Tooltip& tooltip, Control::Point& at, const Control::Size& screen);

} // namespace nelvo::brisko
