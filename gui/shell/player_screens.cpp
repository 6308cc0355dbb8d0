/*
 * Runs the dialogs for naming, choosing and removing players on top of the session's profile list.
 * The name dialog only hands a string to its callback, with the empty string standing for a
 * cancel; the list dialog supplies that callback, creates the profile and makes it current. Both
 * ways of getting a current player, picking a row and adding a name, end in make_current_player,
 * which turns a failed save into a log line and a notice. Rows of the list and indices of the
 * profile list are used interchangeably, so both must stay in the same order.
 */
#include "gui/shell/player_screens.h"

#include "Core/profiles.h"
#include "Core/session.h"
#include "gui/common/modal_screens.h"
#include "gui/common/node_names.h"
#include "gui/save_notice.h"
#include "gui/session_controller.h"
#include "nelvo/brisko/config.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/codepage.h"
#include "nelvo/log.h"

#include "engine/util/TextUtil.h"
#include "engine/widgets/ScrollbarWidget.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetManager.h"

#include <exception>

namespace nelvo::brannoc::gui {

namespace {

std::string player_node(const char* node, const char* suffix)
{
    return std::string(node) + suffix;
}

} // namespace

void make_current_player(core::SingleSession& session, std::shared_ptr<core::Profile> profile,
                         SaveNotice* notice)
{
    // Read before the move below, which leaves profile null and would leave the catch block no
    // name to report. A null profile is accepted and gives an empty name.
    const std::string name = profile ? profile->name() : std::string();
    try {
        session.set_current_profile(std::move(profile));
    } catch (const std::exception& error) {
        nelvo::log_error << "The player '" << name << "' was not saved: " << error.what() << std::endl;
        if (notice)
            notice->failed("The player '" + name + "'", error.what());
    }
}

// The new player ----------------------------------------------------------------

NewPlayerScreen::NewPlayerScreen(ScreenSystem* system, bool cancel_allowed)
    : BasicModalScreen(system, node_new_player), m_name(control()->widget(), player_node(node_new_player, "/edit")),
      m_ok(control(), player_node(node_new_player, "/ok")),
      m_cancel(control(), player_node(node_new_player, "/cancel")),
      m_cancel_allowed(cancel_allowed), m_wave(this)
{
    m_ok.set_action([this] { on_enter(); });
    m_cancel.set_action([this] { on_escape(); });
    m_name.set_on_change([this] { on_name_changed(); });
    m_name.set_max_width(nelvo::brisko::app_config().get("new_player_screen/@name_max_width", 100));
    const int width = dimensions().width;
    if (!cancel_allowed) {
        // Centres the lone OK button and keeps its height on the screen: with a width of 800 and a
        // button 200 wide, x becomes 300.
        m_ok.set_position({(width - m_ok.dimensions().width) / 2, m_ok.position().y});
        m_cancel.hide();
    }
    // No name has been judged yet; on_name_changed enables the button once there is an acceptable
    // one.
    m_ok.disable();
    if (const nelvo::brisko::Skin* skin = nelvo::brisko::skin()) {
        const std::string text = player_node(node_new_player, "/text");
        m_prompt.set_font(skin->find_font(text));
        m_prompt.set_color(skin->color(text));
        m_prompt.set_text(skin->text(text));
        m_prompt.set_dimensions({800, 600});
        // The centring below reads the prompt's dimensions, so the size must be updated from the
        // font and text first; with the provisional 800 by 600 the prompt would be placed by the
        // wrong width.
        m_prompt.update_size();
        m_prompt.set_position({(width - m_prompt.dimensions().width) / 2, skin->int_value(text, "position_y")});
    }
}

std::unique_ptr<NewPlayerScreen> NewPlayerScreen::create(ScreenSystem* system, bool cancel_allowed)
{
    return std::make_unique<NewPlayerScreen>(system, cancel_allowed);
}

NewPlayerScreen::~NewPlayerScreen() = default;

// Blanks at either end are not part of the name: a name of blanks alone
// would show as an empty row and greeting, and " Ann" would look the same
// in the list as "Ann" (a Space pressed to skip the logos lands in the box).
std::string NewPlayerScreen::typed_name() const
{
    return Vivra::Trim(nelvo::narrow(m_name.text()));
}

void NewPlayerScreen::on_name_changed()
{
    // Noted before judging, so on_calculate sees no difference until the text changes again. It is
    // the raw text of the box, not the trimmed name.
    m_judged = m_name.text();
    const std::string name = typed_name();
    SessionControllerBase* controller = session_controller();
    // A missing controller, or a session that is not a SingleSession, gives null here; no name
    // then counts as taken and any that is not empty enables OK.
    auto* session = controller ? dynamic_cast<core::SingleSession*>(controller->session()) : nullptr;
    const bool taken = session && session->profiles().has_profile(name);
    m_ok.set_enabled(!name.empty() && !taken);
}

void NewPlayerScreen::on_enter()
{
    if (m_on_result) {
        // The copy keeps the callable alive while it runs, even if the callback sets a new one on
        // this screen.
        auto run = m_on_result;
        run(typed_name());
    }
}

void NewPlayerScreen::on_escape()
{
    if (m_cancel_allowed && m_on_result) {
        auto run = m_on_result;
        run(std::string());
    }
}

void NewPlayerScreen::on_activated()
{
    BasicModalScreen::on_activated();
    m_name.set_focus();
}

void NewPlayerScreen::on_calculate()
{
    BasicModalScreen::on_calculate();
    // The profiles are searched only when the text differs from what was last judged, not at every
    // call.
    if (m_name.text() != m_judged)
        on_name_changed();
}

void NewPlayerScreen::on_screen_control_draw(Vivra::Graphics* g)
{
    BasicModalScreen::on_screen_control_draw(g);
    m_prompt.paint(g);
}

// The player list -----------------------------------------------------------------

SelectPlayerScreen::SelectPlayerScreen(ScreenSystem* system)
    : BasicModalScreen(system, node_select_player), m_ok(control(), player_node(node_select_player, "/ok")),
      m_new_player(control(), player_node(node_select_player, "/new-player")),
      m_remove(control(), player_node(node_select_player, "/remove-player")),
      m_list(control()->widget(), player_node(node_select_player, "/list-box")), m_wave(this)
{
    m_ok.set_action([this] { on_enter(); });
    m_new_player.set_action([this] { on_new_player(); });
    m_remove.set_action([this] { on_remove(); });
    m_list.set_on_select([this](int row) { on_select(row); });
}

std::unique_ptr<SelectPlayerScreen> SelectPlayerScreen::create(ScreenSystem* system)
{
    return std::make_unique<SelectPlayerScreen>(system);
}

SelectPlayerScreen::~SelectPlayerScreen() = default;

core::SingleSession* SelectPlayerScreen::session() const
{
    SessionControllerBase* controller = session_controller();
    return controller ? dynamic_cast<core::SingleSession*>(controller->session()) : nullptr;
}

void SelectPlayerScreen::on_activated()
{
    BasicModalScreen::on_activated();
    // Rebuilt from nothing at each activation. remove_selected changes the profiles and not
    // m_list, so the rows match the profiles again only after this has run.
    m_list.clear();
    core::SingleSession* current = session();
    if (!current)
        return;
    core::ProfilesList& profiles = current->profiles();
    // Items are added in profile order without skipping any, so row i is profile i; on_select,
    // on_remove and remove_selected pass the row straight on as a profile index.
    for (std::uint32_t i = 0; i < profiles.size(); ++i)
        m_list.add_item(nelvo::widen(profiles.profile(i)->name()));
    const std::string last = current->last_logged_profile();
    const std::uint32_t row = profiles.index_of(last);
    // An index not below size() is taken to mean that the name was not found, for example after
    // that player was removed; the first row is then chosen, if there is one.
    if (!last.empty() && row < profiles.size())
        m_list.set_selected(std::int32_t(row));
    else if (m_list.count() > 0)
        m_list.set_selected(0);
    // With more players than rows, a row below the last one shown would
    // leave the list looking as if no one were chosen.
    const std::int32_t chosen = m_list.selected();
    // Moves just far enough to make the chosen row the last one shown: with a page of 5, position
    // 0 and row 7 chosen, 8 > 5 holds and the position becomes 3, showing rows 3 to 7.
    if (m_list.scrollbar && chosen >= 0 && chosen + 1 > m_list.scrollPosition + m_list.page)
        m_list.scrollbar->SetPosition(chosen + 1 - m_list.page);
    // The wheel goes to the focus, and a click on a row chooses at once, so
    // the list could never take the focus by itself.
    if (m_list.manager)
        m_list.manager->GiveFocus(&m_list);
}

void SelectPlayerScreen::on_deactivated()
{
    BasicModalScreen::on_deactivated();
    // A question pushed over the list takes no focus of its own: the wheel
    // would scroll the list under it.
    if (m_list.manager && m_list.manager->focus == &m_list)
        m_list.manager->GiveFocus(nullptr);
}

void SelectPlayerScreen::on_calculate()
{
    BasicModalScreen::on_calculate();
    // Polled here instead of following selection events, so the buttons also go grey when a
    // rebuild leaves the list empty.
    const bool chosen = m_list.selected() >= 0;
    m_ok.set_enabled(chosen);
    m_remove.set_enabled(chosen);
}

void SelectPlayerScreen::on_select(int row)
{
    core::SingleSession* current = session();
    // Checked before the pop: with no row or no session the screen stays open and the current
    // player is untouched.
    if (row < 0 || !current)
        return;
    system()->pop_screen();
    current->reset_current_profile();
    make_current_player(*current, current->profiles().profile(std::uint32_t(row)), save_notice());
}

void SelectPlayerScreen::on_enter()
{
    if (m_list.selected() >= 0)
        on_select(m_list.selected());
}

void SelectPlayerScreen::on_escape() { system()->pop_screen(); }

void SelectPlayerScreen::on_remove()
{
    const int row = m_list.selected();
    core::SingleSession* current = session();
    SessionControllerBase* controller = session_controller();
    if (row < 0 || !current || !controller)
        return;
    const std::shared_ptr<core::Profile> profile = current->profiles().profile(std::uint32_t(row));
    if (!profile)
        return;
    ConfirmRemovePlayerScreen* question = controller->confirm_remove_player_screen(profile->name());
    // The row is not captured: remove_selected reads the selection again when the question is
    // answered, so the selection must not move while the question is open.
    question->set_on_button([this] { remove_selected(); });
    system()->push_modal_screen(question);
}

void SelectPlayerScreen::remove_selected()
{
    const int row = m_list.selected();
    core::SingleSession* current = session();
    if (row < 0 || !current)
        return;
    core::ProfilesList& profiles = current->profiles();
    // Holding the pointer keeps the profile alive through the steps below. They need it as an
    // object, so they come before its entry leaves the list.
    const std::shared_ptr<core::Profile> removed = profiles.profile(std::uint32_t(row));
    // A removed current player would be played on and saved nowhere.
    if (removed && current->current_profile() == removed)
        current->reset_current_profile();
    // Nothing could ever resume the levels a removed player left.
    if (removed)
        current->remove_autosaves_of(*removed);
    profiles.remove_profile(std::uint32_t(row));
}

void SelectPlayerScreen::on_new_player()
{
    SessionControllerBase* controller = session_controller();
    if (!controller)
        return;
    // Cancelling is allowed here, so the callback can receive an empty name.
    NewPlayerScreen* ask = controller->new_player_screen(true);
    ask->set_on_result([this](const std::string& name) { on_new_player_result(name); });
    system()->push_modal_screen(ask);
}

void SelectPlayerScreen::on_new_player_result(const std::string& name)
{
    // This pop takes away the name dialog, and the one at the end takes away the player list. An
    // empty name returns in between, which brings the user back to the list.
    system()->pop_screen();
    core::SingleSession* current = session();
    if (name.empty() || !current)
        return;
    current->profiles().add_profile(std::make_shared<core::Profile>(name));
    // Fetched back by name, so the session gets the profile that the list holds under that name
    // rather than a separate object.
    make_current_player(*current, current->profiles().profile_by_name(name), save_notice());
    system()->pop_screen();
}

} // namespace nelvo::brannoc::gui
