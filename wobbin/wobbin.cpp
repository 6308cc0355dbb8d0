/*
 * Runs the game frame by frame: input callbacks only record a catch or a release, and on_update
 * then moves, checks, previews and removes. An element lives either in a board cell or in a line;
 * dragging lifts a whole row or column out of the board, and a line that arrives puts its elements
 * back. The flags check_pending and disappearing carry the cycle between frames: a landing asks
 * for a run check, found runs disappear, and their removal creates falling lines whose landing
 * asks for the next check. It all needs settings, so create must come first.
 */
#include "wobbin/wobbin.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/Image.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/brisko/sounds.h"
#include "nelvo/crt_random.h"
#include "nelvo/log.h"
#include "nelvo/profiler.h"
#include "nelvo/report.h"
#include "wobbin/wobbin_element.h"
#include "wobbin/wobbin_impl.h"
#include "wobbin/wobbin_line.h"
#include "wobbin/wobbin_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace nelvo::wobbin {

namespace {

void play(const char* name)
{
    brisko::play_sound(std::string("data//sound//game//wobbin//") + name, false);
}

} // namespace

// The implementation gets a pointer back to this object, through which its steps ask for the board
// rectangle, the time and the cell under a point.
Wobbin::Wobbin() : m_impl(std::make_unique<Impl_>(this)) {}

// Defined here because unique_ptr needs the complete Impl_ to delete it, and the header only
// declares that class.
Wobbin::~Wobbin() = default;

void Wobbin::create(const std::shared_ptr<brisko::MiniGameSettingsBase>& settings)
{
    destroy();
    // The cast gives null for null settings as well as for those of another game, so the one test
    // below covers both.
    m_impl->settings = std::dynamic_pointer_cast<WobbinSettings>(settings);
    if (!m_impl->settings)
        throw_runtime_error(NELVO_HERE, "The chain game needs chain game settings");
    const WobbinSettings& s = *m_impl->settings;
    // This comes before the size check because a successful build takes cell_size from the first
    // element it makes.
    if (!m_impl->build_board()) {
        // The reader refuses boards on which no slide can make a run; this
        // one allows runs too rarely to find a board with a move.
        const std::string message = "Invalid mini-game settings: board of " + std::to_string(s.rows) + " x " +
                                    std::to_string(s.columns) + " with " + std::to_string(s.element_types.size()) +
                                    " types and runs of " + std::to_string(s.consume_num) +
                                    " never allows a move";
        throw_runtime_error(NELVO_HERE, message.c_str());
    }
    // Every cell position divides by the cell size.
    if (m_impl->cell_size.width <= 0 || m_impl->cell_size.height <= 0) {
        const std::string name =
            s.cells_images_dir + "/" + s.element_types.at(std::size_t(m_impl->board.front()->type())).id + "_" +
            wobbin_state_names[state_normal0];
        const std::string message = "Could not load image: " + name;
        throw_runtime_error(NELVO_HERE, message.c_str());
    }
}

void Wobbin::destroy()
{
    m_impl->settings.reset();
    m_impl->board.clear();
}

// Lines are drawn after the board and so lie over it. The clip hides whatever part of them is
// outside, such as new elements still waiting above the top row; the caller's clip is put back at
// the end.
void Wobbin::draw(Vivra::Graphics* g)
{
    if (!m_impl->settings)
        return;
    const Vivra::IntRect saved = g->clipRect;
    const WobbinRect rect = board_rect();
    g->IntersectClip(rect.x1, rect.y1, rect.x2 - rect.x1, rect.y2 - rect.y1);
    for (const std::shared_ptr<WobbinElement>& element : m_impl->board)
        if (element)
            element->draw(g);
    for (const std::shared_ptr<WobbinLine>& line : m_impl->lines)
        line->draw(g);
    g->clipRect = saved;
}

// A catch is refused while any line exists or a run is disappearing, because the board then has
// gaps or is about to get them. The press lifts nothing yet: the zero drag_direction tells drag
// that the axis is still to be chosen.
void Wobbin::on_select_press()
{
    Impl_& d = *m_impl;
    if (!d.settings)
        return;
    const math::Point2<int> cursor = d.cursor();
    if (!is_on_board(cursor) || !d.lines.empty() || d.disappearing)
        return;
    d.catching = true;
    d.catch_point = cursor;
    d.drag_direction = {0, 0};
    play("user_catch_line");
}

