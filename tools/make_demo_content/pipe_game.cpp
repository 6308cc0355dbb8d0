#include "tools/make_demo_content/pipe_game.h"

#include "tools/make_demo_content/output.h"
#include "tools/make_demo_content/pictures.h"
#include "tools/make_demo_content/probes.h"
#include "tools/make_demo_content/sounds.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace demo {

namespace {

constexpr int32_t kRows = 4;
constexpr int32_t kColumns = 5;
constexpr int32_t kCell = 64;       // the board's cells and the resting picture
constexpr int32_t kLifted = 72;     // the lifted picture and the turn strips
constexpr int32_t kStripFrames = 8; // frames of one quarter turn
const std::string kFolder = "data/minigames/pipe";

// Sides, clockwise: up, right, down, left.
enum Side { kUp = 0, kRight = 1, kDown = 2, kLeft = 3 };

struct PipeType {
    const char* id;
    std::vector<const char*> connections;
    std::vector<int> sides;  // the arms drawn, in the unturned picture
    bool cap;                // a round tank in the middle (the ends)
};

const std::vector<PipeType>& pipe_types()
{
    static const std::vector<PipeType> types = {
        {"straight", {"UD"}, {kUp, kDown}, false},
        {"corner", {"UR"}, {kUp, kRight}, false},
        {"cross", {"UD", "LR"}, {kUp, kRight, kDown, kLeft}, false},
        {"end", {"U"}, {kUp}, true},
    };
    return types;
}
enum TypeIndex { kStraight = 0, kCorner = 1, kCross = 2, kEnd = 3 };

// The demo's own generator (the C library's formula), so that the board is
// the same on every run.
class Draws {
public:
    explicit Draws(uint32_t seed) : m_state(seed) {}
    int32_t next(int32_t below)
    {
        m_state = m_state * 214013u + 2531011u;
        return int32_t((m_state >> 16) & 0x7FFF) % below;
    }

private:
    uint32_t m_state;
};

struct BoardCell {
    int type = kStraight;
    int orientation = 0;  // the solving one on the path, the fixed one elsewhere
    bool turnable = false;
};

struct Board {
    std::array<std::array<BoardCell, kColumns>, kRows> cells;
    int source_row = 0, source_column = 0;
    int sink_row = kRows - 1, sink_column = kColumns - 1;
};

int side_between(int from_row, int from_column, int to_row, int to_column)
{
    if (to_row < from_row)
        return kUp;
    if (to_column > from_column)
        return kRight;
    if (to_row > from_row)
        return kDown;
    return kLeft;
}

// The path first: right and down moves in a drawn order from the source in
// the top-left corner to the sink in the bottom-right one; each inner cell
// gets the straight or corner that joins its two sides, and is turnable.
// Then every other cell gets a fixed element of a drawn type and orientation.
const Board& demo_board()
{
    static const Board board = [] {
        Board b;
        Draws draws(1708);
        std::vector<int> moves;
        for (int i = 0; i < kColumns - 1; ++i)
            moves.push_back(kRight);
        for (int i = 0; i < kRows - 1; ++i)
            moves.push_back(kDown);
        for (size_t i = moves.size() - 1; i > 0; --i)
            std::swap(moves[i], moves[size_t(draws.next(int32_t(i + 1)))]);

        std::vector<std::pair<int, int>> path{{b.source_row, b.source_column}};
        for (int move : moves)
            path.push_back({path.back().first + (move == kDown), path.back().second + (move == kRight)});
        std::array<std::array<bool, kColumns>, kRows> on_path{};
        for (size_t i = 0; i < path.size(); ++i) {
            const auto [row, column] = path[i];
            on_path[size_t(row)][size_t(column)] = true;
            BoardCell& cell = b.cells[size_t(row)][size_t(column)];
            if (i == 0) {
                cell.type = kEnd;
                cell.orientation = side_between(row, column, path[1].first, path[1].second);
                continue;
            }
            const int entry = side_between(row, column, path[i - 1].first, path[i - 1].second);
            if (i + 1 == path.size()) {
                cell.type = kEnd;
                cell.orientation = entry;
                continue;
            }
            const int exit = side_between(row, column, path[i + 1].first, path[i + 1].second);
            cell.turnable = true;
            if ((entry + 2) % 4 == exit) {
                cell.type = kStraight;
                cell.orientation = entry % 2;  // up-down unturned, left-right once
            } else {
                // The corner joins up and right unturned: turned o times it
                // joins o and o + 1.
                cell.type = kCorner;
                cell.orientation = (exit + 1) % 4 == entry ? exit : entry;
            }
        }
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column)
                if (!on_path[size_t(row)][size_t(column)]) {
                    BoardCell& cell = b.cells[size_t(row)][size_t(column)];
                    cell.type = draws.next(3);
                    cell.orientation = draws.next(4);
                }
        return b;
    }();
    return board;
}

