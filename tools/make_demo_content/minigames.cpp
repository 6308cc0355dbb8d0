#include "tools/make_demo_content/minigames.h"

#include "tools/make_demo_content/output.h"
#include "tools/make_demo_content/pictures.h"
#include "tools/make_demo_content/pipe_game.h"
#include "tools/make_demo_content/probes.h"
#include "tools/make_demo_content/svg_art.h"
#include "tools/make_demo_content/puzzle_content.h"
#include "tools/make_demo_content/wobbin_content.h"

#include <cmath>

namespace demo {

namespace {

const char kXmlUtf8[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// The four demo games: id, type, skin name below "menu/", background colours.
struct DemoGame {
    const char* id;
    const char* type;
    const char* skin;
    uint32_t top;
    uint32_t bottom;
};

const DemoGame kGames[] = {
    {"gears_1", "gears", "minigames/gears", 0x3A3020, 0x14100A},
    {"pipe_1", "pipe", "minigames/pipe", 0x203A3A, 0x0A1414},
    {"puzzle_1", "puzzle", "minigames/puzzle", 0x302040, 0x100A18},
    {"wobbin_1", "wobbin", "minigames/wobbin", 0x203020, 0x0A140A},
};

// The gears board: three types (12, 16 and 24 teeth) with h 6, l0 = d = 8,
// so r = n × 16 / 2π and two gears mesh from r + r' + 6 to r + r' + 12 apart.
struct GearType {
    const char* image;
    int teeth;
    int count;
};
const GearType kGearTypes[] = {{"gear12", 12, 2}, {"gear16", 16, 2}, {"gear24", 24, 0}};
const float kToothH = 6, kToothL0 = 8, kToothL1 = 4, kGapD = 8;

// Start (24 teeth) and finish (24 teeth); the chain between them takes a 16,
// a 12 and a 16 (each distance inside its pair's mesh bounds: 110, 80, 80 and
// 110); three decoys lie far from everything.
struct BoardPoint {
    const char* text;
    int solution_type;   // -1: an end or a decoy
};
const BoardPoint kPoints[] = {
    {"100;300", -1},           // start
    {"456.57;243.43", -1},     // finish
    {"210;300", 1},
    {"290;300", 0},
    {"346.57;243.43", 1},
    {"150;450", -1},
    {"300;480", -1},
    {"450;420", -1},
};

const char kGearsDir[] = "data/gui/minigames/gears";
// The start's and the finish's gear type.
constexpr int kEndType = 2;

float root_radius(int teeth)
{
    return static_cast<float>(teeth) * (kToothL0 + kGapD) * 0.15915494f;
}

std::string gears_node()
{
    std::string node = "  <gears_1 screen_skin_name=\"minigames/gears\" gears_images_dir=\"" + std::string(kGearsDir) +
                       "\" game_field_border=\"" + kGearsDir + "/border\">\n";
    node += "    <gear_attach distance=\"40\" initial_speed=\"1\" speed_max=\"4\" acceleration=\"8\""
            " back_acceleration=\"12\"/>\n";
    node += "    <gear_shadow_shift free=\"8;10\" attached=\"3;4\"/>\n";
    // The loose gears' field starts below the screen's close button (20 down,
    // 36 high), so that none of them lies under it.
    node += "    <game_field min=\"660;70\" max=\"780;580\"/>\n";
    node += "    <gears alpha_min=\"90\">\n      <tooth h=\"6\" l0=\"8\" l1=\"4\" d=\"8\"/>\n";
    for (std::size_t k = 0; k < sizeof kGearTypes / sizeof kGearTypes[0]; ++k) {
        node += "      <gear" + std::to_string(k) + " image=\"" + kGearTypes[k].image + "\" n=\"" +
                std::to_string(kGearTypes[k].teeth) + "\" num=\"" + std::to_string(kGearTypes[k].count) + "\"/>\n";
    }
    node += "    </gears>\n    <points";
    for (std::size_t k = 0; k < sizeof kPoints / sizeof kPoints[0]; ++k)
        node += " point" + std::to_string(k) + "=\"" + kPoints[k].text + "\"";
    const std::string end_type = std::to_string(kEndType);
    node += "/>\n    <ends>\n      <start point=\"0\" gear=\"" + end_type + "\" speed=\"1.5\"/>\n"
            "      <finish point=\"1\" gear=\"" + end_type + "\"/>\n    </ends>\n  </gears_1>\n";
    return node;
}

// A gear of n teeth: the root disc and trapezoid teeth (base l0, top l1,
// height h), the first tooth starting at angle 0, opaque wood with a hub.
Picture gear_picture(int teeth)
{
    const float r = root_radius(teeth);
    const float tip = r + kToothH;
    const int size = 2 * static_cast<int>(tip) + 2;
    Picture image = blank(size, size);
    const float c = size * 0.5f;
    const float pitch = 2 * 3.1415927f / static_cast<float>(teeth);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = x + 0.5f - c, dy = y + 0.5f - c;
            const float rho = std::sqrt(dx * dx + dy * dy);
            bool inside = rho <= r;
            if (!inside && rho <= tip) {
                // Arc length from the tooth's centre line at this radius.
                float a = std::atan2(dy, dx);
                if (a < 0)
                    a += 2 * 3.1415927f;
                const float w0 = kToothL0 / r;
                const float phase = std::fmod(a, pitch) - w0 / 2;
                const float along = (rho - r) / kToothH;
                const float half = (kToothL0 + (kToothL1 - kToothL0) * along) / 2;
                inside = std::fabs(phase * r) <= half;
            }
            if (!inside)
                continue;
            // Wood: a dark hub, grain in rings, a darker rim and teeth.
            uint32_t colour = rho < r * 0.25f ? 0xFF4A2A10u
                              : rho > r - 4   ? 0xFF8A5A28u
                              : (int(rho) / 5) % 2 ? 0xFFC08850u
                                                   : 0xFFB07A40u;
            image->bits[static_cast<std::size_t>(y) * size + x] = colour;
        }
    }
    return image;
}

void write_gears_pictures(Output& out)
{
    const std::string dir = std::string(kGearsDir).substr(5) + "/";   // below "data/"
    for (const GearType& type : kGearTypes)
        out.write_png("data/" + dir + type.image + ".png", *gear_picture(type.teeth));
    Picture axis = blank(15, 15);
    fill_circle(*axis, 7, 7, 6, 0xFF606060u);
    fill_circle(*axis, 7, 7, 3, 0xFF202020u);
    out.write_png("data/" + dir + "axis.png", *axis);
    Picture busy = blank(15, 15);
    fill_circle(*busy, 7, 7, 6, 0xFFC09030u);
    fill_circle(*busy, 7, 7, 3, 0xFF503010u);
    out.write_png("data/" + dir + "axis_busy.png", *busy);
    // The border around the loose gears' field.
    Picture border = blank(800, 600);
    fill_rect(*border, 650, 60, 140, 4, 0xFF806040u);
    fill_rect(*border, 650, 586, 140, 4, 0xFF806040u);
    fill_rect(*border, 650, 60, 4, 530, 0xFF806040u);
    fill_rect(*border, 786, 60, 4, 530, 0xFF806040u);
    out.write_png("data/" + dir + "border.png", *border);
}

// A game's background: a table top in the game's colours.
std::string background_art(const DemoGame& game)
{
    return "minigame_table|{WOOD}=" + hex_rgb(game.top) + "|{DARK}=" + hex_rgb(game.bottom);
}

// The frame around every mini-game (its middle transparent) and the
// progress bar with the patch that covers its ends.
void write_screen_pictures(Output& out)
{
    Picture frame = blank(800, 600);
    for (int i = 0; i < 8; ++i) {
        const uint32_t colour = i < 2 || i > 5 ? 0xFF302010u : 0xFFA07840u;
        fill_rect(*frame, i, i, 800 - 2 * i, 1, colour);
        fill_rect(*frame, i, 599 - i, 800 - 2 * i, 1, colour);
        fill_rect(*frame, i, i, 1, 600 - 2 * i, colour);
        fill_rect(*frame, 799 - i, i, 1, 600 - 2 * i, colour);
    }
    out.write_png("data/gui/backgrounds/dyn_obj_frame.png", *frame);
    Picture progress = blank(400, 16, 0xFF40A040u);
    fill_rect(*progress, 0, 0, 400, 4, 0xFF80E080u);
    out.write_png("data/gui/minigames/progress.png", *progress);
    // The bar slides in from the left of its slot (200, 560): left of the
    // slot the patch shows the chain game's background, so that only the
    // part inside the frame is seen.
    Picture patch = blank(800, 600);
    for (const DemoGame& game : kGames)
        if (std::string(game.type) == "wobbin") {
            const Picture background = art_picture(background_art(game), 800, 600);
            for (int32_t y = 556; y < 580; ++y)
                for (int32_t x = 0; x < 200; ++x)
                    patch->bits[size_t(y) * 800 + size_t(x)] = background->bits[size_t(y) * 800 + size_t(x)];
        }
    fill_rect(*patch, 190, 556, 420, 4, 0xFF806040u);
    fill_rect(*patch, 190, 576, 420, 4, 0xFF806040u);
    fill_rect(*patch, 190, 556, 10, 24, 0xFF806040u);
    fill_rect(*patch, 600, 556, 10, 24, 0xFF806040u);
    out.write_png("data/gui/minigames/progress_patch.png", *patch);
}

} // namespace

