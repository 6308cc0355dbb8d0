// The logic data: the campaign with every kind of level action, the quests
// its dialogs name, the mini-game list, the object descriptions with their
// pictures, and two levels of each play mode with their companions.
#include "tools/make_demo_content/content.h"
#include "tools/make_demo_content/dark_level.h"
#include "tools/make_demo_content/four_locks.h"
#include "tools/make_demo_content/level_companion.h"
#include "tools/make_demo_content/minigames.h"
#include "tools/make_demo_content/play_modes_group.h"
#include "tools/make_demo_content/probes.h"

#include "Core/objs_data_reader.h"
#include "Core/settings.h"
#include "logic/Game.h"
#include "nelvo/brisko/config.h"
#include "nelvo/brisko/xml_path_map.h"
#include "logic/game_action.h"
#include "logic/game_creator.h"
#include "logic/material_obj.h"
#include "logic/mission.h"
#include "logic/level_marking.h"
#include "logic/place.h"
#include "tools/make_demo_content/output.h"
#include "tools/make_demo_content/pictures.h"
#include "tools/make_demo_content/scene_effects.h"
#include "tools/make_demo_content/svg_art.h"

#include <list>
#include <stdexcept>
#include <string>
#include <vector>

namespace demo {

namespace {

const char kXml1251[] = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n";
// The key of the objects found with one click (no part to attach, no
// animation): the levels of the campaign's opening group hold only those.
const char kPlain[] = "plain";
const char kXmlUtf8[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
const std::string kLevels = "data/logic/levels/";

// The objects to find: name, title key, keys, picture colour.
struct ObjectRow {
    const char* name;
    const char* title;
    std::vector<const char*> keys;
    uint32_t colour;
};
const std::vector<ObjectRow>& objects()
{
    static const std::vector<ObjectRow> rows = {
        {"cup", "titles/cup", {"kitchen"}, 0xC04040},
        {"plate", "titles/plate", {"kitchen"}, 0xE0E0E0},
        // One group key each: an object that fitted both groups of the
        // search by keys could be taken for one and leave the other short.
        {"spoon", "titles/spoon", {"metal"}, 0xB0B0C0},
        {"kettle", "titles/kettle", {"kitchen"}, 0x707080},
        {"book", "titles/book", {}, 0x805030},
        {"rose", "titles/rose", {}, 0xE03060},
        {"lamp", "titles/lamp", {"metal"}, 0xE0C040},
        {"key", "titles/key", {"metal"}, 0xC0A020},
        {"feather", "titles/feather", {}, 0xF0F0D0},
        {"apple", "titles/apple", {"kitchen"}, 0x40B040},
        {"bell", "titles/bell", {"metal"}, 0xD0A040},
        {"hat", "titles/hat", {}, 0x303060},
    };
    return rows;
}

void write_objects(Output& out)
{
    std::string text = std::string(kXml1251) + "<objects>\n";
    for (size_t i = 0; i < objects().size(); ++i) {
        const ObjectRow& row = objects()[i];
        std::string keys;
        for (size_t k = 0; k < row.keys.size(); ++k)
            keys += " key" + std::to_string(k) + "=\"" + row.keys[k] + "\"";
        // Every object that is found with one click carries kPlain.
        keys += " key" + std::to_string(row.keys.size()) + "=\"" + kPlain + "\"";
        text += "  <obj" + std::to_string(i) + ">\n    <name value=\"" + row.name +
                "\"/>\n    <randomable value=\"true\"/>\n    <presentation file_name=\"" + row.name +
                ".png\" title_key=\"" + row.title + "\"" + keys + "/>\n  </obj" + std::to_string(i) + ">\n";
    }
    // The candlestick's flame: a picture of its own, never chosen.
    text += "  <obj" + std::to_string(objects().size()) +
            ">\n    <name value=\"candle_fire\"/>\n    <randomable value=\"false\"/>\n"
            "    <presentation file_name=\"candle_fire.png\" title_key=\"titles/candlestick\" num_rows=\"4\""
            " play_time=\"0.6\" additive=\"true\" junction_point=\"4;14\"/>\n  </obj" +
            std::to_string(objects().size()) + ">\n";
    text += light_igniter_objects(objects().size() + 1);
    text += dark_level_objects(objects().size() + 2);
    // The candlestick's part: an item the player carries to it, never drawn
    // at random (an item is never a task).
    text += "  <obj" + std::to_string(objects().size() + 3) +
            ">\n    <name value=\"candle\"/>\n    <item value=\"true\"/>\n    <randomable value=\"false\"/>\n"
            "    <presentation file_name=\"candle.png\" title_key=\"titles/candle\"/>\n  </obj" +
            std::to_string(objects().size() + 3) + ">\n";
    text += "</objects>\n";
    out.write("data/logic/objects/static.xml", text);

    out.write("data/logic/objects/animated.xml",
              std::string(kXml1251) +
                  // Never drawn at random: it is not a one-click object, so
                  // it fits no place of the opening levels, and the level
                  // editor's check refuses a level whose pool holds an object
                  // that fits none of its free places.
                  "<animated>\n  <obj0>\n    <name value=\"clock\"/>\n    <randomable value=\"false\"/>\n"
                  "    <AnimatedObj>\n      <state0 animation_time=\"2\">\n"
                  "        <presentation file_name=\"clock.png\" title_key=\"titles/clock\" key0=\"metal\"/>\n"
                  "        <animation file_name=\"clock_anim.png\" num_rows=\"4\" play_time=\"2\"/>\n"
                  "      </state0>\n      <state1>\n"
                  "        <presentation file_name=\"clock.png\" title_key=\"titles/clock\"/>\n"
                  "      </state1>\n    </AnimatedObj>\n  </obj0>\n</animated>\n");
    out.write("data/logic/objects/compound.xml",
              std::string(kXml1251) +
                  // Never drawn at random: its complete look, which the search
                  // by image would ask for, needs its part, and no level draws
                  // a part (an item) at random.
                  "<compound>\n  <obj0>\n    <name value=\"candlestick\"/>\n    <randomable value=\"false\"/>\n"
                  "    <CompoundObj>\n      <presentation file_name=\"candlestick.png\" title_key=\"titles/candlestick\"/>\n"
                  "      <state0 item_obj_name=\"candle\">\n"
                  "        <presentation file_name=\"candlestick_lit.png\" title_key=\"titles/candlestick\">\n"
                  "          <light_source fire_presentation=\"candle_fire.png\" fire_point=\"20;8\""
                  " turn_off_available=\"true\" turn_on_obj_key=\"fire\"/>\n"
                  "        </presentation>\n"
                  "      </state0>\n    </CompoundObj>\n  </obj0>\n</compound>\n");
    out.write("data/gui/objects/shadows/shadows.xml",
              std::string(kXml1251) + "<shadows>\n  <obj0 file_name=\"shadow_round.png\" junction_point=\"16;6\"/>\n"
                                      "</shadows>\n");

    // Pictures: each object drawn with its own shadow on a transparent
    // field, 40 × 40 (the clock's animation a strip of four).
    for (const ObjectRow& row : objects()) {
        Picture picture = art_picture(row.name, kObjectSide, kObjectSide);
        out.write_png(std::string("data/gui/objects/") + row.name + ".png", *picture);
        // The search by image's icon (found as "Representations/Icons/"): the
        // object on a light tile.
        Picture icon = art_picture("icon_tile", 40, 40);
        draw_over(*icon, *picture, 0, 0);
        out.write_png(std::string("data/gui/objects/representations/icons/") + row.name + ".png", *icon);
    }
    out.write_png("data/gui/objects/clock.png", *art_picture("clock", kObjectSide, kObjectSide));
    // The animation turns the minute hand a quarter a frame.
    const std::string clock = art_source("clock");
    const std::string still_hand = "rotate(0 20 19)";
    const std::size_t hand = clock.find(still_hand);
    if (hand == std::string::npos)
        throw std::runtime_error("clock.svg: no minute hand to turn");
    Picture anim = blank(kObjectSide, 4 * kObjectSide);
    for (int frame = 0; frame < 4; ++frame) {
        std::string turned = clock;
        turned.replace(hand, still_hand.size(), "rotate(" + std::to_string(90 * frame) + " 20 19)");
        draw_over(*anim, *render_svg(turned, kObjectSide, kObjectSide), 0, kObjectSide * frame);
    }
    out.write_png("data/gui/objects/clock_anim.png", *anim);
    // Completed, the candlestick holds the white candle, whose wick (20, 8)
    // takes the flame: four cells of 8 × 16 flickering about their junction
    // (4, 14).
    out.write_png("data/gui/objects/candlestick.png", *art_picture("candlestick", kObjectSide, kObjectSide));
    out.write_png("data/gui/objects/candlestick_lit.png", *art_picture("candlestick_lit", kObjectSide, kObjectSide));
    out.write_png("data/gui/objects/candle.png", *art_picture("candle", kObjectSide, kObjectSide));
    out.write_png("data/gui/objects/candle_fire.png", *art_picture("candle_fire", 8, 64));
    out.write_png("data/gui/objects/shadows/shadow_round.png", *art_picture("shadow_round", 32, 12));
}

// An object a level always holds, on a place of its own; inside a chest
// (a dynamic object of two states, closed and open) the place is hidden
// while the chest is closed.
struct FixedObject {
    int x, y;
    const char* name;
    const char* chest = nullptr;  // the chest's id, or none
};

// A level: its play parameters, its windows and planes (and any objects the
// level lays out itself), its places as (x, y, key) rows, and the places of
// the objects it always holds.
struct LevelRow {
    std::string name;
    std::string play_params;  // the element, children included
    std::string windows;
    std::vector<std::pair<int, int>> places;
    std::vector<std::string> keys;  // per place, "" for any object
    bool plain = false;             // every place takes only kPlain objects
    std::vector<FixedObject> fixed = {};
};

// The first level a new player opens holds the candle set, so that the
// lessons about the candle, the candlestick and the match can be followed
// there. The room's own furniture holds them, clear of the grid's places:
// the candlestick on the mantelpiece, the candle on the floor, the matches
// on the chair's seat.
const std::vector<FixedObject>& candle_set_places()
{
    static const std::vector<FixedObject> places = {
        {240, 184, "candlestick"}, {60, 470, "candle"}, {440, 220, "match"}};
    return places;
}

std::vector<LevelRow> levels()
{
    std::vector<LevelRow> rows;
    const std::string one_window = "    <window0 position=\"0;0\" dimensions=\"800;600\"/>\n"
                                   "    <plane0 dimensions=\"800;600\"/>\n";
    const std::vector<std::pair<int, int>> grid = {{100, 120}, {260, 420}, {380, 160}, {520, 460},
                                                   {640, 220}, {720, 520}, {180, 300}, {460, 300}};
    // The second level of each mode opens the campaign: plain objects only.
    for (int n = 1; n <= 2; ++n) {
        const std::string suffix = "_" + std::to_string(n);
        const std::size_t first = rows.size();
        rows.push_back({"by_title" + suffix,
                        "<play_params play_mode=\"by_title\" random_filling_percentage=\"60\" "
                        "tasks_list_title_key=\"menu/tasks_lists/titles\">\n"
                        "      <necessary_objects num=\"3\" output_group=\"3\"/>\n    </play_params>\n",
                        one_window, grid, {}});
        rows.push_back({"search_pairs" + suffix,
                        "<play_params play_mode=\"search_pairs\" task_mode=\"titles\" random_filling_percentage=\"70\">\n"
                        "      <necessary_objects num=\"2\" output_group=\"2\"/>\n    </play_params>\n",
                        one_window, grid, {}});
        rows.push_back({"search_differences" + suffix,
                        "<play_params play_mode=\"search_differences\" random_filling_percentage=\"100\" "
                        "tasks_list_title_key=\"menu/tasks_lists/differences\">\n"
                        "      <necessary_objects num=\"2\" output_group=\"2\"/>\n    </play_params>\n",
                        "    <window0 position=\"0;0\" dimensions=\"400;600\"/>\n"
                        "    <window1 position=\"400;0\" dimensions=\"400;600\"/>\n"
                        "    <plane0 dimensions=\"800;600\"/>\n",
                        {{60, 100}, {150, 220}, {260, 320}, {100, 420}, {220, 450}, {320, 470}},
                        {}});
        rows.push_back({"by_image" + suffix,
                        "<play_params play_mode=\"by_image\" image_type=\"icon\" random_filling_percentage=\"70\">\n"
                        "      <necessary_objects num=\"3\" output_group=\"2\"/>\n    </play_params>\n",
                        one_window, grid, {}});
        if (n == 2)
            rows.back().fixed = candle_set_places();
        rows.push_back({"by_keys" + suffix,
                        "<play_params play_mode=\"by_keys\" random_filling_percentage=\"70\" "
                        "tasks_list_title_key=\"menu/tasks_lists/groups\">\n"
                        "      <necessary_objects output_group=\"1\">\n"
                        "        <group0 title=\"groups/kitchen\" num=\"2\" key0=\"kitchen\"/>\n"
                        "        <group1 title=\"groups/metal\" num=\"1\" key0=\"metal\"/>\n"
                        "      </necessary_objects>\n    </play_params>\n",
                        one_window, grid, {"kitchen", "metal", "", "kitchen", "", "metal", "", ""}});
        for (std::size_t i = first; i < rows.size(); ++i)
            rows[i].plain = n == 2;
    }
    // The scenes behind the quest dialogs (the campaign's "background_level").
    for (const char* scene : {"dialogs/hall", "dialogs/cellar"})
        rows.push_back({scene, rows.front().play_params, one_window, grid, {}});
    rows.push_back({kFourLocksLevel, four_locks_play_params(), one_window + four_locks_objects_xml(), four_locks_places(), {}});
    const InsideObject key = four_locks_key();
    rows.back().fixed = {{key.x, key.y, key.name, key.chest}};
    return rows;
}

// A level's scene: a room or a garden with clutter about each place (a
// shelf under it, a crate or a basket behind it), so that the objects sit
// half hidden among things rather than on bare ground. The differences
// level shows its left half twice: the halves differ only where the game
// puts its differences.
Picture scene_picture(const LevelRow& row)
{
    const bool garden = row.name.rfind("search_pairs", 0) == 0 || row.name.rfind("by_keys", 0) == 0;
    std::string svg = art_source(garden ? "garden" : "room");
    static const char* const kClutter[] = {"shelf", "crate", "books", "basket", "jar", "cloth"};
    std::string clutter;
    for (size_t i = 0; i < row.places.size(); ++i) {
        // Things on the wall get a shelf; on the floor, something to lean on.
        const bool on_wall = !garden && row.places[i].second < 340;
        const char* kind = on_wall ? (i % 2 ? "books" : "shelf") : kClutter[1 + (i + row.name.size()) % 5];
        clutter += "  <use href=\"#" + std::string(kind) + "\" x=\"" + std::to_string(row.places[i].first) +
                   "\" y=\"" + std::to_string(row.places[i].second) + "\"/>\n";
        if (on_wall && i % 2)
            clutter += "  <use href=\"#shelf\" x=\"" + std::to_string(row.places[i].first) + "\" y=\"" +
                       std::to_string(row.places[i].second) + "\"/>\n";
    }
    const std::string marker = "<!--CLUTTER-->";
    const std::size_t at = svg.find(marker);
    if (at == std::string::npos)
        throw std::runtime_error("the scene drawing has no place for clutter");
    svg.replace(at, marker.size(), clutter);
    Picture picture = render_svg(svg, 800, 600);
    if (row.windows.find("window1") != std::string::npos)
        for (int32_t y = 0; y < 600; ++y)
            for (int32_t x = 0; x < 400; ++x)
                picture->bits[size_t(y) * 800 + size_t(x) + 400] = picture->bits[size_t(y) * 800 + size_t(x)];
    return picture;
}

void write_levels(Output& out)
{
    nelvo::brannoc::core::ObjsDataReader reader;
    read_written_descriptions(out, reader);
    for (const LevelRow& row : levels()) {
        const std::string file = kLevels + row.name;
        // The scene: one picture behind everything, which is never taken.
        std::string scene_name = row.name;
        for (char& c : scene_name)
            if (c == '/')
                c = '_';
        const std::string scene = "scene_" + scene_name + ".png";
        out.write(file + ".xml", std::string(kXmlUtf8) + "<root>\n  <level>\n    " + row.play_params + row.windows +
                                     "    <obj0 plane_index=\"0\" position=\"0;0\" level=\"0\">\n"
                                     "      <name value=\"scene\"/><presentation file_name=\"" + scene +
                                     "\" takeable=\"false\"/>\n    </obj0>\n  </level>\n</root>\n");
        out.write_png("data/gui/objects/" + scene, *scene_picture(row));
        std::list<nelvo::brannoc::logic::Place> places;
        for (size_t i = 0; i < row.places.size(); ++i) {
            nelvo::brannoc::logic::Place place =
                object_place(row.places[i].first, row.places[i].second, int32_t(10 + i));
            if (i < row.keys.size() && !row.keys[i].empty())
                place.keys.add(row.keys[i]);
            if (row.plain)
                place.keys.add(kPlain);
            places.push_back(place);
        }
        for (size_t i = 0; i < row.fixed.size(); ++i) {
            nelvo::brannoc::logic::Place place =
                object_place(row.fixed[i].x, row.fixed[i].y, int32_t(10 + row.places.size() + i));
            place.obj_name = row.fixed[i].name;
            if (row.fixed[i].chest) {
                place.parent_id = row.fixed[i].chest;
                place.placements.insert(place.placements.begin(), place.placements.front());
                place.placements.front().visible = false;
            }
            places.push_back(place);
        }
        write_level_companion(out, file, places, reader);
        // The level's music list, named after the level without its folder.
        out.write("data/music/" + row.name.substr(row.name.rfind('/') + 1) + ".txt", "data/music/campaign.ogg\n");
    }
}

// A comics level action of the story (campaign_map.cpp holds its panels).
std::string comics_action(int index, const std::string& name)
{
    return "        <action" + std::to_string(index) + " type=\"comics\" images_folder=\"data/gui/comics/" + name +
           "\" fragments_skin_path=\"menu/comics/" + name + "\"/>\n";
}

// The campaign: the play modes, then the keeper's house (a dialog whose
// answer picks the second chapter's branch, the pipe game, the four-lock
// level and the chapter's end); the second chapter: the bridge with the
// other mini-games, one of the two branch levels, and the dark room with
// the ending.
void write_campaign(Output& out)
{
    out.write(kLevels + "campaign.xml",
              std::string(kXmlUtf8) +
                  "<campaign>\n"
                  "  <chapter0 background=\"chapter0.png\">\n" +
                  play_modes_group_xml(0) +
                  "    <group1 num_tips=\"3\" num_fouls=\"5\">\n"
                  "      <level0 level_button_id=\"button_0_0\">\n" +
                  comics_action(0, "keeper") +
                  "        <action1 type=\"dialog\" id=\"meet_keeper\" background_level=\"hall\"/>\n"
                  "        <action2 type=\"game\" fname=\"by_title_1\"/>\n"
                  "      </level0>\n"
                  "      <level1 level_button_id=\"button_0_1\">\n"
                  "        <action0 type=\"game\" fname=\"by_keys_1\"/>\n"
                  "        <action1 type=\"mini_game\" mini_game_type=\"pipe\" id=\"pipe_1\"/>\n"
                  "      </level1>\n"
                  "      <level2 level_button_id=\"button_0_2\">\n"
                  "        <action0 type=\"dialog\" id=\"lights_out\" background_level=\"cellar\" "
                  "need_for_open_0=\"0\" need_for_open_1=\"1\"/>\n"
                  "        <action1 type=\"game\" fname=\"by_image_1\"/>\n"
                  "      </level2>\n"
                  "    </group1>\n"
                  "    <group2 num_tips=\"3\" num_fouls=\"5\">\n"
                  "      <level0 level_button_id=\"button_four_locks\">\n"
                  "        <action0 type=\"game\" fname=\"four_locks\"/>\n" +
                  comics_action(1, "chapter_end") +
                  "      </level0>\n"
                  "    </group2>\n"
                  "  </chapter0>\n"
                  "  <chapter1 background=\"chapter1.png\">\n"
                  "    <group0 num_tips=\"2\" num_fouls=\"4\">\n"
                  "      <level0 level_button_id=\"button_1_0\">\n"
                  "        <action0 type=\"scenario_action\" id=\"bridge\" image=\"data/gui/scenario/bridge.png\"/>\n"
                  "        <action1 type=\"game\" fname=\"search_pairs_1\"/>\n"
                  "      </level0>\n"
                  "      <level1 level_button_id=\"button_1_1\">\n"
                  "        <action0 type=\"game\" fname=\"search_differences_1\"/>\n"
                  "        <action1 type=\"mini_game\" mini_game_type=\"gears\" id=\"gears_1\"/>\n"
                  "      </level1>\n"
                  "      <level2 level_button_id=\"button_1_2\">\n"
                  "        <action0 type=\"mini_game\" mini_game_type=\"puzzle\" id=\"puzzle_1\"/>\n"
                  "        <action1 type=\"mini_game\" mini_game_type=\"wobbin\" id=\"wobbin_1\"/>\n"
                  "        <action2 type=\"game\" fname=\"by_title_2\"/>\n"
                  "      </level2>\n"
                  "    </group0>\n"
                  // "Tell me more." (the answer key "meet_keeper-0"): the keeper's tale.
                  "    <group1 num_tips=\"3\" num_fouls=\"5\" choice0=\"meet_keeper-0\">\n"
                  "      <level0 level_button_id=\"button_1_4\">\n"
                  "        <action0 type=\"dialog\" id=\"keeper_tale\" background_level=\"hall\"/>\n"
                  "        <action1 type=\"game\" fname=\"by_keys_2\"/>\n"
                  "      </level0>\n"
                  "    </group1>\n"
                  // "Let us look around." ("meet_keeper-1"): the tower.
                  "    <group2 num_tips=\"3\" num_fouls=\"5\" choice0=\"meet_keeper-1\">\n"
                  "      <level0 level_button_id=\"button_tower\">\n"
                  "        <action0 type=\"scenario_action\" id=\"tower\" image=\"data/gui/scenario/tower.png\"/>\n"
                  "        <action1 type=\"game\" fname=\"by_image_2\"/>\n"
                  "      </level0>\n"
                  "    </group2>\n" +
                  dark_level_campaign_group(3, comics_action(1, "ending")) +
                  "  </chapter1>\n"
                  "</campaign>\n");

    out.write(kLevels + "dialogs.xml",
              std::string(kUtf8Bom) + kXmlUtf8 +
                  "<quests>\n"
                  "  <q header=\"The keeper's house\" enabled_sub_quests=\"meet_keeper; lights_out\">\n"
                  "    <sub_quests>\n"
                  "      <meet_keeper header=\"The keeper\" holder=\"hall\">\n"
                  "        <dialog>\n"
                  "          <phrase talker=\"keeper\" text=\"Welcome to the old house.\"/>\n"
                  "          <question talker=\"anna\" text=\"What happened here?\">\n"
                  "            <answer text=\"Tell me more.\">\n"
                  "              <actions><set_detail text=\"Asked the keeper\"/></actions>\n"
                  "            </answer>\n"
                  "            <answer text=\"Let us look around.\"/>\n"
                  "          </question>\n"
                  "        </dialog>\n"
                  "        <actions><enable_sub_quest name=\"lights_out\"/></actions>\n"
                  "      </meet_keeper>\n"
                  "      <lights_out header=\"Lights out\" holder=\"cellar\">\n"
                  "        <dialog>\n"
                  "          <phrase talker=\"anna\" text=\"It is too dark down here. Back upstairs!\"/>\n"
                  "        </dialog>\n"
                  "        <actions><set_quest_status status=\"done\"/></actions>\n"
                  "      </lights_out>\n"
                  "      <bridge header=\"The bridge\">\n"
                  "        <dialog>\n"
                  "          <phrase talker=\"keeper\" text=\"The old bridge leads to the tower.\"/>\n"
                  "          <phrase talker=\"anna\" text=\"Then we cross it at dawn.\"/>\n"
                  "        </dialog>\n"
                  "      </bridge>\n"
                  "      <keeper_tale header=\"The keeper's tale\" holder=\"hall\">\n"
                  "        <dialog>\n"
                  "          <phrase talker=\"keeper\" text=\"Long ago the tower's lamp went out.\"/>\n"
                  "          <phrase talker=\"keeper\" text=\"My things lie scattered about the garden.\"/>\n"
                  "          <phrase talker=\"anna\" text=\"Then I will find them.\"/>\n"
                  "        </dialog>\n"
                  "      </keeper_tale>\n"
                  "      <tower header=\"The tower\">\n"
                  "        <dialog>\n"
                  "          <phrase talker=\"anna\" text=\"The tower stands alone. Let us look inside.\"/>\n"
                  "        </dialog>\n"
                  "      </tower>\n"
                  "    </sub_quests>\n"
                  "  </q>\n"
                  "</quests>\n");
}

} // namespace

std::string place_marker_probes()
{
    // The level a new player opens first from the map: one window and one
    // plane at the origin, so a place's scene point is its own point.
    const std::string first = "by_image_2";
    for (const LevelRow& row : levels()) {
        if (row.name != first)
            continue;
        std::string lines;
        for (std::size_t i = 0; i < row.places.size(); ++i)
            lines += probe_line("editor/" + first + "/place" + std::to_string(i), row.places[i].first - 3,
                                row.places[i].second - 3, 6, 6, 0xFFFF0000);
        return lines;
    }
    throw std::runtime_error("probes: no level " + first);
}

void write_logic_data(Output& out)
{
    write_objects(out);
    write_four_locks_pictures(out);
    write_campaign(out);
    write_levels(out);
    write_dark_level(out);
    write_minigames(out);
}

} // namespace demo