// sin(k × 11.25°) × 1024, k = 0 … 8: the steps of a quarter turn in whole
// numbers, so that the pictures are the same on every machine.
constexpr std::array<int32_t, kStripFrames + 1> kSine = {0, 200, 392, 569, 724, 851, 946, 1004, 1024};

// The pixel of a type's picture, size pixels across, turned clockwise by
// quarter turns and eighths of a quarter turn; activation draws the water in
// the pipe in place of the tile and the pipe.
uint32_t pipe_pixel(const PipeType& type, int32_t size, int32_t x, int32_t y, int quarters, int eighths,
                    bool activation)
{
    // Half-pixel units about the centre, y down.
    int32_t px = 2 * x + 1 - size;
    int32_t py = 2 * y + 1 - size;
    // Undo the eighths, then the quarters, to find the unturned point.
    const int32_t s = kSine[size_t(eighths)];
    const int32_t c = kSine[size_t(kStripFrames - eighths)];
    const int32_t ux = (px * c + py * s) / 1024;
    const int32_t uy = (-px * s + py * c) / 1024;
    px = ux;
    py = uy;
    for (int q = 0; q < quarters % 4; ++q) {
        const int32_t t = px;
        px = py;
        py = -t;
    }
    if (px < -size || px > size || py < -size || py > size)
        return 0;
    const int32_t half_width = size * 3 / 10;  // the pipe's half width, in half pixels
    const int32_t rim = size / 12;
    bool in_pipe = false, in_water = false;
    for (int side : type.sides) {
        // Along the arm (0 at the centre, size at the edge) and across it.
        const int32_t along = side == kUp ? -py : side == kDown ? py : side == kRight ? px : -px;
        const int32_t across = side == kUp || side == kDown ? px : py;
        if (along >= -half_width && along <= size && across >= -half_width && across <= half_width) {
            in_pipe = true;
            in_water = in_water || (across > -half_width + 2 * rim && across < half_width - 2 * rim);
        }
    }
    const int32_t cap = size * 9 / 20;
    const int64_t r2 = int64_t(px) * px + int64_t(py) * py;
    if (type.cap && r2 <= int64_t(cap) * cap) {
        in_pipe = true;
        in_water = in_water || r2 <= int64_t(cap - 2 * rim) * (cap - 2 * rim);
    }
    if (activation)
        return in_water ? 0xFF48B8F8u : 0;
    if (in_water)
        return 0xFFB89058u;
    if (in_pipe)
        return 0xFF705030u;
    const bool border = px < -size + 2 * rim || px > size - 2 * rim || py < -size + 2 * rim || py > size - 2 * rim;
    return border ? 0xFF445068u : 0xFF2A3040u;
}

Picture pipe_picture(const PipeType& type, int32_t size, int quarters, int eighths, bool activation)
{
    Picture picture = blank(size, size);
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x)
            picture->bits[size_t(y) * size_t(size) + size_t(x)] =
                pipe_pixel(type, size, x, y, quarters, eighths, activation);
    return picture;
}

