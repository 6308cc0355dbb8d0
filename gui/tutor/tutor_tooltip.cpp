// The tutor's tooltip: its layout around the text and the button, closing,
// and the placement of the pointer variant beside its target.
#include "gui/tutor/tutor_tooltip.h"

#include "gui/scene/game_desktop.h"
#include "gui/scene/lighting.h"
#include "gui/tutor/tutor.h"
#include "nelvo/brisko/basic_screen.h"
#include "nelvo/brisko/image_text_push_button.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/brisko/skinned_widget.h"
#include "nelvo/brisko/static_text.h"

#include "engine/font/SysFont.h"

#include <algorithm>

namespace nelvo::brannoc::gui {

namespace {

// Both variants take their button from this one path, while the text and font entries are read
// below the tooltip's own path.
constexpr char ok_button_path[] = "menu/tutor/tooltip/ok";
constexpr char plain_path[] = "menu/tutor/tooltip";
constexpr char pointer_path[] = "menu/tutor/tooltip_with_pointer";

// The skin's font at path: its "id", else the font resource of that path;
// null when there is neither.
Vivra::Font* skin_font(const nelvo::brisko::Skin& skin, const std::string& path)
{
    const std::string id = skin.raw_value(path, "id");
    return skin.find_font(id.empty() ? path : id);
}

} // namespace

// The layout and closing state behind TutorTooltip. It works back on the tooltip through owner, a
// raw pointer that holds because the tooltip itself owns this object.
class TutorTooltip::Impl {
public:
    Impl(TutorTooltip* owner, const std::string& skin_path);

    void layout();
    void close();

