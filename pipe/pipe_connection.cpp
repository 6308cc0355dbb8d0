/*
 * Keeps the board as a vector of elements, row by row, and finds where the water goes with a
 * depth-first search over it. create fills and shuffles the board, and mouse presses go to the
 * element under the cursor, which reports its changes back through board_changed. That call only
 * drops the stored reach; the next is_reached finds it again for the whole board. is_complete
 * stores nothing and searches anew for each pair.
 */
#include "pipe/pipe_connection.h"

#include "pipe/directions.h"
#include "pipe/pipe_element.h"
#include "pipe/pipe_settings.h"

#include "engine/images/Image.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/crt_random.h"
#include "nelvo/profiler.h"
#include "nelvo/report.h"

#include <map>
#include <utility>

namespace nelvo::pipe {

namespace {

using Cell = math::Point2<std::int32_t>;

// How often a board that starts solved is shuffled again.
constexpr int max_reshuffles = 10;

} // namespace

class PipeConnection::Impl_ {
public:
    explicit Impl_(PipeConnection* owner) : m_owner(owner) {}

    // Follows the water of pair from its first cell, depth first, through
    // idle elements only. True as soon as it enters *target through an end
    // of target's; with no target, false after marking in m_reached every
    // cell it enters through one of that cell's openings. A target off the
    // board is never entered, so its pair never connects.
    bool follow(const PipeSettings::NeedConnect& pair, const Cell* target) const
    {
        const PipeSettings& settings = *m_settings;
        const PipeElement& source = *element_at(pair.first);
        // A moving element holds the water, the source's own included.
        if (!source.is_idle())
            return false;
        auto index = [&](Cell cell) {
            return std::size_t(settings.columns()) * std::size_t(cell.y) + std::size_t(cell.x);
        };
        // One state per cell and side the water leaves by, so separate pipes crossing in one cell
        // are followed separately. With 3 columns, cell (2, 1) left by side 3 is state (3 * 1 + 2)
        // * 4 + 3 = 23.
        m_visited.assign(m_elements.size() * 4, false);
        m_stack.clear();
        auto flag = [&](Cell cell, int d) -> bool {
            const std::size_t state = index(cell) * 4 + std::size_t(d);
            if (m_visited[state])
                return false;
            m_visited[state] = true;
            return true;
        };
        // Ends are kept as the type has them before turning: end 1 of a source at orientation 3
        // points to side 0 of the board.
        for (int end : source.type().ends) {
            const int d = direction_add(end, source.orientation());
            if (flag(pair.first, d))
                m_stack.emplace_back(pair.first, d);
        }
        while (!m_stack.empty()) {
            const auto [cell, d] = m_stack.back();
            m_stack.pop_back();
            const Cell next = neighbour(cell, d);
            if (!settings.on_board(next))
                continue;
            const PipeElement& element = *element_at(next);
            if (!element.is_idle())
                continue;
            // Water leaving by side 1 (right) comes into the next cell by that cell's side 3
            // (left).
            const int entry = opposite(d);
            // Touching the target is not enough: one of its ends must face the water, and a side
            // that belongs to a pair alone does not count.
            if (target && next == *target && element.has_end(entry))
                return true;
            if (!target && element.has_opening(entry))
                m_reached[index(next)] = true;
            // A side in no pair gives no exits, so the water stops there. Flagging a state before
            // it is pushed keeps it from being pushed twice, which is what ends the search on a
            // ring of pipes.
            for (int exit : element.exits(entry))
                if (flag(next, exit))
                    m_stack.emplace_back(next, exit);
        }
        return false;
    }

    // Every element asks once a frame whether the water reaches it; the
    // answers are found for the whole board at once and kept until an
    // element changes.
    bool reached(Cell cell) const
    {
        if (!m_reach_known) {
            m_reached.assign(m_elements.size(), false);
            // The marks of all pairs add up in m_reached, so it is cleared once before the loop
            // and not inside follow.
            for (const PipeSettings::NeedConnect& pair : m_settings->need_connect())
                follow(pair, nullptr);
            m_reach_known = true;
        }
        return m_reached[std::size_t(m_settings->columns()) * std::size_t(cell.y) + std::size_t(cell.x)];
    }

    // Checks nothing: the cell must be on the board and the board fully built.
    // PipeConnection::element is the checked way in.
    const std::shared_ptr<PipeElement>& element_at(Cell cell) const
    {
        return m_elements[std::size_t(m_settings->columns()) * std::size_t(cell.y) + std::size_t(cell.x)];
    }

