#pragma once
// The demo pipe game: the shared element types below "pipe/elements", the
// board "pipe_1" (a path laid from the source to the sink, the rest filled,
// the path's cells turnable), the element pictures, the turn sound, and the
// orientations that solve the board ("demo_solutions.tsv").
#include <string>

namespace demo {

class Output;

// The nodes "pipe_1" and "pipe" of "mini_games.xml".
std::string pipe_mini_game_nodes();
// The rows of "demo_solutions.tsv" for "pipe_1": the mini-game id, then per
// turnable cell its row, column and an orientation that solves the board.
std::string pipe_solution_rows();
// The probe of the source's cell ("pipe_1/source").
std::string pipe_board_probes();
// The element pictures and the turn sound.
void write_pipe_game(Output& out);

} // namespace demo