// Decides by the match that the last on_update left: without one the line slides home and no run
// check is asked for. The line itself stays in the lines list until move_lines sees it arrive;
// only the hold on it ends here.
void Wobbin::on_select_release()
{
    Impl_& d = *m_impl;
    d.catching = false;
    if (!d.current_line)
        return;
    WobbinLine& line = *d.current_line;
    if (d.match.empty()) {
        // Back to where it was lifted from.
        line.send_to(0);
    } else {
        d.check_pending = true;
        // Into the board's span, so that it slides the short way.
        const math::Point2<int> axis = line.direction();
        const WobbinRect rect = board_rect();
        const float start = static_cast<float>(axis.x * rect.x1 + axis.y * rect.y1);
        const float end = static_cast<float>(axis.x * rect.x2 + axis.y * rect.y2);
        const float length = end - start;
        // With a span from 100 to 500, an offset of 950 becomes 100 + fmod(850, 400) = 150. For
        // -50, fmod keeps the sign and gives -50 again, so the next step adds 400 and yields 350.
        line.offset = start + std::fmod(line.offset - start, length);
        if (line.offset < start)
            line.offset += length;
        // Adding the length to a value just below start can round up to end itself, which is
        // outside the half-open span.
        if (line.offset >= end)
            line.offset -= length;
        line.send_to(d.match.start_index);
    }
    d.match = WobbinMatch();
    d.current_line.reset();
    play("user_release_line");
}

void Wobbin::on_context_press() {}

void Wobbin::on_context_release() {}

// Both sides are compared as unsigned, so a negative goal turns into a huge number: -1 becomes
// 4294967295 and is not reached by ordinary play.
bool Wobbin::is_complete()
{
    return m_impl->settings && static_cast<std::uint32_t>(m_impl->consumed) >=
                                   static_cast<std::uint32_t>(m_impl->settings->num_consume_for_complete);
}

// The order matters: lines must land before runs are looked for, and the highlights are cleared
// before the preview lights its own. Removal comes after the element update, so that an element
// whose disappearing ends in this frame is taken out in the same frame.
void Wobbin::on_update(float dt)
{
    ProfileScope scope("Wobbin::on_update()", false, false);
    Impl_& d = *m_impl;
    if (!d.settings)
        return;
    d.drag();
    d.move_lines(dt);
    d.check_runs();
    // The preview sets the highlights of this frame afresh.
    for (const std::shared_ptr<WobbinElement>& element : d.board)
        if (element)
            element->set_active(false);
    for (const std::shared_ptr<WobbinLine>& line : d.lines)
        for (const std::shared_ptr<WobbinElement>& element : line->elements)
            element->set_active(false);
    d.show_preview();
    d.update_elements(dt);
    if (d.disappearing) {
        d.remove_and_refill();
        // The flag is still set when no element has finished disappearing; the cursor and the hint
        // then wait.
        if (d.disappearing)
            return;
    }
    if (d.catching)
        set_cursor(2);
    else if (is_on_board(d.cursor()) && d.lines.empty() && !d.disappearing)
        set_cursor(1);
    // A shown hint stays until it is cleared, since the search runs only while the list is empty.
    // Each removal restarts the waiting time.
    if (time() - d.last_consume_time >= g_time_for_hint.value() && d.hint.empty())
        d.find_hint();
}

std::int32_t Wobbin::consumed_count() const
{
    return m_impl->consumed;
}

const std::shared_ptr<WobbinSettings>& Wobbin::settings() const
{
    return m_impl->settings;
}

bool Wobbin::is_stuck() const
{
    return m_impl->is_stuck();
}

// The build replaces the board only once it has found one with a move, so a failure needs no
// undoing here.
void Wobbin::shuffle()
{
    if (!m_impl->settings)
        return;
    if (!m_impl->build_board())
        log_error << "The chain game found no board with a move in 10000 tries; the board stays as it was."
                  << std::endl;
}

