#pragma once
// "demo_probes.tsv": where a picture of the demo content shows on the screen
// and the colour at its centre, for the checks that read screenshots. One
// line a probe: its name (a skin path, or the data name of a picture drawn
// at a fixed place), the rectangle x, y, width, height, the centre colour
// (AARRGGBB) and the picture's file below the content folder (left out where
// no file holds the picture as drawn).
#include <cstdint>
#include <map>
#include <string>

namespace demo {

class Output;

// centres: the centre colour of every generated picture, by its file below
// the content folder ("data/gui/backgrounds/main.png"); more: other writers'
// probe lines, appended as they stand (they may leave out the picture).
void write_probes(Output& out, const std::map<std::string, uint32_t>& centres, const std::string& more);

// One probe line, for the other writers' probes; file may be empty.
std::string probe_line(const std::string& name, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t centre,
                       const std::string& file = "");

} // namespace demo
