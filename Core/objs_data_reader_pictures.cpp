// The descriptions reader's masks and pictures.
#include "Core/contour.h"
#include "Core/mask_data.h"
#include "Core/objs_data_reader.h"
#include "Core/settings.h"
#include "Core/stream_file.h"
#include "engine/images/MemoryImage.h"
#include "logic/content_warnings.h"
#include "logic/point_text.h"
#include "nelvo/folders.h"
#include "nelvo/io/fstream.h"
#include "nelvo/io/shared.h"
#include "nelvo/log.h"
#include "nelvo/path.h"

#include <cstdint>
#include <mutex>

namespace nelvo::brannoc::core {

// ---------------------------------------------------------------------------
// Masks

void ObjsDataReader::read_mask_data()
{
    // With no file there are no masks, so the map is emptied instead of keeping those of an
    // earlier read.
    if (!nelvo::file_exists(nelvo::resolve_path(mask_data_path))) {
        m_masks.clear();
        return;
    }
    read_stream_file(mask_data_path, [this](nelvo::io::IStream& in) { read_mask_data(in); });
}

// Records are gathered in a local map and m_masks is touched after the loop, so an exception
// thrown while reading leaves the earlier masks in place. A stream that just reports failure ends
// the loop, and the records before the bad one are still installed.
void ObjsDataReader::read_mask_data(nelvo::io::IStream& in)
{
    // Matches the single byte write_mask_data puts first; without this read the count would start
    // one byte early.
    std::uint8_t version = 0;
    in >> version;
    std::map<std::string, MaskPtr> read;
    std::uint32_t count = 0;
    if (in.read_count(count)) {
        for (std::uint32_t i = 0; i < count; ++i) {
            std::string name;
            MaskPtr mask;
            in >> name >> mask;
            // Checked before storing, so a half-read record never enters the map.
            if (in.failed())
                break;
            // An empty mask is dropped because the loop below dereferences each one. A repeated
            // key keeps the later record.
            if (mask)
                read[name] = std::move(mask);
        }
    }
    m_masks.clear();
    // Keys come in sorted order, so if "a" and "b" both hold a mask named "x", the one from "b"
    // ends up under "x".
    for (auto& [key, mask] : read) {
        // The record's own name counts, not the key written before it.
        mask->attach(*this);
        m_masks[mask->name()] = mask;
    }
}

void ObjsDataReader::write_mask_data()
{
    // The stream writes beside the file and renames over it when closed
    // sound, so a failure midway keeps the old masks.
    nelvo::io::OFStream out(mask_data_path, nelvo::mode_out | nelvo::mode_truncate,
                            nelvo::io::Stream::default_exceptions);
    // The widths must stay those read_mask_data reads: one byte, then a 32-bit count.
    out << std::uint8_t(0) << static_cast<std::uint32_t>(m_masks.size());
    for (const auto& [name, mask] : m_masks) {
        // This works on the reader's own mask, not a copy, so what shrink changes outlasts the
        // save; expand_masks is not called here.
        mask->shrink();
        out << name << mask;
        if (out.failed())
            break;
    }
    out.close();
}

ObjsDataReader::MaskPtr ObjsDataReader::find_mask(const std::string& name) const
{
    const auto found = m_masks.find(name);
    return found == m_masks.end() ? MaskPtr() : found->second;
}

// The entry is filed under the mask's present name and replaces any mask already there. An empty
// pointer is ignored.
void ObjsDataReader::add_mask(const MaskPtr& mask)
{
    if (mask)
        m_masks[mask->name()] = mask;
}

void ObjsDataReader::remove_mask(const std::string& name)
{
    m_masks.erase(name);
}

// Counts up from 0 until the name is neither an object nor a presentation: with "mask_tree_0" and
// "mask_tree_1" taken, "tree" gives "mask_tree_2". Nothing is reserved, so a second call before
// the name is used returns it again.
std::string ObjsDataReader::unique_mask_name(const std::string& name) const
{
    for (std::uint64_t n = 0;; ++n) {
        std::string candidate = "mask_" + name + "_" + std::to_string(n);
        if (!m_data->objects.count(candidate) && !m_data->presentations.count(candidate))
            return candidate;
    }
}

void ObjsDataReader::shrink_masks()
{
    for (const auto& [name, mask] : m_masks)
        mask->shrink();
}

void ObjsDataReader::expand_masks()
{
    for (const auto& [name, mask] : m_masks)
        mask->expand();
}

// ---------------------------------------------------------------------------
// Pictures

ObjsDataReader::ImagePtr ObjsDataReader::load_below_images_folder(const std::string& folder,
                                                                  const std::string& name,
                                                                  bool no_cache)
{
    // Tested before the path is built, because the name is appended to the folder unchanged.
    if (!is_contained_image_name(name)) {
        nelvo::log_warning << "Picture '" << name
                           << "' is not loaded: it names a place outside the pictures' folder"
                           << std::endl;
        return nullptr;
    }
    // Without a loader the result is empty and no content warning is given, since the picture is
    // not at fault.
    if (!m_loader)
        return nullptr;
    // The folder brings its own trailing slash or is empty: "shadows/" and "a.png" end in
    // "/shadows/a.png".
    const std::string file = objects_images_folder.value() + "/" + folder + name;
    ImagePtr image = m_loader->image_file(file, no_cache);
    // The object is still placed but has nothing to draw and nothing to
    // click: the player never sees it, and the maker would not know why.
    if (!image)
        logic::warn_content_once("The picture '" + file + "' cannot be loaded: " +
                                 (folder.empty() ? "an object showing it is left out of the level (not drawn, "
                                                   "cannot be clicked)"
                                                 : "it is not drawn"));
    return image;
}

ObjsDataReader::ImagePtr ObjsDataReader::load_obj_image(const std::string& name, bool no_cache)
{
    // The masks only change on the main thread, never while a worker loads.
    const auto found = m_masks.find(name);
    // A mask takes precedence over a picture file of the same name, and no_cache has no effect on
    // it.
    if (found != m_masks.end())
        return found->second->image();
    return load_below_images_folder("", name, no_cache);
}

ObjsDataReader::ImagePtr ObjsDataReader::load_shadow_image(const std::string& name, bool no_cache)
{
    return load_below_images_folder("shadows/", name, no_cache);
}

ObjsDataReader::ImagePtr ObjsDataReader::presentation_image(const std::string& name,
                                                            Representation type, bool no_cache)
{
    switch (type) {
    case Representation::icon:
        return load_below_images_folder("Representations/Icons/", name, no_cache);
    case Representation::part:
        return load_below_images_folder("Representations/Parts/", name, no_cache);
    // Contours have no folder of their own; they are drawn from the object's picture or mask.
    case Representation::contour:
        return contour_image(name, no_cache);
    }
    return nullptr;
}

ObjsDataReader::ImagePtr ObjsDataReader::contour_image(const std::string& name, bool no_cache)
{
    {
        std::lock_guard<std::mutex> lock(image_cache_mutex());
        const auto found = m_contours.find(name);
        // An empty contour stored earlier is a hit too, so a picture that gave none is not tried
        // again.
        if (found != m_contours.end())
            return found->second;
    }
    // Generated without the lock: two threads that miss together both
    // generate, and the first one stored is the one everybody keeps.
    ImagePtr contour;
    // The source picture is asked for with no_cache false even when the contour itself is not to
    // be stored.
    const ImagePtr picture = load_obj_image(name, false);
    if (auto* memory = dynamic_cast<Vivra::MemoryImage*>(picture.get())) {
        // The setting must give at least three integers, as entries 0 to 2 become the colour.
        const auto color = nelvo::brannoc::parse_ints(contour_color.value());
        contour = create_contour(*memory, 0.0f, Vivra::Color(color[0], color[1], color[2]),
                                 contour_width.value());
    }
    if (no_cache)
        return contour;
    std::lock_guard<std::mutex> lock(image_cache_mutex());
    // emplace leaves an existing entry alone and returns it, so a late thread gets the stored
    // contour and drops its own.
    return m_contours.emplace(name, std::move(contour)).first->second;
}

bool ObjsDataReader::image_exists(const std::string& name, Representation type)
{
    if (type == Representation::contour)
        return true;
    // The check is a real load, so a missing picture also raises the content warning.
    return presentation_image(name, type, true) != nullptr;
}

} // namespace nelvo::brannoc::core
