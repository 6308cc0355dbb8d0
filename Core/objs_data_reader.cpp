/*
 * Turns the XML descriptions into records of the shared container and applies the scale factors to
 * junction points on the way. Each file is loaded into an XmlPathMap and looked up by path strings
 * such as "obj0/name/@value", object by object, until a callback finds no further one. Described
 * objects pass through read_named_obj, which finds or makes the record and fills the common
 * fields, before a callback adds what its kind needs. Presentations and shadows are records of
 * their own, kept by file name. The scalings have to be in place before any presentation is read,
 * since the factor is applied during that read.
 */
#include "Core/objs_data_reader.h"

#include "Core/settings.h"
#include "Core/stream_file.h"
#include "logic/point_text.h"
#include "logic/settings.h"
#include "nelvo/brisko/xml_path_map.h"
#include "nelvo/folders.h"
#include "nelvo/io/fstream.h"
#include "nelvo/log.h"
#include "nelvo/path.h"
#include "nelvo/report.h"

#include <cstdint>
#include <exception>
#include <mutex>

namespace nelvo::brannoc::core {

using logic::AnimatedObjData;
using logic::CompoundObjData;
using logic::DynamicObjData;
using logic::ObjData;
using logic::PresentationData;
using logic::ShadowData;
using logic::StaticObjData;
using nelvo::brisko::XmlPathMap;

namespace {

// Every description file must be there: the game cannot run without it.
void load_description_file(XmlPathMap& map, const std::string& path)
{
    if (!map.load(path))
        nelvo::throw_runtime_error(NELVO_HERE, ("Cannot open" + path).c_str());
}

std::string numbered(const std::string& prefix, unsigned index)
{
    return prefix + std::to_string(index);
}

// Hands each numbered object of the description file at path ("obj0",
// "obj1", …) to read, with the file's map, until read answers false.
template <class Read>
void read_numbered_objs(const std::string& path, Read read)
{
    XmlPathMap map;
    load_description_file(map, path);
    // The numbering must have no gaps: with obj0, obj1 and obj3 in a file, the walk ends at obj2
    // and obj3 is not read.
    for (unsigned i = 0;; ++i) {
        if (!read(map, numbered("obj", i)))
            break;
    }
}

template <class Record>
std::shared_ptr<Record>& find_or_make(std::map<std::string, std::shared_ptr<Record>>& map,
                                      const std::string& name)
{
    // An unknown name gets a null entry here, filled just below. A known record comes back with
    // its old field values, which some callers use as defaults.
    std::shared_ptr<Record>& record = map[name];
    if (!record)
        record = std::make_shared<Record>();
    return record;
}

} // namespace

ObjsDataReader::ObjsDataReader(std::shared_ptr<ImageFileLoader> loader)
    : m_data(std::make_shared<Data>()), m_loader(std::move(loader))
{
    m_data->image_check = [this](const std::string& name, Representation type) {
        return image_exists(name, type);
    };
}

ObjsDataReader::~ObjsDataReader()
{
    if (logic::cheating.value()) {
        // The editor's work of this run; losing it is bad, ending the
        // program over it worse.
        try {
            write_mask_data();
        } catch (const std::exception& error) {
            nelvo::log_error << "The masks were not saved: " << error.what() << std::endl;
        }
    }
    // The container may outlive this reader; its check must not call it.
    m_data->image_check = nullptr;
}

void ObjsDataReader::read_all(bool read_masks)
{
    {
        // Held for the clear alone, so a worker asking for a contour does not wait until all the
        // files are read.
        std::lock_guard<std::mutex> lock(image_cache_mutex());
        m_contours.clear();
    }
    read_scalings();
    read_static_objs();
    read_animated_objs();
    read_compound_objs();
    read_shadows();
    if (read_masks)
        read_mask_data();
}

void ObjsDataReader::read_scalings()
{
    const std::string path = objects_folder.value() + "/scalings.dat";
    if (!nelvo::file_exists(nelvo::resolve_path(path))) {
        m_scalings.clear();
        return;
    }
    read_stream_file(path, [this](nelvo::io::IStream& in) { read_scalings(in); });
}

void ObjsDataReader::read_scalings(nelvo::io::IStream& in)
{
    // Read to move the stream on to the count; no branch here depends on it.
    std::uint8_t version = 0;
    in >> version;
    // Emptied before the count is read, so a stream that fails there leaves no factors from an
    // earlier read.
    m_scalings.clear();
    std::uint32_t count = 0;
    if (!in.read_count(count))
        return;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string name;
        float factor = 0;
        in >> name >> factor;
        // Tested after both reads and before the store: a stream that breaks off inside the third
        // pair leaves the first two in the map and no half-read one.
        if (in.failed())
            break;
        // A file name listed twice takes the later factor.
        m_scalings[name] = factor;
    }
}

