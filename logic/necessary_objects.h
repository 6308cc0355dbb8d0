#pragma once
// The chooser of the objects to find: one kind per play mode. The level's
// play parameters make it through make_chooser and load it from the level
// file; when the level starts it picks the objects and their places and
// builds the tasks list that shows them.
//
// Each kind's unit registers its maker with a global object:
//
//     const ChooserRegistration by_title(PlayMode::by_title,
//         [](SearchPairsTaskMode, ImageType) { return std::make_shared<NecessaryObjectsTitles>(); });
#include "logic/objs_data_manager.h"
#include "logic/place.h"
#include "logic/placed_obj.h"
#include "logic/play_params.h"
#include "nelvo/io/object.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nelvo::brisko {
class XmlPathMap;
}

namespace nelvo::brannoc::logic {

class Game;
class TasksList;

// What a chooser's fill gives: the objects to create, each on its place, in
// the order they were chosen, and the tasks list the level shows.
struct FillResult {
    std::vector<PlacedObj> objs;
    std::shared_ptr<TasksList> tasks_list;
};

class NecessaryObjects : public nelvo::io::Object {
public:
    // Whether every run of fill on these places gives the task all the
    // objects it asks for.
    virtual bool can_always_fill(Game& game, const std::vector<Place>& places) const = 0;
    // Chooses the objects and their places from its own copy of the places
    // and builds the tasks list. The chooser itself does not change.
    virtual FillResult fill(Game& game, std::vector<Place> places, float random_filling_percentage) const = 0;
    // Whether the known descriptions can meet the task; a kind that answers
    // false logs why.
    virtual bool check_objects(const ObjsDataManager::Data& descriptions) const = 0;
    // Reads the chooser from the level file at path.
    virtual void load(const nelvo::brisko::XmlPathMap& map, const std::string& path) = 0;
};

// Makes the chooser of one mode; the task mode and the image type matter only
// to the modes that take them.
using ChooserMaker =
    std::function<std::shared_ptr<NecessaryObjects>(SearchPairsTaskMode task_mode, ImageType image_type)>;

// Puts maker in the table for mode (an empty one takes the mode out) and
// answers the maker it replaces.
ChooserMaker set_chooser_maker(PlayMode mode, ChooserMaker maker);

// A new chooser for mode. A mode without a maker throws the run-time error
// "No chooser for play mode: " + the mode's word.
std::shared_ptr<NecessaryObjects> make_chooser(PlayMode mode, SearchPairsTaskMode task_mode,
                                               ImageType image_type);

// Registers a maker for the life of the object (a global object in each
// kind's unit, a local one in tests) and puts back the one it replaced.
class ChooserRegistration {
public:
    ChooserRegistration(PlayMode mode, ChooserMaker maker);
    ~ChooserRegistration();
    ChooserRegistration(const ChooserRegistration&) = delete;
    ChooserRegistration& operator=(const ChooserRegistration&) = delete;

private:
    PlayMode m_mode;
    ChooserMaker m_previous;
};

} // namespace nelvo::brannoc::logic
