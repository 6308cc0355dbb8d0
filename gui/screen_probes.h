#pragma once
// The screen probe file: what a scripted run of the whole game needs to know
// about the screen on top, whichever it is (the level's own file,
// gui/scene/scene_probes.h, tells about a level's scene), written after the screen
// changes of every update step while the environment variable
// BRANNOC_SCREEN_PROBES names a file. It is test support, not a feature:
// without the variable nothing is computed or written.
//
// The file is replaced whole each time (replace_probe_file), so a reader
// sees one step or the next. Its lines are tab-separated, a keyword first;
// positions and sizes are in the window's pixels:
//
//     step     N                   update steps written so far, from 1
//     input    N                   times the game has read its window's
//                                  input; read after sending one, once it
//                                  says N + 2 the input has been handed on
//     screen   menu/campaign       the top screen's skin node (a dialog's own)
//     settled  1                   1 once the top screen's transition has
//                                  ended and no screen change waits
//     logo     N ALPHA             the logos on top: the one shown (from 0)
//                                  and the opacity of its last drawing in
//                                  thousandths (1000 once fully shown)
//     level    data/logic/levels/by_title_1   a level's game screen on top:
//                                  its level file
//     control  NAME X Y W H E      each visible named control of the top
//                                  screen, in drawing order; E is 1 while it
//                                  is enabled
//     mini     pipe                a mini-game screen on top: its game's type,
//                                  then the game's own lines:
//     gear     TYPE X Y            gears: a free gear, where a press takes it
//     point    INDEX X Y FREE      gears: where a gear may be dropped; FREE
//                                  is 0 while a gear sits there
//     cell     ROW COL O IDLE X Y  pipe: a turnable element, its orientation,
//                                  1 while it rests, its centre
//     drag     X1 Y1 X2 Y2         puzzle: the topmost loose piece, taken at
//                                  the first point and let go on its place at
//                                  the second; chain game: a slide that
//                                  completes a run (none while busy)
//     busy     1                   chain game: lines slide or a run vanishes
#include <cstdint>
#include <string>

namespace nelvo::brannoc::gui {

class ScreenSystem;

// The probe lines of the screen system's top screen at step number step.
std::string screen_probe_text(ScreenSystem& system, std::uint64_t step);

class ScreenProbes {
public:
    static constexpr const char variable[] = "BRANNOC_SCREEN_PROBES";

    // Reads the variable; unset or empty, nothing is ever written.
    ScreenProbes();

    bool enabled() const { return !m_path.empty(); }
    // Counts the step and, when enabled, replaces the file; a file that
    // cannot be written is reported once on the log.
    void after_step(ScreenSystem& system);

private:
    std::string m_path;
    std::uint64_t m_step = 0;
    bool m_warned = false;
};

} // namespace nelvo::brannoc::gui
