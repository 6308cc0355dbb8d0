/*
 * Turns a level's XML file and its binary companion into windows, plane sizes, object markings and
 * places, and has the objects to find chosen for those places. In load the play parameters come
 * first, because their window count drives the marking readers; then the XML levels are recorded
 * and renumbered, and only then are the places read, since read_dat may change the markings'
 * levels. Those levels are stored as a flat list without names, so the order of m_markings and of
 * their states is what ties write_dat and read_dat together.
 */
#include "logic/level_marking.h"

#include "logic/Game.h"
#include "logic/content_warnings.h"
#include "logic/point_text.h"
#include "logic/tasks_list.h"
#include "nelvo/brisko/xml_path_map.h"
#include "nelvo/folders.h"
#include "nelvo/io/fstream.h"
#include "nelvo/io/stream.h"
#include "nelvo/path.h"
#include "nelvo/report.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <string>

namespace nelvo::brannoc::logic {

namespace {

using nelvo::brisko::XmlPathMap;

int int_value(const XmlPathMap& map, const std::string& key, int fallback)
{
    return map.value_or_default<int>(key.c_str(), fallback);
}

bool bool_value(const XmlPathMap& map, const std::string& key)
{
    return map.value_or_default<bool>(key.c_str(), false);
}

// Runs read; what it throws comes out again as a run-time error whose
// message ends with the file it was reading, unless it names that file
// already.
template <typename Read>
void naming_file(const std::string& file_name, Read read)
{
    try {
        read();
    } catch (const std::exception& error) {
        const std::string what = error.what();
        // A bare throw passes the original exception on with its own type; only the branch below
        // replaces it.
        if (what.find(file_name) != std::string::npos)
            throw;
        nelvo::throw_runtime_error(NELVO_HERE, (what + " (in " + file_name + ")").c_str());
    }
}

// The part of the level's path after its last "/" or "\".
std::string base_name(const std::string& name)
{
    const auto slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Reads and drops a legacy block of count records of size bytes.
void skip_legacy_block(nelvo::io::IStream& stream, std::size_t size)
{
    std::uint32_t count = 0;
    if (!stream.read_count(count))
        return;
    // The buffer sets the limit: size may be at most 16, and the callers pass 16 and 8.
    char record[16];
    for (std::uint32_t i = 0; i < count; ++i) {
        // Stopping at the first failed read keeps a huge count in a short stream from looping on.
        if (!stream.read(record, size))
            return;
    }
}

} // namespace

void LevelMarking::load(Game& game, const std::string& name, bool clear_unknown)
{
    // Cleared before the file is opened, so a load that throws leaves no windows, places or
    // markings of the previous level, though it may leave part of the new one.
    m_windows.clear();
    m_plane_sizes.clear();
    m_places.clear();
    m_markings.clear();
    m_xml_levels.clear();
    m_music_file.clear();
    m_ambient_file.clear();
    m_name = name;

    const std::string file_name = name + ".xml";
    XmlPathMap map;
    if (!map.load(file_name))
        nelvo::throw_runtime_error(NELVO_HERE, ("Could not open: " + file_name).c_str());

    // The readers' messages say what is wrong ("Wrong play_mode: "), not
    // where: a content maker with many levels is told which file as well.
    naming_file(file_name, [&] {
        // Stands in when the game has no descriptions, because a reference to a container is
        // needed either way.
        static const ObjsDataManager::Data no_descriptions;
        m_play_params.load(game.objs_data() ? *game.objs_data() : no_descriptions, map, "level/play_params");
        read_windows_and_planes(map);
        // Dynamic objects go before fixed ones in m_markings. Saved levels are matched by
        // position, so swapping these two calls would hand the levels of existing companions to
        // the wrong states.
        read_dyn_objs(game, map, file_name);
        read_fixed_objs(game, map, file_name);
    });

    // Must run before the renumbering: read_dat compares these raw levels with the ones stored in
    // the companion to learn whether the XML file has changed since.
    m_xml_levels = collect_levels();
    renumber_levels();

    // A level named "data/levels/attic" gets "data/music/attic.txt" and
    // "data/sound/game/amb/attic.xml".
    const std::string base = base_name(name);
    m_music_file = "data/music/" + base + ".txt";
    m_ambient_file = "data/sound/game/amb/" + base + ".xml";

    // Found as the XML file was: a level named in another letter case or
    // with backslashes has its places too.
    const std::string dat_name = name + ".dat";
    if (nelvo::file_exists(nelvo::resolve_path(dat_name))) {
        // A places file cut short fails as a stream, which says nothing of
        // the file.
        naming_file(dat_name, [&] {
            nelvo::io::IFStream in(dat_name.c_str(), nelvo::mode_in, nelvo::io::Stream::default_exceptions);
            read_dat(in);
        });
    } else if (m_play_params.necessary_objects()) {
        // The level still plays: with no places nothing is hidden, and a
        // maker would only see the level won the moment it opens. Places
        // files are binary records read from the disk, where the editor
        // saves them; one packed into the archive is never seen.
        warn_content_once("The level '" + file_name + "' has no places file '" + dat_name +
                          "': no object to find is placed in it (places files are read from the disk, never "
                          "from main.pak)");
    }
    // Only the object name is emptied; the place itself stays, so the number and order of places
    // do not change. Without descriptions no name can be known, and all of them are emptied.
    if (clear_unknown) {
        const ObjsDataManager descriptions(game.objs_data());
        for (Place& place : m_places) {
            if (!place.obj_name.empty() && !(game.objs_data() && descriptions.obj_exist(place.obj_name)))
                place.obj_name.clear();
        }
    }
}

// Windows and planes are numbered from 0 without gaps: with window0, window1 and window3 in the
// file, the missing window2 ends the loop and two windows are read. A window lacking either
// attribute ends it too.
void LevelMarking::read_windows_and_planes(const XmlPathMap& map)
{
    for (std::size_t i = 0;; ++i) {
        const std::string window = "level/window" + std::to_string(i);
        const std::string position_key = window + "/@position";
        const std::string dimensions_key = window + "/@dimensions";
        if (!map.has(position_key) || !map.has(dimensions_key))
            break;
        const auto position = parse_int_point(map.get(position_key));
        const auto dimensions = parse_int_point(map.get(dimensions_key));
        m_windows.push_back({position.x, position.y, dimensions.x, dimensions.y});
    }
    for (std::size_t i = 0;; ++i) {
        const std::string key = "level/plane" + std::to_string(i) + "/@dimensions";
        if (!map.has(key))
            break;
        const auto dimensions = parse_int_point(map.get(key));
        m_plane_sizes.push_back({dimensions.x, dimensions.y});
    }
}

// Reads the whole run of dynamic objects once per window, window by window: 2 windows and 3
// objects give 6 markings, the first three for window 0. An object without an id ends the run for
// that window.
void LevelMarking::read_dyn_objs(Game& game, const XmlPathMap& map, const std::string& file_name)
{
    const std::uint32_t window_count = m_play_params.window_count();
    for (std::uint32_t w = 0; w < window_count; ++w) {
        for (std::size_t i = 0;; ++i) {
            const std::string path = "level/dyn_obj" + std::to_string(i);
            if (!map.has(path + "/@id"))
                break;
            DynObjMarking marking;
            marking.id = map.get(path + "/@id");
            // Comes before the states are read, because their presentations are added to the
            // description under the name returned here.
            marking.name = game.read_dyn_obj_data(file_name, path);
            marking.locked = bool_value(map, path + "/@locked");
            marking.key_name = map.get(path + "/@key_name");
            const std::string type_key = path + "/mini_game/@type";
            const std::string id_key = path + "/mini_game/@id";
            // Type and id are taken only as a pair; if one is missing, neither is set.
            if (map.has(type_key) && map.has(id_key)) {
                marking.mini_game_type = map.get(type_key);
                marking.mini_game_id = map.get(id_key);
            }
            for (std::size_t j = 0;; ++j) {
                const std::string state = path + "/state" + std::to_string(j);
                const std::string presentation_key = state + "/presentation/@file_name";
                const std::string plane_key = state + "/@plane_index";
                const std::string position_key = state + "/@position";
                const std::string level_key = state + "/@level";
                // All four attributes are required. The first incomplete state ends the list, so
                // complete states numbered after it are not read.
                if (!map.has(presentation_key) || !map.has(plane_key) || !map.has(position_key) ||
                    !map.has(level_key))
                    break;
                DynamicObj::State record;
                record.presentation = map.get(presentation_key);
                const int plane = int_value(map, plane_key, 0);
                const Point position = parse_point(map.get(position_key));
                const int level = int_value(map, level_key, 0);
                record.separate_window = bool_value(map, state + "/@separate_window");
                // The returned name is not used: the state keeps the file_name attribute as its
                // presentation.
                game.read_presentation(marking.name, file_name, state + "/presentation");
                record.placement = AnimationKey(w, plane, position, level, true);
                marking.states.push_back(std::move(record));
            }
            m_markings.push_back(std::move(marking));
        }
    }
}

// Each fixed object is read once and then repeated for the windows as a marking with a single
// state. The order is therefore object by object, unlike the window by window order of the dynamic
// objects. An empty description name ends the list.
void LevelMarking::read_fixed_objs(Game& game, const XmlPathMap& map, const std::string& file_name)
{
    const std::uint32_t window_count = m_play_params.window_count();
    for (std::size_t i = 0;; ++i) {
        const std::string path = "level/obj" + std::to_string(i);
        const std::string name = game.read_dyn_obj_data(file_name, path);
        if (name.empty())
            break;
        const unsigned plane = map.value_or_default<unsigned>((path + "/@plane_index").c_str(), 0u);
        const Point position = parse_point(map.get(path + "/@position"));
        const int level = int_value(map, path + "/@level", 0);
        const std::string presentation = game.read_presentation(name, file_name, path + "/presentation");
        for (std::uint32_t w = 0; w < window_count; ++w) {
            DynObjMarking marking;
            marking.name = name;
            marking.states.push_back(
                {presentation, AnimationKey(w, static_cast<std::int32_t>(plane), position, level, true), false});
            m_markings.push_back(std::move(marking));
        }
    }
}

// Replaces the levels by 0, 1, 2 and so on, so that no two states share one. Levels 5, -3, 5
// become 1, 0, 2: the -3 sorts first, and the two fives follow in their old order.
void LevelMarking::renumber_levels()
{
    // These point into m_markings, so no marking or state may be added or removed until the new
    // levels are written.
    std::vector<AnimationKey*> states;
    for (DynObjMarking& marking : m_markings) {
        for (DynamicObj::State& state : marking.states)
            states.push_back(&state.placement);
    }
    // Equal levels keep their marking and state order.
    std::stable_sort(states.begin(), states.end(),
                     [](const AnimationKey* a, const AnimationKey* b) { return a->level < b->level; });
    std::int32_t next = 0;
    for (AnimationKey* placement : states)
        placement->level = next++;
}

// Walks markings, then the states of each; apply_levels must walk in the same order for a list
// made here to fit.
std::vector<std::int32_t> LevelMarking::collect_levels() const
{
    std::vector<std::int32_t> levels;
    for (const DynObjMarking& marking : m_markings) {
        for (const DynamicObj::State& state : marking.states)
            levels.push_back(state.placement.level);
    }
    return levels;
}

// Copes with a list of another length: for three states and the list 7, 8 the third keeps its
// level, and surplus entries are ignored.
void LevelMarking::apply_levels(const std::vector<std::int32_t>& levels)
{
    auto next = levels.begin();
    for (DynObjMarking& marking : m_markings) {
        for (DynamicObj::State& state : marking.states) {
            if (next == levels.end())
                return;
            state.placement.level = *next++;
        }
    }
}

void LevelMarking::save_dat() const
{
    const std::string dat_name = m_name + ".dat";
    // The stream writes a temporary file beside the companion and renames it
    // over the old one only once everything is written.
    nelvo::io::OFStream out(dat_name.c_str(), nelvo::mode_out | nelvo::mode_truncate,
                            nelvo::io::Stream::default_exceptions);
    write_dat(out);
    out.close();
}

// The layout is the version, the place count, the places and two level lists, in the order in
// which read_dat takes them.
void LevelMarking::write_dat(nelvo::io::OStream& stream) const
{
    stream << dat_version;
    stream.write_u32(static_cast<std::uint32_t>(m_places.size()));
    for (const Place& place : m_places) {
        place.write(stream);
        if (stream.failed())
            return;
    }
    // The levels of the XML file are stored next to the current ones as a fingerprint: the next
    // load uses the second list only if the first still matches.
    nelvo::io::write_range(stream, m_xml_levels);
    nelvo::io::write_range(stream, collect_levels());
}

void LevelMarking::read_dat(nelvo::io::IStream& stream)
{
    std::uint8_t version = 0;
    stream >> version;
    if (stream.failed())
        return;
    // Version 0 begins with two blocks that are dropped, versions below 2 end after the places,
    // and later ones carry the level lists.
    if (version == 0) {
        // Windows and plane sizes of an old editor; the level file has them.
        skip_legacy_block(stream, 16);
        skip_legacy_block(stream, 8);
    }

    m_places.clear();
    std::uint32_t count = 0;
    if (!stream.read_count(count))
        return;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Nothing is reserved for the count: a count beyond what is left
        // fails at the end of the data.
        Place place;
        place.read(stream);
        if (stream.failed())
            return;
        if (place.placements.empty()) {
            // The message holds the companion's name as load built it, so naming_file passes this
            // error on unchanged.
            nelvo::throw_runtime_error(
                NELVO_HERE, ("Level place without placements in: " + m_name + ".dat").c_str());
        }
        m_places.push_back(std::move(place));
    }
    // The markings then keep the consecutive levels that renumber_levels gave them.
    if (version < 2)
        return;

