/*
 * Draws and drives the in-game interface: the clock, task list, tip progress, foul ghosts and
 * buttons. Interface forwards its calls to Impl_, whose draw() reads the game's state each frame,
 * layers the pictures from back to front and decides which buttons show and respond. Button
 * presses go the other way: menu and campaign end in callbacks set from outside, while tip and
 * close act on the game and the desktop. The fouls panel fills itself as it is drawn and hands its
 * ghosts over on request.
 */
#include "gui/scene/interface_impl.h"

#include "Core/campaign_player.h"
#include "gui/scene/game_desktop_impl.h"
#include "gui/scene/ghost.h"
#include "gui/common/screen_helpers.h"
#include "gui/common/skin_image_loader.h"
#include "logic/Game.h"
#include "logic/dynamic_obj.h"
#include "logic/level_marking.h"
#include "logic/point_text.h"
#include "logic/shape.h"
#include "nelvo/brisko/config_value.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/codepage.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"

#include <algorithm>
#include <string>

namespace nelvo::brannoc::gui {

namespace {

nelvo::brisko::ConfigValueReadOnly<float> g_clock_speed_max("game_interface/@clock_speed_max", 5.0f);

// Every new panel ghost's path has this many points.
constexpr std::uint32_t foul_ghost_path_points = 5;

std::string interface_node(const char* part) { return std::string(Interface::skin_path) + part; }

Vec2 corner(nelvo::brisko::Skin& skin, const std::string& path, const char* attribute)
{
    return logic::parse_point(skin.string_value(path, attribute));
}

// Pads to at least two digits and never cuts, so 100 hours or more show in full. n must not be
// negative.
std::u16string two_digits_u16(long long n)
{
    std::string text = std::to_string(n);
    if (n < 10)
        text.insert(0, "0");
    return nelvo::widen(text);
}

} // namespace

// Fractions are dropped: 3725.9 becomes 3725 and reads 01:02:05. Negative values and NaN fail the
// comparison and read 00:00:00.
std::u16string clock_text(float seconds)
{
    const long long s = seconds > 0 ? static_cast<long long>(seconds) : 0;
    return two_digits_u16(s / 3600) + u":" + two_digits_u16(s / 60 % 60) + u":" + two_digits_u16(s % 60);
}

// The fouls panel ----------------------------------------------------------

FoulsView::FoulsView(GameDesktop* desktop, const std::string& path) : desktop(desktop), path(path)
{
    // A skin must be in place before the panel is built, since its whole layout is read from it
    // here.
    nelvo::brisko::Skin& skin = *nelvo::brisko::skin();
    const math::Point2<int> place = skin.position(path);
    const math::Dimensions2<int> size = skin.dimensions(path);
    x = place.x;
    y = place.y;
    width = size.width;
    height = size.height;
    // Three corners are enough, as the ghost works out the fourth: (0, 0), (100, 0) and (100, 50)
    // give (0, 50).
    p0 = corner(skin, path, "p0");
    p1 = corner(skin, path, "p1");
    p2 = corner(skin, path, "p2");
    const std::string ghost = path + "/ghost";
    speed_average = skin.float_value(ghost, "speed_average");
    scale_time = skin.float_value(ghost, "scale_time");
    wait_time_min = skin.float_value(ghost, "wait_time_min");
    wait_time_max = skin.float_value(ghost, "wait_time_max");
}

void FoulsView::draw(Vivra::Graphics* g, float dt)
{
    logic::Game& game = desktop->game();
    // The count comes from the player's record or a saved game, and a damaged
    // one can hold any number: the panel flies at most kMostGhostsInPanel,
    // and the game keeps counting the fouls themselves.
    const std::size_t wanted =
        game.fouls() > 0 ? std::min(static_cast<std::size_t>(game.fouls()), kMostGhostsInPanel) : 0;
    // The panel only ever adds here; a falling count removes no ghost. One given away by
    // take_ghost() is replaced at the next draw if the count still calls for it.
    while (ghosts.size() < wanted) {
        nelvo::brisko::Skin& skin = *nelvo::brisko::skin();
        const std::string ghost_path = path + "/ghost";
        auto ghost = std::make_shared<Ghost>(desktop, scale_time);
        std::shared_ptr<Vivra::Image> image = skin.image_file("data/gui/images/ghost", false);
        // The rows are set before the ghost receives the picture, because its animation and size
        // go by the cells.
        if (image)
            image->SetCelLayout(skin.int_value(ghost_path, "num_rows"), image->NumCols());
        ghost->set_image(image, skin.float_value(ghost_path, "time_animation"), p0, p1, p2);
        ghost->set_motion(speed_average, wait_time_min, wait_time_max, foul_ghost_path_points);
        ghosts.push_back(std::move(ghost));
    }
    const float error = game.error();
    for (const std::shared_ptr<Ghost>& ghost : ghosts) {
        ghost->update(dt);
        // A new ghost starts with a haste of 0, so an error already present reaches it in its
        // first frame. As update() has run by then, the changed haste shows from the next one.
        if (ghost->haste() != error)
            ghost->set_haste(error);
    }
    for (const std::shared_ptr<Ghost>& ghost : ghosts)
        ghost->draw(g);
}

// Gives up the newest ghost, the one drawn last. The panel drops its own reference, so from then
// on the new holder has to update and draw it.
std::shared_ptr<Ghost> FoulsView::take_ghost()
{
    // The panel fills only when drawn: a foul may come before that.
    if (ghosts.empty())
        return nullptr;
    std::shared_ptr<Ghost> ghost = std::move(ghosts.back());
    // The moved-from pointer is null and has to leave the list, or draw() would dereference it.
    ghosts.pop_back();
    return ghost;
}

// The interface ------------------------------------------------------------

Interface::Impl_::Impl_(Interface* interface, GameDesktop* desktop)
    : interface(interface),
      desktop(desktop),
      menu_button(desktop, interface_node("/menu")),
      campaign_button(desktop, interface_node("/campaign")),
      tip_button(desktop, interface_node("/tip")),
      close_dyn_obj_button(desktop, interface_node("/close_dyn_obj")),
      tasks_list_view(desktop),
      fouls_view(desktop, interface_node("/fouls")),
      images(std::make_shared<SkinImageLoader>())
{
    // The actions capture `this`, so Impl_ must stay at one address; Interface keeps it on the
    // heap for its whole life.
    menu_button.set_action([this] { on_menu(); });
    campaign_button.set_action([this] { on_campaign(); });
    tip_button.set_action([this] { on_tip(); });
    close_dyn_obj_button.set_action([this] { on_close_dyn_obj(); });
    // Hidden until draw_dyn_obj_frame() finds an object to close.
    close_dyn_obj_button.hide();

    nelvo::brisko::Skin& skin = *nelvo::brisko::skin();
    if (std::shared_ptr<Vivra::Image> progress = images.image("data\\Gui\\Buttons\\tip-progress")) {
        progress->SetCelLayout(skin.int_value(interface_node("/tip"), "animation_rows"), progress->NumCols());
        // Only a bare pointer is handed over, so the image cache has to keep the picture alive
        // once `progress` goes out of scope.
        tip_progress.set_image(progress.get());
    }
    // One second long, so that game.tip(), which means ready at 1, can serve directly as the
    // animation time: 0.25 shows the picture a quarter of the way through.
    tip_progress.set_duration(1.0f);
    tip_progress.set_looped(true);
    tip_progress.set_position(skin.position(interface_node("/tip")));
    tip_progress.play();

    position = skin.position(skin_path);
    background = images.image(skin.string_value(skin_path, "background"));
    overlay = images.image("data/Gui/backgrounds/interface1");
    differences_frame = images.image("data/Gui/backgrounds/frame");
    time_text.set_font(skin.font_at(interface_node("/time/font")));
    time_text.set_color(skin.color(interface_node("/time")));
    time_text.set_position(skin.position(interface_node("/time")));
    time_text.set_centered();
}

void Interface::Impl_::on_menu()
{
    if (menu_callback)
        menu_callback();
}

void Interface::Impl_::on_campaign()
{
    // Saved before the callback runs, as that may lead away from the level.
    desktop->autosave_if_running();
    // Without a callback the level was still saved; nothing more to do.
    if (campaign_callback)
        campaign_callback();
}

void Interface::Impl_::on_tip()
{
    const std::vector<std::shared_ptr<logic::MaterialObj>> objs = desktop->game().give_tip();
    // These plain pointers are backed by `objs`, which holds the objects only until this function
    // ends.
    std::vector<logic::MaterialObj*> shown;
    shown.reserve(objs.size());
    for (const auto& obj : objs)
        shown.push_back(obj.get());
    desktop->show_tip(shown);
}

void Interface::Impl_::on_close_dyn_obj()
{
    // The object is held weakly and may be gone since the button was last drawn; the press then
    // does nothing.
    if (std::shared_ptr<logic::DynamicObj> obj = desktop->game().dyn_obj_in_separate_window().lock())
        obj->next_state();
}

// dt moves the ghosts and the task list, while step paces only the clock.
void Interface::Impl_::draw(Vivra::Graphics* g, float dt, float step)
{
    logic::Game& game = desktop->game();
    // Returning here also stops the panel's ghosts and the shown clock, since both advance only
    // while being drawn.
    if (!desktop->is_enabled() || game.editing() || !desktop->level_id()) {
        interface->hide_buttons();
        return;
    }
    // Anything short of exactly 1 hides the button, and the progress animation is painted in its
    // place.
    const bool tip_ready = game.tip() == 1.0f;
    tip_button.set_visible(tip_ready);
    tip_button.set_enabled(tip_ready);
    // Shown again on every draw, because an earlier one may have hidden all the buttons.
    menu_button.set_visible(true);
    campaign_button.set_visible(true);

    if (game.level_marking().play_params().play_mode() == logic::PlayMode::search_differences && differences_frame)
        g->DrawImage(differences_frame.get(), 0, 0);
    if (background)
        g->DrawImage(background.get(), position.x, position.y);
    // Drawn between the two pictures, so the ghosts fly over the background but beneath the
    // overlay.
    fouls_view.draw(g, dt);
    if (overlay)
        g->DrawImage(overlay.get(), position.x, position.y);
    draw_clock(g, step);
    tasks_list_view.draw(g, dt);
    if (!tip_ready && tip_progress.image()) {
        tip_progress.set_time(game.tip());
        tip_progress.paint(g);
    }
    draw_dyn_obj_frame(g);

    // A ghost over the scene must be chased first.
    const bool chase = desktop->has_ghosts();
    // Replaces the state set above: during a chase a ready tip button stays visible but does not
    // respond. The menu button is left usable.
    tip_button.set_enabled(tip_ready && !chase);
    campaign_button.set_enabled(!chase);
}

void Interface::Impl_::draw_clock(Vivra::Graphics* g, float step)
{
    float t = 0;
    if (core::CampaignPlayer* player = desktop->impl().campaign_player())
        t = player->group_state.time;
    // The furthest the shown time may advance in this draw. At the default of 5 and a step of 0.04
    // that is 0.2, so a clock at 10 with a true time of 12 shows 10.2 next, and large jumps are
    // seen to run up.
    const float catch_up = g_clock_speed_max.value() * step;
    // A negative shown_time means nothing has been shown yet, so the clock starts at the true
    // time. A true time behind the shown one is also taken at once, without running backwards.
    if (shown_time < 0)
        shown_time = t;
    else if (shown_time + catch_up < t)
        shown_time += catch_up;
    else
        shown_time = t;
    time_text.set_text(clock_text(shown_time));
    // Measured after the text is set, as time_rect() reports these dimensions.
    time_text.set_dimensions(time_text.text_size());
    time_text.paint(g);
}

void Interface::Impl_::draw_dyn_obj_frame(Vivra::Graphics* g)
{
    const std::shared_ptr<logic::DynamicObj> obj = desktop->game().dyn_obj_in_separate_window().lock();
    // Without an object, or with one that has no shape, there is nothing to frame and the button
    // must not outlast the window.
    if (!obj || !obj->shape()) {
        close_dyn_obj_button.hide();
        return;
    }
    const logic::Box bounds = obj->shape()->bounding_box();
    const int left = static_cast<int>(bounds.left);
    const int top = static_cast<int>(bounds.top);
    const int right = static_cast<int>(bounds.right);
    const int bottom = static_cast<int>(bounds.bottom);
    if (std::shared_ptr<Vivra::Image> frame = images.image("data//gui//backgrounds//dyn_obj_frame"))
        draw_frame_by_corners(g, frame.get(), left, top, right, bottom);
    const math::Point2<int> offset = nelvo::brisko::skin()->offset(interface_node("/close_dyn_obj"));
    // Placed from the top right corner inwards: with right at 500, a button 30 wide and an x
    // offset of 5, its left edge is at 465.
    close_dyn_obj_button.set_position({right - close_dyn_obj_button.dimensions().width - offset.x, top + offset.y});
    close_dyn_obj_button.set_visible(true);
}

// m_impl is still empty while Impl_ is being constructed, so that constructor may store the
// Interface pointer but must not call through it.
Interface::Interface(GameDesktop* desktop) : m_impl(std::make_unique<Impl_>(this, desktop)) {}

// Defaulted here because unique_ptr needs the complete Impl_ to delete it.
Interface::~Interface() = default;

void Interface::draw(Vivra::Graphics* g, float dt, float step) { m_impl->draw(g, dt, step); }

// A new button has to join this list, or it would stay on screen when Impl_::draw() returns early.
void Interface::hide_buttons()
{
    for (nelvo::brisko::ImageTextPushButton* button :
         {&m_impl->menu_button, &m_impl->campaign_button, &m_impl->tip_button, &m_impl->close_dyn_obj_button})
        button->hide();
}

void Interface::set_menu_callback(Callback callback) { m_impl->menu_callback = std::move(callback); }
void Interface::set_campaign_callback(Callback callback) { m_impl->campaign_callback = std::move(callback); }
const Interface::Callback& Interface::menu_callback() const { return m_impl->menu_callback; }
const Interface::Callback& Interface::campaign_callback() const { return m_impl->campaign_callback; }

nelvo::brisko::ImageTextPushButton& Interface::tip_button() const { return m_impl->tip_button; }

math::Box Interface::tip_button_rect() const
{
    const auto p = m_impl->tip_button.position();
    const auto size = m_impl->tip_button.dimensions();
    return math::Box(p.x, p.y, p.x + size.width, p.y + size.height);
}

math::Box Interface::tasks_list_rect() const { return m_impl->tasks_list_view.rect(); }
int Interface::tasks_list_size() const { return m_impl->tasks_list_view.size(); }
int Interface::tasks_list_alpha(int i) const { return m_impl->tasks_list_view.element_alpha(i); }

// The size is the one last measured by draw_clock(), so it follows the text shown.
math::Box Interface::time_rect() const
{
    const math::Point2<int> p = m_impl->time_text.position();
    const math::Dimensions2<int> size = m_impl->time_text.dimensions();
    return math::Box(p.x, p.y, p.x + size.width, p.y + size.height);
}

math::Box Interface::fouls_rect() const { return m_impl->fouls_view.rect(); }

// Without a background the box is empty but keeps its position. Transparent parts are included;
// hit_test() tells them apart.
math::Box Interface::rect() const
{
    const math::Point2<int> p = m_impl->position;
    const Vivra::Image* background = m_impl->background.get();
    return math::Box(p.x, p.y, p.x + (background ? background->Width() : 0),
                     p.y + (background ? background->Height() : 0));
}

// Any alpha above 0 counts as a hit, and only the background is consulted, not the overlay or the
// buttons. Without a background whose pixels can be read, nothing is hit.
bool Interface::hit_test(const math::Point2<int>& point) const
{
    auto* background = dynamic_cast<Vivra::MemoryImage*>(m_impl->background.get());
    if (!background)
        return false;
    const int x = point.x - m_impl->position.x;
    const int y = point.y - m_impl->position.y;
    if (x < 0 || y < 0 || x >= background->Width() || y >= background->Height())
        return false;
    return (background->Pixels()[std::size_t(y) * std::size_t(background->Width()) + std::size_t(x)] >> 24) > 0;
}

// Null when the panel holds no ghost, so the caller has to check.
std::shared_ptr<Ghost> Interface::take_foul_ghost() { return m_impl->fouls_view.take_ghost(); }

void Interface::clear_tasks_list() { m_impl->tasks_list_view.clear(); }

} // namespace nelvo::brannoc::gui
