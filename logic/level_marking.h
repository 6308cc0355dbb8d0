#pragma once
// The static description of one level, as its designer laid it out: the
// windows, the sizes of the depth planes, one marking per object of the level
// file with the presentation, position and depth of each of its states, the
// places for objects to find (from the level's ".dat" companion), the play
// parameters, and the level's music and ambient-sound files. The game keeps
// one for the whole level and builds its planes, windows and objects from it.
//
// A level file "<name>.xml" wraps its "level" element in a root element
// (whose name does not matter), so its keys read "level/window0/@position":
//
//     <root><level>
//       <play_params play_mode="by_keys" tasks_list_title_key="...">
//         <necessary_objects num="3" output_group="2"/>
//         <necessary_action title_key="..." dyn_obj_id="box1"/>
//       </play_params>
//       <window0 position="0;0" dimensions="800;600"/>
//       <plane0 dimensions="1600;600"/>
//       <dyn_obj0 id="box1" locked="true" key_name="key_small">
//         <name value="box"/>
//         <state0 plane_index="0" position="100;200" level="3">
//           <presentation file_name="box_closed.png"/>
//         </state0>
//       </dyn_obj0>
//       <obj0 plane_index="1" position="10;20" level="0">
//         <name value="rock"/><presentation file_name="rock.png"/>
//       </obj0>
//     </level></root>
//
// The companion "<name>.dat" is an object stream: version byte 2, the places
// (count, then each), then the depth levels of the level file when the
// companion was written and the levels the designer gave the states then.
#include "logic/dyn_obj_marking.h"
#include "logic/dynamic_obj.h"
#include "logic/necessary_objects.h"
#include "logic/place.h"
#include "logic/play_params.h"

#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace nelvo::io {
class IStream;
class OStream;
} // namespace nelvo::io

namespace nelvo::brannoc::logic {

class Game;

class LevelMarking {
public:
    static constexpr std::uint8_t dat_version = 2;

    // A window of the level, in scene pixels.
    struct WindowRect {
        std::int32_t x = 0, y = 0, w = 0, h = 0;
    };
    struct PlaneSize {
        std::int32_t w = 0, h = 0;
    };

    // One object as laid out in the level file (logic/dyn_obj_marking.h).
    using DynObjMarking = logic::DynObjMarking;

    LevelMarking() = default;

    // Reads "<name>.xml" and, when it exists, "<name>.dat". A level file that
    // cannot be read throws "Could not open: <name>.xml"; errors of the play
    // parameters, of the description readers, of conversions and of the
    // companion pass through. With clear_unknown, places naming an object
    // without a description lose the name.
    void load(Game& game, const std::string& name, bool clear_unknown);

    // Replaces "<name>.dat" in one step; on failure the old file stays.
    void save_dat() const;
    // The companion's body, after the stream header.
    void write_dat(nelvo::io::OStream& stream) const;
    // Reads a companion body: replaces the places and, from a version-2
    // companion, the levels of the states (as saved when the level file
    // still gives the same levels, else every state is pushed behind every
    // place). A place without placements throws a run-time error naming the
    // companion; stream failures are the stream's.
    void read_dat(nelvo::io::IStream& stream);

    // The depth level of every state of every marking, in marking order and
    // state order.
    std::vector<std::int32_t> collect_levels() const;
    // Gives the states those levels in the same order; states beyond the
    // list keep theirs.
    void apply_levels(const std::vector<std::int32_t>& levels);

    void set_places(const std::list<Place>& places) { m_places = places; }
    // Whether the chooser can always fill the level from its places; a level
    // with nothing to find always can.
    bool check_places(Game& game) const;
    // The chooser's choice of objects and places, with a tasks list that
    // carries the necessary action. A level with nothing to find gives no
    // objects and an empty list of groups.
    FillResult choose_objects(Game& game) const;

    const std::string& name() const { return m_name; }
    const std::vector<WindowRect>& windows() const { return m_windows; }
    const std::vector<PlaneSize>& plane_sizes() const { return m_plane_sizes; }
    const std::list<Place>& places() const { return m_places; }
    std::list<Place>& places() { return m_places; }
    const std::vector<DynObjMarking>& markings() const { return m_markings; }
    std::vector<DynObjMarking>& markings() { return m_markings; }
    const PlayParams& play_params() const { return m_play_params; }
    const std::vector<std::int32_t>& xml_levels() const { return m_xml_levels; }
    const std::string& music_file() const { return m_music_file; }
    const std::string& ambient_file() const { return m_ambient_file; }

private:
    void read_windows_and_planes(const nelvo::brisko::XmlPathMap& map);
    void read_dyn_objs(Game& game, const nelvo::brisko::XmlPathMap& map, const std::string& file_name);
    void read_fixed_objs(Game& game, const nelvo::brisko::XmlPathMap& map, const std::string& file_name);
    void renumber_levels();
    std::vector<Place> place_sequence() const { return {m_places.begin(), m_places.end()}; }

    std::string m_name;
    std::vector<WindowRect> m_windows;
    std::vector<PlaneSize> m_plane_sizes;
    std::list<Place> m_places;
    std::vector<DynObjMarking> m_markings;
    PlayParams m_play_params;
    std::vector<std::int32_t> m_xml_levels;
    std::string m_music_file;
    std::string m_ambient_file;
};

} // namespace nelvo::brannoc::logic
