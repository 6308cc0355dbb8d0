/*
 * Builds the demo's skin, text, picture, font and sound tables and joins the other writers' rows
 * to most of them. Small constant tables of button types, screens, dialog styles and modal boxes
 * are the common source: the builders walk the same entries and derive paths, ids and file names
 * from them, so names and sizes agree across the tables. Each getter builds its table on the first
 * call, keeps it in a function-local static and returns a reference to it. Row order is this
 * file's rows first, then each writer's in argument order.
 */
#include "tools/make_demo_content/tables.h"
#include "tools/make_demo_content/svg_art.h"

#include "tools/make_demo_content/campaign_map.h"
#include "tools/make_demo_content/editor_content.h"
#include "tools/make_demo_content/dark_level.h"
#include "tools/make_demo_content/four_locks.h"
#include "tools/make_demo_content/minigames.h"
#include "tools/make_demo_content/ghost_content.h"
#include "tools/make_demo_content/interface_content.h"
#include "tools/make_demo_content/lesson_content.h"
#include "tools/make_demo_content/scene_effects.h"
#include "tools/make_demo_content/fairy_content.h"
#include "tools/make_demo_content/scene_view.h"
#include "tools/make_demo_content/tutor_content.h"
#include "tools/make_demo_content/play_modes_group.h"

namespace demo {

namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;

// The states of a skinned button, in the order the toolkit reads them.
const char* const kButtonStates[] = {"normal", "active", "selected", "disabled"};

// The name is the link between tables: "big" yields the skin node menu/buttons/big, the pictures
// gui/buttons/big_normal.png and its siblings, and the id menu/buttons/big/font. Renaming a type
// also means changing the buttons that refer to it.
struct ButtonType {
    const char* name;
    int32_t width, height;
    uint32_t colour;  // the normal state's face
};
const ButtonType kButtonTypes[] = {
    {"big", 220, 48, 0x3A6EA5},
    {"small", 140, 36, 0x4E8A3E},
    {"dialog", 150, 40, 0x8A5A2E},
    {"answer", 480, 30, 0x5A4A8A},
};

// The screens: a full-screen background each, its colours and its buttons
// (suffix, button type, text key below "menu/buttons/", position).
struct Button {
    // Begins with a slash, since it is appended to the screen's node: "menu/main" and "/play" give
    // "menu/main/play".
    const char* suffix;
    // Has to be the name of an entry in kButtonTypes; it is written to the skin as it stands, with
    // no check here.
    const char* type;
    // Needs a matching key in the button list of make_texts, where the caption is. Buttons with
    // the same caption share one key.
    const char* text;
    int32_t x, y;
};
// Rows are filled in by position, so a row with a heading has to spell out the opacity before it,
// even when that is the default 0xFF.
struct Screen {
    const char* node;
    // Becomes the group of the background's picture row; the loading screen uses "Init", the
    // others "Common".
    const char* group;
    uint32_t top, bottom;
    std::vector<Button> buttons;
    // The background's opacity: a screen shown over another lets it through.
    uint8_t alpha = 0xFF;
    // A heading drawn on the background, for screens whose own texts do not
    // say what they are; null for none.
    const char* heading = nullptr;
};

// The table is made on the first call and lives until the program ends, so references and the
// string pointers in it stay valid for the builders that walk it.
const std::vector<Screen>& screens()
{
    static const std::vector<Screen> table = {
        {"menu/loading", "Init", 0x20304A, 0x0A0F18, {}},
        {"menu/main", "Common", 0x2A4060, 0x101822,
         {{"/play", "big", "play", 290, 250},
          {"/options", "big", "options", 290, 310},
          {"/results", "big", "results", 290, 370},
          {"/logoff", "big", "logoff", 290, 430},
          {"/exit", "big", "exit", 290, 490}}},
        {"menu/best-results", "Common", 0x40302A, 0x181010,
         {{"/cancel", "small", "back", 120, 520}, {"/clear", "small", "clear", 540, 520}}, 0xFF, "Best results"},
        {"menu/credits", "Common", 0x2A2A40, 0x101018, {{"/ok", "small", "ok", 330, 530}}},
        {"menu/campaign", "Common", 0x304A2A, 0x101810, {{"/back", "small", "back", 20, 550}}},
        {"menu/comics", "Common", 0x101010, 0x000000, {{"/next", "small", "next", 640, 550}}},
        {"menu/new-player", "Common", 0x2A4048, 0x0E1618,
         {{"/ok", "small", "ok", 250, 400}, {"/cancel", "small", "cancel", 410, 400}}},
        {"menu/select-player", "Common", 0x2A4048, 0x0E1618,
         {{"/ok", "small", "ok", 170, 500},
          {"/new-player", "small", "new_player", 330, 500},
          {"/remove-player", "small", "remove_player", 490, 500}},
         0xFF,
         "Choose a player"},
        {"menu/options-screen", "Common", 0x3A3A3A, 0x141414,
         // The screen never shows Cancel (it applies each change at once):
         // OK stands alone, centred under Credits.
         {{"/ok", "small", "ok", 330, 500}, {"/cancel", "small", "cancel", 410, 500},
          {"/credits", "small", "credits", 330, 440}},
         0xFF,
         "Options"},
        // Over its backdrop level, which shows through.
        {"menu/quest_dialog", "Common", 0x2A2030, 0x100C12, {{"/ok", "dialog", "ok", 325, 520}}, 0xB0},
        {"menu/scenario-action", "Common", 0x202020, 0x080808, {}},
    };
    return table;
}

// The dialog styles: "menu/dialogs/" + type, each a framed box.
struct DialogStyle {
    // Completes "menu/dialogs/" for the skin, the background picture and the title and text fonts.
    const char* type;
    // Used for the skin's dimensions, for centring the box on the screen, for laying out its
    // buttons and for the size of the background picture.
    int32_t width, height;
    uint32_t colour;
};
const DialogStyle kDialogStyles[] = {
    {"question", 420, 240, 0x50607A},
    {"message", 420, 200, 0x607A50},
    {"menu", 360, 320, 0x6A5A7A},
};

// The modal screens of the game: node, dialog style, buttons (suffix, text).
struct Modal {
    const char* node;
    // Compared by content with the types in kDialogStyles; a name not found there falls back to
    // the first style's measurements in make_main_skin.
    const char* style;
    // Suffix below the node, then the caption's key. The two may differ: the break menu's "/exit"
    // shows "main_menu". An empty list is allowed, as for the pause box.
    std::vector<std::pair<const char*, const char*>> buttons;
    // Title and text go to the text table under the node's "/@title" and "/@text".
    const char* title;
    const char* text;
};
// Walked by make_main_skin for the layout and by make_texts for the words, so one entry here gives
// a box both.
const std::vector<Modal>& modals()
{
    static const std::vector<Modal> table = {
        {"menu/wobbin_need_shuffle", "message", {{"/ok", "ok"}}, "No more moves", "The board is shuffled."},
        {"menu/confirm-close-game", "question", {{"/ok", "ok"}, {"/cancel", "cancel"}}, "Quit",
         "Do you really want to quit?"},
        {"menu/confirm-remove-player", "question", {{"/ok", "ok"}, {"/cancel", "cancel"}}, "Remove player",
         "Remove this player and all progress?"},
        {"menu/confirm-remove-results", "question", {{"/ok", "ok"}, {"/cancel", "cancel"}}, "Clear results",
         "Clear the table of best results?"},
        {"menu/continue-saved-game", "menu",
         {{"/load-saved-game", "load_saved_game"}, {"/start-new-game", "start_new_game"}, {"/cancel", "cancel"}},
         "Saved game", "Continue where you left off?"},
        // Over a level and over the campaign map alike: its last button
        // leads back to the main menu.
        {"menu/game-break", "menu", {{"/continue", "continue"}, {"/options", "options"}, {"/exit", "main_menu"}},
         "Menu", "Play on, or back to the main menu."},
        {"menu/game-pause", "message", {}, "Paused", "Click or press space to go on."},
        {"menu/LevelCompleteScreen", "message", {{"/continue", "continue"}}, "Well done", "The level is complete."},
        {"menu/lose-life", "message", {{"/continue", "continue"}}, "Careful", "You lost a life."},
        // A lost level starts its whole group over: the box leads back to the
        // map, where the group's levels, those won too, wait to be played.
        {"menu/mission-failed", "message", {{"/restart", "restart"}}, "Mission failed",
         "Every level of this part starts over."},
        {"menu/select-gamemode", "menu", {{"/campaign", "campaign"}, {"/single", "single"}, {"/back", "back"}},
         "Game mode", "How do you want to play?"},
    };
    return table;
}

// Serves positions and sizes alike: point(220, 48) gives "220,48".
std::string point(int32_t x, int32_t y)
{
    return std::to_string(x) + "," + std::to_string(y);
}

// Decimal channels in the order red, green, blue: 0xFFD040 gives "255,208,64". Anything above the
// low 24 bits is ignored.
std::string rgb(uint32_t colour)
{
    return std::to_string((colour >> 16) & 0xFF) + "," + std::to_string((colour >> 8) & 0xFF) + "," +
           std::to_string(colour & 0xFF);
}

// Scales each channel on its own: above 100 brightens, below 100 darkens. Fractions are cut off
// and results stop at 255, so a channel cannot carry into the next. 0x3A6EA5 at 125 gives
// 0x4889CE. The top byte of the result is zero.
uint32_t lighter(uint32_t colour, int percent)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t c = (colour >> shift) & 0xFF;
        out |= std::min<uint32_t>(255, c * uint32_t(percent) / 100) << shift;
    }
    return out;
}

