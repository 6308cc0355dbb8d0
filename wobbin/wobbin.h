#pragma once
// The chain-matching game: a board of elements of several types. The player
// drags a row or a column (a line) along itself, wrapping around the board's
// edges; near an aligned position at which some of its elements would
// complete runs across the line, the preview lights them up, and the release
// snaps the line there (otherwise it slides back). Runs of at least the
// consume number disappear, the elements above fall and new ones fall in from
// above; the game is complete when enough elements have been consumed. The
// mini-game screen drives it through the contract of MiniGameBase and asks
// for its progress, whether it is stuck, and for a shuffle.
//
//     nelvo::wobbin::Wobbin game;
//     game.create(std::make_shared<nelvo::wobbin::WobbinSettings>(list, id, mouse, event));
//     ... each frame: game.step(dt); game.draw(g);
#include "nelvo/brisko/mini_game.h"
#include "nelvo/math/point2.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace Vivra {
class Graphics;
class Image;
} // namespace Vivra

namespace nelvo::wobbin {

class WobbinElement;
class WobbinLine;
class WobbinSettings;

// The board rectangle in screen pixels, right and bottom edges excluded.
struct WobbinRect {
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
    std::int32_t x2 = 0;
    std::int32_t y2 = 0;
};

// What the dragged line would complete at its nearest aligned position.
struct WobbinMatch {
    // The partners on the board.
    std::vector<math::Point2<int>> cells;
    // The line's own elements that would complete runs.
    std::vector<std::int32_t> indices;
    // Where element 0 lands along the axis; −1 for none.
    std::int32_t start_index = -1;

    bool empty() const { return cells.empty() && indices.empty(); }
};

// The point brought into the rectangle by whole widths and heights.
math::Point2<int> wrap_point(math::Point2<int> point, const WobbinRect& rect);

class Wobbin : public brisko::MiniGameBase {
public:
    using Elements = std::vector<std::shared_ptr<WobbinElement>>;
    using Lines = std::list<std::shared_ptr<WobbinLine>>;

    Wobbin();
    ~Wobbin() override;

    // Keeps the settings and builds a board without runs that allows a
    // move. Throws the settings error when none turns up in 10,000 tries,
    // and "Could not load image: " + the name when the first element's rest
    // image is missing (the cell size comes from it).
    void create(const std::shared_ptr<brisko::MiniGameSettingsBase>& settings) override;
    // Releases the settings and clears the board.
    void destroy() override;
    // The board and the lines, clipped to the board.
    void draw(Vivra::Graphics* g) override;
    void on_select_press() override;
    void on_select_release() override;
    void on_context_press() override;
    void on_context_release() override;
    bool is_complete() override;
    void on_update(float dt) override;

    // Elements removed since create.
    std::int32_t consumed_count() const;
    const std::shared_ptr<WobbinSettings>& settings() const;
    // No line exists and no slide of one row or column could complete a run.
    bool is_stuck() const;
    // Builds boards until one allows a move; after 10,000 stuck ones the
    // board stays as it was and the log says so.
    void shuffle();

    WobbinRect board_rect() const;
    bool is_on_board(math::Point2<int> point) const;
    // The cell under a screen point (divisions rounding toward zero).
    math::Point2<int> cell_at(math::Point2<int> point) const;
    // The top-left screen point of a cell.
    math::Point2<int> cell_position(math::Point2<int> cell) const;
    math::Dimensions2<int> cell_size() const;
    // The element image of that name, loaded once through the skin.
    std::shared_ptr<Vivra::Image> image(const std::string& name);

    // The elements of the run that an element of type placed at cell would
    // complete along orientation (0 horizontal, 1 vertical); the cell itself
    // is not looked at. Empty when the run is shorter than the consume number.
    Elements chain(math::Point2<int> cell, std::int32_t type, std::int32_t orientation) const;
    bool would_chain(math::Point2<int> cell, std::int32_t type, std::int32_t orientation) const;

    // What the board, the lines and the preview hold now (row-major board;
    // an empty pointer is a lifted or removed element).
    const Elements& board() const;
    const Lines& lines() const;
    const WobbinMatch& match_preview() const;
    bool is_catching() const;
    bool is_disappearing() const;
    std::size_t hint_size() const;

    // Tests: replaces the board by new elements of these types (row-major).
    void set_board_for_testing(const std::vector<std::int32_t>& types);

    class Impl_;

private:
    std::unique_ptr<Impl_> m_impl;
};

} // namespace nelvo::wobbin
