// The rules that read the board: runs, building a board, the stuck test, the
// hint, the match preview of the dragged line and placing a line.
#include "nelvo/crt_random.h"
#include "nelvo/log.h"
#include "wobbin/wobbin_element.h"
#include "wobbin/wobbin_impl.h"
#include "wobbin/wobbin_line.h"
#include "wobbin/wobbin_settings.h"

#include <algorithm>
#include <cmath>

namespace nelvo::wobbin {

namespace {

// Tries before a board that keeps getting stuck is given up.
constexpr int max_board_tries = 10000;

math::Point2<int> step_of(std::int32_t orientation)
{
    return orientation == 0 ? math::Point2<int>{1, 0} : math::Point2<int>{0, 1};
}

bool inside(math::Point2<int> cell, std::int32_t rows, std::int32_t columns)
{
    return static_cast<unsigned>(cell.x) < static_cast<unsigned>(columns) &&
           static_cast<unsigned>(cell.y) < static_cast<unsigned>(rows);
}

// Visits the cells next to cell that hold type, walking back along d, then
// forth; the cell itself is not looked at. type_at answers −1 for an empty
// cell.
template <class TypeAt, class Visit>
void walk_run(math::Point2<int> cell, std::int32_t type, math::Point2<int> d, std::int32_t rows,
              std::int32_t columns, const TypeAt& type_at, const Visit& visit)
{
    for (math::Point2<int> p{cell.x - d.x, cell.y - d.y}; inside(p, rows, columns) && type_at(p) == type;
         p = {p.x - d.x, p.y - d.y})
        visit(p);
    for (math::Point2<int> p{cell.x + d.x, cell.y + d.y}; inside(p, rows, columns) && type_at(p) == type;
         p = {p.x + d.x, p.y + d.y})
        visit(p);
}

// The stuck test over a grid of types (−1 for an empty cell): whether no
// slide of one row or one column could complete a run. An element of a row
// slid into any column may complete a vertical run there, one of a column
// slid into any row a horizontal one; runs formed only across the wrap of the
// slid line itself are not considered. A board that keeps getting stuck is
// built again up to 10,000 times, so the test keeps, for every cell, the
// length of the run of its type that ends there from each side, and asks
// each line once for the types that would complete a run somewhere along it.
class StuckTest {
public:
    bool operator()(const WobbinSettings& s, const std::vector<std::int32_t>& types)
    {
        m_rows = s.rows;
        m_columns = s.columns;
        m_consume = s.consume_num;
        measure_runs(types);
        for (std::int32_t r = 0; r < m_rows; ++r) {
            m_wanted.clear();
            for (std::int32_t c = 0; c < m_columns; ++c) {
                if (r > 0)
                    want(types, c, r, types[at(c, r - 1)], 1);
                if (r + 1 < m_rows)
                    want(types, c, r, types[at(c, r + 1)], 1);
            }
            for (std::int32_t c = 0; c < m_columns; ++c)
                if (wanted(types[at(c, r)]))
                    return false;
        }
        for (std::int32_t c = 0; c < m_columns; ++c) {
            m_wanted.clear();
            for (std::int32_t r = 0; r < m_rows; ++r) {
                if (c > 0)
                    want(types, c, r, types[at(c - 1, r)], 0);
                if (c + 1 < m_columns)
                    want(types, c, r, types[at(c + 1, r)], 0);
            }
            for (std::int32_t r = 0; r < m_rows; ++r)
                if (wanted(types[at(c, r)]))
                    return false;
        }
        return true;
    }

private:
    std::size_t at(std::int32_t c, std::int32_t r) const { return static_cast<std::size_t>(r * m_columns + c); }