void ObjsDataReader::read_static_objs()
{
    const std::string path = objects_folder.value() + "/Static.xml";
    read_numbered_objs(path, [this](const XmlPathMap& map, const std::string& prefix) {
        std::string name;
        read_static_obj_data(name, map, prefix);
        // The name comes back empty when prefix holds no object, which ends the walk.
        return !name.empty();
    });
}

void ObjsDataReader::read_animated_objs()
{
    read_described_objs<AnimatedObjData>("/Animated.xml", [this](const XmlPathMap& map, const std::string& prefix,
                                                                 AnimatedObjData& obj) {
        const std::string states = prefix + "/AnimatedObj";
        obj.animation_states.read_states(map, states);
        // The states were set by read_states just above; this loop adds the presentation records
        // that belong to them.
        for (std::size_t j = 0; j < obj.animation_states.states.size(); ++j) {
            const std::string state = states + "/state" + std::to_string(j);
            read_presentation(map, state + "/presentation");
            // The animation is optional. Without this test a state that has none would enter
            // read_presentation with no file name to keep a record under.
            if (map.has(state + "/animation/@file_name"))
                read_presentation(map, state + "/animation");
        }
    });
}

void ObjsDataReader::read_compound_objs()
{
    read_described_objs<CompoundObjData>("/Compound.xml", [this](const XmlPathMap& map, const std::string& prefix,
                                                                 CompoundObjData& obj) {
        const std::string compound = prefix + "/CompoundObj";
        obj.presentation = map.get(compound + "/presentation/@file_name");
        read_presentation(map, compound + "/presentation");
        // The loop below appends, so without this a second read of an object with two states would
        // leave it with four.
        obj.states.clear();
        for (unsigned j = 0;; ++j) {
            const std::string state = numbered(compound + "/state", j);
            const std::string item_key = state + "/@item_obj_name";
            const std::string presentation_key = state + "/presentation/@file_name";
            // A state needs both its item and its presentation. If state2 lacks either, the object
            // ends up with state0 and state1, whatever follows.
            if (!map.has(item_key) || !map.has(presentation_key))
                break;
            obj.states.push_back({map.get(item_key), map.get(presentation_key)});
            read_presentation(map, state + "/presentation");
        }
    });
}

void ObjsDataReader::read_shadows()
{
    const std::string path = objects_images_folder.value() + "/shadows/shadows.xml";
    read_numbered_objs(path, [this](const XmlPathMap& map, const std::string& prefix) {
        const std::string file_key = prefix + "/@file_name";
        if (!map.has(file_key))
            return false;
        const std::string file_name = map.get(file_key);
        ShadowData& shadow = *find_or_make(m_data->shadows, file_name);
        shadow.file_name = file_name;
        // Shadows are drawn at their own size: their junction points are not scaled.
        shadow.junction_point = logic::parse_point(map.get(prefix + "/@junction_point"));
        // The record's present value is the fallback, so a shadow read again without this
        // attribute keeps its row count.
        shadow.num_rows = map.value_or_default((prefix + "/@num_rows").c_str(), shadow.num_rows);
        return true;
    });
}