    std::vector<std::int32_t> saved_xml_levels;
    std::vector<std::int32_t> saved_levels;
    nelvo::io::read_range(stream, saved_xml_levels);
    nelvo::io::read_range(stream, saved_levels);
    if (stream.failed())
        return;

    // Equal lists mean the same number of states with the same XML levels in the same order, so
    // the saved levels can be applied by position.
    if (saved_xml_levels == m_xml_levels) {
        apply_levels(saved_levels);
        return;
    }
    // The level file changed since the places were laid out: every marked
    // state goes behind every place.
    std::int64_t highest = -2000000000;
    for (std::int32_t level : collect_levels())
        highest = std::max<std::int64_t>(highest, level);
    std::int64_t lowest = 2000000000;
    for (const Place& place : m_places) {
        for (const AnimationKey& placement : place.placements)
            lowest = std::min<std::int64_t>(lowest, placement.level);
    }
    // Nothing to move when the states already lie below the places. The extreme starting values
    // also lead here when there are no markings or no places.
    if (highest < lowest)
        return;
    // With the highest state at 9 and the lowest place at 4 the shift is 6, which brings that
    // state to 3, just below the place. One shift for all states keeps their order among
    // themselves. The sums are done in 64 bits and clamped, so a very low level stops at the
    // 32-bit minimum instead of wrapping round.
    const std::int64_t shift = highest - lowest + 1;
    for (DynObjMarking& marking : m_markings) {
        for (DynamicObj::State& state : marking.states)
            state.placement.level = static_cast<std::int32_t>(std::max<std::int64_t>(
                state.placement.level - shift, std::numeric_limits<std::int32_t>::min()));
    }
}

// A level that names no objects to find passes, as there is nothing to fill.
bool LevelMarking::check_places(Game& game) const
{
    const auto& chooser = m_play_params.necessary_objects();
    if (!chooser)
        return true;
    return chooser->can_always_fill(game, place_sequence());
}

FillResult LevelMarking::choose_objects(Game& game) const
{
    // Without a chooser the result gets a fresh, empty task list rather than none, so the
    // necessary action can be set on it as well.
    FillResult result;
    if (const auto& chooser = m_play_params.necessary_objects())
        result = chooser->fill(game, place_sequence(), m_play_params.random_filling_percentage());
    else
        result.tasks_list = std::make_shared<TasksListGroups>();
    // The chooser's result may come without a task list, hence the test.
    if (result.tasks_list)
        result.tasks_list->set_necessary_action(m_play_params.necessary_action());
    return result;
}

} // namespace nelvo::brannoc::logic
