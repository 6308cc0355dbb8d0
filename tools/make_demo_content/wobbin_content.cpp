#include "tools/make_demo_content/wobbin_content.h"

#include "tools/make_demo_content/output.h"
#include "tools/make_demo_content/pictures.h"

namespace demo {

namespace {

// Every type shares one cel size: the game takes the first element's for
// the whole board.
constexpr int32_t kCel = 48;
constexpr int32_t kFrames = 4;

struct ElementType {
    const char* id;
    uint32_t colour;  // 0xRRGGBB
};
const ElementType kTypes[] = {
    {"ruby", 0xC02030}, {"jade", 0x20A050}, {"sapphire", 0x2050C0}, {"amber", 0xE0A020}, {"amethyst", 0x9040C0},
};
const char* const kStates[] = {"normal0", "normal1", "active", "disappear", "hint"};
// Seconds for each state's whole animation, in the order above.
const char* const kStateTimes[] = {"1.2", "0.6", "0.4", "0.4", "0.8"};

constexpr uint32_t opaque(uint32_t rgb)
{
    return 0xFF000000u | rgb;
}

// One frame of a state: a disc that breathes at rest, flashes a highlight
// while fidgeting, grows while active, shrinks away when it disappears, and
// rings when hinted. The fidget and the hint are drawn additively over the
// rest frames, so they are dark apart from their light marks.
void draw_frame(ImageLib::Image& image, int32_t frame, int32_t state, uint32_t colour)
{
    const int32_t cx = kCel / 2, cy = frame * kCel + kCel / 2;
    switch (state) {
    case 0:
        fill_circle(image, cx, cy, 18 + (frame % 2), opaque(shade(colour, 70)));
        fill_circle(image, cx, cy, 14 + (frame % 2), opaque(colour));
        fill_circle(image, cx - 5, cy - 5, 4, opaque(shade(colour, 160)));
        break;
    case 1:
        fill_circle(image, cx - 6 + 4 * frame, cy - 6, 4, opaque(0x606060));
        break;
    case 2:
        fill_circle(image, cx, cy, 21 + (frame % 2), opaque(0xF0F0F0));
        fill_circle(image, cx, cy, 18, opaque(shade(colour, 130)));
        break;
    case 3:
        fill_circle(image, cx, cy, 18 - 4 * frame, opaque(shade(colour, 100 - 20 * frame)));
        break;
    default:
        fill_circle(image, cx, cy, 22 - frame, opaque(0x404020));
        fill_circle(image, cx, cy, 18 - frame, 0);
        break;
    }
}

} // namespace

std::string wobbin_mini_game_node()
{
    std::string node =
        "  <wobbin_1 screen_skin_name=\"minigames/wobbin\" cells_images_dir=\"data/gui/minigames/wobbin\""
        " num_consume_for_complete=\"12\">\n"
        "    <board pos=\"256;156\" rows_cols=\"6;6\"/>\n"
        "    <consume num=\"3\" dist_start=\"15\" dist_finish=\"25\"/>\n"
        "    <line initial_speed=\"100\" acceleration=\"2000\" speed_max=\"1200\" back_accel_path=\"60\"/>\n"
        "    <elements><states><normal1 time_interval=\"2.5;6\"/></states></elements>\n";
    for (size_t n = 0; n < sizeof kTypes / sizeof kTypes[0]; ++n) {
        const std::string element = "element" + std::to_string(n);
        node += "    <" + element + " id=\"" + kTypes[n].id + "\"><states>";
        for (size_t s = 0; s < 5; ++s)
            node += std::string("<") + kStates[s] + " rows_in_animation=\"" + std::to_string(kFrames) +
                    "\" animation_time=\"" + kStateTimes[s] + "\"/>";
        node += "</states></" + element + ">\n";
    }
    return node + "  </wobbin_1>\n";
}

void write_wobbin_pictures(Output& out)
{
    for (const ElementType& type : kTypes)
        for (int32_t s = 0; s < 5; ++s) {
            Picture strip = blank(kCel, kCel * kFrames);
            for (int32_t frame = 0; frame < kFrames; ++frame)
                draw_frame(*strip, frame, s, type.colour);
            out.write_png(std::string("data/gui/minigames/wobbin/") + type.id + "_" + kStates[s] + ".png", *strip);
        }
}

std::vector<SkinRow> wobbin_skin_rows()
{
    // The bar's share of the target per second, and the part of the bar in
    // which it brakes.
    return {{"menu/minigames/wobbin/progress", {{"speed_max", "0.8"}, {"accel", "2.0"}, {"back_accel_path", "0.1"}}}};
}

std::vector<SkinRow> wobbin_common_skin_rows()
{
    // Inside the progress patch along the screen's bottom edge.
    return {{"menu/minigames/wobbin/progress", {{"position", "200,560"}}}};
}

void add_wobbin_sound_rows(std::vector<SoundRow>& rows)
{
    const struct {
        const char* name;
        std::vector<double> notes;
    } sounds[] = {
        {"normal1", {1568}},
        {"active", {1046.5, 1318.5}},
        {"user_catch_line", {659.25}},
        {"user_release_line", {587.33}},
        {"line_attaching", {392, 523.25}},
        {"line_falled", {261.63}},
        {"elements_disappearing", {1318.5, 1046.5, 783.99, 523.25}},
    };
    for (const auto& sound : sounds)
        rows.push_back({"Common", std::string("sound/game/wobbin/") + sound.name + ".wav", sound.notes, 0.05});
}

} // namespace demo
