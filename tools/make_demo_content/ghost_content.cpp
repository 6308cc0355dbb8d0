#include "tools/make_demo_content/ghost_content.h"

#include "tools/make_demo_content/output.h"
#include "tools/make_demo_content/pictures.h"
#include "tools/make_demo_content/sounds.h"

#include <cstdint>

namespace demo {

namespace {

// A pale ghost, 120 × 150: a round head over a body whose hem waves, two
// dark eyes and a mouth; the body is a little translucent towards the hem
// and the rest of the picture transparent, so that clicks beside it miss.
Picture big_ghost()
{
    const int32_t width = 120, height = 150;
    Picture picture = blank(width, height);
    fill_circle(*picture, 60, 55, 50, 0xF0E8F0FF);
    fill_rect(*picture, 10, 55, 100, 70, 0xF0E8F0FF);
    for (int32_t x = 10; x < 110; ++x) {
        // Scallops along the hem: four bumps of 25 pixels.
        const int32_t phase = (x - 10) % 25;
        const int32_t depth = phase < 13 ? phase : 25 - phase;
        for (int32_t y = 125; y < 125 + depth + 8 && y < height; ++y)
            picture->bits[size_t(y) * width + size_t(x)] = 0xC0E8F0FF;
    }
    fill_circle(*picture, 42, 50, 9, 0xFF203040);
    fill_circle(*picture, 78, 50, 9, 0xFF203040);
    fill_circle(*picture, 60, 85, 8, 0xFF304050);
    return picture;
}

} // namespace

void add_ghost_skin_rows(std::vector<SkinRow>& rows)
{
    // The game screen, and with it the desktop the big ghost roams, fills
    // the screen.
    rows.push_back({"menu/game", {{"position", "0,0"}, {"dimensions", "800,600"}}});
    rows.push_back({"menu/game/interface/fouls/ghost_big", {{"speed_average", "120"}, {"num_points", "4"}}});
    rows.push_back({"menu/game/interface/fouls/ghost_big/wave",
                    {{"segment_height", "4"},
                     {"wave_speed", "3.0"},
                     {"wave_amplitude_max", "4.0"},
                     {"wave_stretching", "0.08"}}});
}

void write_ghost_content(Output& out)
{
    out.write_png("data/gui/images/ghost_big.png", *big_ghost());

    // The life bar: a red bar over a dark frame of the same size.
    Picture background = blank(200, 16, 0xFF202028);
    fill_rect(*background, 1, 1, 198, 14, 0xFF403848);
    out.write_png("data/gui/images/ghost_life_background.png", *background);
    Picture life = blank(200, 16);
    fill_rect(*life, 2, 2, 196, 12, 0xFFC03030);
    fill_rect(*life, 2, 2, 196, 4, 0xFFE06060);
    out.write_png("data/gui/images/ghost_life.png", *life);

    out.write("data/sound/game/ghost_kill.wav", wav_file(melody({523.25, 392.0, 261.63, 196.0}, 0.08, 0.5)));
    out.write("data/sound/game/ghost_damage.wav", wav_file(melody({440.0, 330.0}, 0.05, 0.5)));
    out.write("data/sound/game/ghost_miss.wav", wav_file(melody({220.0}, 0.05, 0.3)));
}

} // namespace demo