// Derives the repeated parts from the constant tables, then adds single rows screen by screen.
// Many sizes written here as text have to equal the sizes that make_pictures gives the matching
// pictures, because the two are not computed from one value.
std::vector<SkinRow> make_main_skin()
{
    std::vector<SkinRow> rows;
    auto add = [&rows](std::string path, Attributes attributes) {
        rows.push_back({std::move(path), std::move(attributes)});
    };

    // Button types: size, state sound, and the text colour of each state.
    for (const ButtonType& type : kButtonTypes) {
        const std::string base = std::string("menu/buttons/") + type.name;
        // The %state% in the sound path is written as it stands, not filled in here. The files
        // made for that folder in sound_rows are named button_activated, button_deactivated,
        // button_selected and button_deselected.
        add(base, {{"dimensions", point(type.width, type.height)},
                   {"sound_path", "data/sound/menu/button_%state%"}});
        // One text colour per state, in the order of kButtonStates: normal, active, selected,
        // disabled. Reordering either list alone would give states the wrong colour.
        const uint32_t text[] = {0xFFFFFF, 0xFFF0A0, 0xFFD040, 0x909090};
        for (int i = 0; i < 4; ++i)
            add(base + "/" + kButtonStates[i], {{"color", rgb(text[i])}});
    }
    // Screens: full-screen root controls with their buttons.
    for (const Screen& screen : screens()) {
        // Written for screens without buttons too, such as the loading screen, so each one has a
        // root node that covers the 800 × 600 picture.
        add(screen.node, {{"position", "0,0"}, {"dimensions", "800,600"}});
        for (const Button& button : screen.buttons)
            add(std::string(screen.node) + button.suffix,
                {{"position", point(button.x, button.y)}, {"type", button.type}, {"text_path", button.text}});
    }
    // Dialog styles and the modal screens that use them.
    for (const DialogStyle& style : kDialogStyles) {
        const std::string root = std::string("menu/dialogs/") + style.type;
        // Centres the box on the screen: the question style, 420 × 240, lands at (190, 180).
        add(root, {{"position", point((800 - style.width) / 2, (600 - style.height) / 2)},
                   {"dimensions", point(style.width, style.height)}});
        add(root + "/title", {{"position", "0,16"}, {"color", "255,240,200"}});
        add(root + "/text", {{"color", "240,240,240"}});
    }
    for (const Modal& modal : modals()) {
        // Starts at the first style so the pointer is never null; the loop then moves it to the
        // style the box names. Its width and height are needed below to place the buttons.
        const DialogStyle* style = &kDialogStyles[0];
        for (const DialogStyle& s : kDialogStyles)
            if (std::string(modal.style) == s.type)
                style = &s;
        add(modal.node, {{"type", modal.style}});
        // The text is centred across the whole box, so its box starts at the
        // dialog's left edge.
        add(std::string(modal.node) + "/text", {{"position", "0,70"}});
        // Signed, so the layout below stays in signed arithmetic. With no buttons the loop does
        // not run, and the box gets just its type and text rows.
        const int32_t count = int32_t(modal.buttons.size());
        // A menu stacks its buttons below the text; the others put them in
        // one row at the bottom.
        const bool stacked = std::string(modal.style) == "menu";
        for (int32_t i = 0; i < count; ++i) {
            // A row of 150-wide buttons 20 apart, centred in the box.
            const int32_t row_x = (style->width - (150 * count + 20 * (count - 1))) / 2 + 170 * i;
            // Two buttons in a 420-wide box take 320, so they start at 50 and 220; a single one
            // starts at 135. In the 360-wide menu each stacked button starts at 105.
            const int32_t x = stacked ? (style->width - 150) / 2 : row_x;
            // Stacked buttons sit at 130, 182 and 234; at 40 high the third ends at 274 in a box
            // of 320, and a fourth would end at 326, past its edge. In a row, 56 up from the
            // bottom leaves 16 free below the button.
            const int32_t y = stacked ? 130 + 52 * i : style->height - 56;
            add(std::string(modal.node) + modal.buttons[size_t(i)].first,
                {{"position", point(x, y)}, {"type", "dialog"}, {"text_path", modal.buttons[size_t(i)].second}});
        }
    }
    // The name of the player to be removed has its own line, between the text at 70 and the
    // buttons, which the question style puts at 240 - 56 = 184.
    add("menu/confirm-remove-player/name", {{"position", "0,110"}, {"color", "255,220,120"}});
    add("menu/confirm-remove-player/name/font", {{"id", "menu/fonts/body"}});

    // Main menu: welcome line, logos and the effects' numbers.
    add("menu/main/welcome", {{"position", "400,200"}, {"color", "255,255,200"}});
    add("menu/main/welcome/font", {{"id", "menu/fonts/body"}});
    add("menu/main/publisher", {{"position", "20,500"}, {"id", "menu/main/publisher"}, {"scale", "1.0"}});
    add("menu/main/developer", {{"position", "660,500"}, {"id", "menu/main/developer"}, {"scale", "1.0"}});
    // The row count must fit the strip in make_pictures: the water picture is 160 high, so 4 rows
    // make cells of 40. Changing one without the other would cut the cells in the wrong places.
    add("menu/main/effects/water", {{"position", "0,470"}, {"animation_rows", "4"}, {"animation_time", "1.5"}});
    add("menu/main/effects/owl", {{"position", "700,80"}, {"animation_rows", "3"}, {"animation_time", "0.4"},
                                  {"animation_interval", "3;8"}});
    add("menu/main/effects/spider/spider", {{"position", "60,40"}, {"speed", "40"}, {"animation_dt", "0.2"},
                                            {"animation_interval", "2;6"}});
    add("menu/main/effects/spider/spider_web", {{"position", "70,0"}});
    // The fog strip is 120 high, so its 3 rows are also 40 each.
    add("menu/main/effects/fog", {{"position", "0,430"}, {"animation_rows", "3"}, {"animation_time", "4.0"},
                                  {"additive_draw_mode", "true"}});
    add("menu/main/effects/lamps/animation", {{"rows", "4"}, {"time", "1.0"}});
    add("menu/main/effects/lamps/lamp0", {{"position", "150,180"}, {"scale", "1.0"}});
    add("menu/main/effects/lamps/lamp1", {{"position", "650,180"}, {"scale", "0.5"}});

    // Loading screen: the progress bar revealed from the left.
    add("menu/loading/progress", {{"position", "200,500"}, {"dimensions", "400,24"}});
    // The same 140 × 36 as the gui/loading/continue pictures, which are made for this button apart
    // from the general button types.
    add("menu/loading/continue", {{"position", "330,540"}, {"dimensions", "140,36"}});
    // The level's loading screen: its bar grows as the object pictures are made.
    add("menu/LevelLoadingScreen/progress", {{"position", "200,500"}, {"dimensions", "400,24"}});

    // Best results: the rows' first places and steps.
    add("menu/best-results/name", {{"position", "200,150"}, {"offset", "0,32"}, {"color", "255,255,255"}});
    add("menu/best-results/name/font", {{"id", "menu/fonts/body"}});
    // Starts at the same height as the names and steps by the same 32, so a time stays beside its
    // name: 150, 182, 214 and so on.
    add("menu/best-results/time", {{"position", "520,150"}, {"offset", "0,32"}, {"color", "255,230,160"}});
    add("menu/best-results/time/font", {{"id", "menu/fonts/body"}});
    // The hall of fame's rows while no player has finished the campaign.
    add("menu/best-results/default/player1", {{"time", "1800"}});
    // The names for these default rows come from make_texts under the same paths, so a fourth
    // player needs a row in both places.
    add("menu/best-results/default/player2", {{"time", "3725"}});
    add("menu/best-results/default/player3", {{"time", "7200"}});

    // Campaign map: the prompt and the chosen level's name (the level buttons
    // are campaign_map.cpp's).
    add("menu/campaign/text_choose_level", {{"color", "255,255,220"}});
    add("menu/campaign/text_choose_level/position_center_by_x", {{"position", "400,8"}});
    add("menu/campaign/choosed_level", {{"color", "255,220,120"}});
    add("menu/campaign/choosed_level/position_center_by_x", {{"position", "400,560"}});

    // Comics caption.
    add("menu/comics/text", {{"position", "100,500"}, {"dimensions", "600,60"}, {"color", "255,255,255"}});

    // Quest dialog and scenario scenes.
    add("menu/quest_dialog/talker", {{"position", "60,80"}});
    add("menu/quest_dialog/text", {{"position", "260,100"}, {"dimensions", "480,200"}, {"color", "255,255,255"}});
    add("menu/quest_dialog/buttons_down_line", {{"position", "400,580"}});
    // Next ends at 680 + 96 = 776 and Back starts at 24, so both keep 24 from their side of the
    // 800-wide screen. The size is that of the nav pictures.
    add("menu/quest_dialog/next", {{"position", "680,516"}, {"dimensions", "96,64"}});
    add("menu/quest_dialog/prev", {{"position", "24,516"}, {"dimensions", "96,64"}});
    add("menu/quest_dialog/answer", {{"type", "answer"}});
    // The table the phrase's text and the answers are laid out in: rows of
    // named cells.
    add("menu/quest_dialog/talk_table", {{"position", "260,100"}});
    add("menu/quest_dialog/talk_table/row0", {{"align", "left"}, {"padding", "4"}});
    add("menu/quest_dialog/talk_table/row0/cell0", {{"cn", "text"}});
    add("menu/quest_dialog/talk_table/row1", {{"align", "hcenter"}, {"padding", "4"}});
    add("menu/quest_dialog/talk_table/row1/cell0", {{"cn", "answers"}});
    add("menu/scenario-action/text", {{"position", "100,460"}, {"dimensions", "600,100"}});
    add("menu/scenario-action/next", {{"position", "680,516"}, {"dimensions", "96,64"}});

    // Player screens: the name box, the prompt and the list.
    add("menu/new-player/edit", {{"position", "250,300"}, {"dimensions", "300,32"}});
    add("menu/new-player/edit/text", {{"color", "255,255,255"}});
    add("menu/new-player/edit/hilite", {{"color", "255,200,80"}});
    add("menu/new-player/edit/hilite_text", {{"color", "0,0,0"}});
    add("menu/new-player/edit/background", {{"color", "20,30,40"}});
    add("menu/new-player/edit/border", {{"color", "200,200,200"}});
    add("menu/new-player/text", {{"color", "255,255,220"}, {"position_y", "240"}});
    add("menu/select-player/list-box", {{"position", "250,150"}, {"dimensions", "300,300"}});
    add("menu/select-player/list-box/text", {{"color", "255,255,255"}});
    add("menu/select-player/list-box/hilite", {{"color", "255,230,120"}});
    add("menu/select-player/list-box/select", {{"color", "60,90,140"}});
    add("menu/select-player/list-box/select_text", {{"color", "255,255,255"}});
    // Inside the list box, against its right edge: 280 + 20 is the box's width of 300. Track and
    // thumb pictures are drawn 20 wide to match.
    add("menu/select-player/list-box/scrollbar", {{"position", "280,0"}, {"dimensions", "20,300"}});
    add("menu/select-player/list-box/scrollbar/thumb", {{"dimensions", "20,40"}});

    // Options: sliders, check boxes and their titles.
    add("menu/options-screen/music", {{"position", "350,160"}, {"dimensions", "240,24"}});
    add("menu/options-screen/music/title", {{"position", "200,160"}, {"color", "255,255,255"}});
    add("menu/options-screen/sound", {{"position", "350,210"}, {"dimensions", "240,24"}});
    add("menu/options-screen/sound/title", {{"position", "200,210"}, {"color", "255,255,255"}});
    add("menu/options-screen/measuring-sound", {{"path", "data/sound/menu/measure"}});
    add("menu/options-screen/volumes_titles/font", {{"id", "menu/fonts/body"}});
    add("menu/options-screen/check_boxes_titles", {{"color", "255,255,255"}, {"x", "240"}});
    // The three boxes are 28 square and 40 apart, and their titles begin at x 240, which is 12 to
    // the right of the boxes' edge at 228.
    add("menu/options-screen/full-screen", {{"position", "200,270"}, {"dimensions", "28,28"}});
    add("menu/options-screen/acceleration", {{"position", "200,310"}, {"dimensions", "28,28"}});
    add("menu/options-screen/custom-cursors", {{"position", "200,350"}, {"dimensions", "28,28"}});

    // Tooltip frames.
    for (const char* tooltip : {"menu/tooltip", "menu/tutor/tooltip"}) {
        // Both tooltips get equal measurements here; their pictures and texts differ, and come
        // from the other tables.
        add(tooltip, {{"position", "0,0"}, {"dimensions", "200,60"}});
        add(std::string(tooltip) + "/border", {{"left", "8"}, {"top", "8"}, {"right", "8"}, {"bottom", "8"}});
        add(std::string(tooltip) + "/padding", {{"left", "10"}, {"top", "8"}, {"right", "10"}, {"bottom", "8"}});
        add(std::string(tooltip) + "/text", {{"color", "30,20,10"}});
    }
    // These three append straight to the vector, so their rows stand before those of the writers
    // that main_skin_rows joins on afterwards.
    add_scene_view_skin_rows(rows);
    add_ghost_skin_rows(rows);
    add_fairy_skin_rows(rows);
    return rows;
}