// Records are shared by file name: two objects naming the same picture get one record, and the
// later read sets its fields for both.
std::shared_ptr<PresentationData> ObjsDataReader::read_presentation(const XmlPathMap& map,
                                                                    const std::string& prefix)
{
    const std::string file_name = map.get(prefix + "/@file_name");
    std::shared_ptr<PresentationData> record = find_or_make(m_data->presentations, file_name);
    PresentationData& data = *record;
    data.file_name = file_name;
    data.title_key = map.get(prefix + "/@title_key");
    // Both are set on every read: a record read again without them takes
    // the defaults back.
    data.takeable = map.value_or_default((prefix + "/@takeable").c_str(), true);
    data.take_by_box = map.value_or_default((prefix + "/@take_by_box").c_str(), false);

    data.junction_point = logic::parse_point(map.get(prefix + "/@junction_point"));
    const auto scaling = m_scalings.find(file_name);
    // The point was parsed afresh just above, so repeated reads do not multiply the factor up:
    // with 0.5, a point of (40, 60) becomes (20, 30) on each read. A file name without a factor
    // keeps its point as written.
    if (scaling != m_scalings.end())
        data.junction_point *= scaling->second;

    // Unlike the two flags above, these three fall back to the record's own value, so an attribute
    // left out does not undo an earlier read.
    data.num_rows = map.value_or_default((prefix + "/@num_rows").c_str(), data.num_rows);
    data.additive = map.value_or_default((prefix + "/@additive").c_str(), data.additive);
    data.play_time = map.value_or_default((prefix + "/@play_time").c_str(), data.play_time);

    const std::string light = prefix + "/light_source/@";
    const std::string fire_presentation = light + "fire_presentation";
    const std::string fire_point = light + "fire_point";
    const std::string lighting_image = light + "lighting_image";
    const std::string turn_on_obj_key = light + "turn_on_obj_key";
    const std::string turn_off_available = light + "turn_off_available";
    // One of the five attributes is enough to make a light source. It is built new and put in as a
    // whole, so nothing of an older one is mixed in; with none of the five, the record keeps the
    // light source it had.
    if (map.has(fire_presentation) || map.has(fire_point) || map.has(lighting_image) ||
        map.has(turn_on_obj_key) || map.has(turn_off_available)) {
        auto source = std::make_shared<PresentationData::LightSource>();
        source->fire_presentation = map.get(fire_presentation);
        source->fire_point = logic::parse_point(map.get(fire_point));
        source->lighting_image = map.get(lighting_image);
        source->turn_on_obj_key = map.get(turn_on_obj_key);
        source->turn_off_available = map.value_or_default(turn_off_available.c_str(), false);
        data.light_source = std::move(source);
    }

    const std::string lighting_center = prefix + "/@lighting_center";
    // Parsed only when present, so that a missing attribute does not overwrite a centre read
    // earlier.
    if (map.has(lighting_center))
        data.lighting_center = logic::parse_point(map.get(lighting_center));

    // Rebuilt from nothing on each read, up to the first missing number: key0 and key2 without
    // key1 give one key.
    data.keys.clear();
    for (unsigned k = 0;; ++k) {
        const std::string key = numbered(prefix + "/@key", k);
        if (!map.has(key))
            break;
        data.keys.add(map.get(key));
    }
    return record;
}

// The fallbacks are fixed values, not the record's old ones, so a second read leaves nothing of an
// earlier description in these fields. An object without a group goes to "Others".
void ObjsDataReader::read_common(const XmlPathMap& map, const std::string& prefix, ObjData& obj)
{
    obj.name = map.get(prefix + "/name/@value");
    obj.group = map.get_or((prefix + "/group/@value").c_str(), "Others");
    obj.item = map.value_or_default((prefix + "/item/@value").c_str(), false);
    obj.randomable = map.value_or_default((prefix + "/randomable/@value").c_str(), false);
}