    PipeConnection* m_owner;
    std::shared_ptr<PipeSettings> m_settings;
    std::vector<std::shared_ptr<PipeElement>> m_elements;
    std::map<std::string, std::shared_ptr<Vivra::Image>> m_images;
    // The search's scratch and the reach of the present board.
    mutable std::vector<bool> m_visited;
    // A cell the water is in and the board side it is about to leave by.
    mutable std::vector<std::pair<Cell, int>> m_stack;
    mutable std::vector<bool> m_reached;
    mutable bool m_reach_known = false;
};

PipeConnection::PipeConnection() : m_impl(std::make_unique<Impl_>(this)) {}

PipeConnection::~PipeConnection() = default;

void PipeConnection::create(const std::shared_ptr<brisko::MiniGameSettingsBase>& settings)
{
    destroy();
    auto pipe_settings = std::dynamic_pointer_cast<PipeSettings>(settings);
    if (!pipe_settings)
        throw_logic_error(NELVO_HERE, "The pipe game needs pipe settings");
    // Stored before the loop because the constructor of PipeElement reads its sizes and folder
    // through settings().
    m_impl->m_settings = pipe_settings;
    const PipeSettings& s = *pipe_settings;
    try {
        for (std::int32_t y = 0; y < s.rows(); ++y) {
            for (std::int32_t x = 0; x < s.columns(); ++x) {
                const PipeSettings::Cell& cell = s.cell(x, y);
                const PipeSettings::ElementType& type = s.element_types()[std::size_t(cell.element_type)];
                // A negative situation marks a turnable cell with a random start; zero or more is
                // the orientation of a fixed cell.
                const bool turnable = cell.situation < 0;
                const std::int32_t orientation = turnable ? nelvo::rand() % 4 : cell.situation;
                m_impl->m_elements.push_back(
                    std::make_shared<PipeElement>(this, Cell{x, y}, type, orientation, turnable));
            }
        }
    } catch (...) {
        // No half-built board: the water search needs every cell.
        destroy();
        throw;
    }
    // A board that starts solved is no game.
    for (int i = 0; i < max_reshuffles && is_complete(); ++i)
        for (const auto& element : m_impl->m_elements)
            if (element->turnable())
                element->set_orientation(nelvo::rand() % 4);
}

void PipeConnection::destroy()
{
    m_impl->m_settings.reset();
    m_impl->m_elements.clear();
    board_changed();
}

void PipeConnection::draw(Vivra::Graphics* graphics)
{
    for (const auto& element : m_impl->m_elements)
        if (element->is_idle())
            element->draw(graphics);
    for (const auto& element : m_impl->m_elements)
        if (!element->is_idle())
            element->draw(graphics);
}

void PipeConnection::on_select_press()
{
    // 0 turns clockwise and 1 turns back; rotate itself ignores fixed elements.
    if (const auto element = element_under_cursor())
        element->rotate(0);
}

void PipeConnection::on_select_release() {}

void PipeConnection::on_context_press()
{
    if (const auto element = element_under_cursor())
        element->rotate(1);
}

void PipeConnection::on_context_release() {}

bool PipeConnection::is_complete()
{
    if (!m_impl->m_settings)
        return false;
    // A moving element holds the water, so a turn that closes the last gap counts only once the
    // element is idle again.
    for (const PipeSettings::NeedConnect& pair : m_impl->m_settings->need_connect())
        if (!m_impl->follow(pair, &pair.second))
            return false;
    return true;
}

void PipeConnection::on_update(float dt)
{
    nelvo::ProfileScope scope("PipeConnection::update()", false, false);
    for (const auto& element : m_impl->m_elements)
        element->update(dt);
}

std::shared_ptr<PipeElement> PipeConnection::element_under_cursor() const
{
    const PipeSettings* settings = m_impl->m_settings.get();
    if (!settings || !settings->position_callback())
        return nullptr;
    const math::Point2<int> p = settings->position_callback()();
    // The differences are taken in 64 bits so that distant coordinates cannot overflow.
    const std::int64_t dx = std::int64_t(p.x) - settings->board_position().x;
    const std::int64_t dy = std::int64_t(p.y) - settings->board_position().y;
    // Must come before the division, which rounds towards zero: with cells 60 wide, dx -5 would
    // give column 0 and select a cell the mouse is not on. With dx 125 the column is 2.
    if (dx < 0 || dy < 0)
        return nullptr;
    const std::int64_t column = dx / settings->element_size().width;
    const std::int64_t row = dy / settings->element_size().height;
    if (row >= settings->rows() || column >= settings->columns())
        return nullptr;
    return element(Cell{std::int32_t(column), std::int32_t(row)});
}

std::shared_ptr<Vivra::Image> PipeConnection::image(const std::string& file)
{
    const auto found = m_impl->m_images.find(file);
    if (found != m_impl->m_images.end())
        return found->second;
    brisko::Skin* skin = brisko::skin();
    std::shared_ptr<Vivra::Image> loaded = skin ? skin->image_file(file, true) : nullptr;
    // A null result is stored as well, so a file that failed once is not asked for again.
    m_impl->m_images.emplace(file, loaded);
    return loaded;
}

bool PipeConnection::is_reached(math::Point2<std::int32_t> cell) const
{
    // reached uses the settings and the index unchecked, so cells off the board and an empty board
    // are turned away here.
    if (!element(cell))
        return false;
    return m_impl->reached(cell);
}

void PipeConnection::board_changed()
{
    // Cheap enough to call several times during one turn, since the search itself waits for the
    // next question.
    m_impl->m_reach_known = false;
}

const std::shared_ptr<PipeSettings>& PipeConnection::settings() const
{
    return m_impl->m_settings;
}

const std::vector<std::shared_ptr<PipeElement>>& PipeConnection::elements() const
{
    return m_impl->m_elements;
}

std::shared_ptr<PipeElement> PipeConnection::element(math::Point2<std::int32_t> cell) const
{
    // The sizes differ while create is still adding elements; until the last one is in, each cell
    // answers null.
    if (!m_impl->m_settings || !m_impl->m_settings->on_board(cell) ||
        m_impl->m_elements.size() != m_impl->m_settings->cells().size())
        return nullptr;
    return m_impl->element_at(cell);
}

} // namespace nelvo::pipe
