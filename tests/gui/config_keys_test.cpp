// A start from no configuration files writes every key the game's units
// register, each with its default, into the application or the user file.
#include "nelvo/brisko/config.h"
#include "nelvo/brisko/config_value.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace config_keys_test {

namespace {

// Replaces the two shared configuration trees with an empty document, lets the registered values
// fill in their defaults, saves both and reads the results into fresh trees. A hand-written table
// then says which of the two files must hold each key and with what text. The trees are global to
// the test program, so the fixture saves their contents before the test and loads them back
// afterwards. The order matters: the trees must be emptied and their values reloaded before the
// save, or settings left from earlier would be written instead of defaults.
struct Key {
    // Section and attribute in one path: "screen/@lx" is looked up as attribute lx of the element
    // screen.
    const char* key;
    // Picks the tree that is searched: true for the user file, false for the application file. A
    // key saved to the other file counts as missing.
    bool user;
    // The default as it stands in the file, so spelling counts: a whole number has no decimal
    // point ("1", not "1.0") and a colour keeps its spaces ("0; 0; 0").
    const char* text;
};

// Every key of the game's tables, by hand: a float keeps 7 significant
// digits (6.2831855 is stored as the float 6.28318548...).
const Key keys[] = {
        {"data/@path", false, "Data/"},
        {"screen/@full_screen", true, "true"},
        {"screen/@acceleration_3d", true, "true"},
        {"screen/@custom_cursors", true, "true"},
        {"sound/@volume", true, "50"},
        {"music/@volume", true, "50"},
        {"screen/@lx", false, "800"},
        {"screen/@ly", false, "600"},
        {"data/@music_playlist", false, "Data/Music/playlist.txt"},
        {"music/@fadein_speed", false, "0.01"},
        {"music/@fadeout_speed", false, "0.01"},
        {"debug/@open_all_levels", false, "false"},
        {"levels/@dir", false, "data/logic/levels"},
        {"debug/@skip_dialogs", false, "false"},
        {"debug/@start_chapter_index", false, "0"},
        {"debug/@start_group_index", false, "0"},
        {"debug/@cheating", false, "false"},
        {"debug/@draw_control_rect", false, "false"},
        {"debug/@skip_comics", false, "false"},
        {"loading_screen/@close_auto", false, "true"},
        {"loading_screen/@loading_tick", false, "10"},
        {"debug/@skip_logo", false, "false"},
        {"debug/@open_single_mode", false, "false"},
        {"new_player_screen/@name_max_width", false, "100"},
        {"debug/@show_all_medals", false, "false"},
        {"fairy/@appear_interval_min", false, "10"},
        {"fairy/@appear_interval_max", false, "15"},
        {"game/@camera_speed", false, "100"},
        {"game/@scrolling_zone_width", false, "200"},
        {"game/@ghost_kick_time", false, "0.5"},
        {"debug/@draw_stats", false, "false"},
        {"debug/@draw_shapes", false, "false"},
        {"debug/@draw_shapes_rects", false, "false"},
        {"debug/@draw_level_name", false, "false"},
        {"draw/@dyn_obj_in_separate_window__dark_alpha", false, "150"},
        {"bonuses/@speed_rotation", false, "6.283185"},
        {"bonuses/@high_speed_bonus_increment", false, "20"},
        {"game/@foul_dtime", false, "30"},
        {"editor/@place_radius", false, "3"},
        {"debug/@play_open_obj", false, "false"},
        {"render/@bonusfall_shadow_offset0_x", false, "1"},
        {"render/@bonusfall_shadow_offset0_y", false, "1"},
        {"render/@bonusfall_shadow_offset1_x", false, "10"},
        {"render/@bonusfall_shadow_offset1_y", false, "10"},
        {"render/@bonusfall_shadow_speed", false, "10"},
        {"game/@ghost_disappearing_time", false, "1"},
        {"tutor/@teach_time_interval_min", false, "10"},
        {"bad_clicks/@click_error", false, "2"},
        {"bad_clicks/@error_for_foul", false, "5"},
        {"tutor_lesson_dyn_obj/@time_to_teach", false, "15"},
        {"tutor/@remind_interval", false, "3"},
        {"tutor_lesson_ghosts/@time_to_teach", false, "90"},
        {"tutor_lesson_time/@time_to_teach", false, "30"},
        {"tutor_lesson_tip/@time_to_teach", false, "10"},
        {"tutor_lesson_tip/@remind_interval", false, "180"},
        {"effect_tip/@stars_interval", false, "1"},
        {"effect_tip/@star_life_time", false, "1"},
        {"effect_tip/@star_speed", false, "50"},
        {"effect_tip/@speed_dispersion", false, "0.4"},
        {"effect_tip/@stars_num_max", false, "200"},
        {"effect_take_obj/@stars_interval", false, "1"},
        {"effect_take_obj/@star_life_time", false, "1"},
        {"effect_take_obj/@stars_num_max", false, "200"},
        {"effect_take_obj/@alpha_speed", false, "255"},
        {"effect_open_obj/@stars_interval", false, "1"},
        {"effect_open_obj/@star_life_time", false, "1"},
        {"effect_open_obj/@star_life_time_dispersion", false, "0.1"},
        {"effect_open_obj/@star_scale_dispersion", false, "0.1"},
        {"effect_open_obj/@stars_num_max", false, "200"},
        {"effect_open_obj/@star_speed", false, "50"},
        {"effect_open_obj/@speed_dispersion", false, "0.4"},
        {"effect_open_obj/@friction", false, "0"},
        {"effect_open_obj/@gravitation", false, "0"},
        {"effect_open_obj/@stars_inside_rate", false, "0.01"},
        {"effect_open_obj/@stars_inside_time_creation", false, "0"},
        {"effect_open_obj/@star_inside_life_time", false, "1"},
        {"effect_open_obj/@star_inside_life_time_dispersion", false, "0.1"},
        {"effect_open_obj/@star_inside_scale_dispersion", false, "0.1"},
        {"effect_open_obj/@stars_contour_time_creation", false, "0"},
        {"fairy/@disappear_interval_min", false, "20"},
        {"fairy/@disappear_interval_max", false, "30"},
        {"fairy/@tip_progress_inc", false, "0.25"},
        {"fairy/@alpha_threshold", false, "100"},
        {"game/@ghost_click_damage", false, "0.1001"},
        {"game/@ghost_alpha_threshold", false, "100"},
        {"game/@ghost_time_k", false, "3"},
        {"game/@ghost_damage__speed_k_max", false, "2"},
        {"game/@ghost_damage__time_speed_k_max", false, "1"},
        {"game/@ghost_damage__time_accel", false, "0.5"},
        {"game/@contour_color", false, "0; 0; 0"},
        {"game/@contour_width", false, "4"},
        {"debug/@draw_image_visible_box", false, "false"},
        {"game-tips_lights/@tips_lights_num", false, "3"},
        {"game-tips_lights/@tips_lights_dtime", false, "1"},
        {"debug/@draw_images_contours", false, "false"},
        {"game_interface/@clock_speed_max", false, "5"},
        {"game/@task_contour_color", false, "0; 0; 0"},
        {"campaign_screen/@draw_level_dynamic_shine", false, "false"},
        {"Lighting/@software_lighting_color_threshold", false, "30"},
        {"game/@auto_mission_complete", false, "true"},
        {"wobbin/@time_for_hint", false, "30"},
};

// Guards the global trees: whatever the test loads into them is undone in the destructor, which
// runs even when an ASSERT leaves the test body early.
class FreshConfiguration : public testing::Test {
protected:
    // Runs before the test body, while both trees still hold what earlier code left in them.
    FreshConfiguration()
    {
        nelvo::brisko::app_config().save(saved / "app.xml");
        nelvo::brisko::user_config().save(saved / "user.xml");
    }
    // Reads back the two files the constructor wrote. The member "saved" is destroyed only after
    // this body, so the folder is still there.
    ~FreshConfiguration() override
    {
        restore(nelvo::brisko::app_config(), saved / "app.xml");
        restore(nelvo::brisko::user_config(), saved / "user.xml");
    }
    // Takes both steps a tree needs: load replaces the document, load_values then passes it on to
    // the registered values. With the first step alone, the values would keep the defaults this
    // test gave them.
    static void restore(nelvo::brisko::Config& tree, const std::string& file)
    {
        tree.load(file);
        tree.load_values();
    }

