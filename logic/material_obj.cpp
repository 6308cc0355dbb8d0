#include "logic/material_obj.h"

#include "logic/Game.h"
#include "logic/dynamic_obj.h"
#include "logic/game_action.h"
#include "logic/objs_data_manager.h"
#include "nelvo/io/shared.h"
#include "nelvo/io/stream.h"

#include <iterator>

namespace nelvo::brannoc::logic {

namespace {

const char* const cursor_names[] = {"pointer", "candle",  "match",   "lock_open", "lock",
                                    "magnify", "attach", "turn_on", "turn_off"};

// The light source of the presentation the object shows now, or null.
std::shared_ptr<const PresentationData::LightSource> light_source_of(const Game& game,
                                                                     const MaterialObj& obj)
{
    if (!game.objs_data())
        return nullptr;
    auto presentation = ObjsDataManager(game.objs_data()).presentation_data(obj.current_presentation());
    if (!presentation)
        return nullptr;
    return presentation->light_source;
}

} // namespace

const char* cursor_name(std::int32_t code)
{
    if (code < 0 || code >= static_cast<std::int32_t>(std::size(cursor_names)))
        return nullptr;
    return cursor_names[code];
}

void MaterialObj::write(nelvo::io::OStream& stream) const
{
    Obj::write(stream);
    stream << std::uint8_t(0) << m_name << m_shadow << m_place_words[0] << m_place_words[1];
    m_placement.write(stream);
    stream << std::uint8_t(m_lit ? 1 : 0);
    // The container itself the first time the stream meets it, later its id.
    stream << m_parent;
    stream.write_u32(static_cast<std::uint32_t>(m_placements.size()));
    for (const AnimationKey& key : m_placements) {
        if (stream.failed())
            break;
        key.write(stream);
    }
}

void MaterialObj::read(nelvo::io::IStream& stream)
{
    Obj::read(stream);
    std::uint8_t version = 0, lit = 0;
    stream >> version >> m_name >> m_shadow >> m_place_words[0] >> m_place_words[1];
    m_placement.read(stream);
    stream >> lit;
    m_lit = lit != 0;

    // Kept alive by the stream until the whole game has been read; a record
    // of another class fails the read.
    stream >> m_parent;

    m_placements.clear();
    std::uint32_t count = 0;
    if (!stream.read_count(count))
        return;
    // A placement record is never shorter than its two drawing-parameter
    // records.
    m_placements.reserve(stream.reserve_bound(count, 64));
    for (std::uint32_t i = 0; i < count; ++i) {
        AnimationKey key;
        key.read(stream);
        if (stream.failed())
            break;
        m_placements.push_back(std::move(key));
    }
}

bool MaterialObj::on_click()
{
    bool result = false;
    Game* game = this->game();
    if (!game)
        return result;
    auto light = light_source_of(*game, *this);
    if (!light)
        return result;

    const bool old = m_lit;
    if (!m_lit) {
        m_lit = light->turn_on_obj_key.empty() || game->keys_holder().use_key(light->turn_on_obj_key);
    } else if (light->turn_off_available) {
        m_lit = false;
    }
    if (m_lit != old) {
        game->send_action(GameActionType::light_source_changed,
                          std::make_shared<GameActionLightSourceChange>(game->shared_from(this)));
        result = true;
    }
    return result;
}

void MaterialObj::update(float)
{
    // A contained object moves and changes with its container's state. A
    // state the level gave no placement for keeps the current one.
    if (auto parent = m_parent.lock()) {
        const std::uint32_t state = parent->current_state();
        if (state < m_placements.size())
            m_placement = m_placements[state];
    }
    Game* game = this->game();
    if (!game || !game->accessible(this))
        return;
    auto light = light_source_of(*game, *this);
    if (!light)
        return;
    if (!is_topmost(game->spatial_index().find_all(*game, game->cursor_point())))
        return;

    if (!m_lit) {
        if (light->turn_on_obj_key.empty())
            game->set_cursor_kind(CursorKind::turn_on);
        else if (game->keys_holder().has_key(light->turn_on_obj_key))
            game->set_cursor_kind(CursorKind::match);
    } else if (light->turn_off_available) {
        game->set_cursor_kind(CursorKind::turn_off);
    }
}

void MaterialObj::attached()
{
    if (Game* game = this->game())
        m_shape = game->shape_for(this);
}

const ObjData* MaterialObj::obj_data() const
{
    const Game* game = this->game();
    if (!game || !game->objs_data())
        return nullptr;
    const auto& objects = game->objs_data()->objects;
    auto found = objects.find(m_name);
    return found == objects.end() ? nullptr : found->second.get();
}

Box MaterialObj::bounding_rect() const
{
    const Game* game = this->game();
    if (!m_shape || !game)
        return {};
    // Indices come from level data: a placement in a window or plane that
    // the game lacks is filed nowhere.
    if (m_placement.window_index >= game->windows().size() || m_placement.plane_index < 0)
        return {};
    const Plane* plane = game->planes().plane(static_cast<unsigned>(m_placement.plane_index));
    if (!plane)
        return {};

    const Box b = m_shape->bounding_box();
    const Point p =
        plane->from_level(game->windows().window(m_placement.window_index).from_level(Point(b.left, b.top)));
    return {p.x, p.y, p.x + (b.right - b.left), p.y + (b.bottom - b.top)};
}

bool MaterialObj::is_topmost(const MaterialObjRefs& objects) const
{
    for (const auto& entry : objects) {
        if (auto obj = entry.lock())
            return obj.get() == this;
    }
    return false;
}

} // namespace nelvo::brannoc::logic
