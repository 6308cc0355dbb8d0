#include "tools/make_demo_content/four_locks.h"

#include "tools/make_demo_content/level_companion.h"
#include "tools/make_demo_content/output.h"
#include "tools/make_demo_content/pictures.h"
#include "tools/make_demo_content/svg_art.h"
#include "tools/make_demo_content/probes.h"

#include <cstdint>
#include <cstdio>

namespace demo {

const char kFourLocksLevel[] = "four_locks";

namespace {

// One chest a demo mini-game: its id in the level, the game's type and id in
// "mini_games.xml", its lock plate's colour, its title and its place.
struct Chest {
    const char* id;
    const char* game_type;
    const char* game_id;
    uint32_t plate;
    const char* title;
    int32_t x, y;
};
// The gears chest, which holds the key, comes last: the lesson about
// objects to open points at the last chest of the level file.
const Chest kChests[] = {
    {"chest_pipe", "pipe", "pipe_1", 0xFF20B0C0u, "Chest with a pipe lock", 250, 400},
    {"chest_puzzle", "puzzle", "puzzle_1", 0xFFA040C0u, "Chest with a picture lock", 430, 400},
    {"chest_wobbin", "wobbin", "wobbin_1", 0xFF40C040u, "Chest with a chain lock", 610, 400},
    {"chest_gears", "gears", "gears_1", 0xFFD08020u, "Chest with a gear lock", 70, 400},
};
const Chest& kKeyChest = kChests[3];

constexpr int32_t kWidth = 96;
constexpr int32_t kHeight = 72;
// Closed: a wooden chest, the lock plate of the game's colour in the middle.
// Open: the lid thrown back, the gold inside showing in the middle.
Picture chest_picture(uint32_t plate, bool open)
{
    if (open)
        return art_picture("chest_open", kWidth, kHeight);
    std::string svg = art_source("chest");
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%06X", plate & 0xFFFFFFu);
    for (std::size_t at = svg.find("{PLATE}"); at != std::string::npos; at = svg.find("{PLATE}", at))
        svg.replace(at, 7, colour);
    return render_svg(svg, kWidth, kHeight);
}

std::string picture_name(const Chest& chest, bool open)
{
    return std::string(chest.id) + (open ? "_open.png" : ".png");
}

std::string chest_probe(const std::string& name, const Chest& chest, bool open)
{
    return probe_line(name, chest.x, chest.y, kWidth, kHeight, centre_colour(*chest_picture(chest.plate, open)),
                      "data/gui/objects/" + picture_name(chest, open));
}

} // namespace

std::string four_locks_objects_xml()
{
    std::string xml;
    for (std::size_t i = 0; i < sizeof kChests / sizeof kChests[0]; ++i) {
        const Chest& chest = kChests[i];
        const std::string element = "dyn_obj" + std::to_string(i);
        const std::string position = std::to_string(chest.x) + ";" + std::to_string(chest.y);
        xml += "    <" + element + " id=\"" + chest.id + "\" change_state_sound=\"dyn_obj_state\">\n" +
               "      <name value=\"" + chest.id + "\"/>\n" + "      <mini_game type=\"" + chest.game_type +
               "\" id=\"" + chest.game_id + "\"/>\n";
        for (int state = 0; state < 2; ++state)
            xml += "      <state" + std::to_string(state) + " plane_index=\"0\" position=\"" + position +
                   "\" level=\"1\">\n        <presentation file_name=\"" + picture_name(chest, state == 1) +
                   "\" title_key=\"titles/" + chest.id + "\"/>\n      </state" + std::to_string(state) + ">\n";
        xml += "    </" + element + ">\n";
    }
    return xml;
}

std::string four_locks_play_params()
{
    // Three things to find, one of them the key: a fixed object of a named
    // task is always the one asked for.
    return "<play_params play_mode=\"by_title\" random_filling_percentage=\"60\" "
           "tasks_list_title_key=\"menu/tasks_lists/titles\">\n"
           "      <necessary_objects num=\"3\" output_group=\"3\" obj0=\"titles/key\"/>\n    </play_params>\n";
}

InsideObject four_locks_key()
{
    // Standing up out of the gold of the open chest, in the middle: its upper
    // half against the lid thrown back, where the golden key shows better
    // than on the coins.
    return {kKeyChest.id, kKeyChest.x + (kWidth - kObjectSide) / 2, kKeyChest.y - 12, "key"};
}

std::vector<std::pair<int, int>> four_locks_places()
{
    // Objects are 40 pixels wide: these stay above the chests' row (y 400)
    // and below the interface's band and column.
    return {{90, 180}, {250, 220}, {410, 180}, {520, 260}, {700, 200}, {170, 300}, {350, 310}, {650, 320}};
}

std::vector<TextRow> four_locks_text_rows()
{
    std::vector<TextRow> rows;
    for (const Chest& chest : kChests)
        rows.push_back({std::string("menu/objs/titles/") + chest.id, chest.title});
    return rows;
}

void write_four_locks_pictures(Output& out)
{
    for (const Chest& chest : kChests)
        for (bool open : {false, true})
            out.write_png("data/gui/objects/" + picture_name(chest, open), *chest_picture(chest.plate, open));
}

std::string four_locks_probes()
{
    std::string lines;
    for (const Chest& chest : kChests) {
        const std::string name = std::string(kFourLocksLevel) + "/" + chest.id;
        lines += chest_probe(name, chest, false);
        lines += chest_probe(name + "/open", chest, true);
    }
    return lines;
}

} // namespace demo
