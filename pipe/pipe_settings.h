#pragma once
// One pipe game's description, read from the mini-game list: the board below
// the game's id, the element types and turn timings below the shared node
// "pipe/elements", and the screen's two callbacks (the mouse position and the
// event that tells listeners a turn has started).
//
//     nelvo::brisko::XmlPathMap list;
//     list.load("data/logic/levels/mini_games.xml");
//     auto settings = std::make_shared<nelvo::pipe::PipeSettings>(list, "pipe_1", mouse, notify);
//     settings->cell(column, row).situation   // < 0: turnable, random start
//
// A description that cannot be played safely (a side letter other than U, R,
// D or L, an empty connection, a pair text without ";", a pair that starts off
// the board, no element types, an element size that is not positive or too
// large, a board size that is negative or too large, a board far off the
// screen, a path that leaves the content folder, a number that is none)
// raises "Invalid mini-game settings: <key> = <text>".
#include "nelvo/brisko/mini_game.h"
#include "nelvo/math/point2.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace nelvo::brisko {
class XmlPathMap;
}

namespace nelvo::pipe {

// Sides of a cell, clockwise.
constexpr int direction_up = 0;
constexpr int direction_right = 1;
constexpr int direction_down = 2;
constexpr int direction_left = 3;

// 0 for "U", 1 for "R", 2 for "D", 3 for "L"; -1 for any other letter.
int direction_from_letter(char letter);

class PipeSettings : public brisko::MiniGameSettingsBase {
public:
    // A required connection: water must flow from the first cell into the
    // second. x is the column, y the row.
    struct NeedConnect {
        math::Point2<std::int32_t> first;
        math::Point2<std::int32_t> second;
    };

    struct Cell {
        // Index into the element types.
        std::int32_t element_type = 0;
        // 0 or more: a fixed orientation (quarter turns clockwise); negative:
        // a turnable element with a random start.
        std::int32_t situation = 0;
    };

    struct ElementType {
        std::string id;
        // Animation frames stacked in each turn strip.
        std::int32_t rows_in_animations = 0;
        // Seconds one turn strip lasts.
        float animation_time = 0;
        // Sides joined inside the element: water entering one leaves the other.
        std::vector<std::pair<int, int>> pairs;
        // Sides where water enters or leaves the network.
        std::vector<int> ends;
    };

    using PositionCallback = std::function<math::Point2<int>()>;
    using EventCallback = std::function<void()>;

    // Reads the description of the game id from list.
    PipeSettings(const brisko::XmlPathMap& list, const std::string& id, PositionCallback position,
                 EventCallback event);
    ~PipeSettings() override;

    // The screen position of the top-left corner of cell (0, 0).
    math::Point2<std::int32_t> board_position() const { return m_board_position; }
    std::int32_t rows() const { return m_rows; }
    std::int32_t columns() const { return m_columns; }
    const std::string& cells_images_dir() const { return m_cells_images_dir; }
    // The size of one cell on the screen; both are at least 1.
    math::Dimensions2<std::int32_t> element_size() const { return m_element_size; }
    const std::vector<NeedConnect>& need_connect() const { return m_need_connect; }
    // Never empty.
    const std::vector<ElementType>& element_types() const { return m_element_types; }
    // rows × columns, row by row.
    const std::vector<Cell>& cells() const { return m_cells; }
    const Cell& cell(std::int32_t column, std::int32_t row) const
    {
        return m_cells[std::size_t(m_columns) * std::size_t(row) + std::size_t(column)];
    }
    bool on_board(math::Point2<std::int32_t> cell) const
    {
        return cell.x >= 0 && cell.y >= 0 && cell.x < m_columns && cell.y < m_rows;
    }
    const PositionCallback& position_callback() const { return m_position; }
    const EventCallback& event_callback() const { return m_event; }
    // Seconds of lifting, setting down and lighting up an element.
    float time_up() const { return m_time_up; }
    float time_down() const { return m_time_down; }
    float time_activation() const { return m_time_activation; }

    // The most cells a board may have, the largest distance of the board
    // from the screen's corner, and the largest element side.
    static constexpr std::int32_t max_cells = 10000;
    static constexpr std::int32_t max_position = 1 << 20;
    static constexpr std::int32_t max_element_size = 1 << 14;

private:
    math::Point2<std::int32_t> m_board_position;
    std::int32_t m_rows = 0;
    std::int32_t m_columns = 0;
    std::string m_cells_images_dir;
    math::Dimensions2<std::int32_t> m_element_size;
    std::vector<NeedConnect> m_need_connect;
    std::vector<ElementType> m_element_types;
    std::vector<Cell> m_cells;
    PositionCallback m_position;
    EventCallback m_event;
    float m_time_up = 0;
    float m_time_down = 0;
    float m_time_activation = 0;
};

} // namespace nelvo::pipe
