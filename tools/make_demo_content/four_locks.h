#pragma once
// The four-lock level: a level of objects to find whose four chests are each
// locked by one of the demo mini-games. A click on a chest opens its game;
// won, the chest opens. The chests' pictures, their layout in the level file,
// their titles and the probes of their closed and open faces (the scripted
// run clicks each probe's centre and watches it change).
#include "tools/make_demo_content/tables.h"

#include <string>
#include <utility>
#include <vector>

namespace demo {

class Output;

// The level's name below "data/logic/levels/".
extern const char kFourLocksLevel[];

// The chests' elements of the level file ("dyn_obj0" …), indented for the
// level element.
std::string four_locks_objects_xml();

// Where the objects to find may go: clear of the chests and the interface.
std::vector<std::pair<int, int>> four_locks_places();

// The chests' titles.
std::vector<TextRow> four_locks_text_rows();

// The chests' closed and open pictures below "data/gui/objects/".
void write_four_locks_pictures(Output& out);

// Probe lines: "four_locks/<chest id>" (closed) and ".../open", each the
// chest's rectangle on the screen and its centre colour.
std::string four_locks_probes();

} // namespace demo