// Turn strip k: the frames of the quarter turn from k to k + 1, stacked.
Picture turn_strip(const PipeType& type, int k)
{
    Picture strip = blank(kLifted, kLifted * kStripFrames);
    for (int frame = 0; frame < kStripFrames; ++frame) {
        Picture cell = pipe_picture(type, kLifted, k, frame, false);
        std::copy(cell->bits.get(), cell->bits.get() + cell->PixelCount(),
                  strip->bits.get() + size_t(frame) * size_t(kLifted) * size_t(kLifted));
    }
    return strip;
}

} // namespace

// The board's top-left corner on the screen: the board in the middle.
constexpr int32_t kBoardX = (800 - kColumns * kCell) / 2;
constexpr int32_t kBoardY = (600 - kRows * kCell) / 2;

std::string pipe_mini_game_nodes()
{
    const Board& board = demo_board();
    const int32_t x = kBoardX;
    const int32_t y = kBoardY;
    std::string text = "  <pipe_1 screen_skin_name=\"minigames/pipe\">\n    <board pos=\"" + std::to_string(x) + ";" +
                       std::to_string(y) + "\" rows_cols=\"" + std::to_string(kRows) + ";" +
                       std::to_string(kColumns) + "\" cells_images_dir=\"" + kFolder + "\">\n" +
                       "      <need_connect0 cell0=\"" + std::to_string(board.source_row) + ";" +
                       std::to_string(board.source_column) + "\" cell1=\"" + std::to_string(board.sink_row) + ";" +
                       std::to_string(board.sink_column) + "\"/>\n";
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            const BoardCell& cell = board.cells[size_t(row)][size_t(column)];
            text += "      <cell_" + std::to_string(row) + "_" + std::to_string(column) + " element_id=\"" +
                    pipe_types()[size_t(cell.type)].id + "\"";
            if (!cell.turnable)
                text += " situation=\"" + std::to_string(cell.orientation) + "\"";
            text += "/>\n";
        }
    text += "    </board>\n  </pipe_1>\n"
            "  <pipe>\n    <elements size=\"" + std::to_string(kCell) + ";" + std::to_string(kCell) +
            "\" time_up=\"0.15\" time_down=\"0.15\" time_activation=\"0.6\">\n";
    for (size_t n = 0; n < pipe_types().size(); ++n) {
        const PipeType& type = pipe_types()[n];
        text += "      <element" + std::to_string(n) + " id=\"" + type.id + "\" rows_in_animations=\"" +
                std::to_string(kStripFrames) + "\" animation_time=\"0.3\"";
        for (size_t k = 0; k < type.connections.size(); ++k)
            text += " connection" + std::to_string(k) + "=\"" + type.connections[k] + "\"";
        text += "/>\n";
    }
    return text + "    </elements>\n  </pipe>\n";
}

void write_pipe_game(Output& out)
{
    for (const PipeType& type : pipe_types()) {
        const std::string stem = kFolder + "/" + type.id;
        for (int k = 0; k < 4; ++k)
            out.write_png(stem + "_" + std::to_string(k) + ".png", *turn_strip(type, k));
        out.write_png(stem + "_down.png", *pipe_picture(type, kCell, 0, 0, false));
        out.write_png(stem + "_up.png", *pipe_picture(type, kLifted, 0, 0, false));
        out.write_png(stem + "_activation.png", *pipe_picture(type, kCell, 0, 0, true));
    }
    out.write("data/sound/game/pipe/rotation.wav", wav_file(melody({392.0, 523.25}, 0.06, 0.4)));
}

std::string pipe_solution_rows()
{
    std::string rows;
    const Board& board = demo_board();
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            const BoardCell& cell = board.cells[size_t(row)][size_t(column)];
            if (cell.turnable)
                rows += "pipe_1\t" + std::to_string(row) + "\t" + std::to_string(column) + "\t" +
                        std::to_string(cell.orientation) + "\n";
        }
    return rows;
}

std::string pipe_board_probes()
{
    // The source's tank: its middle is the same however the cell is turned.
    const Board& board = demo_board();
    return probe_line("pipe_1/source", kBoardX + board.source_column * kCell, kBoardY + board.source_row * kCell, kCell,
                      kCell, centre_colour(*pipe_picture(pipe_types()[kEnd], kCell, 0, 0, false)));
}

} // namespace demo
