#pragma once
// The four-lock level: a level of objects to find whose four chests are each
// locked by one of the demo mini-games. A click on a chest opens its game;
// won, the chest opens. One of the things to find, the key, lies in the
// gears chest. The chests' pictures, their layout in the level file,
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

// The level's play parameters: a search by title one of whose tasks is the
// key that lies in the gears chest, so the level is not done before that
// chest is opened.
std::string four_locks_play_params();

// An object that lies inside a chest: hidden while the chest is closed, at
// (x, y) over it once open.
struct InsideObject {
    const char* chest;  // the chest's id
    int x, y;
    const char* name;   // the object's description
};
InsideObject four_locks_key();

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
