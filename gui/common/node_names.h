/*
 * Keeps one compile-time path string for each skin node, so that code reading the skin shares a
 * single spelling. The constants are inline: the units that include this header refer to the same
 * arrays, and no source file has to define them. The wave transition, for instance, passes one of
 * them with a value name such as "fade_time" to the common skin. The paths mix hyphens,
 * underscores and capitals, so a path cannot be derived from its constant's name.
 */
#pragma once
// The skin nodes of the game's screens; each screen's controls and texts are
// found below its node ("menu/main" + "/play").
namespace nelvo::brannoc::gui {

inline constexpr char node_best_results[] = "menu/best-results";
inline constexpr char node_campaign[] = "menu/campaign";
inline constexpr char node_comics[] = "menu/comics";
inline constexpr char node_credits[] = "menu/credits";
// Holds numbers instead of controls: WavePushScreenEffect reads fade_time, segment_height,
// wave_speed, wave_amplitude_max and wave_stretching from this node when it is constructed.
inline constexpr char node_wave_push_screen_effect[] = "menu/wave_push_screen_effect";
inline constexpr char node_wobbin_need_shuffle[] = "menu/wobbin_need_shuffle";
inline constexpr char node_confirm_close_game[] = "menu/confirm-close-game";
inline constexpr char node_confirm_remove_player[] = "menu/confirm-remove-player";
inline constexpr char node_confirm_remove_results[] = "menu/confirm-remove-results";
inline constexpr char node_continue_saved_game[] = "menu/continue-saved-game";
inline constexpr char node_game_break[] = "menu/game-break";
inline constexpr char node_game_pause[] = "menu/game-pause";
inline constexpr char node_level_complete[] = "menu/LevelCompleteScreen";
inline constexpr char node_lose_life[] = "menu/lose-life";
inline constexpr char node_mission_failed[] = "menu/mission-failed";
inline constexpr char node_level_loading[] = "menu/LevelLoadingScreen";
inline constexpr char node_game[] = "menu/game";
// Lies below node_game's path, which is written out again here, so a change to "menu/game" has to
// be repeated.
inline constexpr char node_game_interface[] = "menu/game/interface";
inline constexpr char node_game_fairy[] = "menu/game/fairy";
inline constexpr char node_empty_screen[] = "menu/empty_screen";
inline constexpr char node_tutor_tooltip[] = "menu/tutor/tooltip";
inline constexpr char node_main_menu[] = "menu/main";
inline constexpr char node_new_player[] = "menu/new-player";
inline constexpr char node_select_player[] = "menu/select-player";
inline constexpr char node_options[] = "menu/options-screen";
inline constexpr char node_quest_dialog[] = "menu/quest_dialog";
inline constexpr char node_scenario_action[] = "menu/scenario-action";
inline constexpr char node_select_game_mode[] = "menu/select-gamemode";
// The prefix of the dialog styles.
inline constexpr char node_dialogs_prefix[] = "menu/dialogs/";
inline constexpr char node_editor_interface[] = "menu/editor-interface";
// Screens whose node their creator names.
inline constexpr char node_logo[] = "menu/logo";
inline constexpr char node_loading[] = "menu/loading";

} // namespace nelvo::brannoc::gui
