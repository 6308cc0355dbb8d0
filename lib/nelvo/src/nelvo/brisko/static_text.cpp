// Static texts: the skin set-up, the reveal and fitting the control to its text.
#include "nelvo/brisko/static_text.h"

#include "nelvo/brisko/skin.h"
#include "nelvo/brisko/text_spot.h"

namespace nelvo::brisko {

// Deriving from TextSpot puts the laid-out text and the reveal's counters in one object, so a
// restart can set both together.
struct StaticText::Impl : TextSpot {
    bool reveal_on = false;
    int step = 0;
    int revealed = 0;
    int fading = 0;
    float fraction = 0.0f;
    float elapsed = 0.0f;
    float period = 0.0f;

    // Needs step set beforehand, and must follow TextSpot::set_text, which makes the whole text
    // visible again. The first step characters then start at zero alpha with none in full colour.
    void restart_reveal()
    {
        revealed = 0;
        fading = step;
        elapsed = 0.0f;
        fraction = 0.0f;
        set_fade(step, 0.0f);
        set_visible_count(0);
    }
};

StaticText::StaticText() : m(std::make_unique<Impl>()) {}

StaticText::StaticText(Control* parent, const std::string& name, const std::string& skin_path)
    : BasicStatic(parent, name), m(std::make_unique<Impl>())
{
    Skin* main_skin = skin();
    if (skin_path.empty() || !main_skin)
        return;
    // The spot gets the same size as the control, as its width is the limit at which the lines
    // break.
    const Size size = main_skin->dimensions(skin_path);
    m->set_dimensions(size);
    set_dimensions(size);
    m->set_text(main_skin->text(skin_path));
    Vivra::Font* font = main_skin->font_at(skin_path + "/font");
    if (!font)
        font = main_skin->find_font(skin_path + "/font");
    m->set_font(font);
    m->set_color(main_skin->color(skin_path));
}

StaticText::~StaticText() = default;

void StaticText::set_text(const std::u16string& text)
{
    m->set_text(text);
    if (m->reveal_on)
        m->restart_reveal();
}

const std::u16string& StaticText::text() const
{
    return m->text();
}

void StaticText::set_font(Vivra::Font* font)
{
    m->set_font(font);
}

void StaticText::set_color(const Vivra::Color& color)
{
    m->set_color(color);
}

TextSpot& StaticText::text_spot()
{
    return *m;
}

void StaticText::fit_text()
{
    // The control's current width has to reach the spot before update_size, which breaks lines at
    // the spot's own width. The control then takes over the shrunken block size.
    m->set_dimensions(dimensions());
    m->update_size();
    set_dimensions(m->dimensions());
}

void StaticText::start_reveal(int step, float period)
{
    // A negative period would never end the catch-up loop of update_reveal.
    m->reveal_on = period > 0.0f;
    m->step = step;
    m->period = period;
    if (m->reveal_on)
        m->restart_reveal();
}

void StaticText::update_reveal(float seconds)
{
    if (!m->reveal_on)
        return;
    m->elapsed += seconds;
    // One long frame may cover several periods. With step 3, period 0.05 and 0.12 seconds elapsed,
    // the loop runs twice: revealed grows by 6 and 0.02 seconds stay over, so the next 3
    // characters are drawn at a fraction of about 0.4.
    while (m->elapsed > m->period) {
        m->elapsed -= m->period;
        m->revealed += m->step;
    }
    m->fraction = m->elapsed / m->period;
    m->set_visible_count(m->revealed);
    m->set_fade(m->fading, m->fraction);
}

void StaticText::draw(Vivra::Graphics* g)
{
    m->paint(g);
}

void StaticText::adjust_dimensions(Size& d)
{
    // Passes the adjusted size on to the spot, so that the text wraps and clips to it.
    m->set_dimensions(d);
}

} // namespace nelvo::brisko
