#pragma once
// The in-game interface's content: the node "menu/game/interface" (buttons,
// clock, fouls panel and tasks list), its pictures, the texts the tasks list
// shows (object titles, pairs, groups, the counts left and the levels'
// tasks-list titles), and the screenshot probes of its parts.
//
// Everything sits where no demo level has objects: a band along the top
// (buttons, tip meter, clock, fouls panel) and the top-right corner (the
// tasks column).
#include "tools/make_demo_content/tables.h"

#include <cstdint>
#include <string>
#include <vector>

namespace demo {

class Output;

// Where the interface's parts lie on the screen.
struct PanelRect {
    int32_t x, y, w, h;
};
inline constexpr PanelRect kTasksPanel{566, 4, 228, 104};
inline constexpr PanelRect kFoulsPanel{452, 24, 100, 34};
// The clock is centred on (500, 4); its text is about 60 pixels wide.
inline constexpr PanelRect kClockPanel{470, 4, 60, 18};

std::vector<SkinRow> interface_skin_rows();
std::vector<TextRow> interface_text_rows();
// The panel "data/gui/backgrounds/interface_panel", the overlay
// "interface1", the search for differences' "frame", the tip meter's cells
// "data/gui/buttons/tip-progress" and the panel ghost "data/gui/images/ghost".
void write_interface_pictures(Output& out);
// Probe lines (skin path, x, y, width, height, the panel's centre colour
// there) for the tasks column, the clock and the fouls panel.
std::string interface_probes();

} // namespace demo