// Without settings the rectangle is empty, and is_on_board is then false for every point.
WobbinRect Wobbin::board_rect() const
{
    const Impl_& d = *m_impl;
    if (!d.settings)
        return {};
    const WobbinSettings& s = *d.settings;
    return {s.board_pos.x, s.board_pos.y, s.board_pos.x + s.columns * d.cell_size.width,
            s.board_pos.y + s.rows * d.cell_size.height};
}

bool Wobbin::is_on_board(math::Point2<int> point) const
{
    const WobbinRect r = board_rect();
    return r.x1 <= point.x && point.x < r.x2 && r.y1 <= point.y && point.y < r.y2;
}

// Check or wrap the point first: division rounds toward zero, so with a left edge of 100 and cells
// 50 wide, x = 80 gives -20 / 50 = 0, the same column as x = 120. A cell size of zero gives cell
// (0, 0) instead of a division by zero.
math::Point2<int> Wobbin::cell_at(math::Point2<int> point) const
{
    const WobbinRect r = board_rect();
    const math::Dimensions2<int> size = m_impl->cell_size;
    if (size.width <= 0 || size.height <= 0)
        return {0, 0};
    return {(point.x - r.x1) / size.width, (point.y - r.y1) / size.height};
}

math::Point2<int> Wobbin::cell_position(math::Point2<int> cell) const
{
    const WobbinRect r = board_rect();
    return {r.x1 + cell.x * m_impl->cell_size.width, r.y1 + cell.y * m_impl->cell_size.height};
}

math::Dimensions2<int> Wobbin::cell_size() const
{
    return m_impl->cell_size;
}

std::shared_ptr<Vivra::Image> Wobbin::image(const std::string& name)
{
    const auto found = m_impl->images.find(name);
    if (found != m_impl->images.end())
        return found->second;
    brisko::Skin* skin = brisko::skin();
    std::shared_ptr<Vivra::Image> loaded = skin ? skin->image_file(name, true) : nullptr;
    // A null result is stored too, so a name that gave no image is not asked for again.
    m_impl->images.emplace(name, loaded);
    return loaded;
}

Wobbin::Elements Wobbin::chain(math::Point2<int> cell, std::int32_t type, std::int32_t orientation) const
{
    return m_impl->chain(cell, type, orientation);
}

bool Wobbin::would_chain(math::Point2<int> cell, std::int32_t type, std::int32_t orientation) const
{
    return m_impl->would_chain(cell, type, orientation);
}

const Wobbin::Elements& Wobbin::board() const
{
    return m_impl->board;
}

const Wobbin::Lines& Wobbin::lines() const
{
    return m_impl->lines;
}

const WobbinMatch& Wobbin::match_preview() const
{
    return m_impl->match;
}

bool Wobbin::is_catching() const
{
    return m_impl->catching;
}

bool Wobbin::is_disappearing() const
{
    return m_impl->disappearing;
}

std::size_t Wobbin::hint_size() const
{
    return m_impl->hint.size();
}

// Needs settings for the column count: with 5 columns, index 7 becomes column 2, row 1. Lines and
// the cell size are left as they are.
void Wobbin::set_board_for_testing(const std::vector<std::int32_t>& types)
{
    Impl_& d = *m_impl;
    d.clear_hint();
    d.board.clear();
    for (std::size_t i = 0; i < types.size(); ++i) {
        const std::int32_t columns = d.settings->columns;
        const math::Point2<int> cell{static_cast<int>(i) % columns, static_cast<int>(i) / columns};
        d.board.push_back(std::make_shared<WobbinElement>(this, cell, types[i]));
    }
}

// Per-frame steps.

math::Point2<int> Wobbin::Impl_::cursor() const
{
    return settings->position_callback ? settings->position_callback() : math::Point2<int>{0, 0};
}