// Some nodes, such as "menu/main" and "menu/comics/text", also occur in the main skin with other
// attributes. The two tables stay separate and have separate getters. The comics fragments' sizes
// match the panel pictures of make_pictures: 340 wide, and 220, 220 and 200 high.
std::vector<SkinRow> make_common_skin()
{
    return {
        {"menu/wave_push_screen_effect",
         {{"fade_time", "0.4"},
          {"segment_height", "8"},
          {"wave_speed", "12.0"},
          {"wave_amplitude_max", "12.0"},
          {"wave_stretching", "0.05"}}},
        {"menu/main", {{"playlist", "data/music/playlist.txt"}, {"playlist_random", "false"}}},
        {"menu/campaign", {{"playlist", "data/music/campaign.txt"}, {"playlist_random", "false"}}},
        {"menu/main/version", {{"position", "0,580"}, {"color", "200,200,200"}}},
        {"menu/main/version/font", {{"id", "menu/fonts/body"}}},
        {"menu/main/effects/title/wind",
         {{"speed_x", "0.05;0.2"}, {"time", "1;3"}, {"dtime", "2;5"}, {"impulse_abs", "0.5;1.5"}, {"width", "0.1;0.3"}}},
        {"menu/main/effects/title/fair", {{"stars_per_sec_per_pixel", "0.05"}}},
        {"menu/main/effects/title/star", {{"animation_rows", "4"}, {"animation_time", "1.0"}}},
        {"menu/comics", {{"position_y", "120"}}},
        {"menu/comics/text", {{"char_appear_speed", "0.03"}}},
        {"menu/comics/start/fragment0", {{"position", "50,50"}, {"dimensions", "340,220"}}},
        {"menu/comics/start/fragment1", {{"position", "410,50"}, {"dimensions", "340,220"}}},
        {"menu/comics/start/fragment2", {{"position", "230,290"}, {"dimensions", "340,200"}}},
    };
}

