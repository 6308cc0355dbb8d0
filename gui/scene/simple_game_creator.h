#pragma once
// The view's game creator: hands the desktop's handlers, the session's object
// descriptions and the level's file to the game when a level starts, and
// starts the level for the current player (gui/scene/level_start.h): a new one
// with the carried lives and points and fresh statistics of the player's
// mode, or a saved one from its stream alone.
#include "logic/game_creator.h"

namespace nelvo::io {
class IStream;
}

namespace nelvo::brannoc::gui {

class GameDesktop;

class SimpleGameCreator : public logic::GameCreator {
public:
    explicit SimpleGameCreator(GameDesktop* desktop) : m_desktop(desktop) {}

    // The desktop's game from a saved stream.
    void init_game(nelvo::io::IStream* saved);
    // A new game of the desktop's level.
    void start_level();

    std::shared_ptr<logic::Mission> create_mission() override;
    logic::ObjectAddedFunction object_added_function() override;
    logic::ObjectFunction object_function() override;
    logic::ObjectRemovedFunction object_removed_function() override;
    logic::ActionFunction action_function() override;
    logic::CursorFunction cursor_function() override;
    logic::ShapeFunction shape_function() override;
    logic::PresentationReaderFunction presentation_reader_function() override;
    logic::ObjDataReaderFunction dyn_obj_data_reader_function() override;
    logic::ObjDataReaderFunction static_obj_data_reader_function() override;
    std::shared_ptr<logic::ObjsDataManager::Data> objs_data() override;
    logic::LevelStartState level_start_state() override;
    std::string level_name() override;

private:
    GameDesktop* m_desktop;
};

} // namespace nelvo::brannoc::gui
