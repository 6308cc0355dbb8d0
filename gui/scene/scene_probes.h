#pragma once
// The probe file: what a scripted run of the game needs to know about the
// level on screen, written after every drawn frame of the scene desktop
// while the environment variable BRANNOC_SCENE_PROBES names a file. It is
// test support, not a feature: without the variable nothing is computed or
// written.
//
//     SceneProbes probes;            // reads BRANNOC_SCENE_PROBES once
//     ... after each draw of the desktop: probes.after_draw(desktop);
//
// The file is replaced whole each time (a temporary file beside it, renamed
// over it), so a reader sees one frame or the next, never a mix. Its lines
// are tab-separated, a keyword first:
//
//     frame   N                      drawn frames of this desktop, from 1
//     screen  menu/game              the top screen's skin node
//     mode    0                      the play mode (-1 none, 0 by title, 1
//                                    pairs, 2 differences, 3 by image, 4 keys)
//     paused  0                      1 while the game is paused
//     error   0.000                  the bad-click meter
//     left    3                      finds still to make (each find lowers it)
//     task    ID L T R B ALPHA DONE  one per element of the tasks column, top
//                                    first; ID -1 is the action's element
//     done    ID ID ...              the tasks found so far
//     ok      X Y                    the ok button's centre of each open
//                                    tutor tooltip, the level's and those of
//                                    a mini-game screen the level opened
//     click   X Y NAME               one per object the tip would point at
//                                    now: a pixel of its picture that a click
//                                    resolves to it, off the interface
//     lesson  ID                     one per lesson with a tooltip on
//                                    screen: its id
//     mirror  X Y                    the search for differences' second
//                                    cursor: the top-left corner of its
//                                    picture in this frame, when drawn
//     editing 0                      1 while the level editor edits it
//     ghost   X Y                    the centre of each grown big ghost of a
//                                    foul, which takes the clicks until it
//                                    is clicked away
//
// Asking the tasks list for the tip's objects draws from the game's
// generator: its state is saved before and put back after, so that a run
// with the file plays as one without it.
#include <cstdint>
#include <string>
#include <vector>

namespace nelvo::brannoc::gui {

class GameDesktop;

// Where a click finds the object name.
struct ProbeClick {
    int x = 0;
    int y = 0;
    std::string name;
};

// The click points of the objects the tip would point at now (see above).
// An object whose picture shows no such pixel on the screen gets none.
std::vector<ProbeClick> probe_click_points(GameDesktop& desktop);

// The probe lines of the desktop's frame number frame.
std::string scene_probe_text(GameDesktop& desktop, std::uint64_t frame);

// Replaces the file at path with text: a temporary file beside it, renamed
// over it. No flush to the disk: the file serves the run only. False when it
// could not be written; the old file then stays.
bool replace_probe_file(const std::string& path, const std::string& text);

class SceneProbes {
public:
    // The variable's name.
    static constexpr const char variable[] = "BRANNOC_SCENE_PROBES";

    // Reads the variable; unset or empty, nothing is ever written.
    SceneProbes();

    bool enabled() const { return !m_path.empty(); }
    // Counts the frame and, when enabled, replaces the file; a file that
    // cannot be written is reported once on the log.
    void after_draw(GameDesktop& desktop);

private:
    std::string m_path;
    std::uint64_t m_frame = 0;
    bool m_warned = false;
};

} // namespace nelvo::brannoc::gui