// Lists the single texts first, then derives the button captions and the modal boxes' words. The
// %name% in the welcome line is left in place for whoever shows it.
std::vector<TextRow> make_texts()
{
    std::vector<TextRow> rows = {
        {"menu/window_name", "Brannoc"},
        {"menu/main/welcome", "Welcome, %name%!"},
        {"menu/best-results/default/player1", "Ada"},
        {"menu/best-results/default/player2", "Bram"},
        {"menu/best-results/default/player3", "Cora"},
        {"menu/campaign/text_choose_level", "Choose a level"},
        {"menu/new-player/text", "Enter your name"},
        {"menu/options-screen/sound", "Sound"},
        {"menu/options-screen/music", "Music"},
        {"menu/options-screen/full-screen", "Full screen"},
        {"menu/options-screen/acceleration_3d", "3D acceleration"},
        {"menu/options-screen/custom_cursors", "Game cursors"},
        {"menu/tooltip/text", "A hint"},
        {"menu/tutor/tooltip/text", "Look closely"},
        {"menu/comics/start/@text0", "Long ago, in a quiet valley..."},
        {"menu/comics/start/@text1", "...a keeper guarded the old house."},
        {"menu/comics/start/@text2", "One night the lights went out."},
    };
    // Each text key used in screens() and modals() needs an entry here. "continue" and
    // "load_saved_game" share the word Continue but are separate keys, so either can be reworded
    // alone.
    const std::pair<const char*, const char*> buttons[] = {
        {"play", "Play"}, {"options", "Options"}, {"results", "Best results"}, {"logoff", "Change player"},
        {"exit", "Exit"}, {"back", "Back"}, {"clear", "Clear"}, {"ok", "OK"}, {"cancel", "Cancel"},
        {"next", "Next"}, {"new_player", "New"}, {"remove_player", "Remove"}, {"credits", "Credits"},
        {"campaign", "Campaign"}, {"single", "Single level"}, {"load_saved_game", "Continue"},
        {"start_new_game", "New game"}, {"continue", "Continue"}, {"restart", "To the map"}, {"main_menu", "Main menu"},
    };
    for (const auto& [key, text] : buttons)
        rows.push_back({std::string("menu/buttons/") + key, text});
    // A box without buttons still gets both rows, as the pause box shows.
    for (const Modal& modal : modals()) {
        rows.push_back({std::string(modal.node) + "/@title", modal.title});
        rows.push_back({std::string(modal.node) + "/@text", modal.text});
    }
    return rows;
}

