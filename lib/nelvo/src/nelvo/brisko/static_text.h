#pragma once
// A control that shows a text laid out in lines (a TextSpot covering the
// control), with its text, font, colour and size from the skin, and an
// optional reveal: a few characters at a time become fully visible while the
// next ones fade in.
//
//     nelvo::brisko::StaticText caption(root, "menu/comics/caption", "menu/comics/caption");
//     caption.start_reveal(3, 0.05f);   // 3 characters every 50 ms
//     ...
//     caption.update_reveal(dt);        // from the owner's update step
//
// The skin at the path gives "dimensions", "color" and the font (resource id
// in "id" at path + "/font", else the font resource of that path); the text
// is the skin text of the path.
#include "nelvo/brisko/basic_static.h"

#include "engine/images/Color.h"

#include <memory>
#include <string>

namespace Vivra {
class Font;
}

namespace nelvo::brisko {

class TextSpot;

class StaticText : public BasicStatic {
public:
    // An empty text without font: the owner sets them.
    StaticText();
    // The control's layout from name; text, font, colour and size from the
    // skin at skin_path (nothing when it is empty).
    StaticText(Control* parent, const std::string& name, const std::string& skin_path);
    ~StaticText() override;

    // Shown whole, unless a reveal runs: then it starts again from nothing.
    void set_text(const std::u16string& text);
    const std::u16string& text() const;
    void set_font(Vivra::Font* font);
    void set_color(const Vivra::Color& color);
    // The spot itself, for the options StaticText does not forward.
    TextSpot& text_spot();

    // Keeps the control's width as the wrapping width, then takes the laid
    // out text's size: as high as its lines, as wide as the widest.
    void fit_text();

    // Every period (seconds) step more characters show in full colour, and
    // the next step fade in during the period. A period at or below 0 turns
    // the reveal off (a text then shows whole).
    void start_reveal(int step, float period);
    void update_reveal(float seconds);

    void draw(Vivra::Graphics* g) override;
    void adjust_dimensions(Size& d) override;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace nelvo::brisko
