#pragma once
// Spots of one line of wide text. The text is rendered once into a cached
// image, 10 pixels in from its left edge, and the cache is blitted until the
// text, font, colour or angle changes. Only as much of the cache as the
// spot's width is drawn, so the owner sizes the spot (text_size gives the
// rendering's size).
//
//     nelvo::brisko::StringSpot title;
//     title.set_font(font);
//     title.set_text(u"Best results");
//     title.set_dimensions(title.text_size());
#include "nelvo/brisko/basic_spot.h"

#include "engine/images/Color.h"

#include <memory>
#include <string>

namespace Vivra {
class Font;
}

namespace nelvo::brisko {

class OneLineText_;

class StringSpot : public BasicSpot {
public:
    StringSpot();
    ~StringSpot() override;

    void draw(Vivra::Graphics* g) override;

    void set_text(const std::u16string& text);
    const std::u16string& text() const;
    // The font is shared: the spot never frees it.
    void set_font(Vivra::Font* font);
    void set_color(const Vivra::Color& color);
    // The rendering's size: the text's width + 20 and the font's height;
    // (0, 0) without a font or text.
    math::Dimensions2<int> text_size() const;
    // From now on the visible part is drawn centred on the spot's left edge.
    void set_centered();

private:
    std::unique_ptr<OneLineText_> m_impl;
};

// The same, drawn turned by an angle (radians) about the middle of the
// visible part. It measures even an empty text: (20, font height).
class OrientedString : public BasicSpot {
public:
    OrientedString();
    ~OrientedString() override;

    void draw(Vivra::Graphics* g) override;

    void set_text(const std::u16string& text);
    const std::u16string& text() const;
    void set_font(Vivra::Font* font);
    void set_color(const Vivra::Color& color);
    math::Dimensions2<int> text_size() const;
    void set_angle(float angle);

private:
    std::unique_ptr<OneLineText_> m_impl;
};

} // namespace nelvo::brisko