    // up, left: the run of the cell's type ending at it from above, from the
    // left (the cell included); down, right likewise from below, the right.
    void measure_runs(const std::vector<std::int32_t>& types)
    {
        m_up.assign(types.size(), 0);
        m_down.assign(types.size(), 0);
        m_left.assign(types.size(), 0);
        m_right.assign(types.size(), 0);
        const auto run = [&](std::vector<std::int32_t>& runs, std::size_t i, bool has_next, std::size_t next) {
            runs[i] = types[i] < 0 ? 0 : has_next && types[next] == types[i] ? runs[next] + 1 : 1;
        };
        for (std::int32_t r = 0; r < m_rows; ++r)
            for (std::int32_t c = 0; c < m_columns; ++c) {
                run(m_up, at(c, r), r > 0, r > 0 ? at(c, r - 1) : 0);
                run(m_left, at(c, r), c > 0, c > 0 ? at(c - 1, r) : 0);
            }
        for (std::int32_t r = m_rows - 1; r >= 0; --r)
            for (std::int32_t c = m_columns - 1; c >= 0; --c) {
                run(m_down, at(c, r), r + 1 < m_rows, r + 1 < m_rows ? at(c, r + 1) : 0);
                run(m_right, at(c, r), c + 1 < m_columns, c + 1 < m_columns ? at(c + 1, r) : 0);
            }
    }

    // Notes type when an element of it placed at (c, r) would complete a run
    // along orientation (1 vertical, 0 horizontal).
    void want(const std::vector<std::int32_t>& types, std::int32_t c, std::int32_t r, std::int32_t type,
              std::int32_t orientation)
    {
        if (type < 0 || wanted(type))
            return;
        std::int32_t count = 1;
        if (orientation == 1) {
            if (r > 0 && types[at(c, r - 1)] == type)
                count += m_up[at(c, r - 1)];
            if (r + 1 < m_rows && types[at(c, r + 1)] == type)
                count += m_down[at(c, r + 1)];
        } else {
            if (c > 0 && types[at(c - 1, r)] == type)
                count += m_left[at(c - 1, r)];
            if (c + 1 < m_columns && types[at(c + 1, r)] == type)
                count += m_right[at(c + 1, r)];
        }
        if (count >= m_consume)
            m_wanted.push_back(type);
    }

    bool wanted(std::int32_t type) const
    {
        return type >= 0 && std::find(m_wanted.begin(), m_wanted.end(), type) != m_wanted.end();
    }

