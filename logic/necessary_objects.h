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

#include <cstdint>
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

// The base of every kind: the number of objects the task asks for and how
// many tasks the list shows at once. Never made by itself.
class NecessaryObjects : public nelvo::io::Object {
public:
    // Version byte 0, num, output_group; each kind writes its own fields
    // after these.
    void write(nelvo::io::OStream& stream) const override;
    // The same fields; the version byte is not tested.
    void read(nelvo::io::IStream& stream) override;

    // Whether every run of fill on these places gives the task all the
    // objects it asks for.
    virtual bool can_always_fill(Game& game, const std::vector<Place>& places) const = 0;
    // Chooses the objects and their places from its own copy of the places
    // and builds the tasks list. The chooser itself does not change.
    virtual FillResult fill(Game& game, std::vector<Place> places, float random_filling_percentage) const = 0;
    // Whether the known descriptions can meet the task; a kind that answers
    // false logs why.
    virtual bool check_objects(const ObjsDataManager::Data& descriptions) const = 0;
    // Reads the chooser from the level file at path: num from path +
    // "/@num" and output_group from path + "/@output_group", 0 when missing.
    // Each kind calls it first, then reads its own attributes.
    virtual void load(const nelvo::brisko::XmlPathMap& map, const std::string& path);

    // How many objects the task asks for, in the kinds that ask for a count.
    std::int32_t num() const { return m_num; }
    void set_num(std::int32_t num) { m_num = num; }
    // Handed to the tasks list that fill makes: the tasks shown at once.
    std::int32_t output_group() const { return m_output_group; }
    void set_output_group(std::int32_t output_group) { m_output_group = output_group; }

protected:
    // The running game's descriptions; none when it has none.
    static ObjsDataManager descriptions_of(const Game& game);
    // Logs that no non-item description has field = value, in the words the
    // level designers' tools look for, and answers false for check_objects.
    static bool not_found(const char* field, const std::string& value);

    NecessaryObjects() = default;
    NecessaryObjects(const NecessaryObjects&) = default;
    NecessaryObjects& operator=(const NecessaryObjects&) = default;

private:
    std::int32_t m_num = 0;
    std::int32_t m_output_group = 0;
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
