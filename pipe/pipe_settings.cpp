#include "pipe/pipe_settings.h"

#include "nelvo/brisko/xml_path_map.h"
#include "nelvo/path.h"
#include "nelvo/report.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <map>

namespace nelvo::pipe {

namespace {

// A decimal number at the start of text (blanks first are skipped), as strtod
// reads it but in the C locale whatever the process's; 0 when there is none.
double leading_number(std::string_view text)
{
    std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos)
        return 0;
    if (text[start] == '+')
        ++start;
    double value = 0;
    const auto result = std::from_chars(text.data() + start, text.data() + text.size(), value);
    return result.ec == std::errc() ? value : 0;
}

// Truncated toward zero and held inside the 32-bit range (NaN gives 0).
std::int32_t truncate(double value)
{
    if (!(value == value))
        return 0;
    if (value <= double(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (value >= double(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return std::int32_t(value);
}

// Two numbers separated by ";", truncated; false when there is no ";".
bool split_pair(const std::string& text, std::int32_t& first, std::int32_t& second)
{
    const std::size_t semicolon = text.find(';');
    if (semicolon == std::string::npos)
        return false;
    first = truncate(leading_number(std::string_view(text).substr(0, semicolon)));
    second = truncate(leading_number(std::string_view(text).substr(semicolon + 1)));
    return true;
}

// Stand-in for the mini-games' shared point reader: a text without ";" gives
// (x, 0); an absent key gives (0, 0).
math::Point2<std::int32_t> read_point(const brisko::XmlPathMap& list, const std::string& key)
{
    const std::string text = list.get(key);
    math::Point2<std::int32_t> point;
    if (!split_pair(text, point.x, point.y)) {
        point.x = truncate(leading_number(text));
        point.y = 0;
    }
    return point;
}

} // namespace

int direction_from_letter(char letter)
{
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

void invalid_setting(const std::string& key, const std::string& text)
{
    throw_runtime_error(NELVO_HERE, ("Invalid mini-game settings: " + key + " = " + text).c_str());
}

PipeSettings::PipeSettings(const brisko::XmlPathMap& list, const std::string& id, PositionCallback position,
                           EventCallback event)
    : m_position(std::move(position)), m_event(std::move(event))
{
    const std::string board = id + "/board";
    const std::string elements = "pipe/elements";

    m_board_position = read_point(list, board + "/@pos");

    const std::string rows_cols_key = board + "/@rows_cols";
    const math::Point2<std::int32_t> rows_cols = read_point(list, rows_cols_key);
    m_rows = rows_cols.x;
    m_columns = rows_cols.y;
    // Checked before the cell list is sized from them.
    if (m_rows < 0 || m_columns < 0 || std::int64_t(m_rows) * m_columns > max_cells)
        invalid_setting(rows_cols_key, list.get(rows_cols_key));

    const std::string folder_key = board + "/@cells_images_dir";
    m_cells_images_dir = list.get(folder_key);
    if (!is_contained_name(m_cells_images_dir))
        invalid_setting(folder_key, m_cells_images_dir);

    // The cell under the cursor is found by dividing by the element size.
    const std::string size_key = elements + "/@size";
    const math::Point2<std::int32_t> size = read_point(list, size_key);
    if (size.x <= 0 || size.y <= 0)
        invalid_setting(size_key, list.get(size_key));
    m_element_size = {size.x, size.y};

    m_time_up = list.value_or_default((elements + "/@time_up").c_str(), 0.0f);
    m_time_down = list.value_or_default((elements + "/@time_down").c_str(), 0.0f);
    m_time_activation = list.value_or_default((elements + "/@time_activation").c_str(), 0.0f);

    for (int n = 0;; ++n) {
        const std::string pair_path = board + "/need_connect" + std::to_string(n);
        const std::string key0 = pair_path + "/@cell0";
        const std::string key1 = pair_path + "/@cell1";
        if (!list.has(key0) || !list.has(key1))
            break;
        // The texts are "row;column".
        NeedConnect pair;
        if (!split_pair(list.get(key0), pair.first.y, pair.first.x))
            invalid_setting(key0, list.get(key0));
        if (!split_pair(list.get(key1), pair.second.y, pair.second.x))
            invalid_setting(key1, list.get(key1));
        // The water starts from the first cell's element.
        if (!on_board(pair.first))
            invalid_setting(key0, list.get(key0));
        m_need_connect.push_back(pair);
    }

    std::map<std::string, std::int32_t> type_index;
    for (int n = 0;; ++n) {
        const std::string type_path = elements + "/element" + std::to_string(n);
        const std::string id_key = type_path + "/@id";
        if (!list.has(id_key))
            break;
        ElementType type;
        type.id = list.get(id_key);
        // The id names the type's image files below the cells folder.
        if (!is_contained_name(type.id))
            invalid_setting(id_key, type.id);
        type.rows_in_animations = list.value_or_default((type_path + "/@rows_in_animations").c_str(), 0);
        type.animation_time = list.value_or_default((type_path + "/@animation_time").c_str(), 0.0f);
        for (int k = 0;; ++k) {
            const std::string key = type_path + "/@connection" + std::to_string(k);
            if (!list.has(key))
                break;
            const std::string text = list.get(key);
            const int a = text.empty() ? -1 : direction_from_letter(text[0]);
            const int b = text.size() < 2 ? 0 : direction_from_letter(text[1]);
            if (a < 0 || b < 0)
                invalid_setting(key, text);
            if (text.size() == 1)
                type.ends.push_back(a);
            else
                type.pairs.emplace_back(a, b);
        }
        type_index[type.id] = n;
        m_element_types.push_back(std::move(type));
    }
    if (m_element_types.empty())
        invalid_setting(elements + "/element0/@id", list.get(elements + "/element0/@id"));

    m_cells.assign(std::size_t(m_rows) * std::size_t(m_columns), Cell{0, 0});
    for (std::int32_t row = 0; row < m_rows; ++row) {
        for (std::int32_t column = 0; column < m_columns; ++column) {
            const std::string cell_path = board + "/cell_" + std::to_string(row) + "_" + std::to_string(column);
            Cell& cell = m_cells[std::size_t(m_columns) * std::size_t(row) + std::size_t(column)];
            const auto found = type_index.find(list.get(cell_path + "/@element_id"));
            cell.element_type = found == type_index.end() ? 0 : found->second;
            cell.situation = list.value_or_default((cell_path + "/@situation").c_str(), -1);
        }
    }
}

PipeSettings::~PipeSettings() = default;

} // namespace nelvo::pipe