    std::int32_t m_rows = 0;
    std::int32_t m_columns = 0;
    std::int32_t m_consume = 0;
    std::vector<std::int32_t> m_up, m_down, m_left, m_right;
    std::vector<std::int32_t> m_wanted;
};

// A float coordinate as a whole number toward zero, within the int range.
std::int32_t truncate(float value)
{
    if (!(std::fabs(value) < 1.0e9f))
        return value > 0.0f ? 1000000000 : value < 0.0f ? -1000000000 : 0;
    return static_cast<std::int32_t>(value);
}

// a modulo m as a value in [0, m), for m > 0.
std::int64_t floor_mod(std::int64_t a, std::int64_t m)
{
    const std::int64_t r = a % m;
    return r < 0 ? r + m : r;
}

} // namespace

math::Point2<int> wrap_point(math::Point2<int> point, const WobbinRect& rect)
{
    const std::int64_t w = std::int64_t(rect.x2) - rect.x1;
    const std::int64_t h = std::int64_t(rect.y2) - rect.y1;
    if (w > 0)
        point.x = static_cast<int>(rect.x1 + floor_mod(std::int64_t(point.x) - rect.x1, w));
    if (h > 0)
        point.y = static_cast<int>(rect.y1 + floor_mod(std::int64_t(point.y) - rect.y1, h));
    return point;
}

bool Wobbin::Impl_::on_board(math::Point2<int> cell) const
{
    return settings && inside(cell, settings->rows, settings->columns);
}

std::shared_ptr<WobbinElement>& Wobbin::Impl_::at(math::Point2<int> cell)
{
    return board[static_cast<std::size_t>(cell.y * settings->columns + cell.x)];
}

const std::shared_ptr<WobbinElement>& Wobbin::Impl_::at(math::Point2<int> cell) const
{
    return board[static_cast<std::size_t>(cell.y * settings->columns + cell.x)];
}

Wobbin::Elements Wobbin::Impl_::chain(math::Point2<int> cell, std::int32_t type, std::int32_t orientation) const
{
    Elements run;
    if (!settings || board.empty())
        return run;
    const auto type_at = [this](math::Point2<int> p) { return at(p) ? at(p)->type() : -1; };
    walk_run(cell, type, step_of(orientation), settings->rows, settings->columns, type_at,
             [&](math::Point2<int> p) { run.push_back(at(p)); });
    if (static_cast<std::int32_t>(run.size()) + 1 < settings->consume_num)
        run.clear();
    return run;
}

bool Wobbin::Impl_::would_chain(math::Point2<int> cell, std::int32_t type, std::int32_t orientation) const
{
    return !chain(cell, type, orientation).empty();
}

bool Wobbin::Impl_::is_stuck() const
{
    if (!lines.empty() || !settings || board.empty())
        return false;
    std::vector<std::int32_t> types;
    types.reserve(board.size());
    for (const std::shared_ptr<WobbinElement>& element : board)
        types.push_back(element ? element->type() : -1);
    return StuckTest()(*settings, types);
}

bool Wobbin::Impl_::build_board()
{
    const WobbinSettings& s = *settings;
    const std::size_t cells = static_cast<std::size_t>(s.rows * s.columns);
    const std::int32_t type_count = static_cast<std::int32_t>(s.element_types.size());
    std::vector<std::int32_t> types(cells, -1);
    std::vector<float> timers(cells, 0.0f);
    const auto type_at = [&](math::Point2<int> p) { return types[static_cast<std::size_t>(p.y * s.columns + p.x)]; };
    StuckTest stuck;
    // The types are tried on their own: elements are made only for the board
    // that is kept. Each cell draws its type, then its element's idle timer,
    // as making the element there would.
    for (int attempt = 0; attempt < max_board_tries; ++attempt) {
        for (std::int32_t r = 0; r < s.rows; ++r)
            for (std::int32_t c = 0; c < s.columns; ++c) {
                // A type that would complete a run upward or leftward is left out.
                std::int32_t up = -1, left = -1;
                if (r > 0) {
                    const std::int32_t t = type_at({c, r - 1});
                    std::int32_t n = 0;
                    for (std::int32_t k = r - 1; k >= 0 && type_at({c, k}) == t; --k)
                        ++n;
                    if (n + 1 >= s.consume_num)
                        up = t;
                }
                if (c > 0) {
                    const std::int32_t t = type_at({c - 1, r});
                    std::int32_t n = 0;
                    for (std::int32_t k = c - 1; k >= 0 && type_at({k, r}) == t; --k)
                        ++n;
                    if (n + 1 >= s.consume_num)
                        left = t;
                }
                const std::int32_t allowed = type_count - (up >= 0) - (left >= 0 && left != up);
                std::int32_t g = nelvo::rand() % allowed;
                std::int32_t type = 0;
                for (std::int32_t k = 0; k < type_count; ++k) {
                    if (k == up || k == left)
                        continue;
                    if (g-- == 0) {
                        type = k;
                        break;
                    }
                }
                const std::size_t i = static_cast<std::size_t>(r * s.columns + c);
                types[i] = type;
                timers[i] = WobbinElement::draw_idle_time(&s);
            }
        if (stuck(s, types))
            continue;
        clear_hint();
        board.clear();
        board.reserve(cells);
        for (std::int32_t r = 0; r < s.rows; ++r)
            for (std::int32_t c = 0; c < s.columns; ++c) {
                const std::size_t i = static_cast<std::size_t>(r * s.columns + c);
                board.push_back(std::make_shared<WobbinElement>(owner, math::Point2<int>{c, r}, types[i], timers[i]));
            }
        cell_size = board.front()->cel_size();
        return true;
    }
    return false;
}

void Wobbin::Impl_::find_hint()
{
    if (!lines.empty())
        return;
    for (std::int32_t r = 0; r < settings->rows; ++r)
        for (std::int32_t c = 0; c < settings->columns; ++c) {
            const std::shared_ptr<WobbinElement>& element = at({c, r});
            if (!element)
                continue;
            const std::int32_t t = element->type();
            Elements run;
            for (std::int32_t c2 = 0; c2 < settings->columns && run.empty(); ++c2)
                run = chain({c2, r}, t, 1);
            for (std::int32_t r2 = 0; r2 < settings->rows && run.empty(); ++r2)
                run = chain({c, r2}, t, 0);
            if (run.empty())
                continue;
            run.push_back(element);
            for (const std::shared_ptr<WobbinElement>& shown : run) {
                shown->set_hint(true);
                hint.push_back(shown);
            }
            return;
        }
}

void Wobbin::Impl_::clear_hint()
{
    for (const std::weak_ptr<WobbinElement>& kept : hint)
        if (const std::shared_ptr<WobbinElement> element = kept.lock())
            element->set_hint(false);
    hint.clear();
}

WobbinMatch Wobbin::Impl_::match_line(std::int32_t threshold) const
{
    WobbinMatch preview;
    const WobbinLine& line = *current_line;
    const math::Point2<int> d = line.direction();
    const WobbinRect rect = owner->board_rect();
    const std::int64_t start = d.x * rect.x1 + d.y * rect.y1;
    const std::int64_t end = d.x * rect.x2 + d.y * rect.y2;
    const std::int64_t length = d.x * cell_size.width + d.y * cell_size.height;
    if (end <= start || length <= 0)
        return preview;
    // The distance to the nearest aligned position.
    const std::int64_t rel = floor_mod(truncate(line.offset) - start, end - start);
    const std::int64_t rem = rel % length;
    const std::int64_t distance = std::min(rem, length - rem);
    if (static_cast<std::uint64_t>(distance) > static_cast<std::uint32_t>(threshold))
        return preview;
    const math::Point2<int> p{d.y, d.x};
    for (std::size_t i = 0; i < line.elements.size(); ++i) {
        const math::Point2<float> top_left = line.element_position(static_cast<std::int32_t>(i));
        const math::Point2<int> centre{truncate(top_left.x) + cell_size.width / 2,
                                       truncate(top_left.y) + cell_size.height / 2};
        const math::Point2<int> landing = owner->cell_at(wrap_point(centre, rect));
        if (i == 0)
            preview.start_index = d.x * landing.x + d.y * landing.y;
        const std::int32_t type = line.elements[i]->type();
        const auto holds = [&](math::Point2<int> q) { return on_board(q) && at(q) && at(q)->type() == type; };
        math::Point2<int> b{landing.x - p.x, landing.y - p.y};
        while (holds(b))
            b = {b.x - p.x, b.y - p.y};
        math::Point2<int> f{landing.x + p.x, landing.y + p.y};
        while (holds(f))
            f = {f.x + p.x, f.y + p.y};
        const std::int32_t across = (f.x - b.x) * p.x + (f.y - b.y) * p.y - 1;
        if (across < settings->consume_num)
            continue;
        for (math::Point2<int> q{b.x + p.x, b.y + p.y}; q != f; q = {q.x + p.x, q.y + p.y})
            if (q != landing)
                preview.cells.push_back(q);
        preview.indices.push_back(static_cast<std::int32_t>(i));
    }
    return preview;
}

void Wobbin::Impl_::place_line(WobbinLine& line)
{
    const math::Point2<int> d = line.direction();
    math::Point2<int> cell = line.start_cell();
    for (const std::shared_ptr<WobbinElement>& element : line.elements) {
        const math::Point2<int> wrapped{static_cast<int>(floor_mod(cell.x, settings->columns)),
                                        static_cast<int>(floor_mod(cell.y, settings->rows))};
        element->set_cell(wrapped);
        at(wrapped) = element;
        cell = {cell.x + d.x, cell.y + d.y};
    }
}

bool Wobbin::Impl_::any_run() const
{
    for (std::int32_t c = 0; c < settings->columns; ++c)
        for (std::int32_t r = settings->rows - 1; r >= 0; --r) {
            const std::shared_ptr<WobbinElement>& element = at({c, r});
            if (element && (would_chain({c, r}, element->type(), 0) || would_chain({c, r}, element->type(), 1)))
                return true;
        }
    return false;
}

} // namespace nelvo::wobbin
