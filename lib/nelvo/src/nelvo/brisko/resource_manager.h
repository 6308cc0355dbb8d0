#pragma once
// The engine's resource manager with two additions: each file is first
// looked for in the skin folder's variant of the data folder, and a group
// loads one resource per call with a progress count for loading screens.
//
//     nelvo::brisko::ResourceManager& resources = ...;
//     int total = resources.start_group("Common");
//     while (resources.load_next())
//         draw_progress(resources.loaded_count(), total);
#include "engine/resources/ResourceManager.h"

#include <cstdint>
#include <string>

namespace nelvo::brisko {

// The skin folder's variant of path (PathManager::resolve_data_path) when a
// file exists there, else path. A name without extension exists when any
// file of that stem with some extension lies in the folder (letter case
// aside); the answer then is the variant, still without extension.
std::string variant_resource_path(const std::string& path);

// The file of folder whose name is stem + "." + any extension, letter case
// aside; empty when there is none ("" is the current folder).
std::string find_with_any_extension(const std::string& folder, const std::string& stem);

class ResourceManager : public Vivra::ResourceManager {
public:
    explicit ResourceManager(Vivra::VivraAppBase* app);

    // Clears the error, starts the group and answers how many resources it
    // declares (without the program's own).
    std::int32_t start_group(const std::string& group);
    // True when one more resource loaded. False when the group is done,
    // which marks it loaded. A resource that fails throws "Can't load
    // resources"; GetErrorText says which.
    bool load_next();

    std::int32_t loaded_count() const { return m_loaded_count; }
    std::int32_t total_count() const { return m_total_count; }

protected:
    bool LoadImageResource(ImageRes* res) override;
    bool LoadFontResource(FontRes* res) override;
    bool LoadSoundResource(SoundRes* res) override;

private:
    std::int32_t m_total_count = 0;
    std::int32_t m_loaded_count = 0;
};

} // namespace nelvo::brisko