// The axis is fixed by the first movement after the catch and holds until the next press. A move
// of (3, 5) takes the column, one of (4, 4) the row.
void Wobbin::Impl_::drag()
{
    if (!catching)
        return;
    const math::Point2<int> at_cursor = cursor();
    if (drag_direction == math::Point2<int>{0, 0} && at_cursor != catch_point) {
        const int dx = std::abs(at_cursor.x - catch_point.x);
        const int dy = std::abs(at_cursor.y - catch_point.y);
        // A tie takes the row.
        drag_direction = dx < dy ? math::Point2<int>{0, 1} : math::Point2<int>{1, 0};
    }
    if (drag_direction == math::Point2<int>{0, 0})
        return;
    // A press is accepted only without lines, so this holds once per catch, and later frames just
    // move the line made here.
    if (lines.empty()) {
        auto line = std::make_shared<WobbinLine>(owner, true);
        line->orientation = drag_direction.y != 0 ? 1 : 0;
        const math::Point2<int> caught = owner->cell_at(catch_point);
        line->index = line->orientation == 0 ? caught.y : caught.x;
        const std::int32_t count = line->orientation == 0 ? settings->columns : settings->rows;
        for (std::int32_t i = 0; i < count; ++i) {
            const math::Point2<int> cell =
                line->orientation == 0 ? math::Point2<int>{i, line->index} : math::Point2<int>{line->index, i};
            // A reference to the board cell itself, so moving from it empties the cell. The gap
            // lets the match preview see only the elements that stayed behind.
            std::shared_ptr<WobbinElement>& held = at(cell);
            held->set_line(line.get(), i);
            line->elements.push_back(std::move(held));
            held.reset();
        }
        lines.push_back(line);
        current_line = line;
    }
    if (current_line) {
        // Along its own axis only, from the board's edge.
        const math::Point2<int> axis = current_line->direction();
        const WobbinRect rect = owner->board_rect();
        // Computed afresh from the catch point each frame, so no error builds up, and movement
        // across the axis is ignored. A row caught at x = 130 with the cursor now at 170 and the
        // board's edge at 100 gets 40 + 100 = 140.
        current_line->offset =
            static_cast<float>(drag_direction.x * (at_cursor.x - catch_point.x) +
                               drag_direction.y * (at_cursor.y - catch_point.y) + axis.x * rect.x1 + axis.y * rect.y1);
    }
}

void Wobbin::Impl_::move_lines(float dt)
{
    for (auto it = lines.begin(); it != lines.end();) {
        // This copy keeps the line alive after it is erased from the list.
        const std::shared_ptr<WobbinLine> line = *it;
        if (!line->advance(dt)) {
            ++it;
            continue;
        }
        const bool falling = !line->dragged;
        place_line(*line);
        // Erased before the sound is chosen, because any_run is asked only once the last line has
        // landed and the board is whole again. While other lines are still moving with a check
        // pending, a landing is silent.
        it = lines.erase(it);
        // A landing that makes a run is followed by the disappearing sound.
        bool sound = !check_pending;
        if (check_pending && lines.empty())
            sound = !any_run();
        if (sound)
            play(falling ? "line_falled" : "line_attaching");
    }
}

// Waits for every line, since a gap would cut runs short. Marked elements keep their cells, so an
// element shared by a horizontal and a vertical run counts for both. When nothing is found the
// cycle of falls ends here.
void Wobbin::Impl_::check_runs()
{
    if (!check_pending || !lines.empty())
        return;
    for (std::int32_t c = 0; c < settings->columns; ++c)
        for (std::int32_t r = settings->rows - 1; r >= 0; --r) {
            const std::shared_ptr<WobbinElement>& element = at({c, r});
            if (element && (would_chain({c, r}, element->type(), 0) || would_chain({c, r}, element->type(), 1))) {
                element->set_state(state_disappear);
                disappearing = true;
            }
        }
    check_pending = false;
    if (disappearing)
        play("elements_disappearing");
}

void Wobbin::Impl_::show_preview()
{
    if (!current_line) {
        match = WobbinMatch();
        return;
    }
    // A shown preview holds on over a wider range than it takes to appear.
    match = match_line(match.empty() ? settings->dist_start : settings->dist_finish);
    for (const math::Point2<int>& cell : match.cells)
        if (at(cell))
            at(cell)->set_active(true);
    for (std::int32_t i : match.indices)
        current_line->elements[static_cast<std::size_t>(i)]->set_active(true);
}

