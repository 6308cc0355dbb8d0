/*
 * Turns the state of the top screen into tab-separated text and writes it to a file after each
 * counted step. ScreenProbes::after_step counts the step and, when a path is set, hands the text
 * from screen_probe_text to replace_probe_file. That text starts with general lines, then grows by
 * what the screen's dynamic type offers; a mini-game screen goes on to a helper picked by the type
 * of its game. The helpers append to one shared string and add the origin they are given, so that
 * positions come out in window pixels.
 */
#include "gui/screen_probes.h"

#include "gui/scene/game_screen.h"
#include "gui/common/level_ref.h"
#include "gui/minigame/minigame_screen.h"
#include "gui/common/modal_screen_with_text.h"
#include "gui/scene/scene_probes.h"
#include "gui/screen_system.h"

#include "gears/Gear.h"
#include "gears/Gears.h"
#include "nelvo/brisko/basic_screen.h"
#include "nelvo/brisko/control.h"
#include "nelvo/brisko/logo_fader_screen.h"
#include "nelvo/brisko/screen_control.h"
#include "nelvo/log.h"
#include "pipe/pipe_connection.h"
#include "pipe/pipe_element.h"
#include "puzzle/piece.h"
#include "puzzle/puzzle.h"
#include "wobbin/wobbin.h"
#include "wobbin/wobbin_element.h"
#include "wobbin/wobbin_settings.h"

#include "engine/app/VivraAppBase.h"
#include "engine/widgets/Widget.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace nelvo::brannoc::gui {

