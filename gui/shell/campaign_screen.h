#pragma once
// The campaign map: the current chapter's background and a button for every
// level of the current group the player has not passed yet. A level is a
// list of actions (dialogs, scenario scenes, mini-games, games, comics) and
// the map runs them one after the other: it pushes each action's screen with
// a callback that runs the next action, and once the list is done records
// the level as passed and refreshes itself on the next frame. The current
// group is the first one whose choice names the player holds and that still
// has a level to play, so the answers given in the quest dialogs choose the
// campaign's branch. When no group is left the campaign ends: the play time
// goes to the best results, the progress starts over and the best results
// are shown.
//
//     auto* map = controller->campaign_screen(resume, false);
//     system->push_screen(map);   // resume: continues the saved level at once
//
// The quest data ("dialogs.xml" of the levels folder) is read once per
// process, by the first map built.
#include "gui/common/basic_screen.h"

#include "Core/level_id.h"
#include "gui/shell/level_button.h"
#include "nelvo/brisko/image_text_push_button.h"
#include "nelvo/brisko/text_spot.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vivra {
class Image;
}

namespace nelvo::brisko::quests {
class Quest;
class QuestHolder;
class QuestsHolder;
class QuestsEvents;
} // namespace nelvo::brisko::quests

namespace nelvo::brannoc::core {
class CampaignPlayer;
class LevelActionData_Comics;
class LevelActionData_Dialog;
class LevelActionData_Game;
class LevelActionData_MiniGame;
class LevelActionData_ScenarioAction;
class SingleSession;
} // namespace nelvo::brannoc::core

namespace nelvo::brannoc::gui {

class CampaignScreen : public BasicScreen {
public:
    CampaignScreen(ScreenSystem* system, bool resume);
    ~CampaignScreen() override;

    // Whether the map was opened to continue the saved level at once.
    bool resume() const { return m_resume; }

    // The callbacks handed to the actions' screens.
    // Pops the top screen when pop is set, then runs the level's next action.
    void advance_action(bool pop);
    // The level stops (its stored action index stays, so the next start
    // resumes there); pops the top screen when pop is set.
    void abandon_level(bool pop);
    void add_player_flag(const std::string& name);
    // The group starts over: its levels' states cleared, the group record
    // taken back from the group's start, the autosaves removed.
    void on_level_failed();
    // 0 exit (the map goes too), 1 continue, 2 the options.
    void on_break_menu_button(int id);
    // A level button: starts the level, in campaign mode only.
    void on_level_button(unsigned level);
    void on_back();

    // The skin node of the level's button on chapter's map: the button<n>
    // whose "id" is the button id; empty (with an error record) when none.
    std::string level_button_skin_path(std::uint32_t chapter, const std::string& button_id) const;

    nelvo::brisko::ImageTextPushButton& back_button() { return m_back; }

    // The map's state.
    const core::LevelID* level_in_progress() const { return m_level_in_progress.get(); }
    std::uint32_t action_index() const { return m_action_index; }
    std::int32_t chapter() const { return m_chapter; }
    std::int32_t group() const { return m_group; }
    float overlay_alpha() const { return m_overlay_alpha; }
    const std::shared_ptr<Vivra::Image>& background() const { return m_background; }
    // The levels shown on the map, in order, with their buttons and skin nodes.
    struct MapLevel {
        std::uint32_t index;
        std::string button_id;
        std::string skin_path;
        std::shared_ptr<LevelButton> button;
    };
    const std::vector<MapLevel>& map_levels() const { return m_map_levels; }
    // The name of the level whose button is under the pointer.
    const nelvo::brisko::TextSpot& chosen_level_text() const { return m_chosen_level_text; }

    // The process-wide quest data: the holder and its quest "q" (null when
    // the file has none).
    static nelvo::brisko::quests::QuestsHolder& quests();
    static nelvo::brisko::quests::Quest* quest();
    // Forgets the loaded quests and the written profile report, as at the
    // start of the process. For tests.
    static void reset_process_state_for_testing();

protected:
    void on_activated() override;
    void on_calculate() override;
    void on_escape() override;
    void on_screen_control_draw(Vivra::Graphics* g) override;

private:
    core::SingleSession* session() const;
    core::CampaignPlayer* player() const;

    // The map.
    bool find_current_group(std::int32_t& chapter, std::int32_t& group) const;
    // False when no group is left: the campaign ended.
    bool update_group();
    // Continues the saved level; false when the profile's level is none of
    // the campaign's.
    bool resume_saved_level();
    std::shared_ptr<Vivra::Image> get_background() const;
    void on_new_group();
    void add_campaign_result();
    void rebuild_level_buttons();
    void create_level_button(std::uint32_t level);
    void cheat_completed_levels();
    void log_completed_levels();
    void update_chosen_level_text();
    void place_centered(nelvo::brisko::TextSpot& spot, const std::string& center_path);

    // The level's actions.
    void start_level(std::uint32_t level);
    void start_current_level();
    void run_next_action();
    void run_dialog(const core::LevelActionData_Dialog& action);
    void run_scenario_action(const core::LevelActionData_ScenarioAction& action);
    void run_mini_game(const core::LevelActionData_MiniGame& action);
    void run_game(const core::LevelActionData_Game& action);
    void run_comics(const core::LevelActionData_Comics& action);
    // The sub-quest of quest "q" named id; null, with an error naming the id,
    // when there is none.
    nelvo::brisko::quests::QuestHolder* find_sub_quest(const std::string& id, const char* kind) const;
    // Whether a name from the campaign file may be joined below its folder;
    // logged when it may not.
    static bool is_safe_name(const std::string& name, const char* what);

    bool m_resume;
    nelvo::brisko::ImageTextPushButton m_back;
    // The shown levels and their glowing buttons, in level order.
    std::vector<MapLevel> m_map_levels;
    std::unique_ptr<core::LevelID> m_level_in_progress;
    std::uint32_t m_action_index = 0;
    std::int32_t m_chapter = -1;
    std::int32_t m_group = -1;
    std::shared_ptr<Vivra::Image> m_background;
    bool m_refresh_pending = false;
    bool m_flags_changed = false;
    float m_overlay_alpha = 255.0f;
    nelvo::brisko::TextSpot m_choose_level_text;
    nelvo::brisko::TextSpot m_chosen_level_text;
};

} // namespace nelvo::brannoc::gui