void Wobbin::Impl_::update_elements(float dt)
{
    for (const std::shared_ptr<WobbinElement>& element : board)
        if (element)
            element->update(dt);
    for (const std::shared_ptr<WobbinLine>& line : lines)
        for (const std::shared_ptr<WobbinElement>& element : line->elements)
            element->update(dt);
}

// Works up each column from the bottom, making one falling line for each stretch of elements above
// a gap. With 6 rows and rows 4 and 1 removed, rows 2 and 3 fall to 3 and 4; then row 0 and two
// new elements fill rows 0 to 2.
void Wobbin::Impl_::remove_and_refill()
{
    const std::int32_t rows = settings->rows, columns = settings->columns;
    // Recorded before anything is removed, because the loop also asks about cells it has already
    // emptied.
    std::vector<char> flagged(board.size(), 0);
    bool any = false;
    for (std::size_t i = 0; i < board.size(); ++i)
        if (board[i] && board[i]->has_disappeared())
            flagged[i] = any = true;
    if (!any)
        return;
    // The callback comes once per removal, not per element, and before the cells are emptied or
    // counted.
    disappearing = false;
    if (settings->event_callback)
        settings->event_callback();
    const auto is_flagged = [&](math::Point2<int> cell) { return flagged[std::size_t(cell.y * columns + cell.x)] != 0; };
    const std::int32_t type_count = static_cast<std::int32_t>(settings->element_types.size());
    for (std::int32_t c = 0; c < columns; ++c) {
        std::int32_t lowest_empty = -1;
        std::int32_t removed = 0;
        for (std::int32_t r = rows - 1; r >= 0;) {
            if (is_flagged({c, r})) {
                at({c, r}).reset();
                ++consumed;
                ++removed;
                last_consume_time = owner->time();
                clear_hint();
            }
            const bool empty = !at({c, r});
            if (lowest_empty == -1 && empty)
                lowest_empty = r;
            // Moves on past a kept element, and past a gap that continues in the row above, so
            // that adjoining removed cells are handled as one gap.
            if (!empty || (r > 0 && is_flagged({c, r - 1}))) {
                --r;
                continue;
            }
            // The elements above fall as one line down to the lowest gap.
            auto line = std::make_shared<WobbinLine>(owner, false);
            line->orientation = 1;
            line->index = c;
            std::int32_t k = r - 1;
            for (; k >= 0 && !is_flagged({c, k}); --k) {
                line->elements.push_back(std::move(at({c, k})));
                at({c, k}).reset();
            }
            // New elements wait above the board.
            if (k < 0)
                for (std::int32_t n = 0; n < removed; ++n) {
                    // Only the line that reaches the top gets new elements, as many as the whole
                    // column lost, lower gaps included.
                    const std::int32_t type = nelvo::rand() % type_count;
                    line->elements.push_back(std::make_shared<WobbinElement>(
                        owner, line.get(), static_cast<std::int32_t>(line->elements.size()), type));
                }
            // Collected from the bottom up, but index 0 must be the topmost element; the indices
            // are given afterwards to match.
            std::reverse(line->elements.begin(), line->elements.end());
            for (std::size_t i = 0; i < line->elements.size(); ++i)
                line->elements[i]->set_line(line.get(), static_cast<std::int32_t>(i));
            const std::int32_t n = static_cast<std::int32_t>(line->elements.size());
            // Starts each old element exactly where it was. In the example the upper line has r =
            // 1 and n = 3, so index 0 starts at row -2 and old row 0, now index 2, at row 0.
            line->offset = static_cast<float>(owner->board_rect().y1 + (r - n) * cell_size.height);
            // The last element lands on the lowest gap: with lowest_empty = 2 and n = 3, index 0
            // goes to row 0. The next line up then stacks on top of this one, hence the
            // subtraction below.
            line->send_to(lowest_empty - n + 1);
            lowest_empty -= n;
            lines.push_back(line);
            if (k < 0)
                break;
            r = k;
        }
    }
    // The landing may form new runs, so it is checked just like a player's move.
    if (!lines.empty())
        check_pending = true;
}

} // namespace nelvo::wobbin
