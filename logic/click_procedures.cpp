// Click judging: what a click at a level point means in each play mode, and
// the bad-click meter with its fouls.
#include "logic/click_procedures.h"

#include "logic/Game.h"
#include "logic/dynamic_obj.h"
#include "logic/obj_data.h"
#include "logic/objs_data_manager.h"
#include "logic/settings.h"
#include "logic/tasks_list.h"
#include "nelvo/io/shared.h"
#include "nelvo/io/stream.h"

#include <initializer_list>

namespace nelvo::brannoc::logic {

namespace {

// An object whose name has no description is neither an item nor a dynamic
// object.
bool is_item(const MaterialObj& obj)
{
    const ObjData* data = obj.obj_data();
    return data != nullptr && data->item;
}

bool is_dynamic(const MaterialObj& obj)
{
    const ObjData* data = obj.obj_data();
    return data != nullptr && data->kind == ObjData::kind_dynamic;
}

// The item goes into the player's keys holder under its description's name.
void add_key(Game& game, const MaterialObj& obj)
{
    game.keys_holder().add(obj.obj_data()->name);
}

// Tells the tasks list that obj was found.
void record_found(Game& game, const MaterialObj& obj)
{
    if (const auto& list = game.tasks_list())
        list->accept(obj);
}

bool wanted(Game& game, const MaterialObj& obj)
{
    const auto& list = game.tasks_list();
    return list && list->accepts(obj);
}

std::shared_ptr<PresentationData> presentation_in_game(const Game& game, const MaterialObj& obj)
{
    if (!game.objs_data())
        return nullptr;
    return ObjsDataManager(game.objs_data()).presentation_data(obj.current_presentation());
}

// The object whose shape holds the point. A taken object has left the
// index, so the one under it answers.
std::shared_ptr<MaterialObj> first_at(const Game& game, const Point& point)
{
    return game.spatial_index().find_first(game, point).lock();
}

bool same_place(const MaterialObj& a, const MaterialObj& b)
{
    return a.placement().plane_index == b.placement().plane_index &&
           a.placement().position == b.placement().position;
}

} // namespace

// The game's side of click judging.

void Game::on_click()
{
    const Point point = cursor_point();
    bool handled = false;
    switch (m_level_marking.play_params().play_mode()) {
    case PlayMode::search_differences:
        handled = m_differences_procedure.click(point);
        break;
    case PlayMode::search_pairs:
        handled = m_pairs_procedure.click(point);
        break;
    default:
        handled = general_click(point);
        break;
    }
    if (handled)
        return;

    // Listeners (a tutorial lesson, the view) may forgive the miss.
    auto data = std::make_shared<GameActionData_BadClick>();
    send_action(GameActionType::bad_click, data);
    if (data->counts_as_error && error_add())
        foul();
}

bool Game::general_click(const Point& point)
{
    const std::vector<std::shared_ptr<MaterialObj>> found = objects_at(point);
    if (found.empty())
        return false;
    MaterialObj* top = found.front().get();
    const bool top_accessible = accessible(top);

    bool handled = false;
    for (const auto& obj : found) {
        if (!accessible(obj.get())) {
            // A click beside the separate window closes it; the objects below
            // are accessible again.
            if (auto open = m_dyn_obj_in_separate_window.lock())
                open->next_state();
            handled = true;
            continue;
        }
        bool key_added = false;
        if (is_item(*obj)) {
            add_key(*this, *obj);
            key_added = true;
        }
        if (wanted(*this, *obj)) {
            m_tasks_list->accept(*obj);
            take(obj.get());
            return true;
        }
        if (key_added) {
            take(obj.get());
            return true;
        }
    }
    // Nothing taken: the top object may use the click itself (open, light,
    // play).
    if (top_accessible && accessible(top))
        handled = top->on_click();
    return handled;
}

std::vector<std::shared_ptr<MaterialObj>> Game::objects_at(const Point& point) const
{
    std::vector<std::shared_ptr<MaterialObj>> result;
    // Taken objects have left the index already.
    for (const auto& ref : m_spatial_index.find_all(*this, point)) {
        if (std::shared_ptr<MaterialObj> obj = ref.lock())
            result.push_back(std::move(obj));
    }
    return result;
}

bool Game::error_add()
{
    m_error += click_error.value();
    return m_error >= error_for_foul.value();
}

void Game::foul()
{
    if (m_fouls == 0)
        return;
    --m_fouls;
    send_action(GameActionType::foul);
}

// The search for pairs.

bool PairsProcedure::selectable(const MaterialObj& obj) const
{
    if (is_dynamic(obj))
        return false;
    auto presentation = presentation_in_game(*m_game, obj);
    return presentation && presentation->takeable;
}

bool PairsProcedure::click(const Point& point)
{
    Game& game = *m_game;
    const std::vector<std::shared_ptr<MaterialObj>> found = game.objects_at(point);
    for (const auto& obj : found) {
        if (!game.accessible(obj.get()))
            continue;
        if (is_item(*obj)) {
            add_key(game, *obj);
            game.take(obj.get());
            return true;
        }
        std::shared_ptr<MaterialObj> selected = m_selected.lock();
        if (!selected || selected == obj || game.pending_removal(selected.get()))
            continue;
        auto mine = presentation_in_game(game, *obj);
        auto theirs = presentation_in_game(game, *selected);
        if (!mine || !theirs)
            continue;
        if (!is_dynamic(*obj) && mine->takeable && mine->title_key == theirs->title_key &&
            wanted(game, *obj)) {
            record_found(game, *obj);
            game.take(selected.get());
            game.take(obj.get());
            return true;
        }
    }
    if (found.empty())
        return false;

    const std::shared_ptr<MaterialObj>& top = found.front();
    if (!game.accessible(top.get()))
        return false;
    if (selectable(*top))
        m_selected = top;
    return top->on_click();
}

void PairsProcedure::write(nelvo::io::OStream& stream) const
{
    stream << std::uint8_t(0);
    // A selection that has left the game (taken, or its game rebuilt) is
    // no selection: writing it would bring back an object the game lost.
    std::shared_ptr<MaterialObj> selected = m_selected.lock();
    if (selected && selected->game() != m_game)
        selected.reset();
    stream << selected;
}

void PairsProcedure::read(nelvo::io::IStream& stream)
{
    std::uint8_t version = 0;
    stream >> version;
    stream >> m_selected;
}

// The search for differences.

MaterialObj* DifferencesProcedure::twin(const MaterialObj& obj, unsigned window) const
{
    for (const auto& held : m_game->objects()) {
        auto* candidate = dynamic_cast<MaterialObj*>(held.get());
        if (!candidate || candidate == &obj || m_game->pending_removal(candidate))
            continue;
        if (candidate->placement().window_index == window && same_place(*candidate, obj))
            return candidate;
    }
    return nullptr;
}

bool DifferencesProcedure::click(const Point& point)
{
    const float s = objs_box_search_size.value();
    bool any_in_window = false;
    for (float dx : {-0.5f, 0.0f, 0.5f}) {
        for (float dy : {-0.5f, 0.0f, 0.5f}) {
            if (probe(point + Point(dx * s, dy * s), any_in_window))
                return true;
        }
    }
    // A click between the two pictures is no bad click.
    return !any_in_window;
}

bool DifferencesProcedure::probe(const Point& p, bool& in_window)
{
    Game& game = *m_game;
    const WindowList& windows = game.windows();
    const int w = windows.window_index(p);
    if (w < 0)
        return false;
    in_window = true;
    // Without the other picture there is nothing to compare with.
    const int other = 1 - w;
    if (other < 0 || static_cast<std::size_t>(other) >= windows.size())
        return false;
    const Point q = windows.window(static_cast<unsigned>(other))
                        .to_level(windows.window(static_cast<unsigned>(w)).from_level(p));

    const std::shared_ptr<MaterialObj> a = first_at(game, p);
    const std::shared_ptr<MaterialObj> b = first_at(game, q);

    // Keys and items first.
    bool a_taken = false;
    if (a && is_item(*a)) {
        add_key(game, *a);
        game.take(a.get());
        a_taken = true;
    }
    if (b && is_item(*b)) {
        add_key(game, *b);
        game.take(b.get());
        return true;
    }
    if (a_taken)
        return true;

    bool taken = false;
    // x is the difference; its twin in the other picture goes with it.
    auto found = [&](MaterialObj& x, MaterialObj* twin_of_x) {
        record_found(game, x);
        game.take(&x);
        if (twin_of_x)
            game.take(twin_of_x);
        taken = true;
    };
    const unsigned this_window = static_cast<unsigned>(w);
    const unsigned other_window = static_cast<unsigned>(other);
    if (!a && b) {
        found(*b, twin(*b, this_window));
    } else if (a && !b) {
        found(*a, twin(*a, other_window));
    } else if (a && b) {
        if (same_place(*a, *b)) {
            // The same object in both pictures, or one changed in place.
            if (a->name() != b->name()) {
                record_found(game, *a);
                game.take(a.get());
                game.take(b.get());
                taken = true;
            }
        } else if (MaterialObj* t = twin(*a, other_window); !t || t->name() != a->name()) {
            found(*a, t);
        } else {
            MaterialObj* t2 = twin(*b, this_window);
            if (!t2 || t2->name() != b->name())
                found(*b, t2);
        }
    }

    // What was not taken may use the click itself.
    bool used = false;
    if (a && !game.pending_removal(a.get()))
        used = a->on_click() || used;
    if (b && !game.pending_removal(b.get()))
        used = b->on_click() || used;
    return taken || used;
}

} // namespace nelvo::brannoc::logic
