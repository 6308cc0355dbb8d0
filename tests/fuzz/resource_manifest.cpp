// The resource manifest reader over arbitrary bytes, served from memory as a
// manifest: no crash, no out-of-bounds access, no growth without bound.
// Nothing is loaded; the declarations are counted per group and must add up.
#include "engine/resources/ResourceManager.h"
#include "support/memory_pak_layer.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

namespace {

// Every declaration the program does not make, and the groups they are in.
size_t CountDeclarations(const Vivra::ResourceManager& manager, std::set<std::string>& groups)
{
    size_t count = 0;
    for (const auto* map : {&manager.Images(), &manager.Sounds(), &manager.Fonts()})
        for (const auto& entry : *map) {
            if (entry.first != entry.second->id)
                std::abort();
            groups.insert(entry.second->group);
            if (!entry.second->fromProgram)
                ++count;
        }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    testing_support::MemoryPakLayer layer;
    layer.Add("manifest.xml", std::string(reinterpret_cast<const char*>(data), size));
    testing_support::ScopedPakLayer served(layer);

    Vivra::ResourceManager manager(nullptr);
    const bool parsed = manager.ParseResourcesFile("manifest.xml");
    if (parsed == manager.HadError() || layer.openFiles() != 0)
        std::abort();
    std::set<std::string> groups;
    const size_t declared = CountDeclarations(manager, groups);
    size_t counted = 0;
    for (const std::string& group : groups)
        counted += size_t(manager.CountGroupResources(group));
    if (counted != declared)
        std::abort();
    return 0;
}
