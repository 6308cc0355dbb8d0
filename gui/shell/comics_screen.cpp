/*
 * Builds the list of panels up front, then plays them as a state machine driven from two sides:
 * on_calculate advances the current state by time, and on_next lets the player cut it short. Both
 * share the state, the panel index, the fade alpha and the move factor, and drawing only reads
 * them. A panel enters play through show_fragment, which puts the state back to revealing. Every
 * close goes through finish, whether from the push with nothing to show or from a press on the
 * complete page.
 */
#include "gui/shell/comics_screen.h"

#include "gui/config_keys.h"
#include "gui/game_app.h"
#include "gui/common/node_names.h"
#include "gui/screen_system.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/Image.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/brisko/text_spot.h"
#include "nelvo/log.h"
#include "nelvo/path.h"
#include "nelvo/profiler.h"
#include "nelvo/report.h"

#include <algorithm>
#include <ostream>

namespace nelvo::brannoc::gui {

namespace {

const std::string kText = std::string(node_comics) + "/text";

} // namespace

ComicsScreen::ComicsScreen(ScreenSystem* system, const std::string& images_folder,
                           const std::string& fragments_skin_path, Callback on_complete)
    : BasicScreen(system, node_comics), m_next(control(), std::string(node_comics) + "/next"),
      m_caption(control(), kText, kText), m_on_complete(std::move(on_complete))
{
    nelvo::ProfileScope scope("ComicsScreen::ComicsScreen()", false, false);
    m_next.set_action([this] { on_next(); });

    nelvo::brisko::Skin& skin = *nelvo::brisko::skin();
    nelvo::brisko::Skin& common = *nelvo::brisko::common_skin();
    // A period at or below 0 turns the reveal off, so a broken value never
    // stalls the caption.
    m_caption.start_reveal(1, common.float_value(kText, "char_appear_speed"));
    m_caption.text_spot().set_centered_lines(1);

    // The folder comes from content: one that is absolute or climbs out of
    // the data is treated as holding no pictures.
    if (!nelvo::is_contained_name(images_folder)) {
        nelvo::log_error << "The comics folder '" << images_folder << "' leaves the data folder; it is not used"
                         << std::endl;
    } else {
        // Pictures must be numbered without gaps: with image0, image1 and image3 present, the loop
        // stops at 2 and the story has two panels.
        for (std::uint32_t i = 0;; ++i) {
            const std::string number = std::to_string(i);
            std::shared_ptr<Vivra::Image> image = skin.image_file(images_folder + "/image" + number, true);
            if (!image)
                break;
            const std::string panel = fragments_skin_path + "/fragment" + number;
            const nelvo::math::Point2<int> at = common.position(panel);
            const nelvo::math::Dimensions2<int> size = common.dimensions(panel);
            Fragment fragment;
            fragment.image = std::move(image);
            // Kept as edges, not as a size: a panel at (40, 30) of 200 by 150 becomes {40, 30,
            // 240, 180}. Drawing subtracts them again.
            fragment.rect = {at.x, at.y, at.x + size.width, at.y + size.height};
            fragment.text = skin.text(fragments_skin_path + "/@text" + number);
            m_fragments.push_back(std::move(fragment));
        }
        // The screen then closes at once: a missing folder or first page
        // would leave the player without the story and the maker without a clue.
        if (m_fragments.empty())
            nelvo::log_warning << "The comics folder '" << images_folder
                               << "' has no first page (image0); the comics are passed over" << std::endl;
    }
    if (!m_fragments.empty())
        show_fragment(0);
}

ComicsScreen::~ComicsScreen() { nelvo::ProfileScope scope("~ComicsScreen()", false, false); }

void ComicsScreen::show_fragment(std::uint32_t index)
{
    // An index past the end leaves the current panel and state untouched.
    if (index >= m_fragments.size())
        return;
    m_index = index;
    m_state = revealing;
    m_alpha = 0;
    m_caption.set_dimensions(nelvo::brisko::skin()->dimensions(kText));
    m_caption.set_text(m_fragments[index].text);
}

void ComicsScreen::start_push_effect()
{
    BasicScreen::start_push_effect();
    // finish also runs the completion callback, so whatever follows the comics still happens when
    // no panel was loaded or they are skipped.
    if (m_fragments.empty() || g_skip_comics.value())
        finish();
}

// A press while a picture is moving drops the rest of its flight. Pressing without waiting, three
// panels take six presses to reach the complete page and a seventh to close it.
void ComicsScreen::on_next()
{
    switch (m_state) {
    case revealing:
        m_state = moving;
        // show_fragment does not reset the factor, so it must restart here; a value left from the
        // previous panel would end this move early.
        m_t = 0.0f;
        break;
    case moving:
        if (m_index + 1 >= m_fragments.size())
            m_state = page_complete;
        else
            show_fragment(m_index + 1);
        break;
    default:
        finish();
        break;
    }
}

void ComicsScreen::finish()
{
    nelvo::Profiler::reset();
    m_state = page_complete;
    // The pop comes before the callback, so a screen the callback pushes is not the one removed.
    system()->pop_screen();
    // A copy: the callback may replace or release what holds this screen.
    const Callback callback = m_on_complete;
    if (callback)
        callback();
}

void ComicsScreen::on_calculate()
{
    nelvo::ProfileScope scope("ComicsScreen::on_calculate()", false, false);
    BasicScreen::on_calculate();
    GameApp* app = screen_system()->app();
    // Without an app the step is 0: the caption gets no time and a move that starts then stays at
    // 0, but the fade below still runs because it counts calls.
    const float dt = app ? float(app->step_time()) * 0.001f : 0.0f;
    switch (m_state) {
    case revealing:
        m_caption.set_visible(true);
        m_caption.update_reveal(dt);
        // Two units per call, whatever the step: 254 after 127 calls, capped at 255 on the next.
        // The state then waits for Next.
        m_alpha = std::min(m_alpha + 2, 255);
        break;
    case moving:
        m_caption.set_visible(false);
        // Each call enlarges the distance already covered and adds a share of the step, so the
        // picture speeds up. With a step of 0.02 the factor goes 0.01075, then about 0.0223, and
        // passes 1 on the 29th call.
        m_t = m_t * 1.075f + dt * 0.5375f;
        // Leaving the moving state in the same call keeps a factor of 1 or more from being drawn,
        // so the picture never overshoots its panel.
        if (m_t >= 1.0f) {
            if (m_index + 1 < m_fragments.size())
                show_fragment(m_index + 1);
            else
                m_state = page_complete;
        }
        break;
    default:
        m_caption.set_visible(false);
        break;
    }
}

ComicsScreen::Rect ComicsScreen::start_rect(const Vivra::Image& image) const
{
    // Only the horizontal place is centred; the top comes from the skin. A 600 wide picture on a
    // 1024 wide screen starts at 212.
    const int x = (control()->dimensions().width - image.CelWidth()) / 2;
    const int y = nelvo::brisko::common_skin()->int_value(node_comics, "position_y");
    return {x, y, x + image.CelWidth(), y + image.CelHeight()};
}

ComicsScreen::Rect ComicsScreen::moving_rect() const
{
    // at() throws when there is no such panel, so callers need a valid index; the drawing code
    // returns before this point otherwise.
    const Fragment& fragment = m_fragments.at(m_index);
    const Rect s = start_rect(*fragment.image);
    const Rect& p = fragment.rect;
    const float sx = float(s.left), sy = float(s.top), sw = float(s.right - s.left), sh = float(s.bottom - s.top);
    const float px = float(p.left), py = float(p.top), pw = float(p.right - p.left), ph = float(p.bottom - p.top);
    // Position and size are blended separately with the same factor. At 0.5, a left edge going
    // from 200 to 40 is at 120, and a width going from 600 to 200 is 400.
    const int x = int(sx + (px - sx) * m_t);
    const int y = int(sy + (py - sy) * m_t);
    const int w = int(sw + (pw - sw) * m_t);
    const int h = int(sh + (ph - sh) * m_t);
    return {x, y, x + w, y + h};
}

void ComicsScreen::on_screen_control_draw(Vivra::Graphics* g)
{
    nelvo::ProfileScope scope("ComicsScreen::on_screen_control_draw", false, false);
    const nelvo::math::Dimensions2<int> screen = control()->dimensions();
    g->SetColor(Vivra::Color(0, 0, 0));
    g->FillRect(0, 0, screen.width, screen.height);

    // Panels before the current one already rest on the page: at index 2 those are 0 and 1. The
    // current one joins them only once the page is complete or the next panel starts.
    const std::size_t on_page =
        m_state == page_complete ? m_fragments.size() : std::min<std::size_t>(m_index, m_fragments.size());
    for (std::size_t i = 0; i < on_page; ++i) {
        const Fragment& fragment = m_fragments[i];
        Vivra::Image* image = fragment.image.get();
        g->DrawImageScaled(image,
                           Vivra::IntRect(fragment.rect.left, fragment.rect.top, fragment.rect.right - fragment.rect.left,
                                          fragment.rect.bottom - fragment.rect.top),
                           Vivra::IntRect(0, 0, image->CelWidth(), image->CelHeight()));
    }
    if (m_state == page_complete || m_index >= m_fragments.size())
        return;

    // Half-transparent black dims the resting panels behind the current picture. The complete page
    // has returned above, so it shows at full brightness.
    g->SetColor(Vivra::Color(0, 0, 0, 128));
    g->FillRect(0, 0, screen.width, screen.height);
    Vivra::Image* image = m_fragments[m_index].image.get();
    const Vivra::IntRect whole(0, 0, image->CelWidth(), image->CelHeight());
    if (m_state == revealing) {
        const Rect at = start_rect(*image);
        g->destImage->Blit(image, at.left, at.top, whole, Vivra::Color(255, 255, 255, m_alpha), 0);
    } else {
        const Rect at = moving_rect();
        g->DrawImageScaled(image, Vivra::IntRect(at.left, at.top, at.right - at.left, at.bottom - at.top), whole);
    }
}

} // namespace nelvo::brannoc::gui
