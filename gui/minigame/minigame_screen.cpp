/*
 * Hosts one mini-game in a screen: it builds the game by type, feeds it time and mouse buttons,
 * draws it between a background and a frame, and shows the completion, pause and shuffle screens
 * over it. Each calculation first brings the game's pause state in line with whether this screen
 * is on top and the application active, then steps the game and looks at the result. Input reaches
 * the game only while its screen is on top. The chain game alone has hooks, and with them a
 * progress bar that must fill before completion is announced. The screens shown on top answer
 * through callbacks that resume the game or pop this screen.
 */
#include "gui/minigame/minigame_screen.h"

#include "gui/common/cursor_manager.h"
#include "gui/minigame/minigame_makers.h"
#include "gui/common/modal_screens.h"
#include "gui/common/screen_helpers.h"
#include "gui/screen_system.h"
#include "gui/session_controller.h"
#include "gui/tutor/tutor.h"
#include "Core/campaign_player.h"
#include "Core/profiles.h"
#include "Core/session.h"
#include "Core/settings.h"
#include "gears/Gears.h"
#include "gears/settings_text.h"
#include "logic/game_action.h"
#include "logic/settings.h"
#include "nelvo/brisko/events.h"
#include "nelvo/brisko/image_spot.h"
#include "nelvo/brisko/image_text_push_button.h"
#include "nelvo/brisko/screen_control.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/brisko/sounds.h"
#include "nelvo/brisko/xml_path_map.h"
#include "nelvo/path.h"
#include "nelvo/profiler.h"
#include "nelvo/report.h"
#include "wobbin/approach_motion.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/Image.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace nelvo::brannoc::gui {

namespace {

namespace events = nelvo::brisko::events;
using nelvo::brisko::EventResult;

const char close_button_path[] = "menu/game/interface/close_dyn_obj";

// Gives null without a skin or with an empty file name, so a picture can be absent; draw tests the
// background, the cover and the frame before using them.
std::shared_ptr<Vivra::Image> load_skin_image(const std::string& file)
{
    nelvo::brisko::Skin* skin = nelvo::brisko::skin();
    return skin && !file.empty() ? skin->image_file(file, true) : nullptr;
}

void load_list(nelvo::brisko::XmlPathMap& map, const std::string& file)
{
    if (!map.load(file))
        throw_runtime_error(NELVO_HERE, ("Could not load: " + file).c_str());
}

// The event type each game's notices are sent with.
std::int32_t notice_of(const std::string& type)
{
    // The last line serves every type that is not one of the first three. An unknown type gets its
    // code too, but the constructor throws for it before any notice is sent.
    if (type == "gears")
        return logic::action_code(logic::GameActionType::gears_notice);
    if (type == "puzzle")
        return logic::action_code(logic::GameActionType::puzzle_notice);
    if (type == "pipe")
        return logic::action_code(logic::GameActionType::pipe_notice);
    return logic::action_code(logic::GameActionType::wobbin_notice);
}

} // namespace

std::string minigames_list_file() { return core::levels_folder_setting.value() + "/mini_games.xml"; }

// Holds the screen's state and does its work. Members are destroyed in reverse order of
// declaration, so the input control goes before the hooks, the hooks before the game and the game
// before the tutor; keep that order when adding members.
class MiniGameScreen::Impl_ {
public:
    // The screen's own input: keys and the mouse buttons for the game.
    class InputControl : public nelvo::brisko::Control {
    public:
        InputControl(nelvo::brisko::Control* parent, Impl_& owner) : m_owner(owner)
        {
            parent->add_control(this);
        }
        EventResult accepts_event(events::Event* e) override;
        EventResult handle_event(events::Event* e) override;

        // A drag in progress when the board stops taking the pointer (a
        // lesson that shows mid-drag, the window's focus lost) ends there:
        // its release goes elsewhere, and the piece would otherwise stay
        // stuck to the pointer.
        void end_covered_presses();

    private:
        Impl_& m_owner;
        // Set while a press has been given to the game and its release has not, so that
        // end_covered_presses knows which releases are still owed.
        bool m_select_held = false;
        bool m_context_held = false;
    };

    Impl_(MiniGameScreen& owner, const std::string& skin_name, const std::string& type, const std::string& id);

