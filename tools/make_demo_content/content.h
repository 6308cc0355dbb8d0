#pragma once
// The writers of the demo content, one per concern; each writes below the
// output's folder in a fixed order.
#include <string>

namespace fontstrip {
struct Options;
}

namespace demo {

class Output;
struct FontRow;

// What the row's strip is drawn with: DejaVu Sans at the row's size and
// weight, the letters of windows-1251, the row's shadow.
fontstrip::Options font_options(const FontRow& row);

// "data/publisher.xml", "data/language_id.xml", "config/config.cfg.xml", the
// window icon, the playlists and the empty property files.
void write_startup_files(Output& out);
// Fonts, pictures, sounds, "data/resources.xml", the skins, the texts and
// "demo_probes.tsv".
void write_interface(Output& out);
// The campaign, dialogs, mini-games (with the puzzle's pictures and sounds),
// object descriptions and levels.
void write_logic_data(Output& out);
// Probe lines "editor/by_image_2/placeN": the level editor's red marker (6
// by 6, around the place's point) of each place of the first level on the
// map, in the companion's order.
std::string place_marker_probes();

} // namespace demo