// A row gives group, id, file, size, two colours and a label, then optionally the opacity, an art
// string and a heading. Rows with an empty group and id are listed for their file alone. Where an
// art string is present it follows the form that art_picture reads.
std::vector<PictureRow> make_pictures()
{
    std::vector<PictureRow> rows;
    for (const Screen& screen : screens()) {
        const std::string node = screen.node;
        // substr(5) cuts off "menu/", so "menu/main" gives gui/backgrounds/main.png. A screen's
        // node therefore has to begin with those five characters. The heading goes in as the value
        // of {TITLE} and so must not contain a bar.
        rows.push_back({screen.group, node + "/background", "gui/backgrounds/" + node.substr(5) + ".png", 800, 600,
                        screen.top, screen.bottom, node, screen.alpha, node == "menu/main" ? "menu_main" : "",
                        screen.heading ? std::string("screen_heading|{TITLE}=") + screen.heading : ""});
    }
    // Brightness per state in the order of kButtonStates: active is lighter than normal, selected
    // darker, disabled darker still. The loading screen's button and the page buttons reuse the
    // list.
    const int percent[] = {100, 125, 80, 55};
    for (const ButtonType& type : kButtonTypes)
        for (int i = 0; i < 4; ++i) {
            const std::string id = std::string("menu/buttons/") + type.name + "/" + kButtonStates[i];
            // The state's face is the lower colour and a version 30 percent lighter the upper one,
            // so the shading follows the state's brightness.
            const uint32_t face = lighter(type.colour, percent[i]);
            rows.push_back({"Common", id, std::string("gui/buttons/") + type.name + "_" + kButtonStates[i] + ".png",
                            type.width, type.height, lighter(face, 130), face, type.name});
        }
    for (const DialogStyle& style : kDialogStyles) {
        const std::string root = std::string("menu/dialogs/") + style.type;
        // The lower colour is half the upper: 0x50607A fades to 0x28303D. The size is the style's
        // own, so background and skin box agree.
        rows.push_back({"Common", root + "/background", std::string("gui/dialogs/") + style.type + ".png",
                        style.width, style.height, style.colour, lighter(style.colour, 50), root});
    }
    // In the "Init" group like the loading screen's background, whereas the level's progress bar
    // below is in "Common".
    rows.push_back({"Init", "menu/loading/progress", "gui/loading/progress.png", 400, 24, 0xE0C040, 0x906010, ""});
    rows.push_back({"Common", "menu/LevelLoadingScreen/progress", "gui/loading/level_progress.png", 400, 24, 0x60C0E0,
                    0x105070, ""});
    // Uses the same base colour as the "big" type but its own size, so these pictures do not come
    // out of the button type loop.
    for (int i = 0; i < 4; ++i)
        rows.push_back({"Init", std::string("menu/loading/continue/") + kButtonStates[i],
                        std::string("gui/loading/continue_") + kButtonStates[i] + ".png", 140, 36,
                        lighter(0x3A6EA5, percent[i] + 30), lighter(0x3A6EA5, percent[i]), "continue"});
    // The zero colours and empty label are placeholders in the row; the art name "badge_publisher"
    // says what to draw. The opacity has to be given to reach that field.
    rows.push_back({"Common", "menu/main/publisher", "gui/logos/publisher.png", 120, 60, 0, 0, "", 0xFF,
                    "badge_publisher"});
    rows.push_back({"Common", "menu/main/developer", "gui/logos/developer.png", 120, 60, 0, 0, "", 0xFF,
                    "badge_developer"});
    // The logos fill the screen, their names drawn in the middle.
    rows.push_back({"", "", "logo/publisher.png", 800, 600, 0, 0, "", 0xFF, "logo_publisher"});
    rows.push_back({"", "", "logo/developer.png", 800, 600, 0, 0, "", 0xFF, "logo_developer"});
    // Controls.
    for (const char* state : {"normal", "active", "selected"}) {
        for (const char* arrow : {"up", "down"})
            rows.push_back({"Common", std::string("menu/select-player/list-box/scrollbar/buttons/") + arrow + "/" + state,
                            std::string("gui/controls/scroll_") + arrow + "_" + state + ".png", 20, 20, 0x808080,
                            0x404040, ""});
        rows.push_back({"Common", std::string("menu/select-player/list-box/scrollbar/thumb_") + state,
                        std::string("gui/controls/scroll_thumb_") + state + ".png", 20, 40, 0xA0A0A0, 0x606060, ""});
    }
    // As high as the scrollbar in the skin, 300, so a change there has to be repeated here.
    rows.push_back({"Common", "menu/select-player/list-box/scrollbar/background", "gui/controls/scroll_track.png", 20,
                    300, 0x303030, 0x202020, ""});
    rows.push_back({"Common", "menu/select-player/list-box/background", "gui/controls/list_box.png", 300, 300,
                    0x1A2A3A, 0x0A1420, "list"});
    rows.push_back({"Common", "menu/new-player/edit/background", "gui/controls/edit_box.png", 300, 32, 0x182430,
                    0x0C1218, ""});
    for (const char* slider : {"music", "sound"}) {
        // Track and thumb share the height of 24 that the skin gives the sliders; each slider has
        // files of its own although the colours are equal.
        rows.push_back({"Common", std::string("menu/options-screen/") + slider + "/track",
                        std::string("gui/controls/slider_track_") + slider + ".png", 240, 24, 0x404040, 0x202020, ""});
        rows.push_back({"Common", std::string("menu/options-screen/") + slider + "/thumb",
                        std::string("gui/controls/slider_thumb_") + slider + ".png", 16, 24, 0xE0E0E0, 0x808080, ""});
    }
    // The first four are unchecked and the last four checked, each half in the order of
    // kButtonStates. The loop below relies on this: i >= 4 means checked and i % 4 is the state.
    const char* const check_states[] = {"normal", "active", "selected", "disabled",
                                        "checked-normal", "checked-active", "checked-selected", "checked-disabled"};
    // A checked box is green and ticked: its state does not rest on colour alone.
    for (const char* box : {"full-screen", "acceleration", "custom-cursors"})
        for (int i = 0; i < 8; ++i) {
            const bool checked = i >= 4;
            // The lower colour runs from 60 to 90 percent of the upper one across the four states.
            // For "checked-selected", i is 6, so 0x50A050 at 80 percent gives 0x408040.
            const uint32_t top = checked ? 0x50A050u : 0x505050u, bottom = lighter(top, 60 + 10 * (i % 4));
            // The id names the box but the file does not: the three boxes refer to the same eight
            // files with the same content, so their drawing must not come to depend on the box.
            rows.push_back({"Common", std::string("menu/options-screen/") + box + "/" + check_states[i],
                            std::string("gui/controls/check_") + check_states[i] + ".png", 28, 28, top, bottom, "",
                            0xFF,
                            "check_box|{TOP}=" + hex_rgb(top) + "|{BOTTOM}=" + hex_rgb(bottom) +
                                "|{TICK}=" + (checked ? "1" : "0")});
        }
    // The page buttons of the quest dialog and the scenario scene are bare
    // pictures (the screens write no caption on them): an arrow on each tells
    // Next from Back.
    const uint32_t arrows[] = {0xF4E4C0, 0xFFF4D8, 0xFFD870, 0x9A8E7A};
    for (const char* nav : {"next", "prev"}) {
        const bool next = std::string(nav) == "next";
        for (const char* screen : {"menu/quest_dialog/", "menu/scenario-action/"}) {
            // The scenario scene has just a next button in the skin, so no pictures are listed for
            // a way back.
            if (std::string(screen) == "menu/scenario-action/" && !next)
                continue;
            for (int i = 0; i < 4; ++i) {
                const uint32_t top = lighter(0x806040, percent[i] + 20), bottom = lighter(0x806040, percent[i]);
                // The file name leaves out the screen, so the next buttons of the dialog and the
                // scene share their four files. The colours and art depend on direction and state
                // alone, which keeps the repeated rows equal.
                rows.push_back({"Common", std::string(screen) + nav + "/" + kButtonStates[i],
                                std::string("gui/controls/") + nav + "_" + kButtonStates[i] + ".png", 96, 64, top,
                                bottom, next ? "Next" : "Back", 0xFF,
                                "nav_button|{TOP}=" + hex_rgb(top) + "|{BOTTOM}=" + hex_rgb(bottom) + "|{ARROW}=" +
                                    hex_rgb(arrows[i]) + "|{WAY}=" + (next ? "1" : "-1")});
            }
        }
    }
    rows.push_back({"Common", "menu/tooltip", "gui/controls/tooltip.png", 64, 64, 0xF0E0B0, 0xC0A870, ""});
    rows.push_back({"Common", "menu/tutor/tooltip", "gui/controls/tutor_tooltip.png", 64, 64, 0xE0F0B0, 0xA8C070, ""});
    // Quest talkers and chapter backgrounds, comics and scenario pictures.
    rows.push_back({"Common", "root/quests/talkers/keeper", "gui/talkers/keeper.png", 160, 200, 0x705040, 0x302018,
                    "", 0xFF, "talker|{COAT}=#4a3a5a|{HAIR}=#d8d8d8|{SKIN}=#e8c0a0"});
    // Drawn from the same "talker" source as the keeper, with other colours for coat, hair and
    // skin.
    rows.push_back({"Common", "root/quests/talkers/anna", "gui/talkers/anna.png", 160, 200, 0x705040, 0x302018, "",
                    0xFF, "talker|{COAT}=#3a7a5a|{HAIR}=#8a4a1a|{SKIN}=#f0d0b0"});
    for (int chapter = 0; chapter < 2; ++chapter)
        rows.push_back({"", "", "gui/backgrounds/chapter" + std::to_string(chapter) + ".png", 800, 600,
                        chapter ? 0x40302Au : 0x2A4030u, 0x101010, "", 0xFF,
                        std::string("chapter_map|{LAND}=") + (chapter ? "#8a6a3a" : "#4a8a3a")});
    // The third panel is 200 high to fit its fragment in the common skin. Adding 0x101010 per step
    // lightens the upper colour without a carry between channels: the third gets 0x806850.
    for (int i = 0; i < 3; ++i)
        rows.push_back({"", "", "gui/comics/start/image" + std::to_string(i) + ".png", 340, i == 2 ? 200 : 220,
                        0x604830 + uint32_t(i) * 0x101010, 0x201810, "", 0xFF, comics_art(i)});
    rows.push_back({"", "", "gui/scenario/bridge.png", 800, 600, 0x303848, 0x101014, "", 0xFF, "scenario_bridge"});
    // The main menu's scenery strips (cells stacked downwards, as many as
    // the skin's rows say) and the static pictures around the buttons.
    const struct {
        // Serves as both file name and art name: "owl_eyes" is written to
        // gui/effects/mainmenu/owl_eyes.png and drawn from the source of that name.
        const char* name;
        // For a strip this is the height of its cells together: the owl's 60 pixels hold the 3
        // rows its skin entry states, 20 each.
        int32_t width, height;
        uint32_t top, bottom;
    } scenery[] = {
        {"water", 800, 160, 0x305878, 0x183048},  {"fog", 800, 120, 0x607080, 0x303840},
        {"owl_eyes", 40, 60, 0xF0E040, 0x806010}, {"spider_normal", 24, 24, 0x302020, 0x100808},
        {"spider_up", 24, 24, 0x403030, 0x100808}, {"spider_down", 24, 24, 0x302030, 0x080810},
        {"spider_web", 4, 120, 0xC0C0C0, 0x808080}, {"lamp_lighting", 64, 256, 0xFFE080, 0x805010},
        {"bridge_car", 160, 100, 0x504030, 0x201810}, {"tree", 140, 220, 0x2A4A2A, 0x101A10},
    };
    for (const auto& item : scenery)
        rows.push_back({"", "", std::string("gui/effects/mainmenu/") + item.name + ".png", item.width, item.height,
                        item.top, item.bottom, "", 0xFF, item.name});
    for (const char* bracket : {"main-menu-bracket-left", "main-menu-bracket-right", "campaign-bracket-left",
                                "campaign-bracket-right"})
        rows.push_back({"", "", std::string("gui/buttons/") + bracket + ".png", 16, 48, 0xE0C060, 0x806020, ""});
    rows.push_back({"", "", "gui/backgrounds/credits-background.png", 800, 600, 0x282838, 0x0C0C14, "", 0xFF,
                    "credits"});
    rows.push_back({"", "", "gui/backgrounds/campaign-first-plane.png", 800, 80, 0x203020, 0x101810, ""});
    return rows;
}

} // namespace