    math::Point2<int> mouse_position() const;
    void notify_event(std::int32_t type);
    void notify_gears_event() { notify_event(logic::action_code(logic::GameActionType::gears_notice)); }
    void notify_puzzle_event() { notify_event(logic::action_code(logic::GameActionType::puzzle_notice)); }
    void notify_pipe_event() { notify_event(logic::action_code(logic::GameActionType::pipe_notice)); }
    void notify_wobbin_event() { notify_event(logic::action_code(logic::GameActionType::wobbin_notice)); }

    void complete();
    void on_complete_closed();
    void on_close_button();
    void show_pause();
    void on_pause_closed();
    void on_shuffle_closed();
    void calculate();
    void step_progress(float dt);
    void draw(Vivra::Graphics* g);

    ScreenSystem& system() const { return *m_owner.screen_system(); }
    bool on_top() const { return system().top_screen() == &m_owner; }
    core::SingleSession* session() const;

    MiniGameScreen& m_owner;
    std::shared_ptr<Vivra::Image> m_background;
    std::shared_ptr<Vivra::Image> m_progress;
    std::shared_ptr<Vivra::Image> m_progress_cover;
    std::shared_ptr<Vivra::Image> m_frame;
    nelvo::brisko::ImageTextPushButton m_close;
    nelvo::brisko::ImageSpot m_progress_spot;
    // The part of the bar that is drawn, from 0 for empty to 1 for full. It follows the real
    // progress with a delay, and stays 0 for games without hooks, which keeps their bar hidden.
    float m_shown_progress = 0.0f;
    nelvo::wobbin::ApproachMotion m_progress_motion;
    math::Point2<int> m_progress_position;
    std::string m_completion_node;
    // Before the game: the game goes first.
    std::unique_ptr<Tutor> m_tutor;
    std::unique_ptr<nelvo::brisko::MiniGameBase> m_game;
    std::unique_ptr<ChainHooks> m_chain;
    std::string m_type;
    Callback m_on_complete;
    Callback m_on_exit;
    Callback m_on_close;
    InputControl m_input;
    // The last request passed on to the cursor manager. It starts at -1, so a first request of 0
    // or more counts as a change.
    std::int32_t m_last_cursor = -1;
};

// Builds everything or throws: a refused background name, a list that does not load and an unknown
// type each end the construction. The game is created before the progress bar is set up, because
// only the made hooks tell whether there is a bar.
MiniGameScreen::Impl_::Impl_(MiniGameScreen& owner, const std::string& skin_name, const std::string& type,
                             const std::string& id)
    : m_owner(owner), m_close(owner.control(), close_button_path), m_type(type), m_input(owner.control(), *this)
{
    m_input.set_dimensions({owner.dimensions().width, owner.dimensions().height});
    m_tutor = std::make_unique<Tutor>(owner.session_controller(), nullptr, &owner);

    if (nelvo::brisko::Skin* skin = nelvo::brisko::skin()) {
        const std::string background = skin->string_value(skin_name, "background");
        if (!nelvo::is_contained_name(background))
            throw_invalid_settings(skin_name + "/@background", background);
        m_background = load_skin_image(background);
    }
    m_progress = load_skin_image("data\\Gui\\MiniGames\\progress");
    m_progress_cover = load_skin_image("data\\Gui\\MiniGames\\progress_patch");
    m_frame = load_skin_image("data//gui//backgrounds//dyn_obj_frame");

    m_close.set_action([this] { on_close_button(); });
    math::Point2<int> offset;
    if (nelvo::brisko::Skin* skin = nelvo::brisko::skin())
        offset = skin->offset(close_button_path);
    // Places the button by its right edge: on a screen 800 wide, a button 40 wide with offset (10,
    // 5) goes to (750, 5).
    m_close.set_position({owner.dimensions().width - m_close.dimensions().width - offset.x, offset.y});

    const std::string file = minigames_list_file();
    nelvo::brisko::XmlPathMap list;
    load_list(list, file);
    const std::int32_t notice = notice_of(type);
    // The arguments refer to the local file and list, so they serve only during this constructor.
    // The two callbacks capture this instead, and work as long as the Impl_ does.
    MiniGameArgs args{file, list, id, [this] { return mouse_position(); }, [this, notice] { notify_event(notice); }};
    bool known = false;
    MadeMiniGame made = make_minigame(type, args, known);
    if (!known)
        throw_runtime_error(NELVO_HERE, ("Incorrect mini-game type: " + type).c_str());
    m_game = std::move(made.game);
    m_chain = std::move(made.chain);
    m_game->create(made.settings);

    if (m_chain) {
        nelvo::brisko::Skin* skin = nelvo::brisko::skin();
        nelvo::brisko::Skin* common = nelvo::brisko::common_skin();
        const std::string node = skin_name + "/progress";
        // The bar's place comes from the common skin, while the limits of its motion come from the
        // screen's own skin, both under the same node. Without a common skin the bar takes a
        // default point.
        m_progress_position = common ? common->position(node) : math::Point2<int>();
        m_progress_spot.set_image(m_progress.get());
        m_progress_spot.set_dimensions(m_progress_spot.image_size());
        m_shown_progress = 0.0f;
        if (skin) {
            m_progress_motion.init(0.0f, skin->float_value(node, "speed_max"), skin->float_value(node, "accel"),
                                   skin->float_value(node, "back_accel_path"));
        }
    }
    // Only the default: set_completion_texts can replace it until complete hands the node to the
    // completion screen.
    m_completion_node = type == "puzzle" ? "menu/ObjectComplete" : "menu/LockOpen";
}

