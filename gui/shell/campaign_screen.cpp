// The campaign map: its construction, the current group, the shown levels and
// the drawing. The running of a level's actions is in campaign_actions.cpp.
#include "gui/shell/campaign_screen.h"

#include "gui/config_keys.h"
#include "gui/data_folder.h"
#include "gui/game_app.h"
#include "gui/common/modal_screens.h"
#include "gui/shell/best_results_screen.h"
#include "gui/screen_system.h"
#include "gui/session_controller.h"

#include "Core/campaign.h"
#include "Core/campaign_player.h"
#include "nelvo/path.h"
#include "Core/profiles.h"
#include "Core/quests.h"
#include "Core/results.h"
#include "Core/session.h"
#include "Core/settings.h"
#include "logic/content_warnings.h"
#include "engine/graphics/Graphics.h"
#include "engine/images/Image.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/codepage.h"
#include "nelvo/log.h"
#include "nelvo/profiler.h"

#include <string>

namespace nelvo::brannoc::gui {

namespace quests = nelvo::brisko::quests;

namespace {

const std::string kNode = "menu/campaign";

// What the campaign unit keeps for the whole process.
struct ProcessState {
    // Set by the first map built in the process; later maps reuse the holder and do not read the
    // dialogs again.
    bool quests_loaded = false;
    std::unique_ptr<quests::QuestsHolder> holder = std::make_unique<quests::QuestsHolder>();
    // Found through holder, so the two have to be replaced together.
    quests::Quest* quest = nullptr;
    // True until the first map is drawn, so the profiler report is written once per process.
    bool profile_report = true;
};

ProcessState& process_state()
{
    // Built at first use, so it does not depend on the order in which globals are initialised.
    static ProcessState state;
    return state;
}

nelvo::brisko::Skin& main_skin() { return *nelvo::brisko::skin(); }

} // namespace

quests::QuestsHolder& CampaignScreen::quests() { return *process_state().holder; }
quests::Quest* CampaignScreen::quest() { return process_state().quest; }

// Replaces the old holder and destroys it, so no map and no result of quests() or quest() may stay
// in use across this call.
void CampaignScreen::reset_process_state_for_testing() { process_state() = ProcessState(); }

CampaignScreen::CampaignScreen(ScreenSystem* system, bool resume)
    : BasicScreen(system, kNode), m_resume(resume), m_back(control(), kNode + "/back")
{
    m_back.set_action([this] { on_back(); });

    ProcessState& state = process_state();
    if (!state.quests_loaded) {
        nelvo::ProfileScope scope("quests::init", false, false);
        state.holder->load(core::levels_folder() + "/dialogs.xml");
        state.quests_loaded = true;
        state.quest = state.holder->find_quest("q");
        // Puts the texts into quests that are already loaded, so it has to follow load().
        quests::QuestsHolder::load_texts(nelvo::brisko::skin_texts_file(), "menu/dialogs", *state.holder);
    }
    // A map opened to resume starts hidden, since the saved level's own screen is to come up at
    // once. resume_saved_level shows it when the campaign lacks that level, and otherwise the next
    // activation does.
    if (m_resume)
        hide();

    nelvo::brisko::Skin& skin = main_skin();
    const std::string prompt = kNode + "/text_choose_level";
    m_choose_level_text.set_font(skin.font_at(prompt + "/font"));
    m_choose_level_text.set_color(skin.color(prompt));
    m_choose_level_text.set_text(skin.text(prompt));
    // This text is fixed, so it is placed once. The chosen level's text changes, and
    // update_chosen_level_text places it whenever it sets a name.
    place_centered(m_choose_level_text, prompt + "/position_center_by_x");

    const std::string chosen = kNode + "/choosed_level";
    m_chosen_level_text.set_font(skin.font_at(chosen + "/font"));
    m_chosen_level_text.set_color(skin.color(chosen));
}

CampaignScreen::~CampaignScreen() = default;

// Null without a controller or when the session is not a single-player one; callers test for it or
// run after a method that has.
core::SingleSession* CampaignScreen::session() const
{
    SessionControllerBase* controller = session_controller();
    return controller ? dynamic_cast<core::SingleSession*>(controller->session()) : nullptr;
}

core::CampaignPlayer* CampaignScreen::player() const
{
    core::SingleSession* s = session();
    std::shared_ptr<core::Profile> profile = s ? s->current_profile() : nullptr;
    // The local shared pointer ends here, so the raw pointer lives only as long as the profile
    // keeps its player. It is fetched anew on each call and should not be stored, which also lets
    // the map follow a change of profile.
    return profile ? profile->campaign_player().get() : nullptr;
}

void CampaignScreen::place_centered(nelvo::brisko::TextSpot& spot, const std::string& center_path)
{
    // The spot first gets the whole 800 by 600 area, so an earlier, narrower size does not limit
    // the text, and its size is updated before the width is read. The skin's point is the centre
    // in x but the top in y: a point of (400, 100) and a width of 120 put the spot at (340, 100).
    spot.set_dimensions({800, 600});
    spot.update_size();
    const nelvo::math::Point2<int> at = main_skin().position(center_path);
    spot.set_position({at.x - spot.dimensions().width / 2, at.y});
}

// Activation and frames -------------------------------------------------------

void CampaignScreen::on_activated()
{
    nelvo::ProfileScope scope("CampaignScreen::on_activated()", false, false);
    BasicScreen::on_activated();
    if (!m_resume)
        set_visible(true);
    // Done before any search for the group, so the levels marked here already count as passed in
    // it.
    if (logic::cheating.value())
        cheat_completed_levels();

    bool resumed = false;
    // Cleared before the attempt, so only the first activation resumes, whether it succeeds or
    // not.
    if (m_resume) {
        m_resume = false;
        resumed = resume_saved_level();
    }
    // With a level in progress the map is just passing between two of its actions, so the group
    // and the music are left alone.
    if (!resumed && !m_level_in_progress) {
        m_refresh_pending = true;
        if (GameApp* app = screen_system()->app())
            app->set_menu_playlist("data/music/campaign.txt", true);
    }
    // Names given in a dialog may open a group that comes first. The map is
    // activated between a dialog's close and the push of its level's next
    // action: the level runs its remaining actions first (a second level
    // started there would run beside it), and only a group that changed
    // starts its first level (the same group's would be played again, and
    // its dialog would restart it once more, for ever).
    if (m_flags_changed && !m_level_in_progress) {
        // Cleared only here, so names given while a level runs are kept for the first activation
        // after it ends.
        m_flags_changed = false;
        const std::int32_t chapter = m_chapter;
        const std::int32_t group = m_group;
        // update_group answers false when the campaign is complete and the map has been popped,
        // and then nothing may start. A move from group 1 to group 2 starts level 0 of group 2.
        if (update_group() && m_group >= 0 && (m_chapter != chapter || m_group != group))
            start_level(0);
    }
    log_completed_levels();
}

bool CampaignScreen::resume_saved_level()
{
    core::CampaignPlayer* p = player();
    core::SingleSession* s = session();
    if (!p || !s)
        return false;
    const core::LevelID saved = p->group_state.level;
    const core::Campaign& campaign = s->campaign();
    // The saved level comes from the profiles file: one the campaign does
    // not hold cannot be run.
    const bool inside = saved.chapter() < campaign.num_chapters() &&
                        saved.group() < campaign.chapter(saved.chapter()).num_groups() &&
                        saved.level() < campaign.chapter(saved.chapter()).group(saved.group()).num_levels();
    if (!inside) {
        nelvo::log_error << "The saved level " << core::to_string(saved)
                         << " is not in the campaign; the map shows its current group" << std::endl;
        p->group_state.level.set_level(core::LevelID::no_level);
        set_visible(true);
        return false;
    }
    m_level_in_progress = std::make_unique<core::LevelID>(saved);
    m_chapter = std::int32_t(saved.chapter());
    m_group = std::int32_t(saved.group());
    m_action_index = std::uint32_t(p->level_action_index(saved));
    // Called directly and not through start_current_level, which would clear the carry-over and
    // the record of the game mode; a resumed level keeps both.
    run_next_action();
    return true;
}

// Stores a result for each level ahead of the configured place. With chapter 1 and group 2
// configured, these are all levels of chapter 0 and those of groups 0 and 1 in chapter 1, so the
// search for the current group passes them over.
void CampaignScreen::cheat_completed_levels()
{
    core::CampaignPlayer* p = player();
    core::SingleSession* s = session();
    if (!p || !s)
        return;
    const core::Campaign& campaign = s->campaign();
    const std::uint32_t last_chapter = g_start_chapter_index.value();
    const std::uint32_t groups_of_last = g_start_group_index.value();
    // Indices beyond the campaign are skipped.
    for (std::uint32_t c = 0; c <= last_chapter && c < campaign.num_chapters(); ++c) {
        const core::Campaign::Chapter& chapter = campaign.chapter(c);
        const std::uint32_t groups = c == last_chapter ? groups_of_last : chapter.num_groups();
        for (std::uint32_t g = 0; g < groups && g < chapter.num_groups(); ++g)
            for (std::uint32_t l = 0; l < chapter.group(g).num_levels(); ++l)
                p->store_level_result(core::LevelID(c, g, l), std::make_shared<core::PlayResult>(0));
    }
}

void CampaignScreen::on_calculate()
{
    nelvo::ProfileScope scope("CampaignScreen::on_calculate()", false, false);
    BasicScreen::on_calculate();
    GameApp* app = screen_system()->app();
    // Scaled by 0.001, so a step of 16 becomes 0.016. Without an application the step is zero and
    // nothing moves or fades.
    const float dt = app ? float(app->step_time()) * 0.001f : 0.0f;
    // The rebuild destroys the level buttons, so requests wait for a frame and are not carried out
    // inside the button action that may have led to them.
    if (m_refresh_pending) {
        m_refresh_pending = false;
        if (update_group())
            rebuild_level_buttons();
    }
    for (const MapLevel& level : m_map_levels)
        level.button->update(dt);
    // Chapter 0 keeps the overlay at its full strength. In other chapters it loses 127.5 a second,
    // so an alpha of 255 is gone after two seconds, and the clamp keeps it from going negative.
    if (m_chapter != 0) {
        m_overlay_alpha -= dt * 127.5f;
        if (m_overlay_alpha < 0.0f)
            m_overlay_alpha = 0.0f;
    }
    update_chosen_level_text();
}

void CampaignScreen::update_chosen_level_text()
{
    // Blanked every frame, so no name stays once no button is active. Of several active buttons
    // the first gives the text.
    m_chosen_level_text.set_text(std::u16string());
    for (const MapLevel& level : m_map_levels) {
        if (!level.button->is_active())
            continue;
        m_chosen_level_text.set_text(main_skin().text(kNode + "/levels/" + level.button->image_name()));
        place_centered(m_chosen_level_text, kNode + "/choosed_level/position_center_by_x");
        break;
    }
}

void CampaignScreen::on_escape() { screen_system()->pop_screen(); }

// The current group --------------------------------------------------------------

bool CampaignScreen::find_current_group(std::int32_t& chapter, std::int32_t& group) const
{
    // Finds the first group in campaign order that is open and still holds a level not passed. A
    // group is open when the player has all the names in its choices: with "a" and "b" required
    // and only "a" given it is skipped, and one without choices is open from the start. A group
    // without levels is never chosen. Both results stay -1 when the answer is false.
    chapter = -1;
    group = -1;
    core::CampaignPlayer* p = player();
    core::SingleSession* s = session();
    if (!p || !s)
        return false;
    const core::Campaign& campaign = s->campaign();
    for (std::uint32_t c = 0; c < campaign.num_chapters(); ++c) {
        const core::Campaign::Chapter& ch = campaign.chapter(c);
        for (std::uint32_t g = 0; g < ch.num_groups(); ++g) {
            const core::Campaign::Group& gr = ch.group(g);
            bool open = true;
            for (const std::string& name : gr.choices)
                open = open && p->has_named_flag(name);
            if (!open)
                continue;
            for (std::uint32_t l = 0; l < gr.num_levels(); ++l) {
                if (!p->level_state_flag(core::LevelID(c, g, l))) {
                    chapter = std::int32_t(c);
                    group = std::int32_t(g);
                    return true;
                }
            }
        }
    }
    return false;
}

namespace {

bool holds_a_level(const core::Campaign& campaign)
{
    for (std::uint32_t c = 0; c < campaign.num_chapters(); ++c) {
        const core::Campaign::Chapter& chapter = campaign.chapter(c);
        for (std::uint32_t g = 0; g < chapter.num_groups(); ++g) {
            if (chapter.group(g).num_levels() > 0)
                return true;
        }
    }
    return false;
}

} // namespace

bool CampaignScreen::update_group()
{
    core::CampaignPlayer* p = player();
    core::SingleSession* s = session();
    // Tested before the search, because find_current_group also answers false without a player or
    // a session, and that would be taken for a completed campaign.
    if (!p || !s)
        return false;
    std::int32_t chapter = -1;
    std::int32_t group = -1;
    if (find_current_group(chapter, group)) {
        m_chapter = chapter;
        m_group = group;
        // Chosen by m_chapter, so it has to follow the assignment above.
        m_background = get_background();
        const core::LevelID& saved = p->group_state.level;
        // The player is already in this group, so the tips, the fouls and the autosaves stay as
        // they are. Only a change of group goes on to on_new_group.
        if (saved.chapter() == std::uint32_t(chapter) && saved.group() == std::uint32_t(group))
            return true;
        on_new_group();
        return true;
    }
    // The campaign is complete. One that holds no level at all (a content
    // mistake, which its reader logs) was never played: the player's
    // progress, autosaves and the best results stay as they were for the
    // campaign the player was playing.
    if (holds_a_level(s->campaign())) {
        // Comes before reset_progress, because the result is read from the time in the player's
        // group state.
        add_campaign_result();
        s->remove_autosaves();
        p->reset_progress();
    }
    ScreenSystem* system = screen_system();
    // The map goes before the results come, so closing the results leads to the screen that was
    // under the map.
    system->pop_screen();
    if (SessionControllerBase* controller = session_controller())
        system->push_modal_screen(controller->best_results_screen());
    return false;
}

std::shared_ptr<Vivra::Image> CampaignScreen::get_background() const
{
    nelvo::ProfileScope scope("CampaignScreen::get_background()", false, false);
    core::SingleSession* s = session();
    // A null picture is allowed: drawing leaves the background out.
    if (!s || m_chapter < 0)
        return nullptr;
    const std::string& name = s->campaign().chapter(std::uint32_t(m_chapter)).background;
    if (!is_safe_name(name, "chapter background"))
        return nullptr;
    std::string file = data_folder();
    // The slash is added only where it is missing, and an empty folder stays empty: "data" leads
    // to "data/Gui/backgrounds/" and "" to "Gui/backgrounds/".
    if (!file.empty() && file.back() != '/')
        file += '/';
    file += "Gui/backgrounds/" + name;
    std::shared_ptr<Vivra::Image> image = main_skin().image_file(file, true);
    // The map still works over the plain panel; nothing else says why.
    if (!image)
        logic::warn_content_once("The picture '" + file + "' cannot be loaded: the campaign map of chapter " +
                                 std::to_string(m_chapter) + " has no background");
    return image;
}

// Sets up the player's state for a group just entered. It makes no checks of its own: update_group
// has tested the player and the session and set m_chapter and m_group before the call.
void CampaignScreen::on_new_group()
{
    nelvo::ProfileScope scope("CampaignScreen::on_new_group()", false, false);
    core::CampaignPlayer* p = player();
    core::SingleSession* s = session();
    const core::Campaign::Group& group = s->campaign().chapter(std::uint32_t(m_chapter)).group(std::uint32_t(m_group));
    // With the chapter and group recorded, the next update_group sees the same group and does not
    // come here again.
    p->group_state.level = core::LevelID(std::uint32_t(m_chapter), std::uint32_t(m_group), core::LevelID::no_level);
    p->group_state.num_tips = group.num_tips;
    p->group_state.num_fouls = group.num_fouls;
    // Copied after the level, tips and fouls are set, since on_level_failed goes back to exactly
    // this state.
    p->group_start_state = p->group_state;
    m_level_in_progress.reset();
    s->remove_autosaves();
}

// Relies on update_group having tested the player and the session.
void CampaignScreen::add_campaign_result()
{
    core::CampaignPlayer* p = player();
    core::SingleSession* s = session();
    const std::shared_ptr<core::Profile> profile = s->current_profile();
    const auto seconds = std::int32_t(p->group_state.time);
    s->add_best_result(core::ResultEntry(profile ? profile->name() : std::string(),
                                         std::make_shared<core::PlayResult>(seconds)));
}

void CampaignScreen::rebuild_level_buttons()
{
    // Cleared before the checks, so that no button of an earlier group survives when there is no
    // current one.
    m_map_levels.clear();
    core::SingleSession* s = session();
    if (!s || m_chapter < 0 || m_group < 0)
        return;
    const core::Campaign::Group& group = s->campaign().chapter(std::uint32_t(m_chapter)).group(std::uint32_t(m_group));
    for (std::uint32_t level = 0; level < group.num_levels(); ++level)
        create_level_button(level);
}

void CampaignScreen::create_level_button(std::uint32_t level)
{
    core::CampaignPlayer* p = player();
    const core::LevelID id(std::uint32_t(m_chapter), std::uint32_t(m_group), level);
    // A passed level gets no button, so the list can be shorter than the group. Each entry
    // therefore stores its level number, and a position in the list must not be used as one.
    if (p->level_state_flag(id))
        return;
    const core::Campaign::Level& data =
        session()->campaign().chapter(id.chapter()).group(id.group()).level(level);
    const std::string skin_path = level_button_skin_path(id.chapter(), data.level_button_id);
    auto button = std::make_shared<LevelButton>(control(), skin_path, data.level_button_id);
    // Captures the level by value, as the parameter is gone by the time the button is pressed.
    button->set_action([this, level] { on_level_button(level); });
    button->set_enabled(true);
    button->set_active(true);
    m_map_levels.push_back({level, data.level_button_id, skin_path, std::move(button)});
}

std::string CampaignScreen::level_button_skin_path(std::uint32_t chapter, const std::string& button_id) const
{
    const nelvo::brisko::Skin& skin = main_skin();
    const std::string base = kNode + "/level-button/chapter" + std::to_string(chapter) + "/button";
    // The skin's buttons have to be numbered from 0 without a gap, because the search ends at the
    // first number that has no id. With button0 and button2 alone, button2 is never reached.
    for (std::uint32_t n = 0;; ++n) {
        const std::string path = base + std::to_string(n);
        if (!skin.value_exist(path + "/@id"))
            break;
        if (skin.string_value(path, "id") == button_id)
            return path;
    }
    nelvo::log_error << "Could not find button_skin_path for chapter = " << chapter << " button_id = " << button_id
                     << std::endl;
    return std::string();
}

void CampaignScreen::log_completed_levels()
{
    core::CampaignPlayer* p = player();
    core::SingleSession* s = session();
    if (!p || !s)
        return;
    // The log's 8-bit text is the system code page.
    nelvo::log_info << nelvo::narrow(u"Пройденные уровни:") << std::endl;
    const core::Campaign& campaign = s->campaign();
    for (std::uint32_t c = 0; c < campaign.num_chapters(); ++c)
        for (std::uint32_t g = 0; g < campaign.chapter(c).num_groups(); ++g)
            for (std::uint32_t l = 0; l < campaign.chapter(c).group(g).num_levels(); ++l) {
                const core::LevelID id(c, g, l);
                if (!p->level_state_flag(id))
                    continue;
                nelvo::log_info << '\t' << nelvo::narrow(u"Уровень ") << core::to_string(id)
                                << nelvo::narrow(u" пройден за время: ") << p->level_state_value(id) << std::endl;
            }
}

// Drawing ---------------------------------------------------------------------------

void CampaignScreen::on_screen_control_draw(Vivra::Graphics* g)
{
    ProcessState& state = process_state();
    // Written at the first draw, by which time the scopes of construction and activation have been
    // measured.
    if (state.profile_report) {
        nelvo::Profiler::write_report(0);
        state.profile_report = false;
    }
    if (m_background)
        g->DrawImage(m_background.get(), 0, 0);
    for (const MapLevel& level : m_map_levels)
        level.button->draw_button(g);

    nelvo::brisko::Skin& skin = main_skin();
    // Drawn after the level buttons, so it lies over them, while the texts painted later stay on
    // top.
    if (m_overlay_alpha != 0.0f) {
        const std::shared_ptr<Vivra::Image> overlay =
            skin.image_file("data\\Gui\\Backgrounds\\campaign-first-plane", false);
        // The bottom edge of the picture sits on the bottom of the screen: with a screen height of
        // 600 and a picture 150 high, it starts at 450.
        if (overlay)
            g->destImage->Blit(overlay.get(), 0, logic::screen_ly.value() - overlay->CelHeight(),
                               Vivra::IntRect(0, 0, overlay->Width(), overlay->Height()),
                               Vivra::Color(255, 255, 255, int(m_overlay_alpha)), 0);
    }
    m_choose_level_text.paint(g);
    m_chosen_level_text.paint(g);

    const nelvo::math::Point2<int> at = m_back.position();
    const nelvo::math::Dimensions2<int> size = m_back.dimensions();
    if (m_back.is_active()) {
        const auto left = skin.image_file("data\\Gui\\Buttons\\campaign-bracket-left", false);
        const auto right = skin.image_file("data\\Gui\\Buttons\\campaign-bracket-right", false);
        // The left bracket's height sets the line for both: a button at y 500 and 40 high with a
        // bracket 60 high gives 500 + (40 - 60) / 2 = 490. The left one ends where the button
        // begins, and the right one starts where it ends.
        const int y = at.y + (size.height - (left ? left->CelHeight() : 0)) / 2;
        if (left)
            g->DrawImage(left.get(), at.x - left->CelWidth(), y);
        if (right)
            g->DrawImage(right.get(), at.x + size.width, y);
    }
    if (g_draw_control_rect.value()) {
        g->SetColor(Vivra::Color(255, 255, 255));
        g->DrawRect(at.x, at.y, size.width, size.height);
    }
}

// Names from the campaign's data are joined to folder paths, so one that leads out of its folder
// is refused and logged. The callers then pass over the action or go without the picture. The
// second argument serves only the log line.
bool CampaignScreen::is_safe_name(const std::string& name, const char* what)
{
    if (nelvo::is_contained_name(name))
        return true;
    nelvo::log_error << "The campaign's " << what << " '" << name << "' leaves its folder; it is not used"
                     << std::endl;
    return false;
}

} // namespace nelvo::brannoc::gui
