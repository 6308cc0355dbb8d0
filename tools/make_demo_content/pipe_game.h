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
// The pictures, the sound and "demo_solutions.tsv".
void write_pipe_game(Output& out);

} // namespace demo
