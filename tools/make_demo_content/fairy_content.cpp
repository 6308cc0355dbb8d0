/*
 * Supplies the scene's fairy: skin values for its flight, a strip of wing beats, a glow and three
 * short sounds. Skin and strip come from separate calls but must match, which kCells sees to by
 * setting both the row count and the picture's height.
 */
#include "tools/make_demo_content/fairy_content.h"

#include "tools/make_demo_content/output.h"
#include "tools/make_demo_content/pictures.h"
#include "tools/make_demo_content/sounds.h"

#include <cstdint>
#include <string>

namespace demo {

namespace {

constexpr int32_t kCell = 48;
constexpr int32_t kCells = 4;

} // namespace

void add_fairy_skin_rows(std::vector<SkinRow>& rows)
{
    rows.push_back({"menu/game/fairy",
                    {{"speed_average", "60"},
                     {"num_points", "5"},
                     {"animation_num_rows", std::to_string(kCells)},
                     {"animation_time", "0.8"},
                     {"speed_after_click", "400"}}});
}

void write_fairy_content(Output& out)
{
    // A small figure whose wings beat: a body and two wings that open and
    // close over the four cells.
    Picture strip = blank(kCell, kCell * kCells);
    for (int32_t cell = 0; cell < kCells; ++cell) {
        const int32_t top = cell * kCell;
        // Gives 6, 10, 10, 6 over the four cells, so the strip can loop without a jump. At 10 the
        // wing reaches x 24 - 10 - 9 = 5, still inside its cell.
        const int32_t spread = 6 + 4 * (cell < kCells / 2 ? cell : kCells - 1 - cell);
        fill_circle(*strip, kCell / 2 - spread, top + 20, 9, 0xC0B8E8FF);
        fill_circle(*strip, kCell / 2 + spread, top + 20, 9, 0xC0B8E8FF);
        fill_circle(*strip, kCell / 2, top + 24, 7, 0xFFFFF0C0);
        fill_circle(*strip, kCell / 2, top + 14, 4, 0xFFFFE0B0);
    }
    out.write_png("data/gui/images/fairy_hint.png", *strip);

    // The glow, added to the scene: bright in the middle, black at the rim.
    Picture light = blank(96, 96, 0xFF000000);
    // From the largest circle inwards, as each covers the middle of the one before. The level
    // rises from 12 at r = 47 to 192 at r = 2, within a byte.
    for (int32_t r = 47; r > 0; r -= 3) {
        const uint32_t level = uint32_t(200 - r * 4);
        fill_circle(*light, 48, 48, r, 0xFF000000u | level << 16 | level << 8 | uint32_t(level * 3 / 4));
    }
    out.write_png("data/gui/images/fairy_hint_light.png", *light);

    const std::string sounds = "data/sound/game/";
    out.write(sounds + "fairy_appear.wav", wav_file(melody({1046.5, 1318.51, 1567.98, 2093.0}, 0.06, 0.4)));
    out.write(sounds + "fairy_kill.wav", wav_file(melody({1567.98, 2093.0, 2637.02}, 0.08, 0.45)));
    out.write(sounds + "fairy_miss.wav", wav_file(melody({392.0, 349.23}, 0.08, 0.35)));
}

} // namespace demo
