#pragma once
// Reads the object descriptions into the one container the whole run shares:
// "Static.xml", "Animated.xml" and "Compound.xml" from the objects folder,
// "shadows/shadows.xml" from the object pictures' folder, and the scale
// factors of "scalings.dat" that the presentations' junction points take.
// It also reads single descriptions out of a level's own files when the
// running game asks for them.
//
//     ObjsDataReader reader;
//     reader.read_all(true);
//     logic::ObjsDataManager descriptions(reader.data());
#include "logic/objs_data_manager.h"

#include <map>
#include <memory>
#include <string>

namespace nelvo::brisko {
class XmlPathMap;
}

namespace nelvo::brannoc::core {

class ObjsDataReader {
public:
    using Data = logic::ObjsDataManager::Data;

    // An empty container.
    ObjsDataReader();
    ObjsDataReader(const ObjsDataReader&) = delete;
    ObjsDataReader& operator=(const ObjsDataReader&) = delete;

    // The container: made here, never replaced, handed out to the game.
    const std::shared_ptr<Data>& data() const { return m_data; }
    // Scale factors by image file name.
    const std::map<std::string, float>& scalings() const { return m_scalings; }

    // Reads everything: the scalings first (junction points depend on them),
    // then the static, animated and compound objects, then the shadows.
    // Records already known are updated in place, never removed. A file that
    // cannot be opened throws "Cannot open" + its path; what was read before
    // stays. read_masks: the masks cache, which this reader does not keep yet.
    void read_all(bool read_masks);

    // "scalings.dat": a version byte, a count, then (file name, factor)
    // pairs. A missing file empties the map; a damaged one throws the stream
    // failure.
    void read_scalings();
    void read_static_objs();
    void read_animated_objs();
    void read_compound_objs();
    void read_shadows();

    // The presentation record at prefix, found or made under its file name
    // and filled from the attributes there.
    std::shared_ptr<logic::PresentationData> read_presentation(const nelvo::brisko::XmlPathMap& map,
                                                               const std::string& prefix);
    // Name, group, item and randomable of the record at prefix.
    void read_common(const nelvo::brisko::XmlPathMap& map, const std::string& prefix,
                     logic::ObjData& obj);

    // One static or dynamic description at prefix; name is its name, or
    // empty (and nothing is read) when prefix holds none.
    void read_static_obj_data(std::string& name, const nelvo::brisko::XmlPathMap& map,
                              const std::string& prefix);
    void read_dyn_obj_data(std::string& name, const nelvo::brisko::XmlPathMap& map,
                           const std::string& prefix);
    // Reads the presentation record at prefix and appends its file name
    // (given back in name) to the dynamic description obj_name. Without such
    // a description the record is still read, and a warning names the object.
    void add_presentation(std::string& name, const std::string& obj_name,
                          const nelvo::brisko::XmlPathMap& map, const std::string& prefix);

private:
    // The description of that name, made when missing. One of another kind
    // throws: a name belongs to one kind only.
    template <class Kind>
    Kind& obj_of_kind(const std::string& name);

    std::shared_ptr<Data> m_data;
    std::map<std::string, float> m_scalings;
};

} // namespace nelvo::brannoc::core
