// The resource manager's records, group loading, hand-out and unloading.
#include "engine/resources/ResourceManager.h"

#include "engine/font/Font.h"
#include "engine/images/MemoryImage.h"
#include "engine/util/TextUtil.h"

namespace Vivra {

// Loads declared resources group by group, hands out the loaded objects by id and frees them
// again. BeginGroupLoad sets a cursor on a group's list and LoadNextInGroup moves it, passing each
// unloaded record to the loader for its type; LoadGroup runs both to the end. The three maps own
// the records while the group lists hold plain pointers to them, so a record has to stay in its
// map as long as a list names it.
ResourceManager::BaseRes::~BaseRes() = default;

void ResourceManager::BaseRes::DeleteResource() {}

void ResourceManager::ImageRes::DeleteResource()
{
    image.Release();
}

ResourceManager::FontRes::FontRes() : BaseRes(ResType_Font) {}

ResourceManager::FontRes::~FontRes() = default;

void ResourceManager::FontRes::DeleteResource()
{
    // The font goes before the strip because an image font's glyphs lie there. The strip is
    // shared, so a "!ref:" copy that still holds it keeps it alive.
    font.reset();
    stripImage.reset();
}

ResourceManager::ResourceManager(VivraAppBase* app) : application(app) {}

ResourceManager::~ResourceManager()
{
    // The maps destroy their records by themselves, but no record destructor calls DeleteResource,
    // so whatever is held only by number, such as a sound slot, has to be freed while the records
    // still exist.
    for (ResMap* map : {&m_imageMap, &m_soundMap, &m_fontMap})
        for (auto& entry : *map)
            entry.second->DeleteResource();
}

void ResourceManager::BeginGroupLoad(const std::string& group)
{
    m_error.clear();
    m_hasFailed = false;
    m_currentGroup = group;
    // operator[] adds an empty list for an unknown name, so the pointer is never null after this.
    // Map entries keep their address when other groups are added.
    m_currentList = &m_groups[group];
    m_position = m_currentList->begin();
}

bool ResourceManager::LoadNextInGroup()
{
    if (m_hasFailed || !m_currentList)
        return false;
    while (m_position != m_currentList->end()) {
        // The cursor moves on before the load is tried, so no record is tried twice in one pass.
        BaseRes* res = *m_position++;
        if (res->fromProgram)
            continue;
        switch (res->type) {
        case ResType_Image: {
            auto* image = static_cast<ImageRes*>(res);
            if (!image->image.Get())
                return LoadImageResource(image);
            break;
        }
        case ResType_Sound: {
            auto* sound = static_cast<SoundRes*>(res);
            if (sound->soundId == -1)
                return LoadSoundResource(sound);
            break;
        }
        case ResType_Font: {
            auto* font = static_cast<FontRes*>(res);
            if (!font->font)
                return LoadFontResource(font);
            break;
        }
        default:
            break;
        }
    }
    // The end of the list and an error both answer false; LoadGroup tells them apart by
    // m_hasFailed.
    return false;
}

void ResourceManager::OnResourceLoaded(BaseRes*) {}

bool ResourceManager::LoadGroup(const std::string& group)
{
    m_error.clear();
    m_hasFailed = false;
    BeginGroupLoad(group);
    while (LoadNextInGroup()) {
    }
    if (m_hasFailed)
        return false;
    m_loadedGroups.insert(group);
    return true;
}

SharedImageHandle ResourceManager::RequireImage(const std::string& id)
{
    auto found = m_imageMap.find(id);
    if (found != m_imageMap.end()) {
        auto* res = static_cast<ImageRes*>(found->second.get());
        if (res->image.Get())
            return res->image;
    }
    // A miss also sets m_hasFailed, which stops a group load in progress until BeginGroupLoad
    // clears it.
    Fail(FormatText("Image resource not found: %s", id.c_str()));
    throw ResourceManagerException(GetErrorText());
}

int32_t ResourceManager::RequireSound(const std::string& id)
{
    auto found = m_soundMap.find(id);
    if (found != m_soundMap.end()) {
        auto* res = static_cast<SoundRes*>(found->second.get());
        if (res->soundId != -1)
            return res->soundId;
    }
    Fail(FormatText("Sound resource not found: %s", id.c_str()));
    throw ResourceManagerException(GetErrorText());
}

Font* ResourceManager::RequireFont(const std::string& id)
{
    if (Font* font = LookupFont(id))
        return font;
    Fail(FormatText("Font resource not found: %s", id.c_str()));
    throw ResourceManagerException(GetErrorText());
}

SharedImageHandle ResourceManager::LookupImage(const std::string& id)
{
    auto found = m_imageMap.find(id);
    if (found == m_imageMap.end())
        return SharedImageHandle();
    return static_cast<ImageRes*>(found->second.get())->image;
}

Font* ResourceManager::LookupFont(const std::string& id)
{
    auto found = m_fontMap.find(id);
    if (found == m_fontMap.end())
        return nullptr;
    return static_cast<FontRes*>(found->second.get())->font.get();
}

int32_t ResourceManager::CountGroupResources(const std::string& group)
{
    int32_t count = 0;
    // Loaded records count too, though LoadNextInGroup passes over them, so the total can exceed
    // the number of loads still to come.
    for (const ResMap* map : {&m_imageMap, &m_soundMap, &m_fontMap})
        for (const auto& entry : *map)
            if (entry.second->group == group && !entry.second->fromProgram)
                ++count;
    return count;
}

bool ResourceManager::IsGroupLoaded(const std::string& group)
{
    return m_loadedGroups.count(group) != 0;
}

void ResourceManager::UnloadGroup(const std::string& group)
{
    UnloadGroupFromMap(m_imageMap, group);
    UnloadGroupFromMap(m_soundMap, group);
    UnloadGroupFromMap(m_fontMap, group);
    m_loadedGroups.erase(group);
}

void ResourceManager::UnloadGroupFromMap(ResMap& map, const std::string& group)
{
    for (auto& entry : map)
        if (group.empty() || entry.second->group == group)
            entry.second->DeleteResource();
}

} // namespace Vivra
