/*
 * Turns one game's path-keyed text into a checked board description, all inside the constructor; a
 * refused value leaves by exception, so no half-read settings object can be used. The order of
 * reading matters. The board size comes before the required pairs, because on_board tests against
 * it, and before the cell list, which is sized from it. The element types come before the cells,
 * which refer to them by index. Numbered entries are read from 0 up to the first missing number,
 * so an entry behind a gap is ignored.
 */
#include "pipe/pipe_settings.h"

#include "gears/settings_text.h"
#include "nelvo/brisko/xml_path_map.h"

#include <cstdlib>
#include <limits>
#include <map>

namespace nelvo::pipe {

namespace {

// Truncated toward zero and held inside the 32-bit range (NaN gives 0).
std::int32_t truncate(double value)
{
    // Only NaN differs from itself. It has to be caught first: both range tests below are false
    // for it, and converting it to an integer is undefined.
    if (!(value == value))
        return 0;
    // Converting a double outside the 32-bit range is undefined as well, so both limits are
    // answered before the cast.
    if (value <= double(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (value >= double(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return std::int32_t(value);
}

// A point text, truncated; absent, (0, 0).
math::Point2<std::int32_t> read_point(const brisko::XmlPathMap& list, const std::string& key)
{
    const math::Point2<float> point = brannoc::parse_point(list.get(key));
    return {truncate(point.x), truncate(point.y)};
}

// A required pair's cell text, "row;column"; one without ";" is refused.
math::Point2<std::int32_t> read_cell(const brisko::XmlPathMap& list, const std::string& key)
{
    const std::string text = list.get(key);
    if (text.find(';') == std::string::npos)
        brannoc::throw_invalid_settings(key, text);
    // The text gives the row first, while cell points hold the column in x. "2;5" is read as (2,
    // 5) and returned as (5, 2): column 5, row 2.
    const math::Point2<std::int32_t> row_column = read_point(list, key);
    return {row_column.y, row_column.x};
}

} // namespace

int direction_from_letter(char letter)
{
    // The match is case-sensitive: 'u' gives -1, which the connection reader below turns into a
    // refusal.
    switch (letter) {
    case 'U':
        return direction_up;
    case 'R':
        return direction_right;
    case 'D':
        return direction_down;
    case 'L':
        return direction_left;
    default:
        return -1;
    }
}

PipeSettings::PipeSettings(const brisko::XmlPathMap& list, const std::string& id, PositionCallback position,
                           EventCallback event)
    : m_position(std::move(position)), m_event(std::move(event))
{
    const std::string board = id + "/board";
    const std::string elements = "pipe/elements";

    // Screen positions of cells and spots are whole numbers: the board and
    // its cells are held to sizes whose sums cannot overflow.
    const std::string position_key = board + "/@pos";
    // The check below widens to 64 bits first, because truncate can return the 32-bit minimum,
    // whose absolute value does not fit in 32 bits.
    m_board_position = read_point(list, position_key);
    if (std::abs(std::int64_t(m_board_position.x)) > max_position ||
        std::abs(std::int64_t(m_board_position.y)) > max_position)
        brannoc::throw_invalid_settings(position_key, list.get(position_key));

    const std::string rows_cols_key = board + "/@rows_cols";
    // Here x holds the rows and y the columns, the reverse of a cell point. A zero is accepted and
    // gives a board without cells. The product is formed in 64 bits, since 70000 × 70000 would
    // overflow 32.
    const math::Point2<std::int32_t> rows_cols = read_point(list, rows_cols_key);
    m_rows = rows_cols.x;
    m_columns = rows_cols.y;
    // Checked before the cell list is sized from them.
    if (m_rows < 0 || m_columns < 0 || std::int64_t(m_rows) * m_columns > max_cells)
        brannoc::throw_invalid_settings(rows_cols_key, list.get(rows_cols_key));

    m_cells_images_dir = brannoc::settings_name(list, board + "/@cells_images_dir");

    // The cell under the cursor is found by dividing by the element size.
    const std::string size_key = elements + "/@size";
    // Truncation happens before the test, so a side of 0.5 becomes 0 and is refused.
    const math::Point2<std::int32_t> size = read_point(list, size_key);
    if (size.x <= 0 || size.y <= 0 || size.x > max_element_size || size.y > max_element_size)
        brannoc::throw_invalid_settings(size_key, list.get(size_key));
    m_element_size = {size.x, size.y};

    m_time_up = brannoc::settings_number(list, elements + "/@time_up", 0.0f);
    m_time_down = brannoc::settings_number(list, elements + "/@time_down", 0.0f);
    m_time_activation = brannoc::settings_number(list, elements + "/@time_activation", 0.0f);

    for (int n = 0;; ++n) {
        const std::string pair_path = board + "/need_connect" + std::to_string(n);
        const std::string key0 = pair_path + "/@cell0";
        const std::string key1 = pair_path + "/@cell1";
        if (!list.has(key0) || !list.has(key1))
            break;
        // Only the first cell is held to the board here; the second is stored as read.
        const NeedConnect pair{read_cell(list, key0), read_cell(list, key1)};
        // The water starts from the first cell's element.
        if (!on_board(pair.first))
            brannoc::throw_invalid_settings(key0, list.get(key0));
        m_need_connect.push_back(pair);
    }

    std::map<std::string, std::int32_t> type_index;
    for (int n = 0;; ++n) {
        const std::string type_path = elements + "/element" + std::to_string(n);
        const std::string id_key = type_path + "/@id";
        if (!list.has(id_key))
            break;
        ElementType type;
        // The id names the type's image files below the cells folder.
        type.id = brannoc::settings_name(list, id_key);
        type.rows_in_animations = brannoc::settings_number(list, type_path + "/@rows_in_animations", 0);
        type.animation_time = brannoc::settings_number(list, type_path + "/@animation_time", 0.0f);
        for (int k = 0;; ++k) {
            const std::string key = type_path + "/@connection" + std::to_string(k);
            if (!list.has(key))
                break;
            const std::string text = list.get(key);
            const int a = text.empty() ? -1 : direction_from_letter(text[0]);
            // A missing second letter counts as 0 only to pass the shared check, while an empty
            // text fails through a. "U" adds the end 0; "LR" adds the pair (3, 1).
            const int b = text.size() < 2 ? 0 : direction_from_letter(text[1]);
            if (a < 0 || b < 0)
                brannoc::throw_invalid_settings(key, text);
            if (text.size() == 1)
                type.ends.push_back(a);
            else
                type.pairs.emplace_back(a, b);
        }
        // One type is appended per pass, so n is its index in the list. The id must be used before
        // the move below empties it. With a repeated id the later type wins the lookup.
        type_index[type.id] = n;
        m_element_types.push_back(std::move(type));
    }
    // Cells with an unknown id fall back to type 0, so that type has to exist.
    if (m_element_types.empty())
        brannoc::throw_invalid_settings(elements + "/element0/@id", list.get(elements + "/element0/@id"));

    m_cells.assign(std::size_t(m_rows) * std::size_t(m_columns), Cell{0, 0});
    for (std::int32_t row = 0; row < m_rows; ++row) {
        for (std::int32_t column = 0; column < m_columns; ++column) {
            const std::string cell_path = board + "/cell_" + std::to_string(row) + "_" + std::to_string(column);
            // The same row-by-row formula as cell(): with 10 columns, row 2 and column 3 give
            // index 23.
            Cell& cell = m_cells[std::size_t(m_columns) * std::size_t(row) + std::size_t(column)];
            const auto found = type_index.find(list.get(cell_path + "/@element_id"));
            cell.element_type = found == type_index.end() ? 0 : found->second;
            // The fallback of -1 makes a cell without a situation turnable with a random start.
            cell.situation = brannoc::settings_number(list, cell_path + "/@situation", -1);
        }
    }
}

PipeSettings::~PipeSettings() = default;

} // namespace nelvo::pipe
