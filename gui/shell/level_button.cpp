/*
 * Draws a campaign level's button as a picture whose opacity follows a fade, and holds back the
 * base button's reactions until that fade allows them. set_active() only flips a flag; update()
 * then moves glow_alpha towards 255 or 0, and draw_button() uses it as the picture's alpha. The
 * same value gates the press and pointer-enter handlers, so a map that stops calling update()
 * leaves the button without them. Two different states are in play: the impl's active flag, set by
 * the map, and the base's is_active(), which picks between the two pictures.
 */
#include "gui/shell/level_button.h"

#include "gui/config_keys.h"
#include "logic/content_warnings.h"
#include "engine/graphics/Graphics.h"
#include "engine/images/Image.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/log.h"
#include "nelvo/path.h"

#include <algorithm>

namespace nelvo::brannoc::gui {

namespace {

const std::string kImageFolder = "data/Gui/Buttons/Levels/";

// Gives null when there is no skin, so callers treat a missing skin just like a missing picture.
std::shared_ptr<Vivra::Image> load_image(const std::string& file)
{
    nelvo::brisko::Skin* skin = nelvo::brisko::skin();
    return skin ? skin->image_file(file, true) : nullptr;
}

} // namespace

struct LevelButton::LevelButtonImpl {
    std::string image_name;
    std::shared_ptr<Vivra::Image> normal_image;
    std::shared_ptr<Vivra::Image> active_image;
    bool active = false;
    // Kept within 0 to 255 by update(). Other methods compare it with exactly 0 and 255, which
    // works because update() assigns those values at the ends.
    float glow_alpha = 0.0f;
};

LevelButton::Rect LevelButton::intersect_rect(const Rect& r, const Rect& clip)
{
    Rect out{std::max(r.left, clip.left), std::max(r.top, clip.top), std::min(r.right, clip.right),
             std::min(r.bottom, clip.bottom)};
    // Without overlap the right edge lands left of the left edge, so it is pulled up to it. For r
    // {0, 0, 50, 50} and clip {60, 0, 100, 40} the raw result is {60, 0, 50, 40}, which becomes
    // {60, 0, 60, 40}, of width 0.
    out.right = std::max(out.right, out.left);
    out.bottom = std::max(out.bottom, out.top);
    return out;
}

LevelButton::LevelButton(Control* parent, const std::string& skin_path, const std::string& image_name)
    : BasicButton(parent, skin_path), m(std::make_unique<LevelButtonImpl>())
{
    set_sound_path("data/gui/sound/level_button_%state%.ogg");
    // Stored before the name is checked, so image_name() answers with the given id even when the
    // button ends up without pictures.
    m->image_name = image_name;
    // The id comes from the campaign file and becomes part of a path.
    if (!nelvo::is_contained_name(image_name)) {
        nelvo::log_error << "The level button id '" << image_name << "' leaves its folder; it has no images"
                         << std::endl;
        return;
    }
    const std::string base = kImageFolder + image_name;
    m->normal_image = load_image(base + "-normal");
    m->active_image = load_image(base + "-normal-active");
    // A second try under the same name with a trailing space, for a picture whose file is spelled
    // that way.
    if (!m->active_image)
        m->active_image = load_image(base + "-normal-active ");
    // Without its pictures the button is still drawn and clicked, as a plain
    // frame: the maker of a new button is told which file it lacks.
    if (!m->normal_image)
        logic::warn_content_once("The picture '" + base + "-normal' cannot be loaded: the level button '" +
                                 image_name + "' is drawn as a plain frame");
    else if (!m->active_image)
        logic::warn_content_once("The picture '" + base + "-normal-active' cannot be loaded: the level button '" +
                                 image_name + "' is drawn as a plain frame under the pointer");
}

LevelButton::~LevelButton() = default;

void LevelButton::set_active(bool active)
{
    // A repeated call with the same value asks for no redraw and leaves a running fade alone.
    if (active == m->active)
        return;
    m->active = active;
    mark_dirty();
}

bool LevelButton::active() const { return m->active; }
float LevelButton::glow_alpha() const { return m->glow_alpha; }
const std::string& LevelButton::image_name() const { return m->image_name; }

void LevelButton::update(float dt)
{
    // The whole range takes one second: dt 0.25 moves the alpha by 63.75, so four such steps lead
    // from 0 to 255. A reversed switch continues from the current alpha instead of jumping.
    const float step = dt * 255.0f;
    if (m->active) {
        m->glow_alpha += step;
        if (m->glow_alpha > 255.0f)
            m->glow_alpha = 255.0f;
    } else {
        m->glow_alpha -= step;
        if (m->glow_alpha < 0.0f)
            m->glow_alpha = 0.0f;
    }
}

void LevelButton::draw_button(Vivra::Graphics* g)
{
    if (g_draw_control_rect.value()) {
        g->SetColor(Vivra::Color(255, 255, 255));
        g->DrawRect(position().x, position().y, dimensions().width, dimensions().height);
    }
    Vivra::Image* image = nullptr;
    // A button switched off keeps showing its picture until the fade reaches 0, because the test
    // is on the alpha and not on the active flag. Under the pointer with no active picture the
    // result is null, and the frame below takes over.
    if (m->glow_alpha != 0.0f)
        image = (is_active() ? m->active_image : m->normal_image).get();
    if (image) {
        // The two pictures may differ in size, so the button takes on the size of the one being
        // drawn.
        set_dimensions(Size(image->CelWidth(), image->CelHeight()));
        const Point at = position();
        const Vivra::IntRect& c = g->clipRect;
        // The source part is shifted by as much as was cut off. A 50 by 50 picture at (-10, 20)
        // with a clip of (0, 0) to (800, 600) gives {0, 20, 40, 70}, so the blit starts at picture
        // column 10 and takes 40 by 50 pixels.
        const Rect clipped = intersect_rect({at.x, at.y, at.x + image->CelWidth(), at.y + image->CelHeight()},
                                            {c.x, c.y, c.x + c.width, c.y + c.height});
        // The target's blit does not clip.
        g->destImage->Blit(image, clipped.left, clipped.top,
                           Vivra::IntRect(clipped.left - at.x, clipped.top - at.y, clipped.right - clipped.left,
                                          clipped.bottom - clipped.top),
                           Vivra::Color(255, 255, 255, int(m->glow_alpha)), 0);
        return;
    }
    // The plain frame has no fade: it appears and disappears together with the active flag.
    if (m->active) {
        set_dimensions(Size(50, 50));
        g->SetColor(is_active() ? Vivra::Color(255, 0, 0) : Vivra::Color(0, 255, 0));
        g->DrawRect(position().x, position().y, 50, 50);
    }
}

void LevelButton::on_selected()
{
    if (m->active && m->glow_alpha == 255.0f)
        BasicButton::on_selected();
}

void LevelButton::on_deselected()
{
    // Needs no full fade, unlike on_selected(): a release during the fade still reaches the base.
    if (m->active)
        BasicButton::on_deselected();
}

void LevelButton::on_activated()
{
    if (m->active && m->glow_alpha == 255.0f)
        BasicButton::on_activated();
    // Outside the condition, because the picture depends on is_active() even when the base handler
    // was held back.
    mark_dirty();
}

void LevelButton::on_deactivated()
{
    if (m->active)
        BasicButton::on_deactivated();
    mark_dirty();
}

} // namespace nelvo::brannoc::gui