// A table with the rows of the other writers' tables after its own, in order.
// One writer per line below keeps parallel additions apart.
template <class Row, class... More>
std::vector<Row> joined(std::vector<Row> rows, More... more)
{
    (rows.insert(rows.end(), more.begin(), more.end()), ...);
    // The fold above appends from left to right, so rows keep the order of the arguments; with no
    // further tables it does nothing. The tables are taken by value, so the writers' own vectors
    // are left alone.
    return rows;
}

// The language does not fix the order in which the writers below are called, just the order in
// which joined appends their rows. A writer must therefore not rely on another having run first.
const std::vector<SkinRow>& main_skin_rows()
{
    static const std::vector<SkinRow> rows = joined(make_main_skin(),
                                                    minigame_skin_rows(),
                                                    campaign_skin_rows(),
                                                    scene_effect_skin_rows(),
                                                    interface_skin_rows(),
                                                    play_modes_skin_rows(),
                                                    tutor_skin_rows(),
                                                    editor_skin_rows(),
                                                    dark_level_skin_rows());
    return rows;
}

// Fewer writers add to this table than to the main skin; one that needs both has a separate
// function for each, as the minigames and the campaign do.
const std::vector<SkinRow>& common_skin_rows()
{
    static const std::vector<SkinRow> rows = joined(make_common_skin(),
                                                    minigame_common_skin_rows(),
                                                    lesson_common_skin_rows(),
                                                    campaign_common_skin_rows());
    return rows;
}