// Null without a controller, and also when the controller's session is not a SingleSession, so
// callers test the result.
core::SingleSession* MiniGameScreen::Impl_::session() const
{
    SessionControllerBase* controller = m_owner.session_controller();
    return controller ? dynamic_cast<core::SingleSession*>(controller->session()) : nullptr;
}

// Gives the pointer relative to the screen's corner and limited to its area. With the corner at x
// 100 and a width of 800, a mouse at 950 is 850 from the corner and becomes 799, and a mouse at 50
// becomes 0. The subtraction is done in 64 bits so that extreme coordinates cannot overflow.
math::Point2<int> MiniGameScreen::Impl_::mouse_position() const
{
    const math::Point2<int> mouse = system().mouse_position();
    const auto corner = m_owner.control()->position();
    // While a button is held the pointer can leave the screen (out of the
    // window, over the bars beside a full-screen picture). A gear dropped
    // out there could never be taken again and the board could not be
    // finished, so the games see the pointer held at the screen's edge.
    const auto size = m_owner.control()->dimensions();
    // A length of zero or less leaves no range from 0 to length - 1, and std::clamp needs its low
    // bound not above its high one. The value is then only limited to what an int can hold.
    const auto held = [](std::int64_t value, int length) {
        return length > 0 ? static_cast<int>(std::clamp<std::int64_t>(value, 0, length - 1))
                          : static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
    };
    return {held(std::int64_t(mouse.x) - corner.x, size.width), held(std::int64_t(mouse.y) - corner.y, size.height)};
}

// Sends the notice to the session's action listeners; without a single session it is dropped.
void MiniGameScreen::Impl_::notify_event(std::int32_t type)
{
    if (core::SingleSession* s = session())
        s->action_listeners().dispatch(logic::GameAction(type, nullptr));
}

// Announces the completion to the listeners first, then puts the completion screen on top. Once
// that screen covers this one, on_top() is false, which keeps calculate from completing the game
// again on the following frames.
void MiniGameScreen::Impl_::complete()
{
    notify_event(logic::action_code(logic::GameActionType::mini_game_complete));
    std::shared_ptr<LevelCompleteScreen> screen =
        LevelCompleteScreen::create(&system(), [this] { on_complete_closed(); });
    screen->set_texts(m_completion_node);
    if (SessionControllerBase* controller = m_owner.session_controller())
        controller->push_modal_screen(screen);
    nelvo::brisko::play_sound("data//sound//game//mini_game_complete", false);
}

// The first pop is for the completion screen and the second for this one, so nothing else may lie
// between them. The completion callback comes after both.
void MiniGameScreen::Impl_::on_complete_closed()
{
    system().pop_screen();
    system().pop_screen();
    if (m_on_complete)
        m_on_complete();
}

// Leaves without completing: no completion notice is sent, and the exit callback runs before the
// pop, the reverse of on_complete_closed.
void MiniGameScreen::Impl_::on_close_button()
{
    if (m_on_exit)
        m_on_exit();
    system().pop_screen();
}

