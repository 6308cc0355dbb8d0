#pragma once
// A push button with a text, whose look comes from a button type described
// once in the skin under "menu/buttons/":
//
//     <menu><buttons><wide dimensions="100,40" sound_path="btn_%state%">
//       <normal color="255,255,255"/> ... </wide></buttons>
//     <options><ok position="20,30" type="wide" text_path="ok"/></options></menu>
//
//     nelvo::brisko::ImageTextPushButton ok(root, "menu/options/ok");
//
// Each of the four looks (normal, active, selected, disabled) has an image
// (resource base + "/normal"), a font (base + "/normal/font", else base +
// "/font") and a text colour ("color" at base + "/normal"). The text is the
// skin text "menu/buttons/" + text_path. A type without "dimensions" makes a
// centred button: it takes the size of its look's image (or of its text) and
// keeps its centre when the look changes size.
#include "nelvo/brisko/basic_button.h"

#include <memory>
#include <string>

namespace Vivra {
class MemoryImage;
}

namespace nelvo::brisko {

class ImageTextPushButton : public BasicButton {
public:
    ImageTextPushButton(Control* parent, const std::string& name);
    ~ImageTextPushButton() override;

    void set_text(const std::u16string& text);
    const std::u16string& text() const;
    // The image of a look; null when the skin has none.
    Vivra::MemoryImage* look_image(ButtonLook look) const;

    // The opposite of multi_instances.
    bool is_layout_editable() const override;
    void draw(Vivra::Graphics* g) override;
    // A centred button keeps the point as its new centre's reference.
    void adjust_position(Point& p) override;

private:
    Size content_size() const;

    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace nelvo::brisko