// Holds this file's texts first. A caption for a button or box defined here belongs in make_texts;
// the other writers bring the words for their own nodes.
const std::vector<TextRow>& text_rows()
{
    static const std::vector<TextRow> rows = joined(make_texts(),
                                                    minigame_text_rows(),
                                                    scene_effect_text_rows(),
                                                    four_locks_text_rows(),
                                                    play_modes_text_rows(),
                                                    interface_text_rows(),
                                                    lesson_text_rows(),
                                                    editor_text_rows(),
                                                    dark_level_text_rows(),
                                                    campaign_text_rows());
    return rows;
}

// Later code that draws over a file listed here, as the star pictures of scene_effects.cpp do,
// depends on these rows having been written first.
const std::vector<PictureRow>& picture_rows()
{
    static const std::vector<PictureRow> rows = joined(make_pictures(),
                                                       minigame_picture_rows(),
                                                       scene_effect_picture_rows(),
                                                       play_modes_picture_rows(),
                                                       tutor_picture_rows(),
                                                       lesson_picture_rows(),
                                                       editor_picture_rows(),
                                                       dark_level_picture_rows(),
                                                       campaign_picture_rows());
    return rows;
}

// Collects the ids that share a face, size and weight under one font, so that a font is described
// once however many nodes use it. The ids of button types and dialog styles are derived from their
// tables, so a new type or style gets its fonts without a change here.
const std::vector<FontRow>& font_rows()
{
    static const std::vector<FontRow> rows = [] {
        std::vector<FontRow> fonts;
        FontRow body{"body-12", 12, false, 0, {"menu/fonts/body", "DebugFont", "root/quests/font"}};
        // Starts without ids; the loop over the button types below fills them in.
        FontRow bold{"bold-14", 14, true, 0, {}};
        FontRow title{"title-24", 24, true, 2, {"menu/fonts/title"}};
        for (const ButtonType& type : kButtonTypes)
            bold.ids.push_back(std::string("menu/buttons/") + type.name + "/font");
        for (const DialogStyle& style : kDialogStyles) {
            // A dialog style takes two fonts: its title the large bold face, its text the body
            // face.
            title.ids.push_back(std::string("menu/dialogs/") + style.type + "/title/font");
            body.ids.push_back(std::string("menu/dialogs/") + style.type + "/text/font");
        }
        // These nodes are named one by one, and some ids end in "/font" while others are the node
        // itself, so the ending cannot be added by rule.
        for (const char* id : {"menu/main/version/font", "menu/select-player/list-box/font", "menu/new-player/edit/font",
                               "menu/tooltip/font", "menu/tutor/tooltip/font", "menu/campaign/text_choose_level",
                               "menu/campaign/choosed_level", "menu/new-player/text", "menu/comics/text/font",
                               "menu/options-screen/volumes_titles/font", "menu/options-screen/check_boxes_titles/font"})
            body.ids.push_back(id);
        // The in-game interface: the tasks list and the clock.
        for (const char* id : {"menu/game/interface/tasks_list/elements_font", "menu/game/interface/time/font"})
            body.ids.push_back(id);
        title.ids.push_back("menu/game/interface/tasks_list/title_font");
        // The editor's panel is 220 pixels wide: its fields, lists and
        // labels take a smaller size of the face, so that their entries fit.
        FontRow small{"small-10", 10, false, 0, editor_font_ids()};
        // The rows are copied here, so ids have to be added before this point; a later push_back
        // on body, bold or title would not reach the table.
        fonts.push_back(body);
        fonts.push_back(bold);
        fonts.push_back(title);
        fonts.push_back(small);
        return fonts;
    }();
    return rows;
}

