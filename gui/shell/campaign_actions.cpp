// The campaign map's running of a level: its actions one after the other,
// each on its own screen, and the callbacks those screens call back.
#include "gui/shell/campaign_screen.h"

#include "gui/shell/comics_screen.h"
#include "gui/game_app.h"
#include "gui/shell/options_screen.h"
#include "gui/scene/game_screen.h"
#include "gui/common/level_ref.h"
#include "gui/minigame/minigame_screen.h"
#include "gui/common/modal_screens.h"
#include "gui/shell/quest_dialog_screen.h"
#include "gui/shell/scenario_action_screen.h"
#include "gui/shell/options_screen.h"
#include "gui/screen_system.h"
#include "gui/session_controller.h"
#include "gui/config_keys.h"

#include "Core/campaign.h"
#include "Core/campaign_player.h"
#include "Core/level_actions.h"
#include "Core/quests.h"
#include "Core/results.h"
#include "Core/session.h"
#include "nelvo/log.h"

namespace nelvo::brannoc::gui {

namespace quests = nelvo::brisko::quests;

// Starting a level ------------------------------------------------------------------

void CampaignScreen::on_level_button(unsigned level)
{
    // Outside campaign mode the map's buttons do nothing.
    core::CampaignPlayer* p = player();
    if (!p || p->game_mode != core::CampaignPlayer::campaign_mode)
        return;
    start_level(level);
}

void CampaignScreen::start_level(std::uint32_t level)
{
    // A negative index means that there is no current group. Cast to unsigned below, -1 would
    // become 4294967295.
    if (m_chapter < 0 || m_group < 0)
        return;
    m_level_in_progress = std::make_unique<core::LevelID>(std::uint32_t(m_chapter), std::uint32_t(m_group), level);
    start_current_level();
}

void CampaignScreen::start_current_level()
{
    core::CampaignPlayer* p = player();
    if (!m_level_in_progress || !p)
        return;
    p->set_carry_over(false);
    // A mode beyond the records falls back to record 0: with three records, mode 5 resets record 0
    // instead of indexing past the end.
    p->mode_records[p->game_mode < p->mode_records.size() ? p->game_mode : 0].reset();
    // The player keeps an action index for each level, so a level that was left goes on at the
    // action it had reached and not at its first.
    m_action_index = std::uint32_t(p->level_action_index(*m_level_in_progress));
    run_next_action();
}

// Starts the action at m_action_index and returns while its screen runs. The screen's callback
// comes back through advance_action, which raises the index and calls this again, so the level
// moves on in steps driven by the screens. Leaving the loop means that no action remains.
void CampaignScreen::run_next_action()
{
    core::CampaignPlayer* p = player();
    core::SingleSession* s = session();
    if (!m_level_in_progress || !p || !s)
        return;
    const core::LevelID id = *m_level_in_progress;
    const core::Campaign& campaign = s->campaign();
    // The tests go from chapter to group to level, and each one guards the lookup in the next.
    if (id.chapter() >= campaign.num_chapters() || id.group() >= campaign.chapter(id.chapter()).num_groups() ||
        id.level() >= campaign.chapter(id.chapter()).group(id.group()).num_levels()) {
        nelvo::log_error << "The level " << core::to_string(id) << " is not in the campaign" << std::endl;
        // Dropping the level and asking for a refresh brings the map back to its current group;
        // with a level still in progress, no other level's end would ask for it.
        m_level_in_progress.reset();
        m_refresh_pending = true;
        return;
    }
    const core::Campaign::Level& level = campaign.chapter(id.chapter()).group(id.group()).level(id.level());
    while (m_action_index < level.num_actions()) {
        // Stored before the action starts, so an interrupted action is repeated: a level left
        // during action 2 starts again at 2.
        p->set_level_action_index(id, std::int32_t(m_action_index));
        const core::LevelActionDescriptor& action = level.action(m_action_index);
        const core::LevelActionData* data = action.data.get();
        switch (action.type) {
        case core::LevelActionDescriptor::dialog:
            // A skipped dialog opens no screen, so the names it would give the player through
            // add_player_flag are not added.
            if (g_skip_dialogs.value()) {
                ++m_action_index;
                continue;
            }
            run_dialog(static_cast<const core::LevelActionData_Dialog&>(*data));
            return;
        case core::LevelActionDescriptor::scenario_action:
            run_scenario_action(static_cast<const core::LevelActionData_ScenarioAction&>(*data));
            return;
        case core::LevelActionDescriptor::mini_game:
            run_mini_game(static_cast<const core::LevelActionData_MiniGame&>(*data));
            return;
        case core::LevelActionDescriptor::game:
            run_game(static_cast<const core::LevelActionData_Game&>(*data));
            return;
        // All other types are taken for comics and their data is cast without a check, so a new
        // type needs its own case.
        default:
            run_comics(static_cast<const core::LevelActionData_Comics&>(*data));
            return;
        }
    }
    // Every action is done: the level is passed and the map refreshes on
    // the next frame.
    p->store_level_result(id, std::make_shared<core::PlayResult>(0));
    // update_group compares the saved chapter and group with the current ones, so only the level
    // is set to none here. A group taken for new would have its tips and fouls filled again.
    p->group_state.level.set_level(core::LevelID::no_level);
    m_level_in_progress.reset();
    m_refresh_pending = true;
}

// The actions -------------------------------------------------------------------------

quests::QuestHolder* CampaignScreen::find_sub_quest(const std::string& id, const char* kind) const
{
    // The quest is null when no 'q' was found at loading; that ends in the same log line and the
    // same null as an unknown id.
    quests::Quest* q = quest();
    quests::QuestHolder* holder = q ? q->find_sub_quest(id) : nullptr;
    if (!holder)
        nelvo::log_error << "The " << kind << " '" << id << "' names no sub-quest of the quest 'q'; it is skipped"
                         << std::endl;
    return holder;
}

void CampaignScreen::run_dialog(const core::LevelActionData_Dialog& action)
{
    core::CampaignPlayer* p = player();
    const core::LevelID id = *m_level_in_progress;
    const std::uint32_t num_levels = session()->campaign().chapter(id.chapter()).group(id.group()).num_levels();
    // Each need is the index of a level in the same group. While one of them is not passed, the
    // method returns without a screen and without advancing; the stored action index stays on this
    // dialog, and the next start of the level tests the needs again.
    for (std::uint32_t need : action.need_for_open) {
        // A level the group does not hold is never passed.
        if (need >= num_levels || !p->level_state_flag(core::LevelID(id.chapter(), id.group(), need)))
            return;
    }
    quests::QuestHolder* holder = find_sub_quest(action.id, "dialog");
    // Nothing has been pushed yet, so the action is passed over without a pop.
    if (!holder || !is_safe_name(action.background_level, "dialog background level")) {
        advance_action(false);
        return;
    }
    SessionControllerBase* controller = session_controller();
    // The game screen serves as a backdrop and is pushed first, so that it lies under the dialog.
    std::shared_ptr<GameScreen> backdrop = controller->create_game_screen(LevelRef(action.file_path()));
    screen_system()->push_screen(backdrop.get());
    // The callbacks hold the map by address, so the map has to outlive the screens it pushes.
    auto dialog = std::make_shared<fenmoor::QuestDialogScreen>(
        screen_system()->app(), holder, &quests::default_quests_events,
        [this](const std::string& key) { add_player_flag(key); });
    // Two screens were pushed for this action, so one pop is asked for to remove the backdrop left
    // after the dialog. A scenario action has no backdrop and asks for none.
    dialog->set_on_close([this] { advance_action(true); });
    controller->push_modal_screen(dialog);
}

void CampaignScreen::run_scenario_action(const core::LevelActionData_ScenarioAction& action)
{
    quests::QuestHolder* holder = find_sub_quest(action.id, "scenario action");
    if (!holder || !is_safe_name(action.image, "scenario image")) {
        advance_action(false);
        return;
    }
    auto scene = std::make_shared<fenmoor::ScenarioActionScreen>(screen_system()->app(), holder,
                                                                 &quests::default_quests_events, action.image);
    scene->set_on_close([this] { advance_action(false); });
    session_controller()->push_modal_screen(scene);
}

void CampaignScreen::run_mini_game(const core::LevelActionData_MiniGame& action)
{
    // Records the running level in the group state, where resume_saved_level looks for it. Only
    // mini-games and games do this; dialogs, scenario actions and comics do not.
    player()->group_state.level = *m_level_in_progress;
    std::shared_ptr<MiniGameScreen> screen = create_minigame_screen(screen_system(), action.mini_game_type, action.id);
    // A step of the story: no lock or chest opens.
    screen->set_completion_texts("menu/MiniGameComplete");
    screen->set_on_complete([this] { advance_action(false); });
    // Leaving gives up the level but not the stored action index, so the next start returns to
    // this mini-game.
    screen->set_on_exit([this] { abandon_level(false); });
    session_controller()->push_modal_screen(screen);
}

void CampaignScreen::run_game(const core::LevelActionData_Game& action)
{
    player()->group_state.level = *m_level_in_progress;
    if (!is_safe_name(action.fname, "game level")) {
        advance_action(false);
        return;
    }
    std::shared_ptr<GameScreen> game =
        session_controller()->create_game_screen(LevelRef(*m_level_in_progress, action.file_path()));
    // The desktop finish callback is the passed game, and the plain finish callback below is the
    // failed one. Passing and leaving pop the game screen; failing only resets the group and pops
    // nothing.
    game->set_desktop_finish_callback([this] { advance_action(true); });
    game->set_finish_callback([this] { on_level_failed(); });
    game->set_interface_callback([this] { abandon_level(true); });
    screen_system()->push_screen(game.get());
}

void CampaignScreen::run_comics(const core::LevelActionData_Comics& action)
{
    // The screen checks the folder itself: one that leaves the data shows
    // nothing and the step passes at once.
    session_controller()->push_screen(std::make_shared<ComicsScreen>(
        screen_system(), action.images_folder, action.fragments_skin_path, [this] { advance_action(false); }));
}

// The callbacks ---------------------------------------------------------------------

void CampaignScreen::advance_action(bool pop)
{
    // The pop comes first, because run_next_action may push the next action's screen and a later
    // pop would remove that one instead.
    if (pop)
        screen_system()->pop_screen();
    // In a level of three actions, index 2 becomes 3, the loop in run_next_action does not run and
    // the level is stored as passed.
    ++m_action_index;
    run_next_action();
}

void CampaignScreen::abandon_level(bool pop)
{
    // Dropped before the pop, because on_activated refreshes the map only when no level is in
    // progress.
    m_level_in_progress.reset();
    if (core::CampaignPlayer* p = player())
        p->group_state.level.set_level(core::LevelID::no_level);
    if (pop)
        screen_system()->pop_screen();
}

void CampaignScreen::on_level_failed()
{
    core::CampaignPlayer* p = player();
    core::SingleSession* s = session();
    if (!p || !s)
        return;
    // A failure costs the whole group: the state of each of its levels is reset, not just that of
    // the failed one.
    if (m_chapter >= 0 && m_group >= 0) {
        const core::Campaign::Group& group =
            s->campaign().chapter(std::uint32_t(m_chapter)).group(std::uint32_t(m_group));
        for (std::uint32_t l = 0; l < group.num_levels(); ++l)
            p->reset_level_state(core::LevelID(std::uint32_t(m_chapter), std::uint32_t(m_group), l));
    }
    // on_new_group took this copy with the level set to none, so restoring it also clears the
    // saved level along with the tips and fouls used.
    p->group_state = p->group_start_state;
    m_level_in_progress.reset();
    // Autosaves made before the reset no longer match the restored group.
    s->remove_autosaves();
}

void CampaignScreen::add_player_flag(const std::string& name)
{
    if (core::CampaignPlayer* p = player())
        p->add_named_flag(name);
    // Read by on_activated once no level is in progress, to see whether the new name opens another
    // group.
    m_flags_changed = true;
}

// The break menu ----------------------------------------------------------------------

void CampaignScreen::on_back()
{
    SessionControllerBase* controller = session_controller();
    GameBreakScreen* menu = controller->game_break_screen();
    menu->set_on_button([this](GameBreakScreen::ButtonId id) { on_break_menu_button(int(id)); });
    screen_system()->push_modal_screen(menu);
}

void CampaignScreen::on_break_menu_button(int id)
{
    ScreenSystem* system = screen_system();
    // Every button first closes the menu. Then 0 also pops the map beneath it, 2 opens the
    // options, and any other id just returns to the map.
    system->pop_screen();
    if (id == 0) {
        system->pop_screen();
    } else if (id == 2) {
        OptionsScreen* options = session_controller()->options_screen();
        // Whatever the options answer, they close.
        options->set_on_button([system](OptionsScreen::ButtonId) { system->pop_screen(); });
        system->push_modal_screen(options);
    }
}

} // namespace nelvo::brannoc::gui
