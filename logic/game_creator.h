#pragma once
// What the game model needs from the program around it when a level starts,
// and every way it talks back. The scene view implements the creator and
// hands it to Game::init, which asks each operation once and keeps the
// functions it gets; it keeps no reference to the creator.
#include "logic/keys_holder.h"
#include "logic/objs_data_manager.h"
#include "logic/presentation_data.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nelvo::brannoc::logic {

class GameAction;
class MaterialObj;
class Mission;
class Obj;
class Shape;

// An object joined the game (its renderer is made there) or left it.
using ObjectAddedFunction = std::function<void(std::weak_ptr<Obj>)>;
using ObjectFunction = std::function<void(Obj*)>;
using ObjectRemovedFunction = std::function<void(std::weak_ptr<Obj>)>;
// The game's only way to send actions.
using ActionFunction = std::function<void(std::shared_ptr<GameAction>)>;
// The scene point under the mouse, in level coordinates.
using CursorFunction = std::function<Point()>;
// The hit shape of a material object.
using ShapeFunction = std::function<std::shared_ptr<Shape>(const MaterialObj*)>;
// (object description name, level file name, path of the presentation
// record) → the presentation's name, once it is added to the description.
using PresentationReaderFunction =
    std::function<std::string(const std::string&, const std::string&, const std::string&)>;
// (level file name, path of the record) → the name of the description read.
using ObjDataReaderFunction = std::function<std::string(const std::string&, const std::string&)>;

// What the player carries into a new level.
struct LevelStartState {
    std::int32_t reserved = 0;  // carried along; the game does not use it
    std::int32_t fouls = 0;     // fouls the player may still commit
    std::vector<KeyCounter> keys;
};

class GameCreator {
public:
    virtual ~GameCreator() = default;

    // Asked only for a new game: a new mission, playing.
    virtual std::shared_ptr<Mission> create_mission() = 0;
    virtual ObjectAddedFunction object_added_function() = 0;
    // Kept by the game, never called by it.
    virtual ObjectFunction object_function() = 0;
    // May be empty: the game then skips the call.
    virtual ObjectRemovedFunction object_removed_function() = 0;
    virtual ActionFunction action_function() = 0;
    virtual CursorFunction cursor_function() = 0;
    virtual ShapeFunction shape_function() = 0;
    virtual PresentationReaderFunction presentation_reader_function() = 0;
    virtual ObjDataReaderFunction dyn_obj_data_reader_function() = 0;
    // Kept by the game, never called by it.
    virtual ObjDataReaderFunction static_obj_data_reader_function() = 0;
    // The object descriptions of the whole program.
    virtual std::shared_ptr<ObjsDataManager::Data> objs_data() = 0;
    // Asked only for a new game.
    virtual LevelStartState level_start_state() = 0;
    // The level description to load.
    virtual std::string level_name() = 0;
};

} // namespace nelvo::brannoc::logic