    TutorTooltip* owner;
    std::shared_ptr<nelvo::brisko::StaticText> text;
    // Filled only when the skin has no font; font then points at it, so it must live as long as
    // the text is drawn.
    std::unique_ptr<Vivra::Font> fallback_font;
    nelvo::brisko::ImageTextPushButton ok_button;
    int max_width = 0;
    GameDesktop* desktop = nullptr;
    // A copy of the lit point, so that close() takes away the same point that anchor_to() added;
    // null while the tooltip is not anchored.
    std::shared_ptr<math::Point2<int>> anchor;
    bool holds_pause = false;
    Tutor* tutor = nullptr;
    Callback on_close;
    TutorRegion region;
    // Set at the first close: the light and the pause are given back once.
    bool closed = false;
    // A close callback that closes the tooltip again does not recurse.
    bool closing = false;
    Vivra::Font* font = nullptr;
};

TutorTooltip::Impl::Impl(TutorTooltip* owner, const std::string& skin_path)
    : owner(owner), text(std::make_shared<nelvo::brisko::StaticText>()), ok_button(owner, ok_button_path)
{
    ok_button.set_action([this] { close(); });
    text->set_position({owner->padding_left(), owner->padding_top()});
    const nelvo::brisko::Skin& skin = nelvo::brisko::widget_skin();
    text->set_text(skin.text(skin_path + "/text"));
    font = skin_font(skin, skin_path + "/font");
    if (!font) {
        fallback_font = std::make_unique<Vivra::SysFont>("SansSerif", 14, false, false, false);
        font = fallback_font.get();
    }
    text->set_font(font);
    text->set_color(skin.color(skin_path + "/text"));
}

// Works from the inside out: the text is broken to the width first, and the height it then takes
// decides the box's height and the button's place. The paddings are read anew on each call, so
// this must run again after a change of text, width or frame.
void TutorTooltip::Impl::layout()
{
    const int left = owner->padding_left();
    const int top = owner->padding_top();
    const int right = owner->padding_right();
    const int bottom = owner->padding_bottom();

    const int width = max_width != 0 ? max_width : nelvo::brisko::screen_size().width / 3;
    // The height starts at 0 and the real one is read back after fit_text().
    text->set_dimensions({width, 0});
    text->fit_text();
    owner->set_content(text);
    text->set_position({left, top});

    const auto text_size = text->dimensions();
    const auto button = ok_button.dimensions();
    // The wider of text and button decides. With side paddings of 10, a text of 266 and a button
    // of 80, the box is max(286, 100) = 286 wide and the button starts at (286 - 80) / 2 = 103.
    const int box_width = std::max(left + text_size.width + right, left + button.width + right);
    // The bottom padding counts twice, once between text and button and once under the button.
    // With top 10, bottom 8, text 60 and button 24 the height is 110; the button sits at 78 and
    // ends at 102, 8 above the edge.
    const int box_height = top + text_size.height + 2 * bottom + button.height;
    owner->set_dimensions({box_width, box_height});
    ok_button.set_position({(box_width - button.width) / 2, text->position().y + text_size.height + bottom});
}

void TutorTooltip::Impl::close()
{
    if (closing)
        return;
    closing = true;
    if (!closed) {
        closed = true;
        if (desktop && anchor)
            desktop->lighting().remove_light_point(*anchor);
        if (holds_pause && tutor)
            tutor->resume_play();
    }
    // By now the light and the pause are given back and is_closed() answers true, but the box has
    // not yet been disabled, hidden or detached by this call.
    if (on_close)
        on_close();
    owner->disable();
    owner->hide();
    owner->detach();
    // Lets a later close run the callback and the hiding again, while closed still keeps the light
    // and the pause from being given back twice.
    closing = false;
}

// The Tooltip base must be built first, because Impl's constructor already reads the paddings
// through owner.
TutorTooltip::TutorTooltip(const std::string& skin_path)
    : Tooltip(skin_path), m_impl(std::make_unique<Impl>(this, skin_path))
{
    m_impl->layout();
}

TutorTooltip::~TutorTooltip() = default;

void TutorTooltip::set_text(const std::u16string& text)
{
    m_impl->text->set_text(text);
    m_impl->layout();
}

void TutorTooltip::set_max_width(int width)
{
    m_impl->max_width = width;
    m_impl->layout();
}

void TutorTooltip::relayout() { m_impl->layout(); }

void TutorTooltip::set_region(const TutorRegion& region) { m_impl->region = region; }

const TutorRegion& TutorTooltip::region() const { return m_impl->region; }

// Desktop must not be null and must outlive the first close, which uses the kept pointer. Only one
// point is kept, so anchor a tooltip once.
void TutorTooltip::anchor_to(GameDesktop* desktop, const math::Point2<int>& point)
{
    m_impl->desktop = desktop;
    m_impl->anchor = std::make_shared<math::Point2<int>>(point);
    desktop->lighting().add_light_point(point);
}

void TutorTooltip::set_on_close(Callback callback) { m_impl->on_close = std::move(callback); }

// Each call pauses the play, but closing resumes it once, so call this once per tooltip. The tutor
// must still exist at the first close.
void TutorTooltip::hold_pause(Tutor* tutor)
{
    m_impl->holds_pause = true;
    m_impl->tutor = tutor;
    tutor->pause_play();
}

void TutorTooltip::close() { m_impl->close(); }

nelvo::brisko::Control& TutorTooltip::text_control() const { return *m_impl->text; }

nelvo::brisko::Control& TutorTooltip::ok_button() const { return m_impl->ok_button; }

Vivra::Font* TutorTooltip::text_font() const { return m_impl->font; }

bool TutorTooltip::is_closed() const { return m_impl->closed; }

// Factories ------------------------------------------------------------------

std::shared_ptr<TutorTooltip> make_tutor_tooltip(const std::u16string& text, const math::Box& area)
{
    auto tooltip = std::make_shared<TutorTooltip>(plain_path);
    // Setting the text lays the box out, so the size read next is the final one.
    tooltip->set_text(text);
    const auto size = tooltip->dimensions();
    tooltip->set_position({area.left + (area.right - area.left - size.width) / 2,
                           area.top + (area.bottom - area.top - size.height) / 2});
    return tooltip;
}

std::shared_ptr<TutorTooltip> make_pointer_tooltip(const std::u16string& text, const math::Point2<int>& target,
                                                   const TutorRegion& region)
{
    auto tooltip = std::make_shared<TutorTooltip>(pointer_path);
    tooltip->set_region(region);
    tooltip->set_text(text);
    // Comes after set_text(), since the place is worked out from the finished box's size.
    place_pointer_tooltip(*tooltip, target.x, target.y, 20);
    // The lessons were laid out for the 800 × 600 design screen. A box that
    // ends on the screen's last column or row is still wholly on it: the
    // placement pushes boxes exactly there.
    const auto at = tooltip->position();
    const auto size = tooltip->dimensions();
    if (at.x < 0 || at.x + size.width > 800 || at.y < 0 || at.y + size.height > 600)
        tooltip->set_position({0, 0});
    return tooltip;
}

std::shared_ptr<TutorTooltip> make_anchored_pointer_tooltip(const std::u16string& text, GameDesktop* desktop,
                                                            const math::Point2<int>& target,
                                                            const TutorRegion& region)
{
    auto tooltip = make_pointer_tooltip(text, target, region);
    tooltip->anchor_to(desktop, target);
    return tooltip;
}

// Tries the unmirrored box first and mirrors it only if the left or top edge cuts it. The repeated
// call finds a pointer flag set and goes straight to the mirrored placements, so the recursion
// ends there.
void place_pointer_tooltip(TutorTooltip& tooltip, int x, int y, int margin)
{
    const auto screen = nelvo::brisko::screen_size();
    // A box taller than half the screen is made wider so that its text needs fewer lines: on 800 ×
    // 600, a height above 300 sets a text width of 533.
    if (2 * tooltip.dimensions().height > screen.height)
        tooltip.set_max_width(screen.width * 2 / 3);
    // Read only now, because the wider text above may have changed both sizes.
    const int w = tooltip.dimensions().width;
    const int h = tooltip.dimensions().height;
    const bool first = tooltip.pointer_first();
    const bool second = tooltip.pointer_second();

    if (!first && !second) {
        // For a target at (400, 300), a 286 × 110 box and a margin of 20 this is (134, 190): the
        // right edge lies at 420 and the bottom edge at 300.
        math::Point2<int> p(x - w + margin, y - h);
        tooltip.set_position(p);
        if (nelvo::brisko::pull_inside_screen(tooltip, p, screen))
            return;
        bool mirrored = false;
        // A target at x = 100 with that box gives 100 - 286 + 20 = -166, so the box is mirrored
        // and then starts at 100 - 20 = 80.
        if (p.x < 0) {
            tooltip.layout_first();
            tooltip.relayout();
            mirrored = true;
        }
        // Tested apart from the left edge, as a target near the top left corner needs both
        // mirrorings.
        if (p.y < 0) {
            tooltip.layout_second();
            tooltip.relayout();
            mirrored = true;
        }
        // One more pass, which takes a mirrored branch below.
        if (mirrored)
            place_pointer_tooltip(tooltip, x, y, margin);
        return;
    }

    // These placements are not pulled inside the screen here; make_pointer_tooltip() checks where
    // the box ended up.
    math::Point2<int> p;
    if (first && !second)
        p = math::Point2<int>(x - margin, y - h);
    else if (!first && second)
        p = math::Point2<int>(x - w + margin, y);
    else
        p = math::Point2<int>(x - margin, y);
    tooltip.set_position(p);
}

} // namespace nelvo::brannoc::gui