namespace {

using Point = math::Point2<int>;

// Puts a tab before each value, so the result follows a keyword or a name directly: "gear" +
// fields({2, 40, 60}) gives gear, 2, 40 and 60 with tabs between them. The caller ends the line.
// An index of type std::size_t has to be cast first, because a braced list refuses the narrowing.
std::string fields(std::initializer_list<long long> values)
{
    std::string text;
    for (long long value : values)
        text += "\t" + std::to_string(value);
    return text;
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3, where a plain cast would give 2 and -2.
int rounded(float value) { return static_cast<int>(std::lround(value)); }

// A dialog's own node, not its dialog style's.
std::string screen_name(nelvo::screens::Screen* screen)
{
    if (auto* dialog = dynamic_cast<ModalScreenWithText*>(screen))
        return dialog->node();
    // A cast of a null pointer gives null, so with no screen on top the name is empty, as it is
    // for a screen of another type.
    auto* named = dynamic_cast<nelvo::brisko::BasicScreen*>(screen);
    return named ? named->name() : std::string();
}

// The visible named controls below widget, in drawing order; a hidden
// control hides its children.
void list_controls(const Vivra::Widget& widget, std::string& text)
{
    for (Vivra::Widget* child : widget.children) {
        // A child that is no control is passed over with everything below it, since the recursion
        // goes on only through visible controls.
        nelvo::brisko::Control* control = nelvo::brisko::Control::from_widget(child);
        if (!control)
            continue;
        if (!control->is_visible())
            continue;
        // A control without a name gets no line of its own, but its children are still listed.
        if (!control->name().empty()) {
            const Point at = control->screen_position();
            const auto size = control->dimensions();
            text += "control\t" + control->name() +
                    fields({at.x, at.y, size.width, size.height, control->is_enabled() ? 1 : 0}) + "\n";
        }
        list_controls(*child, text);
    }
}

void gears_lines(const nelvo::gears::Gears& game, Point origin, std::string& text)
{
    for (const auto& gear : game.gears())
        if (gear->m_state == nelvo::gears::Gear::Free && !gear->m_held)
            text += "gear" + fields({gear->m_type, origin.x + rounded(gear->m_position.x),
                                     origin.y + rounded(gear->m_position.y)}) + "\n";
    const auto& points = game.points();
    // Filled from all gears, also those left out of the lines above, before any point is written.
    // With three points and a gear on point 1 the FREE values are 1, 0, 1.
    std::vector<bool> held(points.size(), false);
    for (const auto& gear : game.gears()) {
        const int point = game.point_of(*gear);
        // An index below 0 or past the end marks no point.
        if (point >= 0 && std::size_t(point) < held.size())
            held[std::size_t(point)] = true;
    }
    for (std::size_t i = 0; i < points.size(); ++i)
        text += "point" + fields({static_cast<long long>(i), origin.x + rounded(points[i].position.x),
                                  origin.y + rounded(points[i].position.y), held[i] ? 0 : 1}) + "\n";
}

void pipe_lines(const nelvo::pipe::PipeConnection& game, Point origin, std::string& text)
{
    for (const auto& element : game.elements()) {
        if (!element || !element->turnable())
            continue;
        const auto centre = element->center();
        // The cell's y is written before its x, because the line gives the row first.
        text += "cell" + fields({element->cell().y, element->cell().x, element->orientation(),
                                 element->is_idle() ? 1 : 0, origin.x + rounded(centre.x),
                                 origin.y + rounded(centre.y)}) + "\n";
    }
}

// The topmost loose piece's grip (an opaque pixel under no later loose
// piece) and where it must be let go for the piece to land on its place.
void puzzle_lines(const nelvo::puzzle::Puzzle& game, Point origin, std::string& text)
{
    const auto& pieces = game.pieces();
    // Goes from the last piece to the first, taking the last as the topmost.
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
        const nelvo::puzzle::Piece& piece = **it;
        if (piece.is_placed() || piece.is_dragging())
            continue;
        for (int y = 0; y < piece.height(); ++y)
            for (int x = 0; x < piece.width(); ++x) {
                const Point at = {piece.position().x + x, piece.position().y + y};
                if (!piece.hit_test(at))
                    continue;
                // The range from rbegin up to it holds just the pieces later in the list, and is
                // empty for the last one. A piece being dragged is no grip itself but still covers
                // those below it.
                const bool covered = std::any_of(pieces.rbegin(), it, [&](const auto& later) {
                    return !later->is_placed() && later->hit_test(at);
                });
                if (covered)
                    continue;
                // The grip moves by the same offset as the piece. A piece at (300, 200) with home
                // (40, 60) and image_pos (100, 50), gripped at (310, 205), is let go at (150,
                // 115): still 10 right of and 5 below its corner, now at (140, 110).
                const Point to = {at.x + game.image_pos().x + piece.home().x - piece.position().x,
                                  at.y + game.image_pos().y + piece.home().y - piece.position().y};
                text += "drag" + fields({origin.x + at.x, origin.y + at.y, origin.x + to.x, origin.y + to.y}) + "\n";
                // One drag is enough. A piece without a free opaque pixel does not get here, and
                // the search goes on with the next one down.
                return;
            }
    }
}

// A slide of a row or a column that completes a run, as a player finds one.
void wobbin_lines(const nelvo::wobbin::Wobbin& game, Point origin, std::string& text)
{
    const bool busy = !game.lines().empty() || game.is_disappearing() || game.is_catching();
    text += std::string("busy\t") + (busy ? "1" : "0") + "\n";
    const auto& settings = game.settings();
    if (busy || !settings)
        return;
    const auto size = game.cell_size();
    const auto& board = game.board();
    for (int r = 0; r < settings->rows; ++r)
        for (int c = 0; c < settings->columns; ++c) {
            // The board is stored row by row: with 8 columns, row 2 and column 3 give index 19.
            // Empty cells and indexes past the end are skipped.
            const std::size_t index = std::size_t(r * settings->columns + c);
            if (index >= board.size() || !board[index])
                continue;
            const int type = board[index]->type();
            const Point from = game.cell_position({c, r});
            const Point centre = {origin.x + from.x + size.width / 2, origin.y + from.y + size.height / 2};
            for (int c2 = 0; c2 < settings->columns; ++c2)
                if (c2 != c && game.would_chain({c2, r}, type, 1)) {
                    // The slide runs from centre to centre in whole cells: from column 1 to column
                    // 4 with cells 40 wide it ends 120 pixels to the right. The first slide found
                    // ends the search, so a cell's row is tried before its column.
                    text += "drag" + fields({centre.x, centre.y, centre.x + (c2 - c) * size.width, centre.y}) + "\n";
                    return;
                }
            for (int r2 = 0; r2 < settings->rows; ++r2)
                if (r2 != r && game.would_chain({c, r2}, type, 0)) {
                    text += "drag" + fields({centre.x, centre.y, centre.x, centre.y + (r2 - r) * size.height}) + "\n";
                    return;
                }
        }
}

// A game of a type not tested here gets the mini line alone.
void mini_game_lines(MiniGameScreen& screen, std::string& text)
{
    text += "mini\t" + screen.game_type() + "\n";
    const Point origin = screen.control()->screen_position();
    nelvo::brisko::MiniGameBase* game = screen.game();
    if (const auto* gears = dynamic_cast<const nelvo::gears::Gears*>(game))
        gears_lines(*gears, origin, text);
    else if (const auto* pipe = dynamic_cast<const nelvo::pipe::PipeConnection*>(game))
        pipe_lines(*pipe, origin, text);
    else if (const auto* puzzle = dynamic_cast<const nelvo::puzzle::Puzzle*>(game))
        puzzle_lines(*puzzle, origin, text);
    else if (const auto* wobbin = dynamic_cast<const nelvo::wobbin::Wobbin*>(game))
        wobbin_lines(*wobbin, origin, text);
}

} // namespace

