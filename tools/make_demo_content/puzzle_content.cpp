#include "tools/make_demo_content/puzzle_content.h"

#include "tools/make_demo_content/output.h"
#include "tools/make_demo_content/pictures.h"
#include "tools/make_demo_content/svg_art.h"
#include "tools/make_demo_content/probes.h"
#include "tools/make_demo_content/sounds.h"

#include <cmath>
#include <cstdlib>

namespace demo {

namespace {

constexpr int32_t kWidth = 400;
constexpr int32_t kHeight = 300;
// The black border in place, and the grid of cells inside it.
constexpr int32_t kBorder = 18;
constexpr int32_t kCellWidth = 91;   // 4 × 91 = 400 − 2 × 18
constexpr int32_t kCellHeight = 88;  // 3 × 88 = 300 − 2 × 18
constexpr int32_t kColumns = 4;
constexpr int32_t kRows = 3;
// A tab: how far it reaches into the neighbour, and half its breadth.
constexpr int32_t kTabDepth = 14;
constexpr int32_t kTabHalf = 11;

const uint32_t kCellColours[kColumns * kRows] = {
    0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFFFF00FF, 0xFF00FFFF,
    0xFF800000, 0xFF008000, 0xFF000080, 0xFF808000, 0xFF800080, 0xFF008080,
};

const std::string kFolder = "data/minigames/puzzle/";
// Where the picture's frame lies on the screen, and the frame's field.
constexpr int32_t kImageX = 200;
constexpr int32_t kImageY = 150;
constexpr uint32_t kBackField = 0xFF283040;
// The field the loose pieces are scattered over: the screen, short of the
// strip on the right where the Close button stands (140 wide, 20 from the
// edge), so that a click on Close never picks up a piece.
constexpr int32_t kScatterWidth = 800 - 140 - 20;

// Whether the tab on the boundary between cells a and b points from a into
// b: alternating, so that neighbouring pieces lock both ways.
bool tab_forward(int32_t column, int32_t row) { return (column + row) % 2 == 0; }

} // namespace

uint32_t puzzle_mask_colour(int32_t x, int32_t y)
{
    if (x < kBorder || y < kBorder || x >= kWidth - kBorder || y >= kHeight - kBorder)
        return 0xFF000000;
    const int32_t ix = x - kBorder, iy = y - kBorder;
    int32_t column = ix / kCellWidth, row = iy / kCellHeight;
    const int32_t in_x = ix % kCellWidth, in_y = iy % kCellHeight;
    const int32_t centre_x = kCellWidth / 2, centre_y = kCellHeight / 2;
    // A tab of the left neighbour reaching in, or this cell's tab reaching
    // into the right one (which the right cell's own scan sees as the first).
    if (column > 0 && in_x < kTabDepth && std::abs(in_y - centre_y) < kTabHalf && tab_forward(column - 1, row))
        --column;
    else if (column + 1 < kColumns && in_x >= kCellWidth - kTabDepth && std::abs(in_y - centre_y) < kTabHalf &&
             !tab_forward(column, row))
        ++column;
    else if (row > 0 && in_y < kTabDepth && std::abs(in_x - centre_x) < kTabHalf && tab_forward(column, row - 1))
        --row;
    else if (row + 1 < kRows && in_y >= kCellHeight - kTabDepth && std::abs(in_x - centre_x) < kTabHalf &&
             !tab_forward(column, row))
        ++row;
    return kCellColours[row * kColumns + column];
}

void write_puzzle_content(Output& out)
{
    // The picture, drawn; the mask cuts it into the pieces.
    Picture picture = art_picture("puzzle_picture", kWidth, kHeight);
    out.write_png(kFolder + "picture.png", *picture);

    Picture mask = blank(kWidth, kHeight);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            mask->bits[size_t(y) * kWidth + size_t(x)] = puzzle_mask_colour(x, y);
    out.write_png(kFolder + "mask.png", *mask);

    // The frame the pieces go back into: a dark field with a light border.
    Picture back = blank(kWidth, kHeight, kBackField);
    fill_rect(*back, 0, 0, kWidth, 4, 0xFFC0C8D8);
    fill_rect(*back, 0, kHeight - 4, kWidth, 4, 0xFFC0C8D8);
    fill_rect(*back, 0, 0, 4, kHeight, 0xFFC0C8D8);
    fill_rect(*back, kWidth - 4, 0, 4, kHeight, 0xFFC0C8D8);
    out.write_png(kFolder + "back.png", *back);

    out.write("data/sound/game/puzzle/element_catch.wav", wav_file(melody({660, 880}, 0.04, 0.5)));
    out.write("data/sound/game/puzzle/element_release_correct.wav", wav_file(melody({784, 988, 1175}, 0.05, 0.5)));
    out.write("data/sound/game/puzzle/element_release_wrong.wav", wav_file(melody({330, 262}, 0.06, 0.5)));
}

std::string puzzle_list_keys()
{
    return " image_fname=\"" + kFolder + "picture\" mask_fname=\"" + kFolder + "mask\" back_fname=\"" + kFolder +
           "back\" screen_size=\"" + std::to_string(kScatterWidth) + ";600\" image_pos=\"" + std::to_string(kImageX) + ";" + std::to_string(kImageY) +
           "\">\n"
           "    <piece>\n"
           "      <shadow shift=\"6;6\" alpha=\"96\"/>\n"
           "      <attach distance=\"20\" initial_speed=\"2\" acceleration=\"0\"/>\n"
           "    </piece>\n";
}

std::string puzzle_board_probes()
{
    // No piece lies in the frame at the start: its field shows.
    return probe_line("puzzle_1/back", kImageX, kImageY, kWidth, kHeight, kBackField);
}

} // namespace demo