std::vector<SkinRow> minigame_skin_rows()
{
    std::vector<SkinRow> rows;
    rows.push_back({"menu/game/interface/close_dyn_obj", {{"type", "small"}, {"text_path", "close"}, {"offset", "20,20"}}});
    // The completion box's line goes below its title, as in every other
    // message box; the box takes its texts' places from these nodes.
    for (const char* node : {"menu/LockOpen/text", "menu/ObjectComplete/text"})
        rows.push_back({node, {{"position", "0,70"}}});
    for (const DemoGame& game : kGames) {
        const std::string node = std::string("menu/") + game.skin;
        rows.push_back({node, {{"position", "0,0"}, {"dimensions", "800,600"},
                               {"background", "data/gui/backgrounds/" + std::string(game.skin)}}});
    }
    for (SkinRow& row : wobbin_skin_rows())
        rows.push_back(std::move(row));
    return rows;
}

std::vector<SkinRow> minigame_common_skin_rows()
{
    return wobbin_common_skin_rows();
}

std::vector<TextRow> minigame_text_rows()
{
    return {
        {"menu/buttons/close", "Close"},
        {"menu/LockOpen/@title", "Unlocked"},
        {"menu/LockOpen/@text", "The lock is open."},
        {"menu/ObjectComplete/@title", "Complete"},
        {"menu/ObjectComplete/@text", "The picture is whole again."},
    };
}