// Only shows the screen; both callers pause the game first. Without a controller nothing is shown,
// and the per-frame rule in calculate resumes the game while it is on top of an active
// application.
void MiniGameScreen::Impl_::show_pause()
{
    SessionControllerBase* controller = m_owner.session_controller();
    if (!controller)
        return;
    GamePauseScreen* pause = controller->game_pause_screen();
    pause->set_on_close([this] { on_pause_closed(); });
    system().push_modal_screen(pause);
}

// The per-frame rule resumes a covered game as soon as it is on top again,
// so by the time these callbacks run the game may already be running: only
// a paused game is resumed, or the count would fall below zero.
void MiniGameScreen::Impl_::on_pause_closed()
{
    if (m_game->is_paused())
        m_game->resume();
}

// The shuffle does not depend on the pause state, since the per-frame rule may have resumed the
// game already. It comes before the resume, so a game that is still paused goes on with the
// shuffled chain.
void MiniGameScreen::Impl_::on_shuffle_closed()
{
    if (m_chain && m_chain->shuffle)
        m_chain->shuffle();
    if (m_game->is_paused())
        m_game->resume();
}

// One frame of the screen. The pause state is settled before the step, and completion is tested
// after it, so a game finished by this very step is noticed at once. The tutor comes last, when
// step_progress may already have paused the game for a shuffle.
void MiniGameScreen::Impl_::calculate()
{
    const bool complete_now = m_game->is_complete();
    if (!complete_now) {
        // Whatever paused the board (a cover, the window's focus lost, the
        // game itself), a press still held ends as soon as the board is no
        // longer the top screen of an active window: its release goes elsewhere.
        if (!on_top() || !system().is_app_active())
            m_input.end_covered_presses();
        // In an active application the game runs exactly when its screen is on top. When the
        // application becomes inactive, a running game is paused and gets the pause screen, which
        // then covers the board, so coming back does not restart play by itself. A game already
        // paused gets no second pause screen.
        if (system().is_app_active()) {
            if (!on_top() && !m_game->is_paused())
                m_game->pause();
            else if (on_top() && m_game->is_paused())
                m_game->resume();
        } else if (!m_game->is_paused()) {
            m_game->pause();
            show_pause();
        }
    }

    // Scales the system's time by 0.001, so 20 becomes 0.02. The game is stepped with it even when
    // paused or complete.
    const float dt = static_cast<float>(system().time()) * 0.001f;
    m_game->step(dt);

    // The campaign's time grows on every calculation, a paused board included. Any link from the
    // session to the campaign player can be missing, and then nothing is counted.
    if (core::SingleSession* s = session()) {
        if (auto profile = s->current_profile()) {
            if (auto player = profile->campaign_player())
                player->group_state.time += dt;
        }
    }

    // The chain game also waits for the drawn bar to reach exactly 1. The bar moves further down,
    // after this test, so the completion screen comes on the frame after the bar fills.
    if (m_game->is_complete() && logic::auto_mission_complete.value() && on_top()) {
        if (!m_chain || m_shown_progress == 1.0f)
            complete();
    }

    if (m_chain)
        step_progress(dt);

    // The manager is told only when the request changes. The puzzle's request 3 has a cursor of
    // its own; other requests go through the common conversion. A complete game no longer changes
    // the cursor.
    if (!m_game->is_complete() && m_game->cursor_request() != m_last_cursor) {
        m_last_cursor = m_game->cursor_request();
        const int kind = m_type == "puzzle" && m_last_cursor == 3
                             ? CursorManager::attach
                             : CursorManager::kind_from_engine_cursor(m_last_cursor);
        system().cursor_manager().set_cursor(kind);
    }

    if (!m_game->is_complete() && !m_game->is_paused())
        m_tutor->update();
}

