/*
 * Draws single lines of text from a cached picture instead of painting the glyphs each frame. Both
 * spot classes forward their setters to one shared record, which measures the text at once but
 * renders it lazily, on the next draw. A change that affects the picture drops the cache, and draw
 * asks the record for it, getting null when there is no text or font. One spot blits the picture
 * upright, the other turned by an angle.
 */
#include "nelvo/brisko/string_spot.h"

#include "engine/font/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"

#include <algorithm>

namespace nelvo::brisko {

// The private record both one-line spots share: the text, how it is drawn,
// and its rendering, made on the first draw after a change.
class OneLineText_ {
public:
    // The flag decides whether an empty text still has a size: StringSpot passes false,
    // OrientedString true.
    explicit OneLineText_(bool measure_empty) : m_measure_empty(measure_empty) {}

    std::u16string text;
    Vivra::Font* font = nullptr;
    Vivra::Color color;
    bool centered = false;
    float angle = 0;
    int measured_width = 0;
    int measured_height = 0;

    void set_text(const std::u16string& new_text)
    {
        if (new_text == text)
            return;
        text = new_text;
        changed();
    }

    void set_font(Vivra::Font* new_font)
    {
        // Fonts are compared by pointer, so a font altered in place is not noticed and the old
        // size and picture stay.
        if (new_font == font)
            return;
        font = new_font;
        changed();
    }

    void set_color(const Vivra::Color& new_color)
    {
        // A colour does not change the size, so the picture is dropped without measuring again.
        color = new_color;
        m_cache.reset();
    }

    void set_angle(float new_angle)
    {
        if (new_angle == angle)
            return;
        angle = new_angle;
        changed();
    }

    // The rendering, made when missing; null when there is nothing to draw.
    Vivra::MemoryImage* rendering()
    {
        // Checked before the cache, so an empty text draws nothing even when its measured size is
        // not zero.
        if (text.empty() || !font)
            return nullptr;
        if (!m_cache) {
            auto image = std::make_unique<Vivra::MemoryImage>();
            image->Allocate(measured_width, measured_height);
            Vivra::Graphics g(image.get());
            // The baseline lies at the font's ascent, which puts the top of the glyphs at the top
            // of the image.
            font->PaintText(&g, 10, font->Ascent(), text, color,
                            Vivra::IntRect(0, 0, font->MeasureText(text), font->Height()));
            m_cache = std::move(image);
        }
        return m_cache.get();
    }

private:
    void changed()
    {
        measure();
        m_cache.reset();
    }

    void measure()
    {
        // Zeroed first, so that removing the font or the text does not leave an old size behind.
        measured_width = 0;
        measured_height = 0;
        if (font && (m_measure_empty || !text.empty())) {
            // The 20 extra pixels make room for the 10 pixel inset at the left and as much at the
            // right: a text 80 wide gets an image 100 wide.
            measured_width = font->MeasureText(text) + 20;
            measured_height = font->Height();
        }
    }

    bool m_measure_empty;
    std::unique_ptr<Vivra::MemoryImage> m_cache;
};

namespace {

// The part of the rendering that fits the spot's width.
Vivra::IntRect visible_part(const Vivra::Image& image, int spot_width)
{
    // With a spot 100 wide and a picture 140 wide, the left 100 columns remain; a wider spot does
    // not stretch the picture.
    return Vivra::IntRect(0, 0, std::min(spot_width, image.Width()), image.Height());
}

} // namespace

StringSpot::StringSpot() : m_impl(std::make_unique<OneLineText_>(false)) {}

StringSpot::~StringSpot() = default;

void StringSpot::draw(Vivra::Graphics* g)
{
    Vivra::MemoryImage* image = m_impl->rendering();
    if (!image)
        return;
    const Vivra::IntRect source = visible_part(*image, width());
    // Half of the clipped width is taken off, not half of the full picture: with left at 200 and
    // 120 visible pixels, x is 140.
    const int x = m_impl->centered ? left() - source.width / 2 : left();
    g->DrawImage(image, x, top(), source);
}

void StringSpot::set_text(const std::u16string& text) { m_impl->set_text(text); }
const std::u16string& StringSpot::text() const { return m_impl->text; }
void StringSpot::set_font(Vivra::Font* font) { m_impl->set_font(font); }
void StringSpot::set_color(const Vivra::Color& color) { m_impl->set_color(color); }
void StringSpot::set_centered() { m_impl->centered = true; }

math::Dimensions2<int> StringSpot::text_size() const
{
    return {m_impl->measured_width, m_impl->measured_height};
}

OrientedString::OrientedString() : m_impl(std::make_unique<OneLineText_>(true)) {}

OrientedString::~OrientedString() = default;

void OrientedString::draw(Vivra::Graphics* g)
{
    Vivra::MemoryImage* image = m_impl->rendering();
    if (!image)
        return;
    const Vivra::IntRect source = visible_part(*image, width());
    // The clipped part is what gets rotated, so changing the spot's width also moves the centre of
    // the turn.
    g->DrawImageRotated(image, left(), top(), m_impl->angle, &source);
}

void OrientedString::set_text(const std::u16string& text) { m_impl->set_text(text); }
const std::u16string& OrientedString::text() const { return m_impl->text; }
void OrientedString::set_font(Vivra::Font* font) { m_impl->set_font(font); }
void OrientedString::set_color(const Vivra::Color& color) { m_impl->set_color(color); }
void OrientedString::set_angle(float angle) { m_impl->set_angle(angle); }

math::Dimensions2<int> OrientedString::text_size() const
{
    return {m_impl->measured_width, m_impl->measured_height};
}

} // namespace nelvo::brisko
