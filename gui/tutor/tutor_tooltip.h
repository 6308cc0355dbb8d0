#pragma once
// The box through which every lesson of the tutor speaks: a bordered tooltip
// holding the lesson's text and an "ok" button that closes it. It comes as a
// plain box centred in an area ("menu/tutor/tooltip") or as a box with a
// pointer placed beside a target point and mirrored so that it stays on the
// screen ("menu/tutor/tooltip_with_pointer").
//
//     auto tip = make_anchored_pointer_tooltip(skin->text("menu/tutor/tip"), desktop, target, region);
//     tip->hold_pause(tutor);              // play stays paused while it is open
//     tip->set_on_close([this] { set_taught(); });
//     lesson_screen->add_tooltip(tip);
//
// A tooltip may carry a region (the part of the screen the lesson screen
// leaves light), may be anchored to the scene desktop (its target point then
// lights the scene's darkening while it is open), may hold a pause of the
// play, and may call its lesson back when it closes.
//
// Skin, for the tooltip's path P: the tooltip box's own entries (P + "/border",
// P + "/padding", the frame image P), P + "/text" (initial text and "color"),
// P + "/font" (its "id", else the font resource of that path; without one the
// "SansSerif" 14 system font), and the button "menu/tutor/tooltip/ok".
#include "nelvo/brisko/tooltip.h"
#include "nelvo/math/box.h"
#include "nelvo/math/point2.h"

#include <functional>
#include <memory>
#include <string>

namespace Vivra {
class Font;
class Image;
} // namespace Vivra

namespace nelvo::brannoc {

class Tutor;

// The part of the screen that a lesson screen leaves undarkened: an image
// whose alpha says how much light shows through, with its top-left corner
// on the screen. No image: no region.
struct TutorRegion {
    math::Point2<int> position;
    std::shared_ptr<Vivra::Image> image;
};

} // namespace nelvo::brannoc

namespace nelvo::brannoc::gui {

class GameDesktop;

class TutorTooltip : public nelvo::brisko::Tooltip {
public:
    using Callback = std::function<void()>;

    explicit TutorTooltip(const std::string& skin_path);
    ~TutorTooltip() override;

    // The content's text; the box is laid out again.
    void set_text(const std::u16string& text);
    // The width the text is broken to; 0 means a third of the screen width.
    void set_max_width(int width);
    void relayout();

    void set_region(const TutorRegion& region);
    const TutorRegion& region() const;
    // Lights point in the desktop's darkening until the tooltip closes.
    void anchor_to(GameDesktop* desktop, const math::Point2<int>& point);
    void set_on_close(Callback callback);
    // Pauses tutor's play until the tooltip closes.
    void hold_pause(Tutor* tutor);
    // Also the button's action. The light point and the pause are given back
    // at the first close only; the callback runs and the box is disabled,
    // hidden and detached each time.
    void close();

    // What the layout placed: the text's control and the button.
    nelvo::brisko::Control& text_control() const;
    nelvo::brisko::Control& ok_button() const;
    // The font the text is drawn with (the fallback when the skin has none).
    Vivra::Font* text_font() const;
    bool is_closed() const;

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// A plain box with text, centred in area (left, top, right, bottom).
std::shared_ptr<TutorTooltip> make_tutor_tooltip(const std::u16string& text, const math::Box& area);
// A pointer box beside target, carrying region; put at (0, 0) when it does
// not fit wholly on the 800 × 600 screen.
std::shared_ptr<TutorTooltip> make_pointer_tooltip(const std::u16string& text, const math::Point2<int>& target,
                                                   const TutorRegion& region);
// The same, anchored to desktop at target.
std::shared_ptr<TutorTooltip> make_anchored_pointer_tooltip(const std::u16string& text, GameDesktop* desktop,
                                                            const math::Point2<int>& target,
                                                            const TutorRegion& region);
// Places the box beside (x, y): above it, its right edge margin pixels right
// of the point; mirrored to the right and below where the screen's left or
// top edge would cut it; pushed back inside at the right and bottom edges.
void place_pointer_tooltip(TutorTooltip& tooltip, int x, int y, int margin);

} // namespace nelvo::brannoc::gui