// Offers a shuffle when the chain is stuck, then moves the bar towards the share consumed. Call it
// only when m_chain is set; the hooks inside it may each be empty.
void MiniGameScreen::Impl_::step_progress(float dt)
{
    // The tests for a running game and for being on top keep the shuffle screen from being pushed
    // again on each frame while it is open, as the game is paused right after the push.
    if (!m_game->is_paused() && m_chain->is_stuck && m_chain->is_stuck() && on_top()) {
        std::shared_ptr<WobbinNeedShuffleScreen> shuffle = WobbinNeedShuffleScreen::create(&system());
        shuffle->set_on_button([this] { on_shuffle_closed(); });
        if (SessionControllerBase* controller = m_owner.session_controller())
            controller->push_modal_screen(shuffle);
        m_game->pause();
    }
    // In floats: an integer quotient would jump from 0 to 1, and a game that
    // needs nothing is complete.
    const std::uint32_t needed = m_chain->consume_for_complete ? m_chain->consume_for_complete() : 0;
    const std::uint32_t consumed = m_chain->consumed_count ? m_chain->consumed_count() : 0;
    // With 30 consumed of 120 needed the target is 0.25; 150 of 120 would be 1.25 and is held at
    // 1, the value that completion waits for.
    const float target = needed == 0 ? 1.0f : std::min(1.0f, static_cast<float>(consumed) / static_cast<float>(needed));
    m_shown_progress = m_progress_motion.step(dt, m_shown_progress, target);
    const int width = m_progress_spot.dimensions().width;
    // The bar keeps its full size and slides in from the left: 200 wide and a quarter full, it
    // stands 150 to the left of its place, and when full it stands exactly on it.
    m_progress_spot.set_position(
        {m_progress_position.x - static_cast<int>((1.0f - m_shown_progress) * static_cast<float>(width)),
         m_progress_position.y});
}

// Paints from back to front. The cover has to follow the bar, because it is drawn over the part
// that slides in, and the frame goes over everything drawn here.
void MiniGameScreen::Impl_::draw(Vivra::Graphics* g)
{
    if (m_background)
        g->DrawImage(m_background.get(), 0, 0);
    m_game->draw(g);
    if (m_shown_progress != 0.0f) {
        m_progress_spot.paint(g);
        if (m_progress_cover)
            g->DrawImage(m_progress_cover.get(), 0, 0);
    }
    if (m_frame) {
        const auto size = m_owner.dimensions();
        draw_frame_by_corners(g, m_frame.get(), 0, 0, size.width, size.height);
    }
}

// Takes more kinds than handle_event acts on: pointer moves, the wheel, the middle button,
// characters and key releases are accepted but change nothing there.
EventResult MiniGameScreen::Impl_::InputControl::accepts_event(events::Event* e)
{
    using namespace nelvo::brisko;
    return EventResult(dynamic_cast<PositionEvent*>(e) || dynamic_cast<SelectPressEvent*>(e) ||
                       dynamic_cast<SelectReleaseEvent*>(e) || dynamic_cast<ContextPressEvent*>(e) ||
                       dynamic_cast<ContextReleaseEvent*>(e) || dynamic_cast<WheelEvent*>(e) ||
                       dynamic_cast<MiddlePressEvent*>(e) || dynamic_cast<MiddleReleaseEvent*>(e) ||
                       dynamic_cast<CharEvent*>(e) || dynamic_cast<KeyPressEvent*>(e) ||
                       dynamic_cast<KeyReleaseEvent*>(e));
}

// Keys are dealt with before the test for the top screen, mouse buttons after it. Every path
// returns a false result, whether or not the game was told of the event.
EventResult MiniGameScreen::Impl_::InputControl::handle_event(events::Event* e)
{
    using namespace nelvo::brisko;
    nelvo::brisko::MiniGameBase& game = *m_owner.m_game;
    if (auto* key = dynamic_cast<KeyPressEvent*>(e)) {
        const std::int32_t code = key->key_code();
        // Code 32 is the space bar. A game that calculate has already paused under another screen
        // does not open a second pause screen.
        if (code == 32 && !game.is_complete() && !game.is_paused()) {
            game.pause();
            m_owner.show_pause();
        }
        if (logic::cheating.value()) {
            // Only the board on top: the completion's Continue pops itself and
            // the screen under it, which must be this one.
            if (code == 'C' && m_owner.on_top())
                m_owner.complete();
            // These keys exist only for the gears game; for other games the cast gives null and
            // they do nothing.
            if (auto* gears = dynamic_cast<nelvo::gears::Gears*>(&game)) {
                if (code == 'E')
                    gears->set_mode(1);
                else if (code == 'P')
                    gears->set_mode(0);
                else if (code == 'G')
                    gears->toggle_geometry();
                else if (code == 'S')
                    gears->write_points("gears_points.xml");
            }
        }
        return EventResult(false);
    }
    // Presses on a screen over the game (a lesson's OK, the pause screen)
    // are that screen's: the board under them stays as it is.
    if (game.is_complete() || !m_owner.on_top())
        return EventResult(false);
    if (dynamic_cast<SelectPressEvent*>(e)) {
        m_select_held = true;
        game.on_select_press();
    } else if (dynamic_cast<SelectReleaseEvent*>(e)) {
        m_select_held = false;
        game.on_select_release();
    } else if (dynamic_cast<ContextPressEvent*>(e)) {
        m_context_held = true;
        game.on_context_press();
    } else if (dynamic_cast<ContextReleaseEvent*>(e)) {
        m_context_held = false;
        game.on_context_release();
    }
    return EventResult(false);
}

