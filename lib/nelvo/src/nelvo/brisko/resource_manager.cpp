/*
 * Loads resource groups one item at a time and lets a variant file stand in for an image, font or
 * sound. Each load override rewrites the record's path through variant_resource_path, then leaves
 * the loading to the engine's base class. The variant is used only when a matching file is found
 * on disk; otherwise the original path stays. For a group, start_group resets the error state and
 * counters, then load_next is called until it returns false or throws.
 */
#include "nelvo/brisko/resource_manager.h"

#include "nelvo/brisko/path_manager.h"
#include "nelvo/path.h"
#include "nelvo/report.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>

namespace nelvo::brisko {

namespace {

// tolower is undefined for negative values, which a plain char above 127 can have, hence the
// casts.
bool same_letters(char a, char b)
{
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

} // namespace

// Returns the bare file name, without the folder, or an empty string. Stem "logo" matches
// "Logo.png" but not "logo2.png", since a dot must follow the stem. With several matches the first
// in directory order wins, and that order is not sorted.
std::string find_with_any_extension(const std::string& folder, const std::string& stem)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return std::string();
    std::string found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // The length test comes first, so the index stays inside the name.
        if (name.size() <= stem.size() || name[stem.size()] != '.')
            continue;
        bool match = true;
        for (std::size_t i = 0; i < stem.size() && match; ++i)
            match = same_letters(name[i], stem[i]);
        if (match) {
            found = name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

std::string variant_resource_path(const std::string& path)
{
    const std::string variant = normalize_path(PathManager::resolve_data_path(path));
    const std::size_t slash = variant.find_last_of('/');
    const std::size_t dot = variant.rfind('.');
    // A dot counts as an extension only after the last slash: "img.hd/logo" has none and goes to
    // the folder search below.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        struct stat info;
        return ::stat(resolve_path(variant).c_str(), &info) == 0 && S_ISREG(info.st_mode) ? variant : path;
    }
    const std::string folder = slash == std::string::npos ? std::string() : variant.substr(0, slash);
    const std::string stem = slash == std::string::npos ? variant : variant.substr(slash + 1);
    const std::string resolved_folder = folder.empty() ? std::string() : resolve_path(folder);
    // The record keeps the name without extension: the engine's loaders try
    // each extension they know, as they would have with the original name.
    return find_with_any_extension(resolved_folder, stem).empty() ? path : variant;
}

ResourceManager::ResourceManager(Vivra::VivraAppBase* app) : Vivra::ResourceManager(app)
{
}

std::int32_t ResourceManager::start_group(const std::string& group)
{
    // Cleared before loading begins, so an error left by an earlier group is not taken for one of
    // this group in load_next.
    m_error.clear();
    m_hasFailed = false;
    BeginGroupLoad(group);
    m_loaded_count = 0;
    m_total_count = CountGroupResources(group);
    return m_total_count;
}

bool ResourceManager::load_next()
{
    if (LoadNextInGroup()) {
        ++m_loaded_count;
        return true;
    }
    // False from the engine means either the end of the group or a failure; only the error state
    // tells them apart. A failed group throws and is not recorded as loaded.
    if (HadError())
        throw_runtime_error({nullptr, 0, "nelvo::brisko::ResourceManager::load_next"}, "Can't load resources");
    m_loadedGroups.insert(m_currentGroup);
    return false;
}

bool ResourceManager::LoadImageResource(ImageRes* res)
{
    // The path must be replaced before the base call, which is given the same record.
    res->path = variant_resource_path(res->path);
    return Vivra::ResourceManager::LoadImageResource(res);
}

bool ResourceManager::LoadFontResource(FontRes* res)
{
    res->path = variant_resource_path(res->path);
    return Vivra::ResourceManager::LoadFontResource(res);
}

bool ResourceManager::LoadSoundResource(SoundRes* res)
{
    res->path = variant_resource_path(res->path);
    return Vivra::ResourceManager::LoadSoundResource(res);
}

} // namespace nelvo::brisko
