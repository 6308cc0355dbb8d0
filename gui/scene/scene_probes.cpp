/*
 * Builds a text snapshot of the scene for a scripted run and puts it in a file. After a draw,
 * after_draw counts the frame; with a path set, scene_probe_text gathers lines from the game, the
 * interface, the tutors, the second cursor and the ghosts, and replace_probe_file swaps the result
 * in. The click lines come from probe_click_points, which tests pixels against object shapes, the
 * interface and the game's spatial index. The gathering should follow the draw, because some of
 * what it reads, such as the second cursor's position, is left behind by drawing.
 */
#include "gui/scene/scene_probes.h"

#include "gui/scene/game_desktop.h"
#include "gui/scene/game_desktop_impl.h"
#include "gui/scene/ghost.h"
#include "gui/scene/ghost_renderer.h"
#include "gui/scene/interface.h"
#include "gui/scene/interface_impl.h"
#include "gui/minigame/minigame_screen.h"
#include "gui/common/modal_screen_with_text.h"
#include "gui/scene/scene_view_helpers.h"
#include "gui/screen_system.h"
#include "gui/tutor/tutor.h"
#include "gui/tutor/tutor_tooltip.h"
#include "logic/Game.h"
#include "logic/settings.h"
#include "logic/tasks_list.h"
#include "logic/tasks_list_kinds.h"
#include "nelvo/brisko/basic_screen.h"
#include "nelvo/crt_random.h"
#include "nelvo/log.h"

#include "engine/images/Image.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace nelvo::brannoc::gui {

namespace {

// The tasks list's objects for the tip, with the generator as it was.
std::vector<std::shared_ptr<logic::MaterialObj>> tip_objects(logic::Game& game)
{
    const std::shared_ptr<logic::TasksList>& list = game.tasks_list();
    if (!list)
        return {};
    // Every path out from here must pass the restore below: a return added between the two would
    // leave the generator advanced by the tip's draws.
    const std::uint32_t saved = nelvo::rand_state();
    auto objects = list->hint_objects(game.objects());
    nelvo::srand(saved);
    return objects;
}

// Finds still to make: every find lowers it by one.
std::uint32_t finds_left(const logic::TasksList& list)
{
    // The specialised lists keep their own counts, so they are tried before the general count at
    // the end. A new kind that counts differently needs its branch above that last return.
    if (const auto* pairs = dynamic_cast<const logic::TasksListPairs*>(&list))
        return pairs->remaining();
    if (const auto* differences = dynamic_cast<const logic::TasksListDifferences*>(&list))
        return differences->remaining();
    if (const auto* groups = dynamic_cast<const logic::TasksListGroups*>(&list)) {
        // Summed over the groups: with 2, 0 and 3 objects remaining the result is 5.
        std::uint32_t left = 0;
        for (const auto& entry : groups->groups())
            left += entry.second.remaining;
        return left;
    }
    return list.remaining_count();
}

// A dialog's own node, not its dialog style's.
std::string top_screen_name(GameDesktop& desktop)
{
    ScreenSystem* system = desktop.screen_system();
    // Without a screen system or a top screen this is null; both casts below then give null too,
    // and the name comes out empty.
    nelvo::screens::Screen* top = system ? system->top_screen() : nullptr;
    if (auto* dialog = dynamic_cast<ModalScreenWithText*>(top))
        return dialog->node();
    auto* named = dynamic_cast<nelvo::brisko::BasicScreen*>(top);
    return named ? named->name() : std::string();
}

std::string float_text(float value)
{
    // Three decimals, so 0.5 becomes 0.500; a longer number is cut to fit the buffer rather than
    // written past it.
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value));
    return text;
}

} // namespace

