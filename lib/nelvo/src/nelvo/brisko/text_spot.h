#pragma once
// A spot of wide text broken into lines that fit its width. The first
// visible-count characters are drawn in the colour and the next fade-count
// characters in the colour with its alpha scaled by the fade factor; the
// rest is not drawn. Static texts reveal their text with it, a few
// characters at a time.
//
//     nelvo::brisko::TextSpot caption;
//     caption.set_font(font);
//     caption.set_dimensions({300, 0});
//     caption.set_text(u"First line\\nsecond line");
//     caption.update_size();   // 300 wide at most, as high as the lines
#include "nelvo/brisko/basic_spot.h"

#include "engine/images/Color.h"

#include <memory>
#include <string>
#include <vector>

namespace Vivra {
class Font;
}

namespace nelvo::brisko {

class TextSpot_Impl_;

class TextSpot : public BasicSpot {
public:
    TextSpot();
    ~TextSpot() override;

    void draw(Vivra::Graphics* g) override;
    // The lines are laid out again for the new width when next needed.
    void on_resized() override;

    // The two-character escapes backslash + "n" (a line break) and
    // backslash + "t" (four spaces) are replaced. The whole text then shows
    // in full colour.
    void set_text(const std::u16string& text);
    const std::u16string& text() const;
    // The font is shared: the spot never frees it.
    void set_font(Vivra::Font* font);
    Vivra::Color& set_color(const Vivra::Color& color);
    // Non-zero: each line is centred in the spot's width.
    void set_centered_lines(int centered);
    void set_visible_count(int count);
    void set_fade(int count, float factor);
    // Off: a word wider than the spot is not split, and its line grows past
    // the width until the next space or line break.
    void set_break_long_words(bool on);

    // Lays the text out (when it is not) and sizes the spot to the block of
    // lines: the widest line and the lines' height.
    void update_size();

    // Lays the text out at the spot's width.
    void break_lines();
    // The layout; empty when the text is not laid out.
    const std::vector<std::u16string>& lines() const;

private:
    std::unique_ptr<TextSpot_Impl_> m_impl;
};

} // namespace nelvo::brisko
