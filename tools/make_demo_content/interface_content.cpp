/*
 * Makes the interface along the top of the game screen: skin rows, texts, pictures and probe
 * lines. The tasks and fouls rectangles feed the skin and the probes alike, so the two agree on
 * where things are. One helper draws the panel, for the file and again for interface_probes, which
 * reads its colours off it; a change to the drawing thus reaches both. The calls do not depend on
 * one another.
 */
#include "tools/make_demo_content/interface_content.h"

#include "tools/make_demo_content/output.h"
#include "tools/make_demo_content/pictures.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace demo {

namespace {

// Built during start-up, so the functions that use it must not be called from another file's
// static initialiser.
const std::string kRoot = "menu/game/interface";

// The band along the top and the tasks column's corner.
constexpr int32_t kBandHeight = 60;
// The column runs from here to the right edge, 240 pixels, and hangs from the band down to
// kColumnBottom.
constexpr int32_t kColumnX = 560;
constexpr int32_t kColumnBottom = 112;
// Alpha comes first: E0 is a little short of opaque, so the panel stays slightly translucent.
constexpr uint32_t kPanel = 0xE0302418;
constexpr uint32_t kPanelEdge = 0xF0806040;

using Rect = PanelRect;
const Rect kTasks = kTasksPanel;
const Rect kFouls = kFoulsPanel;
// Read by the probes only. The clock's position in the skin, "500,4", is written out, so move the
// two together.
const Rect kClock = kClockPanel;

// Positions and dimensions take a comma; the points p0 to p2 of the fouls take a semicolon and are
// written out in their row.
std::string point(int32_t x, int32_t y) { return std::to_string(x) + "," + std::to_string(y); }

// Only as high as its lowest part: the panel is drawn every frame.
Picture panel_picture()
{
    Picture picture = blank(800, kColumnBottom);
    fill_rect(*picture, 0, 0, 800, kBandHeight, kPanel);
    fill_rect(*picture, kColumnX, kBandHeight, 800 - kColumnX, kColumnBottom - kBandHeight, kPanel);
    // The edges go over the fill, so they come after it. The band's lower edge stops at kColumnX,
    // so that no line divides the band from the column below it.
    fill_rect(*picture, 0, kBandHeight - 2, kColumnX, 2, kPanelEdge);
    fill_rect(*picture, kColumnX, kColumnBottom - 2, 800 - kColumnX, 2, kPanelEdge);
    fill_rect(*picture, kColumnX, kBandHeight, 2, kColumnBottom - kBandHeight, kPanelEdge);
    return picture;
}

// The border lies inside the rectangle, hence the - 1: for 800 × 600 at 0,0 the right edge is
// column 799 and the bottom edge row 599, the last ones of a picture that size.
void frame_rect(ImageLib::Image& image, const Rect& r, uint32_t argb)
{
    fill_rect(image, r.x, r.y, r.w, 1, argb);
    fill_rect(image, r.x, r.y + r.h - 1, r.w, 1, argb);
    fill_rect(image, r.x, r.y, 1, r.h, argb);
    fill_rect(image, r.x + r.w - 1, r.y, 1, r.h, argb);
}

} // namespace

std::vector<SkinRow> interface_skin_rows()
{
    // Some values have a partner in the functions below: each text_path needs its row under
    // "menu/buttons/" in interface_text_rows, the background is the panel picture's path without
    // ".png", and animation_rows is the number of cells in "tip-progress.png".
    return {
        {kRoot, {{"position", "0,0"}, {"background", "data/gui/backgrounds/interface_panel"}}},
        {kRoot + "/menu", {{"position", "8,12"}, {"type", "small"}, {"text_path", "game_menu"}}},
        {kRoot + "/campaign", {{"position", "156,12"}, {"type", "small"}, {"text_path", "game_campaign"}}},
        {kRoot + "/tip", {{"position", "304,12"}, {"type", "small"}, {"text_path", "game_tip"}, {"animation_rows", "4"}}},
        {kRoot + "/time", {{"position", "500,4"}, {"color", "250,230,180"}}},
        {kRoot + "/time/font", {{"id", kRoot + "/time/font"}}},
        {kRoot + "/fouls",
         {{"position", point(kFouls.x, kFouls.y)},
          {"dimensions", point(kFouls.w, kFouls.h)},
          {"p0", "462;30"},
          {"p1", "540;30"},
          {"p2", "540;50"}}},
        {kRoot + "/fouls/ghost",
         {{"speed_average", "20"},
          {"scale_time", "0.5"},
          {"wait_time_min", "0.5"},
          {"wait_time_max", "2"},
          {"num_rows", "1"},
          {"time_animation", "1"}}},
        {kRoot + "/tasks_list",
         {{"position", point(kTasks.x, kTasks.y)},
          {"dimensions", point(kTasks.w, kTasks.h)},
          {"elements_interval", "2"},
          {"image_height", "32"},
          {"disappear_alpha_speed", "400"},
          {"disappear_alpha_value", "5"},
          {"title_color", "250; 220; 120"},
          {"text_elements_color", "240; 240; 230"}}},
        {kRoot + "/tasks_list/elements_font", {{"id", kRoot + "/tasks_list/elements_font"}}},
        {kRoot + "/tasks_list/title_font", {{"id", kRoot + "/tasks_list/title_font"}}},
        {kRoot + "/tasks_list/joining", {{"acceleration", "400"}, {"speed_max", "200"}, {"back_acceleration", "600"}}},
    };
}