std::vector<ProbeClick> probe_click_points(GameDesktop& desktop)
{
    logic::Game& game = desktop.game();
    std::vector<ProbeClick> points;
    const auto size = desktop.dimensions();
    for (const auto& object : tip_objects(game)) {
        // An object waiting for removal may still be in the list's answer, but it gets no click
        // point.
        if (!object || game.pending_removal(object.get()))
            continue;
        const std::shared_ptr<logic::Shape> shape = object->shape();
        if (!shape || !shape->is_ready())
            continue;
        const logic::Box box = shape->bounding_box();
        // Rounding outward keeps pixels the box covers partly, and the clamp keeps the scan on the
        // desktop. A box from 3.7 to 9.2 gives 3 and 10, and as the right end is exclusive,
        // columns 3 to 9 are scanned.
        const int left = std::max(0, static_cast<int>(std::floor(box.left)));
        const int top = std::max(0, static_cast<int>(std::floor(box.top)));
        const int right = std::min(size.width, static_cast<int>(std::ceil(box.right)));
        const int bottom = std::min(size.height, static_cast<int>(std::ceil(box.bottom)));
        // The picture's pixels off the interface, nearest the box's middle
        // first: a click there is the least likely to miss.
        struct Candidate {
            // Squared distance to the box's middle; the order is the same as with the root. A
            // pixel 3 across and 4 down from the middle gets 25.
            float distance;
            int x, y;
        };
        std::vector<Candidate> candidates;
        const float cx = (box.left + box.right) * 0.5f, cy = (box.top + box.bottom) * 0.5f;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const logic::Point p(static_cast<float>(x), static_cast<float>(y));
                // The interface is tested in whole pixels and the shape in level coordinates; a
                // pixel under an interface element is left out because the click would land there
                // instead.
                if (!shape->contains(p) || desktop.interface().hit_test(math::Point2<int>(x, y)))
                    continue;
                const float dx = p.x - cx, dy = p.y - cy;
                candidates.push_back({dx * dx + dy * dy, x, y});
            }
        // Stable, so pixels at equal distance stay in scan order, upper rows first and then left
        // to right, and an unchanged scene gives the same point every frame.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
        // The search for differences judges a click by probes half the box
        // search size around it, and the first probe that meets the level's
        // picture in both halves ends the judging: on a thin object (a
        // spoon's handle) a point the object holds alone may still miss. A
        // point whose every probe meets the object comes first.
        const float half = logic::objs_box_search_size.value() * 0.5f;
        const auto on_object = [&](const Candidate& c, float reach) {
            // A positive reach gives a 3 by 3 grid of probes, a reach of 0 the point alone. With a
            // search size of 10 the reach is 5, and a candidate at x = 40 is probed at 35, 40 and
            // 45.
            const int steps = reach > 0 ? 1 : 0;
            for (int i = -steps; i <= steps; ++i)
                for (int j = -steps; j <= steps; ++j) {
                    const logic::Point p(static_cast<float>(c.x) + static_cast<float>(i) * reach,
                                         static_cast<float>(c.y) + static_cast<float>(j) * reach);
                    // The object must be the first one the index finds, not merely one that covers
                    // the point: a probe on another object lying in front, or on nothing, rejects
                    // the candidate.
                    if (game.spatial_index().find_first(game, p).lock() != object)
                        return false;
                }
            return true;
        };
        auto chosen = std::find_if(candidates.begin(), candidates.end(),
                                   [&](const Candidate& c) { return on_object(c, half); });
        // Second pass for objects too thin to hold the whole grid: the nearest pixel where the
        // object itself is found is accepted, even if its neighbours miss.
        if (chosen == candidates.end())
            chosen = std::find_if(candidates.begin(), candidates.end(),
                                  [&](const Candidate& c) { return on_object(c, 0.0f); });
        if (chosen != candidates.end())
            points.push_back({chosen->x, chosen->y, object->name()});
    }
    return points;
}

