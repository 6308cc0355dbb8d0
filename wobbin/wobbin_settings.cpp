#include "wobbin/wobbin_settings.h"

#include "gears/settings_text.h"
#include "nelvo/brisko/xml_path_map.h"
#include "nelvo/path.h"
#include "nelvo/report.h"

#include <cmath>

namespace nelvo::wobbin {

const char* const wobbin_state_names[wobbin_state_count] = {"normal0", "normal1", "active", "disappear", "hint"};

brisko::ConfigValueReadOnly<float> g_time_for_hint("wobbin/@time_for_hint", 30.0f);

namespace {

// Positions far outside any screen would overflow the board's pixel sums.
constexpr float max_board_coordinate = 100000.0f;

class Reader {
public:
    Reader(const brisko::XmlPathMap& list, const std::string& prefix) : m_list(list), m_prefix(prefix) {}

    std::string key(const std::string& path) const { return m_prefix + path; }
    std::string text(const std::string& path) const { return m_list.get(key(path)); }
    std::string name(const std::string& path) const { return brannoc::settings_name(m_list, key(path)); }
    int integer(const std::string& path) const { return brannoc::settings_number<int>(m_list, key(path), 0); }
    float real(const std::string& path) const { return brannoc::settings_number<float>(m_list, key(path), 0.0f); }
    math::Point2<float> point(const std::string& path) const { return brannoc::parse_point(text(path)); }
    [[noreturn]] void refuse(const std::string& path) const { brannoc::throw_invalid_settings(key(path), text(path)); }

    // A finite float; the line motion and the wrap of a dragged line need one.
    float finite(const std::string& path) const
    {
        const float value = real(path);
        if (!std::isfinite(value))
            refuse(path);
        return value;
    }
    int board_coordinate(const std::string& path, float value) const
    {
        if (!(std::fabs(value) <= max_board_coordinate))
            refuse(path);
        return static_cast<int>(value);
    }

private:
    const brisko::XmlPathMap& m_list;
    const std::string& m_prefix;
};

void read_types(const Reader& in, std::vector<WobbinElementType>& types)
{
    types.reserve(8);
    for (int n = 0;; ++n) {
        const std::string path = "/element" + std::to_string(n);
        WobbinElementType type;
        type.id = in.text(path + "/@id");
        if (type.id.empty())
            return;
        // The id names the type's image files inside the cells folder.
        if (!is_path_component(type.id))
            in.refuse(path + "/@id");
        for (int s = 0; s < wobbin_state_count; ++s) {
            const std::string state = path + "/states/" + wobbin_state_names[s];
            type.states[s].rows_in_animation = in.integer(state + "/@rows_in_animation");
            type.states[s].animation_time = in.real(state + "/@animation_time");
            // The frame height is the image's height divided by it.
            if (type.states[s].rows_in_animation < 1)
                in.refuse(state + "/@rows_in_animation");
        }
        types.push_back(std::move(type));
    }
}

// A slide moves one row or column, so a run can only form across it: a
// vertical run needs as many rows as the consume number and a second column
// to slide a row in, a horizontal run the reverse. Without either, building
// a board that allows a move would never end.
bool board_allows_runs(const WobbinSettings& s)
{
    const bool vertical = s.rows >= s.consume_num && s.columns >= 2;
    const bool horizontal = s.columns >= s.consume_num && s.rows >= 2;
    return vertical || horizontal;
}

} // namespace

WobbinSettings::WobbinSettings(const brisko::XmlPathMap& list, const std::string& prefix, PositionCallback position,
                               EventCallback event)
    : position_callback(std::move(position)), event_callback(std::move(event))
{
    const Reader in(list, prefix);
    cells_images_dir = in.name("/@cells_images_dir");
    num_consume_for_complete = in.integer("/@num_consume_for_complete");
    const math::Point2<float> pos = in.point("/board/@pos");
    board_pos.x = in.board_coordinate("/board/@pos", pos.x);
    board_pos.y = in.board_coordinate("/board/@pos", pos.y);
    const math::Point2<float> rows_cols = in.point("/board/@rows_cols");
    if (!(rows_cols.x >= 1 && rows_cols.x < wobbin_max_board_side + 1 && rows_cols.y >= 1 &&
          rows_cols.y < wobbin_max_board_side + 1))
        in.refuse("/board/@rows_cols");
    rows = static_cast<std::int32_t>(rows_cols.x);
    columns = static_cast<std::int32_t>(rows_cols.y);
    consume_num = in.integer("/consume/@num");
    if (consume_num < 2)
        in.refuse("/consume/@num");
    dist_start = in.integer("/consume/@dist_start");
    dist_finish = in.integer("/consume/@dist_finish");
    initial_speed = in.finite("/line/@initial_speed");
    acceleration = in.finite("/line/@acceleration");
    speed_max = in.finite("/line/@speed_max");
    back_accel_path = in.finite("/line/@back_accel_path");
    // The braking deceleration divides by it.
    if (!(back_accel_path > 0.0f))
        in.refuse("/line/@back_accel_path");
    const math::Point2<float> interval = in.point("/elements/states/normal1/@time_interval");
    normal1_time_min = interval.x;
    normal1_time_max = interval.y;
    if (!std::isfinite(normal1_time_min) || !std::isfinite(normal1_time_max))
        in.refuse("/elements/states/normal1/@time_interval");
    read_types(in, element_types);
    // With fewer types a board without runs cannot always be built.
    if (element_types.size() < 3)
        in.refuse("/element" + std::to_string(element_types.size()) + "/@id");
    if (!board_allows_runs(*this))
        in.refuse("/board/@rows_cols");
}

} // namespace nelvo::wobbin
