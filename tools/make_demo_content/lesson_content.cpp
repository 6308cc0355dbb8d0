/*
 * Builds the tables behind the tutor's lessons: the text of each lesson and, for three interface
 * panels, a region picture with its place in the skin. Each function returns a fresh vector of
 * rows and writes no file itself. The picture rows and the skin rows walk one shared region table,
 * so a region's size and position come from the same panel rectangle.
 */
#include "tools/make_demo_content/lesson_content.h"

#include "tools/make_demo_content/interface_content.h"

#include <string>

namespace demo {

namespace {

// Both names are kept because neither follows from the other: the node "time" goes with the file
// "game_time_region_without_dark".
struct Region {
    const char* node;  // below "menu/game/interface/"
    const char* file;  // below "data/gui/images/"
    PanelRect panel;
};
// The rectangles are the interface's own constants, so a panel moved or resized there takes its
// region along. A row added here yields both a picture and a skin position.
const Region kRegions[] = {
    {"tasks_list", "tasks_list_region_without_dark", kTasksPanel},
    {"time", "game_time_region_without_dark", kClockPanel},
    {"ghosts", "ghosts_region_without_dark", kFoulsPanel},
};

} // namespace

std::vector<TextRow> lesson_text_rows()
{
    // The first string is the end of the row's key, so "tip" becomes "menu/tutor/tip". Literals
    // split over two lines are joined with nothing between them: the first must keep its trailing
    // space, as "rush " does before "about."
    const std::pair<const char*, const char*> lessons[] = {
        {"bad_clicks",
         "Careful! A click on a thing your list does not ask for is careless: see the ghosts above rush "
         "about. One more careless click now costs a foul."},
        {"search_by_title", "Find the objects named in this list. Click an object in the picture to take it."},
        {"search_pairs", "Find two objects that are alike and click both of them."},
        {"search_differences", "The two pictures differ in a few places. Click each difference you spot."},
        {"search_by_image", "Find the objects shown in this list and click them in the picture."},
        {"search_by_keys", "Find the objects that fit each group of this list."},
        {"gears", "Drag the loose gears onto the axes until a row of meshing gears joins the first wheel to the last."},
        {"wobbin",
         "Drag a row or a column along: three or more beads of one colour in a line vanish. Clear twelve to win."},
        {"puzzle", "Drag the pieces into the frame until the picture is whole."},
        {"pipe", "Click a pipe to turn it. Turn the pipes so that the water flows from start to end."},
        {"ghost", "A ghost! While it flies, your clock runs faster. Click it again and again until it fades away."},
        {"tip", "Stuck? This button shows you where to look. It refills with time."},
        {"dyn_obj", "Something can be opened here. Press OK, then click it."},
        {"candlestick", "The candlestick needs its candle. Press OK, then click it to put the candle in."},
        {"candlestick_with_candle", "Now light the candle with the match: press OK, then click the candlestick."},
        {"candle", "A candle! Press OK, then take it: it belongs somewhere."},
        {"match", "Matches light things. Press OK, then take them."},
        {"time", "The clock shows your play time in this campaign: it runs on from level to level, and the best "
                 "results list the fastest players."},
        {"ghosts", "Each ghost here is a foul you may still commit. Lose them all and the level is lost."},
        {"fairy", "A fairy! Press OK, then click her to fill the hint meter."},
    };
    std::vector<TextRow> rows;
    for (const auto& [key, text] : lessons)
        rows.push_back({std::string("menu/tutor/") + key, text});
    return rows;
}

std::vector<PictureRow> lesson_picture_rows()
{
    std::vector<PictureRow> rows;
    // Takes only the width and height from the rectangle: the tasks list gives a picture of 228 by
    // 104.
    for (const Region& region : kRegions)
        rows.push_back({"", "", std::string("gui/images/") + region.file + ".png", region.panel.w, region.panel.h,
                        0xFFFFFF, 0xFFFFFF, ""});
    return rows;
}

std::vector<SkinRow> lesson_common_skin_rows()
{
    std::vector<SkinRow> rows;
    // Takes only the corner, written as "x,y": the tasks list gives "566,4" under
    // "menu/game/interface/tasks_list/region_without_dark".
    for (const Region& region : kRegions)
        rows.push_back({std::string("menu/game/interface/") + region.node + "/region_without_dark",
                        {{"position", std::to_string(region.panel.x) + "," + std::to_string(region.panel.y)}}});
    return rows;
}

} // namespace demo
