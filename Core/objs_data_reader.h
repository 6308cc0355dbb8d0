#pragma once
// Reads the object descriptions into the one container the whole run shares:
// "Static.xml", "Animated.xml" and "Compound.xml" from the objects folder,
// "shadows/shadows.xml" from the object pictures' folder, and the scale
// factors of "scalings.dat" that the presentations' junction points take.
// It also reads single descriptions out of a level's own files when the
// running game asks for them, keeps the masks ("mask_data.dat") and serves
// the object pictures: object, shadow, icon and part images through its image
// loader, and the contours it generates.
//
//     ObjsDataReader reader(loader);
//     reader.read_all(true);
//     logic::ObjsDataManager descriptions(reader.data());
//     auto contour = reader.presentation_image("cup.png", ImageType::contour, false);
//
// Threads: the level-loading worker calls load_obj_image, presentation_image
// and create_contour while the main thread may use the same reader; the
// contour map is guarded by image_cache_mutex(). Everything else belongs to
// the main thread.
#include "Core/image_file_loader.h"
#include "logic/objs_data_manager.h"

#include <map>
#include <memory>
#include <string>

namespace nelvo::brisko {
class XmlPathMap;
}

namespace nelvo::io {
class IStream;
}

namespace nelvo::brannoc::core {

class MaskData;

class ObjsDataReader {
public:
    using Data = logic::ObjsDataManager::Data;
    using ImagePtr = std::shared_ptr<Vivra::Image>;
    using MaskPtr = std::shared_ptr<MaskData>;
    using Representation = logic::PresentationData::Representation;

    // The masks file, relative to the current folder.
    static constexpr const char mask_data_path[] = "data/logic/objects/mask_data.dat";

    // An empty container whose picture check (image_exists) is this reader.
    // Pictures load through loader; without one every file is missing.
    explicit ObjsDataReader(std::shared_ptr<ImageFileLoader> loader = nullptr);
    // With "debug/@cheating" on, writes the masks file first; a failure is
    // logged, never thrown. The container stays with whoever shares it, its
    // picture check gone.
    ~ObjsDataReader();
    ObjsDataReader(const ObjsDataReader&) = delete;
    ObjsDataReader& operator=(const ObjsDataReader&) = delete;

    void set_image_loader(std::shared_ptr<ImageFileLoader> loader) { m_loader = std::move(loader); }
    const std::shared_ptr<ImageFileLoader>& image_loader() const { return m_loader; }

    // The container: made here, never replaced, handed out to the game.
    const std::shared_ptr<Data>& data() const { return m_data; }
    // Scale factors by image file name.
    const std::map<std::string, float>& scalings() const { return m_scalings; }

    // Reads everything: the generated contours are dropped, the scalings
    // come first (junction points depend on them), then the static, animated
    // and compound objects, the shadows and, when read_masks is set, the
    // masks. Records already known are updated in place, never removed. A
    // file that cannot be opened throws "Cannot open" + its path; what was
    // read before stays.
    void read_all(bool read_masks);

    // "scalings.dat": a version byte, a count, then (file name, factor)
    // pairs. A missing file empties the map; a damaged one throws the stream
    // failure.
    void read_scalings();
    // The same body from a stream whose header was read.
    void read_scalings(nelvo::io::IStream& in);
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

    // Masks. "mask_data.dat": a version byte, a count, then (name, mask)
    // pairs, each mask a shared object. Reading replaces every mask, each
    // attached and kept under its own name; a missing file empties the map,
    // a damaged one throws the stream failure that names it. Writing shrinks
    // every mask and replaces the file in one step: on failure the old file
    // stays.
    void read_mask_data();
    // The same body from a stream whose header was read.
    void read_mask_data(nelvo::io::IStream& in);
    void write_mask_data();
    const std::map<std::string, MaskPtr>& masks() const { return m_masks; }
    // The mask of that name, or an empty pointer.
    MaskPtr find_mask(const std::string& name) const;
    // Kept under its own name, replacing any mask of that name.
    void add_mask(const MaskPtr& mask);
    void remove_mask(const std::string& name);
    // "mask_" + name + "_" + n, for the smallest n that names neither an
    // object nor a presentation.
    std::string unique_mask_name(const std::string& name) const;
    // Every mask, in name order: shrunk when the editor is switched off,
    // expanded when it is switched on.
    void shrink_masks();
    void expand_masks();

    // Pictures. Names come from data and are joined below
    // "data/@objects_images_folder": an absolute name, or one with a ".."
    // component, loads nothing (an empty pointer and a warning).
    //
    // The mask of that name's picture, else the file's.
    ImagePtr load_obj_image(const std::string& name, bool no_cache);
    // "shadows/" + name.
    ImagePtr load_shadow_image(const std::string& name, bool no_cache);
    // Icons and parts from their folders. A contour is generated from the
    // object picture (kept by the loader) and, unless no_cache, kept here; a
    // name without a loadable memory picture has an empty contour.
    ImagePtr presentation_image(const std::string& name, Representation type, bool no_cache);
    // True for contours; for icons and parts, whether the file loads.
    bool image_exists(const std::string& name, Representation type);

private:
    // The description of that name, made when missing. One of another kind
    // throws: a name belongs to one kind only.
    template <class Kind>
    Kind& obj_of_kind(const std::string& name);
    // The description of that kind named at prefix, with the fields every
    // kind has read; null when prefix names none.
    template <class Kind>
    Kind* read_named_obj(const nelvo::brisko::XmlPathMap& map, const std::string& prefix);
    // Each description of that kind in the file below the objects folder,
    // its common fields read, handed to read with its map and prefix.
    template <class Kind, class Read>
    void read_described_objs(const std::string& file, Read read);
    // One description of that kind at prefix, finished by read; name is its
    // name, or empty when prefix names none.
    template <class Kind, class Read>
    void read_obj_data(std::string& name, const nelvo::brisko::XmlPathMap& map, const std::string& prefix,
                       Read read);

    // The picture of a name below the object pictures' folder.
    ImagePtr load_below_images_folder(const std::string& folder, const std::string& name,
                                      bool no_cache);
    ImagePtr contour_image(const std::string& name, bool no_cache);

    std::shared_ptr<Data> m_data;
    std::map<std::string, ImagePtr> m_contours;  // guarded by image_cache_mutex()
    std::map<std::string, MaskPtr> m_masks;
    std::map<std::string, float> m_scalings;
    std::shared_ptr<ImageFileLoader> m_loader;
};

} // namespace nelvo::brannoc::core