// The row type is spelled out because a bare braced list would not let the template deduce it. The
// notes are frequencies in Hz, as melody takes them, followed by the length of each: the menu
// music has 12 notes of 0.3 s, 3.6 s in all.
const std::vector<SoundRow>& sound_rows()
{
    static const std::vector<SoundRow> rows = joined(std::vector<SoundRow>{
        {"Common", "sound/menu/button_activated.wav", {880}, 0.06},
        {"Common", "sound/menu/button_deactivated.wav", {660}, 0.05},
        {"Common", "sound/menu/button_selected.wav", {990, 1320}, 0.05},
        {"Common", "sound/menu/button_deselected.wav", {1320, 990}, 0.05},
        {"Common", "sound/menu/measure.wav", {523.25, 659.25, 783.99}, 0.08},
        {"Common", "gui/sound/level_button_activated.wav", {784}, 0.06},
        {"Common", "gui/sound/level_button_deactivated.wav", {587}, 0.05},
        {"Common", "gui/sound/level_button_selected.wav", {988, 1175}, 0.05},
        {"Common", "gui/sound/level_button_deselected.wav", {1175, 988}, 0.05},
        // The level's own sounds, found on disk by name when they play.
        {"", "sound/game/start_level.wav", {392.0, 523.25, 659.25}, 0.1},
        {"", "sound/game/game_level_complete_0.wav", {523.25, 659.25, 783.99, 1046.5}, 0.12},
        {"", "sound/game/game_level_complete_1.wav", {587.33, 739.99, 880.0, 1174.66}, 0.12},
        {"", "sound/game/game_level_complete_2.wav", {659.25, 830.61, 987.77, 1318.51}, 0.12},
        {"", "sound/game/game_level_failed.wav", {392.0, 349.23, 311.13, 261.63}, 0.15},
        {"", "music/menu.ogg", {261.63, 329.63, 392.0, 523.25, 392.0, 329.63, 293.66, 349.23, 440.0, 349.23, 293.66, 246.94}, 0.3},
        {"", "music/campaign.ogg", {220.0, 261.63, 329.63, 261.63, 196.0, 246.94, 293.66, 246.94, 174.61, 220.0, 261.63, 220.0}, 0.3},
    },
        minigame_sound_rows(),
        scene_effect_sound_rows(),
        tutor_sound_rows());
    return rows;
}

// The main menu and its five buttons, written out by hand. They have to match the node and
// suffixes in screens(), so renaming a main menu button means changing its path here as well.
const std::vector<std::string>& probe_paths()
{
    static const std::vector<std::string> paths = {
        "menu/main", "menu/main/play", "menu/main/options", "menu/main/results", "menu/main/logoff", "menu/main/exit",
    };
    return paths;
}

} // namespace demo