std::string screen_probe_text(ScreenSystem& system, std::uint64_t step)
{
    nelvo::screens::Screen* top = system.top_screen();
    std::string text = "step\t" + std::to_string(step) + "\n";
    if (Vivra::gVivraApp)
        text += "input\t" + std::to_string(Vivra::gVivraApp->inputReads) + "\n";
    text += "screen\t" + screen_name(top) + "\n";
    auto* basic = dynamic_cast<nelvo::brisko::BasicScreen*>(top);
    // A top screen that is no BasicScreen counts as not settled, and its text ends after this
    // line.
    const bool settled = basic && !basic->push_effect() && system.actions_empty();
    text += std::string("settled\t") + (settled ? "1" : "0") + "\n";
    if (!basic)
        return text;
    if (auto* logos = dynamic_cast<nelvo::brisko::LogoFaderScreen*>(top))
        text += "logo" + fields({static_cast<long long>(logos->current_logo()),
                                 std::lround(logos->drawn_alpha() * 1000.0f)}) + "\n";
    if (auto* game = dynamic_cast<GameScreen*>(top))
        text += "level\t" + game->level_ref().file_name + "\n";
    if (nelvo::brisko::ScreenControl* root = basic->control(); root && root->widget())
        list_controls(*root->widget(), text);
    if (auto* mini = dynamic_cast<MiniGameScreen*>(top); mini && mini->game())
        mini_game_lines(*mini, text);
    return text;
}

ScreenProbes::ScreenProbes()
{
    // Read once, at construction; a later change of the environment has no effect on this object.
    if (const char* path = std::getenv(variable))
        m_path = path;
}

void ScreenProbes::after_step(ScreenSystem& system)
{
    // Counted even when disabled, so the number is that of the update steps and not of the files
    // written.
    ++m_step;
    if (!enabled())
        return;
    // A failed write is tried again on the next step; only the warning is held back after the
    // first time.
    if (!replace_probe_file(m_path, screen_probe_text(system, m_step)) && !m_warned) {
        m_warned = true;
        nelvo::log_warning << "the screen probe file '" << m_path << "' cannot be written: " << std::strerror(errno)
                           << std::endl;
    }
}

} // namespace nelvo::brannoc::gui
