#pragma once
// Small pieces the scene view's classes share: the level point of a place,
// and the second cursor of the search for differences, which shows in one
// window where the mouse is in the other.
#include "logic/planes.h"
#include "logic/point_text.h"
#include "nelvo/math/point2.h"

#include <array>
#include <optional>
#include <string_view>

namespace Vivra {
class Graphics;
}

namespace nelvo::brannoc::logic {
class AnimationKey;
class Game;
} // namespace nelvo::brannoc::logic

namespace nelvo::brannoc::gui {

class GameDesktop;

// A colour (red, green, blue) from a text "r;g;b" of the skin or the
// configuration: the game model's one reader of such triples.
inline std::array<int, 3> parse_color_triple(std::string_view text) { return parse_ints(text); }

// The level point of a place {window, plane, x, y}: the window's position,
// plus the plane's, plus (x, y). Both indices must name existing ones.
logic::Point scene_point(const logic::Game& game, const logic::AnimationKey& place);

class DifferencesCursor {
public:
    explicit DifferencesCursor(GameDesktop* desktop) : m_desktop(desktop) {}

    // The level plays the search for differences and the cursor lies in one
    // of its windows.
    bool active() const;
    // The cursor carried from the window it is in to the same place of the
    // other one; (0, 0) when it is in neither.
    logic::Point mirror_point() const;
    // The cursor manager's current picture with its hot spot at the mirror
    // point, over the whole scene: only in the search for differences, not
    // while editing or chasing a ghost, and while the desktop's screen is on
    // top.
    void draw(Vivra::Graphics* g);
    // Where the last drawing put the picture's top-left corner; empty when
    // it drew none.
    const std::optional<math::Point2<int>>& drawn_at() const { return m_drawn_at; }

private:
    GameDesktop* m_desktop;
    std::optional<math::Point2<int>> m_drawn_at;
};

} // namespace nelvo::brannoc::gui
