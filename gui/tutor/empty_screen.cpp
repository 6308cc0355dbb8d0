// The lesson screen: its overlay, the regions cut into it, and its own pop.
#include "gui/tutor/empty_screen.h"

#include "gui/screen_system.h"
#include "gui/tutor/tutor.h"
#include "gui/tutor/tutor_tooltip.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/Color.h"
#include "engine/images/MemoryImage.h"

#include <cstdint>

namespace nelvo::brannoc::gui {

class EmptyScreen::Impl_ {
public:
    Impl_(EmptyScreen* screen, Tutor* tutor) : screen(screen), tutor(tutor) {}

    EmptyScreen* screen;
    Tutor* tutor;
    std::vector<std::shared_ptr<TutorTooltip>> tooltips;
    Vivra::MemoryImage overlay;
    // The pop is queued and the tutor told: once only.
    bool closed = false;
};

EmptyScreen::EmptyScreen(ScreenSystem* system, Tutor* tutor)
    : BasicScreen(system, "menu/empty_screen"), m_impl(std::make_unique<Impl_>(this, tutor))
{
    set_shade_level(0.0f);
    const auto size = dimensions();
    m_impl->overlay.Allocate(size.width, size.height);
    m_impl->overlay.FillRect(Vivra::IntRect(0, 0, size.width, size.height), Vivra::Color(0, 0, 0, 128), 0);
}

EmptyScreen::~EmptyScreen()
{
    // The lessons keep their tooltips longer than the screen: none may keep
    // the root control as its parent.
    for (const auto& tooltip : m_impl->tooltips)
        if (tooltip->parent() == control())
            tooltip->detach();
}

void EmptyScreen::add_tooltip(std::shared_ptr<TutorTooltip> tooltip)
{
    control()->add_control(tooltip.get());
    m_impl->tooltips.push_back(tooltip);
    const TutorRegion& region = tooltip->region();
    if (region.image)
        cut_region(m_impl->overlay, region.position, *region.image);
}

const std::vector<std::shared_ptr<TutorTooltip>>& EmptyScreen::tooltips() const { return m_impl->tooltips; }

const Vivra::MemoryImage& EmptyScreen::overlay() const { return m_impl->overlay; }

void EmptyScreen::on_calculate()
{
    BasicScreen::on_calculate();
    for (const auto& tooltip : m_impl->tooltips)
        if (tooltip->is_enabled())
            return;
    // A lower lesson screen whose tooltips closed under another one waits
    // until it is the top: a pop takes the top screen.
    if (m_impl->closed || system()->top_screen() != this)
        return;
    m_impl->closed = true;
    system()->pop_screen();
    if (m_impl->tutor)
        m_impl->tutor->on_lesson_screen_closed();
}

void EmptyScreen::on_screen_control_draw(Vivra::Graphics* g)
{
    g->DrawImage(&m_impl->overlay, 0, 0);
}

void cut_region(Vivra::MemoryImage& overlay, const math::Point2<int>& position, Vivra::Image& image)
{
    const int width = image.Width();
    const int height = image.Height();
    // Drawn onto a cleared 32-bit copy, the image's pixels read with alpha
    // whatever form it has.
    Vivra::MemoryImage copy;
    copy.Allocate(width, height);
    copy.ClearPixels();
    {
        Vivra::Graphics g(&copy);
        g.DrawImage(&image, 0, 0);
    }
    const std::uint32_t* source = copy.Pixels();
    std::uint32_t* target = overlay.Pixels();
    if (!source || !target)
        return;
    const int overlay_width = overlay.Width();
    const int overlay_height = overlay.Height();
    for (int r = 0; r < height; ++r) {
        const int y = position.y + r;
        if (y < 0 || y >= overlay_height)
            continue;
        for (int c = 0; c < width; ++c) {
            const int x = position.x + c;
            if (x < 0 || x >= overlay_width)
                continue;
            const std::uint32_t a = source[r * width + c] >> 24;
            std::uint32_t& pixel = target[y * overlay_width + x];
            const std::uint32_t alpha = pixel >> 24;
            const auto lightened = static_cast<std::uint32_t>(double(alpha) * double(255 - a) / 255.0 + 0.5);
            pixel = (pixel & 0x00FFFFFFu) | (lightened << 24);
        }
    }
    overlay.NotifyBitsChanged();
}

} // namespace nelvo::brannoc::gui