std::vector<PictureRow> minigame_picture_rows()
{
    std::vector<PictureRow> rows;
    for (const DemoGame& game : kGames)
        rows.push_back({"", "", "gui/backgrounds/" + std::string(game.skin) + ".png", 800, 600, game.top, game.bottom,
                        "", 0xFF, background_art(game)});
    return rows;
}

std::vector<SoundRow> minigame_sound_rows()
{
    std::vector<SoundRow> rows = {
        {"Common", "sound/game/mini_game_complete.wav", {523.25, 659.25, 783.99, 1046.5}, 0.1},
        {"Common", "sound/game/gears/gears_rotation.wav", {110, 112}, 0.2},
        {"Common", "sound/game/gears/gears_connected.wav", {1200}, 0.04},
        {"Common", "sound/game/gears/element_catch_attached.wav", {700}, 0.05},
        {"Common", "sound/game/gears/element_catch_free.wav", {800}, 0.05},
        {"Common", "sound/game/gears/element_release_attaching.wav", {600, 900}, 0.05},
        {"Common", "sound/game/gears/element_release_free.wav", {500}, 0.05},
    };
    add_wobbin_sound_rows(rows);
    return rows;
}

std::string minigame_probes()
{
    // The start gear's hub, which looks the same however the gear turns.
    float x = 0, y = 0;
    std::sscanf(kPoints[0].text, "%f;%f", &x, &y);
    const int32_t half = 6;
    const std::string gears = probe_line("gears_1/start", int32_t(x) - half, int32_t(y) - half, 2 * half, 2 * half,
                                         centre_colour(*gear_picture(kGearTypes[kEndType].teeth)));
    return gears + pipe_board_probes() + puzzle_board_probes();
}

void write_minigames(Output& out)
{
    std::string list = std::string(kXmlUtf8) + "<mini_games>\n" + gears_node() + pipe_mini_game_nodes() +
                       "  <puzzle_1 screen_skin_name=\"minigames/puzzle\"" + puzzle_list_keys() + "  </puzzle_1>\n" +
                       wobbin_mini_game_node();
    for (const DemoGame& game : kGames) {
        const std::string type = game.type;
        if (type != "gears" && type != "pipe" && type != "puzzle" && type != "wobbin")
            list += "  <" + std::string(game.id) + " screen_skin_name=\"" + game.skin + "\"/>\n";
    }
    list += "</mini_games>\n";
    out.write("data/logic/levels/mini_games.xml", list);

    write_gears_pictures(out);
    write_screen_pictures(out);
    write_wobbin_pictures(out);

    // The solutions: which gear type to drop on which point.
    // Each row starts with its mini-game's id; the fields after it are the
    // game's own.
    std::string solutions = "# mini-game id\tgears: point, gear type; pipe: row, column, orientation\n";
    for (std::size_t k = 0; k < sizeof kPoints / sizeof kPoints[0]; ++k) {
        if (kPoints[k].solution_type >= 0)
            solutions += "gears_1\t" + std::to_string(k) + "\t" + std::to_string(kPoints[k].solution_type) + "\n";
    }
    out.write("demo_solutions.tsv", solutions + pipe_solution_rows());
    write_pipe_game(out);
    write_puzzle_content(out);
}

} // namespace demo
