/*
 * Completes an object one part at a time, with m_parts as a queue whose front is the part needed
 * next and m_presentation as the look reached so far. While the cursor is over the object,
 * update() checks without taking anything whether the keys holder has that part and sets the
 * cursor; on_click() takes the part, changes the look and tells the game. Once the queue is empty,
 * both leave the object to MaterialObj's behaviour. write() and read() must keep the same field
 * order, since the stream carries no field names.
 */
#include "logic/compound_obj.h"

#include "logic/Game.h"
#include "logic/game_action.h"
#include "logic/keys_holder.h"
#include "logic/objs_data_manager.h"
#include "logic/static_obj.h"
#include "nelvo/io/factory.h"
#include "nelvo/io/stream.h"

namespace nelvo::brannoc::logic {

namespace {

nelvo::Factory<CompoundObj> compound_obj_factory;

} // namespace

void CompoundObj::write(nelvo::io::OStream& stream) const
{
    MaterialObj::write(stream);
    stream << std::uint8_t(0);
    stream.write_u32(static_cast<std::uint32_t>(m_parts.size()));
    for (const Part& part : m_parts) {
        if (stream.failed())
            break;
        stream << part.item_obj_name << part.presentation;
    }
    stream << m_presentation;
}

void CompoundObj::read(nelvo::io::IStream& stream)
{
    MaterialObj::read(stream);
    std::uint8_t version = 0;
    stream >> version;
    m_parts.clear();
    std::uint32_t count = 0;
    if (stream.read_count(count)) {
        // A part is stored only after both its strings were read, so a failing stream leaves no
        // half-read entry in the queue.
        for (std::uint32_t i = 0; i < count; ++i) {
            Part part;
            stream >> part.item_obj_name >> part.presentation;
            if (stream.failed())
                break;
            m_parts.push_back(std::move(part));
        }
    }
    stream >> m_presentation;
}

void CompoundObj::set_from_data(const std::shared_ptr<const CompoundObjData>& data)
{
    m_parts.assign(data->states.begin(), data->states.end());
    m_presentation = data->presentation;
}

std::vector<AnimationKey> CompoundObj::all_placements() const
{
    return placements_or_current(*this);
}

bool CompoundObj::on_click()
{
    // The base click runs first, and its answer stands whenever no part is attached.
    const bool result = MaterialObj::on_click();
    Game* game = this->game();
    if (!game || m_parts.empty())
        return result;
    // remove() is both the test and the taking: when it answers false, the queue and the look stay
    // as they were.
    if (!game->keys_holder().remove(m_parts.front().item_obj_name))
        return result;

    // The look is taken before pop_front(), which destroys the part holding it. With parts A and
    // B, attaching A shows A's presentation and leaves B at the front.
    m_presentation = m_parts.front().presentation;
    m_parts.pop_front();
    game->send_action(GameActionType::compound_obj_changed, std::make_shared<GameActionCompoundObjChanged>(this));
    return true;
}

void CompoundObj::update(float dt)
{
    MaterialObj::update(dt);
    Game* game = this->game();
    if (!game || m_parts.empty() || !game->accessible(this) || !game->objs_data())
        return;
    const std::string& next = m_parts.front().item_obj_name;
    if (!game->keys_holder().contains(next))
        return;
    if (!is_topmost(game->spatial_index().find_all(*game, game->cursor_point())))
        return;
    const bool candle = next == light_compound_names(ObjsDataManager(game->objs_data())).part_item;
    game->set_cursor_kind(candle ? CursorKind::candle : CursorKind::attach);
}

} // namespace nelvo::brannoc::logic
