#pragma once
// The rules behind the desktop's camera and its tip scrolling, apart from the
// desktop so that they can be checked on their own: which part of the
// desktop is play field, how far one camera step scrolls, and where a tip
// scrolls to.
#include "logic/shape.h"
#include "nelvo/math/box.h"
#include "nelvo/math/point2.h"

#include <optional>
#include <vector>

namespace nelvo::brisko {
class Tooltip;
}

namespace nelvo::brannoc::gui {

// What the camera keeps from one frame to the next.
struct CameraState {
    bool scroll_left = false;   // the arrow keys held
    bool scroll_right = false;
    bool auto_scroll = false;   // a tip's target being approached
    float auto_scroll_left = 0.0f;
};

// The desktop's rectangle less the interface panel {0, 0, panel_width,
// panel_height} where the panel covers a whole side of it.
math::Box play_rect_within(const math::Box& desktop, int panel_width, int panel_height);

// The scrolls of one camera step (positive: the view moves right), in the
// order they are made. An auto-scroll goes first and alone; otherwise the
// arrow keys and the edge zones of the play rectangle (zone pixels wide,
// for a cursor inside it) scroll by step each way.
std::vector<float> camera_scrolls(CameraState& state, const math::Point2<int>& cursor, const math::Box& play,
                                  float step, unsigned int zone);

// The auto-scroll that brings the farthest object beyond the left or the
// right screen edge fully into view, the side with the larger distance
// winning; none when both sides need the same (nothing, say).
std::optional<float> tip_scroll_target(const std::vector<logic::Box>& boxes, float screen_width);

// Places a tip tooltip above and to the right of the cursor; pushed back
// inside at the right and bottom screen edges, flipped below (or to the
// left) at the top (or left) edge. A flipped tooltip keeps its side.
void place_tip_tooltip(nelvo::brisko::Tooltip& tooltip, const math::Point2<int>& cursor);

} // namespace nelvo::brannoc::gui