// Reads the state as it stands, so call it once the frame is drawn. Some lines are conditional: a
// reader must look them up by keyword and not by position.
std::string scene_probe_text(GameDesktop& desktop, std::uint64_t frame)
{
    logic::Game& game = desktop.game();
    std::string text = "frame\t" + std::to_string(frame) + "\n";
    text += "screen\t" + top_screen_name(desktop) + "\n";
    text += "mode\t" +
            std::to_string(static_cast<int>(game.level_marking().play_params().play_mode())) + "\n";
    text += std::string("paused\t") + (game.paused() ? "1" : "0") + "\n";
    text += "error\t" + float_text(game.error()) + "\n";
    const std::shared_ptr<logic::TasksList>& list = game.tasks_list();
    // Without a tasks list both the left and the done lines are missing, which differs from a
    // finished list, where they are present.
    if (list) {
        text += "left\t" + std::to_string(finds_left(*list)) + "\n";
        text += "done";
        for (std::uint32_t id : list->done())
            text += "\t" + std::to_string(id);
        text += "\n";
    }

    const TasksListView& view = desktop.interface().impl().tasks_list_view;
    const math::Box column = view.rect();
    for (const TasksListElement& element : view.elements()) {
        // An element without an image gets an empty box at the column's middle. With a column from
        // 100 to 200, an image 40 wide gives left 100 + (100 - 40) / 2 = 130 and right 170.
        const int width = element.image ? element.image->Width() : 0;
        const int height = element.image ? element.image->Height() : 0;
        // Where the element is drawn: centred in the column, at rest on
        // whole pixels.
        const int left = column.left + (column.right - column.left - width) / 2;
        const int top = static_cast<int>(element.y);
        // A task's element is done when the list contains its id. A negative id stands for the
        // action, done when no necessary action is left; without a list, tasks report 0 and the
        // action 1.
        const bool done = element.id >= 0 ? list && list->contains(static_cast<std::uint32_t>(element.id))
                                           : !list || list->necessary_action().empty();
        text += "task\t" + std::to_string(element.id) + "\t" + std::to_string(left) + "\t" + std::to_string(top) +
                "\t" + std::to_string(left + width) + "\t" + std::to_string(top + height) + "\t" +
                std::to_string(static_cast<int>(element.alpha)) + "\t" + (done ? "1" : "0") + "\n";
    }

    // The level's lessons, then those of a mini-game screen it opened.
    std::vector<const Tutor*> tutors{&desktop.tutor()};
    // Held until the function returns: the vector keeps a bare pointer to this screen's tutor, and
    // both loops over the tutors read through it.
    const std::shared_ptr<MiniGameScreen> mini_game = desktop.mini_game_screen();
    if (mini_game)
        tutors.push_back(&mini_game->tutor());
    for (const Tutor* tutor : tutors)
        for (const auto& lesson : tutor->lessons())
            for (const auto& tooltip : lesson->tooltips()) {
                if (!tooltip || tooltip->is_closed() || !tooltip->is_visible())
                    continue;
                const nelvo::brisko::Control& ok = tooltip->ok_button();
                const auto origin = ok.screen_position();
                const auto size = ok.dimensions();
                // The centre in whole pixels: a button at x = 300 that is 81 wide gives 340.
                text += "ok\t" + std::to_string(origin.x + size.width / 2) + "\t" +
                        std::to_string(origin.y + size.height / 2) + "\n";
            }

    for (const ProbeClick& point : probe_click_points(desktop))
        text += "click\t" + std::to_string(point.x) + "\t" + std::to_string(point.y) + "\t" + point.name + "\n";

    // The lessons with a tooltip on screen, by id.
    for (const Tutor* tutor : tutors)
        for (const auto& lesson : tutor->lessons())
            if (lesson->has_visible_tooltip())
                text += "lesson\t" + std::to_string(lesson->id()) + "\n";

    // Empty when the last drawing showed no second cursor, and then there is no mirror line.
    if (const auto& at = desktop.differences_cursor().drawn_at())
        text += "mirror\t" + std::to_string(at->x) + "\t" + std::to_string(at->y) + "\n";
    text += std::string("editing\t") + (game.editing() ? "1" : "0") + "\n";

    // Big ghosts of fouls, which take the clicks until they are clicked away.
    for (const auto& weak : desktop.impl().ghosts)
        if (const std::shared_ptr<GhostRenderer> ghost = weak.lock(); ghost && ghost->is_active()) {
            // The desktop's list holds weak references, so a ghost already destroyed fails the
            // lock above and is passed over.
            const auto& centre = ghost->ghost()->centre();
            text += "ghost\t" + std::to_string(static_cast<int>(centre.x)) + "\t" +
                    std::to_string(static_cast<int>(centre.y)) + "\n";
        }
    return text;
}

bool replace_probe_file(const std::string& path, const std::string& text)
{
    // One name per process beside the target; a reader never sees it whole
    // and half-written at the target's name.
    const std::string temporary = path + "." + std::to_string(::getpid()) + ".tmp";
    // Truncation clears what an earlier attempt may have left under this name. A symbolic link in
    // its place makes the open fail instead of being written through, and a new file is readable
    // by its owner only.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    std::size_t written = 0;
    while (written < text.size()) {
        // A write may take only part of the text: if 5000 of 12000 bytes go out, the next round
        // offers the remaining 7000 from offset 5000. An interrupted call is simply repeated.
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
    // Closed even after a failed write, so the descriptor is not leaked; close can itself report
    // an error, which counts as a failure here.
    const bool closed = ::close(fd) == 0;
    // The order of the tests matters: the rename is reached only with the full text written and
    // the file closed, so an incomplete file never takes the target's name.
    if (written != text.size() || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

SceneProbes::SceneProbes()
{
    // Copied into a string of its own, so later changes to the environment have no effect on this
    // object.
    if (const char* path = std::getenv(variable))
        m_path = path;
}

void SceneProbes::after_draw(GameDesktop& desktop)
{
    // Counted before the check and before the text is built, so the first drawn frame is number 1.
    ++m_frame;
    if (!enabled())
        return;
    // A failure silences only later warnings: the next frame still tries to write, so the file
    // comes back once the path is writable.
    if (!replace_probe_file(m_path, scene_probe_text(desktop, m_frame)) && !m_warned) {
        m_warned = true;
        nelvo::log_warning << "the probe file '" << m_path << "' cannot be written: " << std::strerror(errno)
                           << std::endl;
    }
}

} // namespace nelvo::brannoc::gui
