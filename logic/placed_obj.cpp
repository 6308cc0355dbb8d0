/*
 * Turns level records into live objects and adds them to the game. A PlacedObj copies what it
 * needs from a Place; create_obj finds its description by name, checks it with creatable_obj_data
 * and builds the class its kind selects. The parent is looked up during that call, so the dynamic
 * object must already be findable in the game. Both create functions reject a bad record by
 * throwing before anything is added.
 */
#include "logic/placed_obj.h"

#include "logic/Game.h"
#include "logic/animated_obj.h"
#include "logic/compound_obj.h"
#include "logic/dyn_obj_marking.h"
#include "logic/dynamic_obj.h"
#include "logic/obj_data.h"
#include "logic/objs_data_manager.h"
#include "logic/place.h"
#include "logic/static_obj.h"
#include "nelvo/report.h"

namespace nelvo::brannoc::logic {

PlacedObj::PlacedObj(std::string name, const Place& place, std::uint32_t window_index)
    : name(std::move(name)), shadow(place.shadow), place_words(place.place_words), parent_id(place.parent_id),
      placements(place.placements), lit(place.light_on)
{
    // The index is stamped before the first placement is copied below, so that copy carries it
    // too.
    for (AnimationKey& key : placements)
        key.set_window_index(window_index);
    // The level load refuses places without placements; a record made from
    // one anyway keeps the default placement.
    if (!placements.empty())
        placement = placements.front();
}

bool creatable_obj_data(const ObjData* data)
{
    if (!data)
        return false;
    // The kind and the real type must agree, because create_obj later casts on the kind alone. An
    // animated description also needs at least one state.
    switch (data->kind) {
    case ObjData::kind_static:
        return dynamic_cast<const StaticObjData*>(data) != nullptr;
    case ObjData::kind_animated: {
        const auto* animated = dynamic_cast<const AnimatedObjData*>(data);
        return animated && !animated->animation_states.states.empty();
    }
    case ObjData::kind_compound:
        return dynamic_cast<const CompoundObjData*>(data) != nullptr;
    default:
        return false;
    }
}

std::shared_ptr<MaterialObj> create_obj(Game& game, const PlacedObj& p)
{
    ObjsDataManager::ObjDataPtr data;
    // Without a container the pointer stays null and ends in the same error as an unknown name.
    if (game.objs_data())
        data = ObjsDataManager(game.objs_data()).obj_data(p.name);
    if (!creatable_obj_data(data.get()))
        nelvo::throw_runtime_error(NELVO_HERE, ("Cannot create level object: " + p.name).c_str());

    std::shared_ptr<MaterialObj> obj;
    switch (data->kind) {
    case ObjData::kind_animated: {
        auto animated = std::make_shared<AnimatedObj>();
        animated->set_from_data(static_cast<const AnimatedObjData&>(*data).animation_states);
        obj = animated;
        break;
    }
    case ObjData::kind_compound: {
        auto compound = std::make_shared<CompoundObj>();
        compound->set_from_data(std::static_pointer_cast<const CompoundObjData>(data));
        obj = compound;
        break;
    }
    // Only kind_static gets here, since the check above has refused unknown kinds.
    default:
        obj = std::make_shared<StaticObj>();
        break;
    }

    obj->set_name(data->name);
    obj->set_placement(p.placement);
    obj->set_shadow(p.shadow, p.place_words);
    obj->set_lit(p.lit);
    // An id that names no dynamic object leaves the object free.
    if (!p.parent_id.empty())
        obj->set_parent(game.find_dyn_obj(p.parent_id), p.placements);
    // Added last, so the game receives the object with its placement, shadow and parent already
    // set.
    game.add_object(obj);
    return obj;
}

std::shared_ptr<DynamicObj> create_dyn_obj(Game& game, const DynObjMarking& record)
{
    // A dynamic object lives on the index of its current state: without
    // states it has nowhere to stand.
    if (record.states.empty())
        nelvo::throw_runtime_error(NELVO_HERE, ("Dynamic object without states: " + record.name).c_str());

    auto obj = std::make_shared<DynamicObj>();
    obj->set_name(record.name);
    obj->set_id(record.id);
    if (record.locked)
        obj->lock_with_key(record.key_name);
    // Independent of the key lock above: a record may ask for both. A type without an id, or an id
    // without a type, sets no mini-game lock.
    if (!record.mini_game_type.empty() && !record.mini_game_id.empty())
        obj->lock_with_mini_game(record.mini_game_type, record.mini_game_id);
    // Keep the record's order: places pick their placement by the parent's state index, so state 2
    // goes with placements[2].
    for (const DynamicObj::State& state : record.states)
        obj->add_state(state);
    game.add_object(obj);
    return obj;
}

} // namespace nelvo::brannoc::logic