    // Holds the two backups and the test's own files. Their names must stay distinct, since
    // overwriting app.xml or user.xml would spoil the restore.
    testing_support::TempDir saved;
};

// The check runs from the table to the files: a key that is in a file but not in the table goes
// unnoticed, so a newly registered key needs a row of its own.
TEST_F(FreshConfiguration, EveryKeyIsWrittenWithItsDefault)
{
    const std::string empty = saved / "empty.xml";
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the load below opens the file. The root has no children, which leaves no key to be
    // found.
    std::ofstream(empty) << "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root/>\n";
    // Both trees are emptied before either is saved, so neither file can carry a setting from
    // before the test.
    for (nelvo::brisko::Config* tree : {&nelvo::brisko::app_config(), &nelvo::brisko::user_config()}) {
        tree->load(empty);
        tree->load_values();
    }
    // What a save writes, read back as the next start reads it.
    nelvo::brisko::app_config().save(saved / "written_app.xml");
    nelvo::brisko::user_config().save(saved / "written_user.xml");
    // Fresh trees, apart from the global ones, so that what they return comes from the written
    // files and not from values still in memory.
    nelvo::brisko::Config app;
    nelvo::brisko::Config user;
    // Without a readable file each row below would fail, so the test stops here instead.
    ASSERT_TRUE(app.load(saved / "written_app.xml"));
    ASSERT_TRUE(user.load(saved / "written_user.xml"));
    for (const Key& k : keys) {
        // For example, "sound/@volume" has user set and is sought in written_user.xml, while
        // "screen/@lx" is sought in written_app.xml.
        const nelvo::brisko::Config& tree = k.user ? user : app;
        EXPECT_TRUE(tree.exists(k.key)) << k.key;
        // The fallback is a text no row expects, so an absent key cannot pass for one with a
        // matching default.
        EXPECT_EQ(tree.get(k.key, "<missing>"), k.text) << k.key;
    }
}

} // namespace

} // namespace config_keys_test
