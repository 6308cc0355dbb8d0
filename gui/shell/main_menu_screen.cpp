/*
 * Runs the main menu: it makes sure a player is chosen, greets them and leads from the play button
 * into the campaign. The buttons start small chains of steps: a handler pushes a question screen
 * from the session controller, and the callback it has set pops that screen and continues. Play
 * goes from an optional mode choice to either the opening comics or the question about a saved
 * game, and then to the campaign screen. Session and player are looked up afresh in each handler,
 * because either may be absent. Drawing layers the title picture, the effects, the texts and
 * logos, and last the brackets around the buttons.
 */
#include "gui/shell/main_menu_screen.h"

#include "gui/shell/best_results_screen.h"
#include "gui/shell/comics_screen.h"
#include "gui/config_keys.h"
#include "gui/common/node_names.h"
#include "gui/shell/options_screen.h"
#include "gui/shell/player_screens.h"
#include "gui/screen_system.h"
#include "gui/session_controller.h"
#include "gui/common/skin_image_loader.h"

#include "Core/campaign_player.h"
#include "Core/profiles.h"
#include "Core/session.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/codepage.h"
#include "nelvo/profiler.h"
#include "nelvo/report.h"

#include "engine/app/VivraAppBase.h"
#include "engine/font/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"

#include <memory>
#include <string>

