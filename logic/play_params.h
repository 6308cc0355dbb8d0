#pragma once
// How a level is played: its play mode, the chooser of the objects to find
// that goes with the mode, the title of the tasks list, the share of free
// places filled with extra objects, and the level's last task, the necessary
// action. Read from the element "level/play_params" of the level file:
//
//     PlayParams params;
//     params.load(*game.objs_data(), map, "level/play_params");
//     if (params.play_mode() == PlayMode::search_differences) ...
#include "logic/objs_data_manager.h"
#include "logic/presentation_data.h"

#include <cstdint>
#include <memory>
#include <string>

namespace nelvo::brisko {
class XmlPathMap;
}

namespace nelvo::io {
class IStream;
class OStream;
} // namespace nelvo::io

namespace nelvo::brannoc::logic {

class NecessaryObjects;

// Stored as a signed 32-bit value.
enum class PlayMode : std::int32_t {
    none = -1,  // nothing to find
    by_title = 0,
    search_pairs = 1,
    search_differences = 2,
    by_image = 3,
    by_keys = 4,
};

// What a search for pairs asks for.
enum class SearchPairsTaskMode : std::int32_t {
    titles = 0,  // each pair to find is named
    num = 1,     // only a number of pairs is asked for
};

// The words of the level file, compared exactly. An unknown word throws the
// run-time error "Wrong play_mode: " (image_type, task_mode) + the word.
PlayMode play_mode_from_str(const std::string& word);
ImageType image_type_from_str(const std::string& word);
SearchPairsTaskMode search_pairs_task_mode_from_str(const std::string& word);
// The word of a mode ("none" … "by_keys").
const char* play_mode_word(PlayMode mode);

// The level's last task, shown once every object is found: use the named
// dynamic object. Void when either text is empty.
struct NecessaryAction {
    std::string title_key;   // the text key of the action's title
    std::string dyn_obj_id;  // the dynamic object it concerns

    bool empty() const { return title_key.empty() || dyn_obj_id.empty(); }

    // Version byte 0, the title key, the id.
    void write(nelvo::io::OStream& stream) const;
    // The same; the version byte is not tested.
    void read(nelvo::io::IStream& stream);

    friend bool operator==(const NecessaryAction& a, const NecessaryAction& b)
    {
        return a.title_key == b.title_key && a.dyn_obj_id == b.dyn_obj_id;
    }
};

class PlayParams {
public:
    PlayParams() = default;

    // Reads everything from path in map, replacing what was there: the mode,
    // the filling percentage, the title key (a search for pairs or for
    // differences without one gets its default), the mode's new chooser with
    // its own record at path + "/necessary_objects", and the necessary
    // action. A chooser whose task the descriptions cannot meet fails the
    // load. Play mode "none" has no chooser.
    void load(const ObjsDataManager::Data& descriptions, const nelvo::brisko::XmlPathMap& map,
              const std::string& path);

    // 2 in a search for differences, else 1.
    std::uint32_t window_count() const { return m_play_mode == PlayMode::search_differences ? 2 : 1; }

    PlayMode play_mode() const { return m_play_mode; }
    float random_filling_percentage() const { return m_random_filling_percentage; }
    // Empty before the first load and in play mode "none".
    const std::shared_ptr<NecessaryObjects>& necessary_objects() const { return m_necessary_objects; }
    const NecessaryAction& necessary_action() const { return m_necessary_action; }
    const std::string& tasks_list_title_key() const { return m_tasks_list_title_key; }

private:
    PlayMode m_play_mode = PlayMode::none;
    float m_random_filling_percentage = 0;
    std::shared_ptr<NecessaryObjects> m_necessary_objects;
    NecessaryAction m_necessary_action;
    std::string m_tasks_list_title_key;
};

} // namespace nelvo::brannoc::logic