// Sends the releases the game is still owed. Calculate calls this on every frame while the board
// is covered or the application inactive, and each flag is cleared before its release is sent, so
// the game gets it once.
void MiniGameScreen::Impl_::InputControl::end_covered_presses()
{
    nelvo::brisko::MiniGameBase& game = *m_owner.m_game;
    if (m_select_held) {
        m_select_held = false;
        game.on_select_release();
    }
    if (m_context_held) {
        m_context_held = false;
        game.on_context_release();
    }
}

// The Impl_ is made in the body, when the base class is complete, because its constructor uses the
// screen's control, dimensions and session controller.
MiniGameScreen::MiniGameScreen(ScreenSystem* system, const std::string& skin_name, const std::string& type,
                               const std::string& id)
    : BasicScreen(system, skin_name)
{
    m_impl = std::make_unique<Impl_>(*this, skin_name, type, id);
    set_playlist_random(true);
}

// The chain hooks hold a plain pointer to the game and outlive this reset for a moment, so nothing
// that runs during the rest of the destruction may call them.
MiniGameScreen::~MiniGameScreen()
{
    // The game goes before the controls it was fed by.
    if (m_impl)
        m_impl->m_game.reset();
}

// The screen keeps ownership; the pointer is good only as long as the screen is.
nelvo::brisko::MiniGameBase* MiniGameScreen::game() const { return m_impl->m_game.get(); }

const std::string& MiniGameScreen::game_type() const { return m_impl->m_type; }
Tutor& MiniGameScreen::tutor() const { return *m_impl->m_tutor; }

// The three callbacks mark different moments: this one runs after the completion screen is closed,
// the exit one when the close button is used, and the close one from on_removed.
void MiniGameScreen::set_on_complete(Callback callback) { m_impl->m_on_complete = std::move(callback); }

void MiniGameScreen::set_on_exit(Callback callback) { m_impl->m_on_exit = std::move(callback); }

void MiniGameScreen::set_on_close(Callback callback) { m_impl->m_on_close = std::move(callback); }

// Takes effect only before complete, which reads the node when it makes the completion screen.
void MiniGameScreen::set_completion_texts(const std::string& node) { m_impl->m_completion_node = node; }
const std::string& MiniGameScreen::completion_texts() const { return m_impl->m_completion_node; }

float MiniGameScreen::shown_progress() const { return m_impl->m_shown_progress; }

math::Point2<int> MiniGameScreen::progress_spot_position() const { return m_impl->m_progress_spot.position(); }

void MiniGameScreen::on_calculate()
{
    ProfileScope scope("MiniGameScreen::on_calculate()", false, false);
    BasicScreen::on_calculate();
    m_impl->calculate();
}

// The base class finishes its own removal before the callback runs.
void MiniGameScreen::on_removed()
{
    BasicScreen::on_removed();
    if (m_impl->m_on_close)
        m_impl->m_on_close();
}

void MiniGameScreen::on_screen_control_draw(Vivra::Graphics* g)
{
    ProfileScope scope("MiniGameScreen::on_screen_control_draw()", false, false);
    m_impl->draw(g);
}

// Reads the list first because the base class needs the skin name before the Impl_ exists; the
// Impl_ then loads the list again for the game. An entry whose screen_skin_name is "lock" gives
// the skin name "menu/lock". A list that does not load throws here, before a screen is made.
std::shared_ptr<MiniGameScreen> create_minigame_screen(ScreenSystem* system, const std::string& type,
                                                       const std::string& id)
{
    const std::string file = minigames_list_file();
    nelvo::brisko::XmlPathMap list;
    load_list(list, file);
    const std::string skin_name = "menu/" + list.get(id + "/@screen_skin_name");
    return std::make_shared<MiniGameScreen>(system, skin_name, type, id);
}

} // namespace nelvo::brannoc::gui
