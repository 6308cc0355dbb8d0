#include "tools/make_demo_content/dark_level.h"

#include "tools/make_demo_content/level_companion.h"
#include "tools/make_demo_content/output.h"
#include "tools/make_demo_content/pictures.h"
#include "tools/make_demo_content/svg_art.h"

#include "Core/objs_data_reader.h"
#include "logic/place.h"

#include <iterator>
#include <list>
#include <string>

namespace demo {

namespace {

const char kLevel[] = "dark_1";
const char kButton[] = "button_1_3";

// Where the two candles stand (their pictures' top-left) and the moonlit
// window the second one's lighting picture opens.
const int kLitCandle[] = {150, 440};
const int kMoonCandle[] = {610, 470};
const int kWindow[] = {620, 150};

// A white light fading out to black at radius around (cx, cy), on black.
Picture radial_light(int32_t width, int32_t height, int32_t cx, int32_t cy, int32_t radius)
{
    Picture picture = blank(width, height, 0xFF000000);
    for (int32_t r = radius; r > 0; --r) {
        const auto level = uint32_t(255 * (radius - r) / radius);
        fill_circle(*picture, cx, cy, r, 0xFF000000u | level << 16 | level << 8 | level);
    }
    return picture;
}

} // namespace

std::vector<SkinRow> dark_level_skin_rows()
{
    return {{std::string("menu/campaign/level-button/chapter1/button3"),
             {{"id", kButton}, {"position", "380,420"}, {"dimensions", "64,64"}}}};
}

std::vector<TextRow> dark_level_text_rows()
{
    return {{std::string("menu/campaign/levels/") + kButton, "The dark room"}};
}

std::vector<PictureRow> dark_level_picture_rows()
{
    return level_button_pictures(kButton, "candle");
}

std::string dark_level_objects(std::size_t index)
{
    const std::string element = "obj" + std::to_string(index);
    return "  <" + element +
           ">\n    <name value=\"standing_candle\"/>\n    <randomable value=\"false\"/>\n"
           "    <presentation file_name=\"standing_candle.png\" title_key=\"titles/candlestick\" takeable=\"false\">\n"
           "      <light_source fire_presentation=\"candle_fire.png\" fire_point=\"20;4\""
           " lighting_image=\"candle_light.png\" turn_off_available=\"true\"/>\n"
           "    </presentation>\n  </" +
           element + ">\n";
}

std::string dark_level_campaign_group(int index, const std::string& more_actions)
{
    const std::string element = "group" + std::to_string(index);
    return "    <" + element + " num_tips=\"3\" num_fouls=\"5\">\n"
           "      <level0 level_button_id=\"" + kButton + "\">\n"
           "        <action0 type=\"game\" fname=\"" + kLevel + "\"/>\n" +
           more_actions +
           "      </level0>\n"
           "    </" + element + ">\n";
}

void write_dark_level(Output& out)
{
    const std::string file = std::string("data/logic/levels/") + kLevel;
    const std::string scene = std::string("scene_") + kLevel + ".png";
    out.write(file + ".xml",
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n  <level>\n"
              "    <play_params play_mode=\"by_title\" random_filling_percentage=\"60\" "
              "tasks_list_title_key=\"menu/tasks_lists/titles\">\n"
              "      <necessary_objects num=\"3\" output_group=\"3\"/>\n    </play_params>\n"
              "    <window0 position=\"0;0\" dimensions=\"800;600\"/>\n"
              "    <plane0 dimensions=\"800;600\"/>\n"
              "    <darkening file_name=\"" + std::string(kLevel) + ".png\"/>\n"
              "    <obj0 plane_index=\"0\" position=\"0;0\" level=\"0\">\n"
              "      <name value=\"scene\"/><presentation file_name=\"" + scene +
                  "\" takeable=\"false\"/>\n    </obj0>\n  </level>\n</root>\n");

    // A pale room, so that the darkening shows: a wall, a floor and the
    // window's frame.
    Picture room = blank(800, 600);
    vertical_gradient(*room, 0xD8C8A0, 0xA89870);
    fill_rect(*room, 0, 420, 800, 180, 0xFF8A7050);
    fill_rect(*room, kWindow[0] - 70, kWindow[1] - 90, 140, 180, 0xFF403020);
    fill_rect(*room, kWindow[0] - 62, kWindow[1] - 82, 124, 164, 0xFFB0C8E0);
    out.write_png("data/gui/objects/" + scene, *room);

    // The darkening multiplied onto the scene with acceleration (a deep
    // blue); without, the software picture of the scene view is used.
    Picture darkening = blank(800, 600, 0xFF182030);
    out.write_png(std::string("data/gui/images/") + kLevel + ".png", *darkening);

    // The standing candle: a brass holder and a white candle whose wick
    // (20, 4) takes the flame.
    out.write_png("data/gui/objects/standing_candle.png", *art_picture("standing_candle", kObjectSide, kObjectSide));

    // Its light, about the flame; and the moonlight over the window, which
    // the second candle's place names and which covers the screen.
    out.write_png("gui/candle_light.png", *radial_light(240, 240, 120, 120, 120));
    out.write_png(std::string("gui/lightings/") + kLevel + "_moon.png", *radial_light(800, 600, kWindow[0], kWindow[1], 160));

    // The places: eight for the objects to find, then the two candles, the
    // first burning from the start.
    const int grid[][2] = {{100, 140}, {260, 300}, {380, 200}, {520, 330},
                           {700, 330}, {320, 520}, {480, 540}, {720, 540}};
    std::list<nelvo::brannoc::logic::Place> places;
    int32_t level = 10;
    for (const auto& at : grid)
        places.push_back(object_place(at[0], at[1], level++));
    for (const int* at : {kLitCandle, kMoonCandle}) {
        nelvo::brannoc::logic::Place place = object_place(at[0], at[1], level++);
        place.obj_name = "standing_candle";
        places.push_back(place);
    }
    places.back().placements.front().lighting_image() = std::string(kLevel) + "_moon.png";
    std::next(places.begin(), 8)->light_on = true;

    nelvo::brannoc::core::ObjsDataReader reader;
    read_written_descriptions(out, reader);
    write_level_companion(out, file, places, reader);
    out.write("data/music/" + std::string(kLevel) + ".txt", "data/music/campaign.ogg\n");
}

} // namespace demo