std::vector<TextRow> interface_text_rows()
{
    // The two "left" texts end in a no-break space, C2 A0 in UTF-8. Nothing may follow it
    // carelessly: a hex digit right after \xA0 would be read as part of the escape.
    std::vector<TextRow> rows = {
        {"menu/buttons/game_menu", "Menu"},
        {"menu/buttons/game_campaign", "Map"},
        {"menu/buttons/game_tip", "Hint"},
        {"menu/tasks_lists/titles", "Find"},
        {"menu/tasks_lists/pairs", "Pairs"},
        {"menu/tasks_lists/differences", "Differences"},
        {"menu/tasks_lists/groups", "Collect"},
        {"menu/game/interface/tasks_list/pairs/left", "Pairs left:\xC2\xA0"},
        {"menu/game/interface/tasks_list/differences/left", "Left:\xC2\xA0"},
        {"menu/groups/groups/kitchen", "Kitchen things"},
        {"menu/groups/groups/metal", "Metal things"},
        {"menu/actions/open_box", "Open the box"},
    };
    // The objects' titles, and the same as pairs.
    const char* const titles[][3] = {
        {"cup", "Cup", "Two cups"},          {"plate", "Plate", "Two plates"},    {"spoon", "Spoon", "Two spoons"},
        {"kettle", "Kettle", "Two kettles"}, {"book", "Book", "Two books"},       {"rose", "Rose", "Two roses"},
        {"lamp", "Lamp", "Two lamps"},       {"key", "Key", "Two keys"},          {"feather", "Feather", "Two feathers"},
        {"apple", "Apple", "Two apples"},    {"bell", "Bell", "Two bells"},       {"hat", "Hat", "Two hats"},
        {"clock", "Clock", "Two clocks"},    {"candlestick", "Candlestick", "Two candlesticks"},
        {"candle", "Candle", "Two candles"}, {"match", "Match", "Two matches"},
    };
    // Two rows a title: "cup" gives "menu/objs/titles/cup" with "Cup", and the same key plus
    // "/pair" with "Two cups". The four-lock level's task refers to one of these names,
    // "titles/key", so that entry must stay.
    for (const auto& title : titles) {
        const std::string key = std::string("menu/objs/titles/") + title[0];
        rows.push_back({key, title[1]});
        rows.push_back({key + "/pair", title[2]});
    }
    return rows;
}

void write_interface_pictures(Output& out)
{
    Picture panel = panel_picture();
    out.write_png("data/gui/backgrounds/interface_panel.png", *panel);

    // Over the fouls panel: its frame, so that the ghosts fly behind glass.
    Picture overlay = blank(800, kColumnBottom);
    // The overlay is as large as the panel picture, so the rectangle has the same coordinates in
    // both.
    frame_rect(*overlay, kFouls, 0xFFB09060);
    out.write_png("data/gui/backgrounds/interface1.png", *overlay);

    // The search for differences: a border and the line between the windows.
    Picture frame = blank(800, 600);
    frame_rect(*frame, Rect{0, 0, 800, 600}, 0xFF806040);
    // Four wide from 398, so centred on x 400; it starts under the band and runs to the bottom.
    fill_rect(*frame, 398, kBandHeight, 4, 600 - kBandHeight, 0xFF806040);
    out.write_png("data/gui/backgrounds/frame.png", *frame);

    // The tip meter: four cells of a bar that fills, the button's size.
    Picture meter = blank(140, 36 * 4);
    // Each cell is 36 high, its bar 20 high with 8 pixels free above and below. The fill grows by
    // 34 a cell, to 34, 68, 102 and 136; the last leaves just the 2-pixel margin at either end of
    // the 140.
    for (int32_t cell = 0; cell < 4; ++cell) {
        fill_rect(*meter, 0, cell * 36 + 8, 140, 20, 0xC0202020);
        fill_rect(*meter, 2, cell * 36 + 10, 34 * (cell + 1), 16, 0xFF40A0E0);
    }
    out.write_png("data/gui/buttons/tip-progress.png", *meter);

    // The panel ghost: a pale round body with two dark eyes.
    Picture ghost = blank(16, 16);
    fill_circle(*ghost, 8, 8, 7, 0xD0E0F0F0);
    fill_circle(*ghost, 6, 6, 1, 0xFF202040);
    fill_circle(*ghost, 10, 6, 1, 0xFF202040);
    out.write_png("data/gui/images/ghost.png", *ghost);
}

// The colours come from the panel picture alone, with no scene behind it, and keep its alpha: a
// centre on the plain fill gives E0302418.
std::string interface_probes()
{
    Picture panel = panel_picture();
    std::string lines;
    const std::pair<const char*, Rect> probes[] = {
        {"menu/game/interface/tasks_list", kTasks},
        {"menu/game/interface/time", kClock},
        {"menu/game/interface/fouls", kFouls},
    };
    for (const auto& [path, r] : probes) {
        // The pixels lie row after row, width to a row. The centre must fall inside the 800 × 112
        // picture, so a rectangle moved lower than the column needs a taller panel picture first.
        const uint32_t centre = panel->bits[size_t(r.y + r.h / 2) * size_t(panel->width) + size_t(r.x + r.w / 2)];
        char colour[16];
        std::snprintf(colour, sizeof colour, "%08X", centre);
        lines += std::string(path) + "\t" + std::to_string(r.x) + "\t" + std::to_string(r.y) + "\t" +
                 std::to_string(r.w) + "\t" + std::to_string(r.h) + "\t" + colour + "\n";
    }
    return lines;
}

} // namespace demo