void ObjsDataReader::read_static_obj_data(std::string& name, const XmlPathMap& map,
                                          const std::string& prefix)
{
    read_obj_data<StaticObjData>(name, map, prefix, [&](StaticObjData& obj) {
        // The object holds just the file name; the record read next is stored under that same
        // name, which is what links the two.
        obj.presentation = map.get(prefix + "/presentation/@file_name");
        read_presentation(map, prefix + "/presentation");
    });
}

void ObjsDataReader::read_dyn_obj_data(std::string& name, const XmlPathMap& map,
                                       const std::string& prefix)
{
    // No presentation is read here. They are appended one at a time by add_presentation, which
    // needs this description to be in the container first.
    read_obj_data<DynamicObjData>(name, map, prefix, [&](DynamicObjData& obj) {
        obj.change_state_sound = map.get(prefix + "/@change_state_sound");
    });
}

void ObjsDataReader::add_presentation(std::string& name, const std::string& obj_name,
                                      const XmlPathMap& map, const std::string& prefix)
{
    name = read_presentation(map, prefix)->file_name;
    const auto found = m_data->objects.find(obj_name);
    // A description of another kind makes the cast give null and so ends in the same warning as a
    // missing one.
    auto* obj = found == m_data->objects.end() ? nullptr
                                               : dynamic_cast<DynamicObjData*>(found->second.get());
    if (!obj) {
        nelvo::log_warning << "Presentation '" << name << "' not added: '" << obj_name
                           << "' has no dynamic description" << std::endl;
        return;
    }
    obj->add_presentation(name);
}

// The pointer returned is not owned by the caller; the container's shared pointer keeps the record
// alive.
template <class Kind>
Kind* ObjsDataReader::read_named_obj(const XmlPathMap& map, const std::string& prefix)
{
    const std::string name_key = prefix + "/name/@value";
    if (!map.has(name_key))
        return nullptr;
    // A name already taken by another kind throws here, before read_common could change the
    // existing record.
    Kind& obj = obj_of_kind<Kind>(map.get(name_key));
    read_common(map, prefix, obj);
    return &obj;
}

template <class Kind, class Read>
void ObjsDataReader::read_obj_data(std::string& name, const XmlPathMap& map, const std::string& prefix, Read read)
{
    // Cleared first so that a name left over from the caller's previous call cannot pass for a
    // result. It is set after read has finished, so it also stays empty if read throws.
    name.clear();
    if (Kind* obj = read_named_obj<Kind>(map, prefix)) {
        read(*obj);
        name = obj->name;
    }
}

template <class Kind, class Read>
void ObjsDataReader::read_described_objs(const std::string& file, Read read)
{
    read_numbered_objs(objects_folder.value() + file, [&](const XmlPathMap& map, const std::string& prefix) {
        Kind* obj = read_named_obj<Kind>(map, prefix);
        if (obj)
            read(map, prefix, *obj);
        // A null pointer means that prefix names no object, and this false ends the walk over the
        // file.
        return obj != nullptr;
    });
}

// Lets a description be read repeatedly into one record: the same name and kind give back the
// existing object, and references to it held elsewhere see the new values.
template <class Kind>
Kind& ObjsDataReader::obj_of_kind(const std::string& name)
{
    const auto found = m_data->objects.find(name);
    if (found == m_data->objects.end()) {
        auto made = std::make_shared<Kind>();
        // Taken before the pointer is moved into the map. The object itself does not move, so the
        // reference stays good.
        Kind& obj = *made;
        m_data->objects.emplace(name, std::move(made));
        return obj;
    }
    // The map holds base pointers, so the kind is checked at run time; the cast gives null when
    // the stored object is not a Kind.
    auto* obj = dynamic_cast<Kind*>(found->second.get());
    if (!obj) {
        // This call must not return: the line after the block dereferences obj, which is null
        // here.
        nelvo::throw_runtime_error(
            NELVO_HERE, ("Object described twice with different kinds: " + name).c_str());
    }
    return *obj;
}

} // namespace nelvo::brannoc::core