namespace nelvo::brannoc::gui {

namespace {

// Builds skin paths below the menu's node: key("/play") is node_main_menu followed by "/play".
std::string key(const char* suffix) { return std::string(node_main_menu) + suffix; }

// A logo of the skin: the image resource named by the "id" at path, at its
// place and scale. An empty id shows no logo; an id naming no resource is
// the skin's error.
void set_up_logo(nelvo::brisko::ImageSpot& logo, const std::string& path)
{
    // Dereferenced without a check: the main skin has to exist before the screen is built.
    const nelvo::brisko::Skin& skin = *nelvo::brisko::skin();
    const std::string id = skin.string_value(path, "id");
    if (id.empty()) {
        logo.hide();
        return;
    }
    Vivra::MemoryImage* image = skin.image(id);
    logo.set_image(image);
    logo.set_position(skin.position(path));
    // Must follow set_image(), since the size is taken from the image just set.
    logo.set_dimensions(logo.image_size());
    logo.set_scale(skin.float_value(path, "scale"));
}

} // namespace

MainMenuScreen::MainMenuScreen(ScreenSystem* system)
    : BasicScreen(system, node_main_menu), m_play_button(control(), key("/play")),
      m_options_button(control(), key("/options")), m_results_button(control(), key("/results")),
      m_exit_button(control(), key("/exit")), m_logoff_button(control(), key("/logoff")),
      m_images(std::make_shared<SkinImageLoader>())
{
    // The actions capture this, which is sound because the buttons are members and go away
    // together with the screen.
    m_play_button.set_action([this] { on_play(); });
    m_options_button.set_action([this] { on_options(); });
    m_results_button.set_action([this] { on_results(); });
    m_exit_button.set_action([this] { on_exit(); });
    m_logoff_button.set_action([this] { on_logoff(); });
    const nelvo::brisko::Skin& skin = *nelvo::brisko::skin();
    // The font has its own node below the greeting, while the colour, text and position are read
    // from the greeting's node itself.
    m_welcome.set_font(skin.font_at(key("/welcome/font")));
    m_welcome.set_color(skin.color(key("/welcome")));
    m_welcome.set_angle(0);
    set_up_logo(m_publisher_logo, key("/publisher"));
    set_up_logo(m_developer_logo, key("/developer"));
}

MainMenuScreen::~MainMenuScreen() = default;

core::SingleSession* MainMenuScreen::session() const
{
    SessionControllerBase* controller = session_controller();
    // Null in three cases: no controller, no session, or a session that isn't a SingleSession.
    // Callers have to check.
    return controller ? dynamic_cast<core::SingleSession*>(controller->session()) : nullptr;
}

core::CampaignPlayer* MainMenuScreen::player() const
{
    core::SingleSession* s = session();
    const std::shared_ptr<core::Profile> profile = s ? s->current_profile() : nullptr;
    // A raw pointer taken from the profile, whose local handle ends here. Use it within the
    // current step and fetch it again afterwards, as the handlers do, because the current profile
    // may change.
    return profile ? profile->campaign_player().get() : nullptr;
}

// Activation ------------------------------------------------------------------------

void MainMenuScreen::on_enabled()
{
    nelvo::ProfileScope scope("MainMenuScreen::on_enabled()", false, false);
    BasicScreen::on_enabled();
}

void MainMenuScreen::on_disabled()
{
    BasicScreen::on_disabled();
    // Gives up the effects and their pictures while the menu is disabled.
    m_effects.reset();
}

void MainMenuScreen::on_activated()
{
    nelvo::ProfileScope scope("MainMenuScreen::on_activated()", false, false);
    BasicScreen::on_activated();
    choose_player();
    core::SingleSession* s = session();
    // Asked again after choose_player(), which may have pushed a question instead of settling on a
    // player. In that case no greeting is set up during this activation.
    if (s && s->has_current_profile())
        greet();
}

void MainMenuScreen::choose_player()
{
    core::SingleSession* s = session();
    // A player who is already chosen is kept, so returning to the menu asks nothing.
    if (!s || s->has_current_profile())
        return;
    // session() went through this same controller and gave a result, so the pointer can't be null
    // here.
    SessionControllerBase& controller = *session_controller();
    // Three cases follow: no profiles asks for a new name, a last logged profile that still exists
    // is taken without asking, and otherwise the player selects one from the list.
    if (s->profiles().size() == 0) {
        NewPlayerScreen* ask = controller.new_player_screen(false);
        // The callback is set before the push, so it is in place when the screen opens.
        ask->set_on_result([this](const std::string& name) { on_new_player_named(name); });
        system()->push_modal_screen(ask);
        return;
    }
    const std::string last = s->last_logged_profile();
    if (s->profiles().has_profile(last))
        make_current_player(*s, s->profiles().profile_by_name(last), save_notice());
    else
        system()->push_modal_screen(controller.select_player_screen());
}

// Needs a current profile, since the session and the profile are used unchecked; on_activated()
// tests for both first.
void MainMenuScreen::greet()
{
    const nelvo::brisko::Skin& skin = *nelvo::brisko::skin();
    // The profile name is a byte string, while the skin's text formatting takes UTF-16.
    const std::u16string name = nelvo::widen(session()->current_profile()->name());
    m_welcome.set_text(skin.format_text(key("/welcome"), {{u"%name%", name}}));
    // Measured after the text is set, because the width changes with the player's name.
    const nelvo::math::Dimensions2<int> size = m_welcome.text_size();
    m_welcome.set_dimensions(size);
    const nelvo::math::Point2<int> at = skin.position(key("/welcome"));
    // The skin's x is the middle of the greeting: with x 512 and a text 200 wide, it starts at
    // 412. The y is used as it stands.
    m_welcome.set_position({at.x - size.width / 2, at.y});
    control()->mark_dirty();
    if (g_open_single_mode.value()) {
        if (core::CampaignPlayer* p = player())
            p->single_mode_open = 1;
        nelvo::throw_exception("NOT IMPLEMENTED");
    }
}

void MainMenuScreen::on_new_player_named(const std::string& name)
{
    // Enter on an empty box reports no name: nothing is made, the question stays.
    core::SingleSession* s = session();
    if (name.empty() || !s)
        return;
    // Takes down the name question; the early return above keeps it open when the name is empty.
    system()->pop_screen();
    s->profiles().add_profile(std::make_shared<core::Profile>(name));
    // The profile is fetched back from the list by name, so it has to be added first.
    make_current_player(*s, s->profiles().profile_by_name(name), save_notice());
}

// Buttons -----------------------------------------------------------------------------

void MainMenuScreen::on_play()
{
    core::CampaignPlayer* p = player();
    // Without a current player the play button does nothing.
    if (!p)
        return;
    if (p->single_mode_open) {
        SelectGameModeScreen* choice = session_controller()->select_game_mode_screen();
        // Passes true because the choice screen lies over the menu and has to be popped first.
        choice->set_on_button([this](select_game_mode::ButtonId id) { on_mode_chosen(true, id); });
        system()->push_modal_screen(choice);
        return;
    }
    // No screen was pushed on this path, so pop_first is false; popping here would take away the
    // menu itself.
    on_mode_chosen(false, select_game_mode::campaign);
}

void MainMenuScreen::on_mode_chosen(bool pop_first, select_game_mode::ButtonId id)
{
    // Comes before the checks, so the choice screen closes for the back button too.
    if (pop_first)
        system()->pop_screen();
    core::CampaignPlayer* p = player();
    // Back changes nothing and goes no further.
    if (id == select_game_mode::back || !p)
        return;
    // Any id other than single means the campaign here, as back has already returned.
    p->game_mode = id == select_game_mode::single ? core::CampaignPlayer::single_mode
                                                  : core::CampaignPlayer::campaign_mode;
    // A group time of exactly 0 is taken as nothing played yet: the game starts with the comics.
    // Any other time leads to the question whether to continue.
    if (p->group_state.time == 0.0f) {
        show_opening_comics();
        return;
    }
    ContinueSavedGameScreen* question = session_controller()->continue_saved_game_screen();
    question->set_on_button([this](ContinueSavedGameScreen::ButtonId answer) { on_continue_answer(answer); });
    system()->push_modal_screen(question);
}

void MainMenuScreen::on_continue_answer(ContinueSavedGameScreen::ButtonId id)
{
    // Popped whatever the answer; an id other than the two handled below just returns to the menu.
    system()->pop_screen();
    core::SingleSession* s = session();
    core::CampaignPlayer* p = player();
    if (!s || !p)
        return;
    if (id == ContinueSavedGameScreen::ButtonId::load_saved_game) {
        // Resumes only if there is an autosave for the level the player's group is on. Without one
        // the campaign screen is still opened, with resume false.
        const bool resume = s->autosave_exists(p->group_state.level.level());
        system()->push_screen(session_controller()->campaign_screen(resume, true));
    } else if (id == ContinueSavedGameScreen::ButtonId::start_new_game) {
        // The autosaves go together with the progress: a leftover one could otherwise be found by
        // the autosave_exists() test above.
        s->remove_autosaves();
        p->reset_progress();
        show_opening_comics();
    }
}

// The comics' end callback calls open_campaign() on this screen, so the menu has to outlive the
// comics.
void MainMenuScreen::show_opening_comics()
{
    // The session controller keeps the comics alive until they close; the
    // folder's spelling is found whatever the case of the content's folders.
    session_controller()->push_screen(std::make_shared<ComicsScreen>(
        screen_system(), "data/Gui/Comics/start", "menu/comics/start", [this] { open_campaign(); }));
}

// Reached when the opening comics end, so neither flag is set, unlike on the way through the saved
// game question.
void MainMenuScreen::open_campaign() { system()->push_screen(session_controller()->campaign_screen(false, false)); }

void MainMenuScreen::on_options()
{
    OptionsScreen* options = session_controller()->options_screen();
    // The button's id is ignored: whichever one the options screen reports, it is popped.
    options->set_on_button([this](OptionsScreen::ButtonId) { on_options_closed(); });
    system()->push_modal_screen(options);
}

void MainMenuScreen::on_options_closed() { system()->pop_screen(); }

// No callback is set here, so this class takes no part in closing the results.
void MainMenuScreen::on_results() { system()->push_modal_screen(session_controller()->best_results_screen()); }

void MainMenuScreen::on_exit()
{
    ConfirmCloseGameScreen* question = session_controller()->confirm_close_game_screen();
    // The callback only takes down the question; nothing in this class ends the game itself.
    question->set_on_button([this] { close_top(); });
    system()->push_modal_screen(question);
}

// The current profile isn't cleared here. The selection opens over the menu, and the player stays
// the same until another is made current.
void MainMenuScreen::on_logoff() { system()->push_modal_screen(session_controller()->select_player_screen()); }

void MainMenuScreen::close_top() { system()->pop_screen(); }

// Frame and drawing ---------------------------------------------------------------

void MainMenuScreen::on_calculate()
{
    nelvo::ProfileScope scope("MainMenuScreen::on_calculate()", false, false);
    BasicScreen::on_calculate();
    // Follows the base class's step and hands over this screen, for which the effects are run.
    m_effects.calculate(*this);
}

void MainMenuScreen::on_screen_control_draw(Vivra::Graphics* g)
{
    nelvo::ProfileScope scope("MainMenuScreen::on_screen_control_draw", false, false);
    if (const auto title = m_images.image("data\\Gui\\Backgrounds\\menu-title"))
        g->DrawImage(title.get(), 0, 0);
    else
        nelvo::report_expectation("title");
    // Everything from here on is painted over the title picture, and the brackets come last, so
    // they lie on top of the scenery.
    m_effects.draw(g);
    m_welcome.paint(g);
    m_publisher_logo.paint(g);
    m_developer_logo.paint(g);
    draw_version(g);
    draw_brackets(g);
}

void MainMenuScreen::draw_version(Vivra::Graphics* g)
{
    const nelvo::brisko::Skin* common = nelvo::brisko::common_skin();
    // The version line is optional: without a common skin, an application object or the named
    // font, it is left out and the rest of the menu is drawn.
    if (!common || !Vivra::gVivraApp)
        return;
    Vivra::Font* font = common->find_font(common->string_value(key("/version/font"), "id"));
    if (!font)
        return;
    const std::u16string text = nelvo::widen(Vivra::gVivraApp->productVersion);
    g->SetFont(font);
    g->SetColor(common->color(key("/version")));
    // Aligned to the right edge by measuring the text: on a screen 1024 wide, a text of 80 pixels
    // starts at x 944. Only y comes from the skin, so an x set there has no effect.
    g->DrawString(text, logic::screen_lx.value() - font->MeasureText(text), common->position(key("/version")).y);
}

void MainMenuScreen::draw_brackets(Vivra::Graphics* g)
{
    const auto left = m_images.image("data\\Gui\\Buttons\\main-menu-bracket-left");
    const auto right = m_images.image("data\\Gui\\Buttons\\main-menu-bracket-right");
    const bool outlines = g_draw_control_rect.value();
    // The logoff button isn't in this list, so it gets neither brackets nor an outline.
    for (nelvo::brisko::ImageTextPushButton* button :
         {&m_play_button, &m_options_button, &m_results_button, &m_exit_button}) {
        const nelvo::math::Point2<int> at = button->position();
        const nelvo::math::Dimensions2<int> size = button->dimensions();
        if (button->is_active()) {
            // The left bracket's height centres both.
            const int bh = left ? left->CelHeight() : right ? right->CelHeight() : 0;
            // Works for brackets taller than the button as well: at y 300 with a height of 40 and
            // brackets 60 high, the offset is -10 and they start at 290.
            const int y = at.y + (size.height - bh) / 2;
            // The left bracket ends where the button begins and the right one starts where it
            // ends. Each is drawn on its own, so one missing picture doesn't hide the other.
            if (left)
                g->DrawImage(left.get(), at.x - left->CelWidth(), y);
            if (right)
                g->DrawImage(right.get(), at.x + size.width, y);
        }
        // Outlines are drawn for all four buttons, active or not, when the option for control
        // rectangles is on.
        if (outlines) {
            g->SetColor(Vivra::Color(255, 255, 255));
            g->DrawRect(at.x, at.y, size.width, size.height);
        }
    }
}

} // namespace nelvo::brannoc::gui
