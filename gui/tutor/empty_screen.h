#pragma once
// The lesson screen: pushed modally by the tutor for one lesson, it darkens
// the whole screen with a half-transparent black overlay, except the regions
// its tooltips carry, and holds the lesson's tooltips as child controls.
// Being modal it takes all input, so the player can only read and close the
// tooltips; once none is enabled any more, it pops itself and tells the tutor.
//
//     auto screen = std::make_shared<EmptyScreen>(system, tutor);
//     screen->add_tooltip(tooltip);        // every tooltip before the push
//     controller->push_modal_screen(screen);
//
// The screens below stay enabled, so their per-frame steps go on (the
// desktop keeps calling its tutor, whose play is paused).
#include "gui/common/basic_screen.h"
#include "nelvo/math/point2.h"

#include <memory>
#include <vector>

namespace Vivra {
class Image;
class MemoryImage;
} // namespace Vivra

namespace nelvo::brannoc {
class Tutor;
}

namespace nelvo::brannoc::gui {

class TutorTooltip;

class EmptyScreen : public BasicScreen {
public:
    // "menu/empty_screen", without the wrapper's own shade; the overlay
    // covers the screen's size at alpha 128.
    EmptyScreen(ScreenSystem* system, Tutor* tutor);
    ~EmptyScreen() override;

    // Shows one tooltip of the lesson; its region is cut out of the overlay.
    void add_tooltip(std::shared_ptr<TutorTooltip> tooltip);

    const std::vector<std::shared_ptr<TutorTooltip>>& tooltips() const;
    const Vivra::MemoryImage& overlay() const;

    class Impl_;

protected:
    // Pops the screen, and tells the tutor, in the first frame in which no
    // tooltip is enabled and this screen is the top one.
    void on_calculate() override;
    void on_screen_control_draw(Vivra::Graphics* g) override;

private:
    std::unique_ptr<Impl_> m_impl;
};

// Lightens overlay under image placed at position: the overlay's alpha A
// becomes A × (255 − a) / 255 + 0.5 (truncated) where the image's alpha is a;
// the colour stays, and image pixels off the overlay are skipped.
void cut_region(Vivra::MemoryImage& overlay, const math::Point2<int>& position, Vivra::Image& image);

} // namespace nelvo::brannoc::gui
