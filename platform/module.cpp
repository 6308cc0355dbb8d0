/*
 * Serves modules from in-memory tables of functions. LoadModule turns a path into a lower-case
 * file-name key, asks the registered tables first and the built-in ones after, and returns a
 * handle sharing the table it found. RegisterModule and RestoreModule change entries in the same
 * registry under one mutex, and ScopedModule pairs the two calls. FindModuleFunction reads only
 * the handle's own table, so it takes no lock.
 */
#include "platform/module.h"

#include <map>
#include <mutex>

namespace platform {

// Shares ownership of the table, so a handle stays usable after its registry entry is replaced or
// erased.
struct Module {
    std::shared_ptr<const ModuleExports> exports;
};

namespace {

std::string ModuleKey(std::string_view path)
{
    const auto slash = path.find_last_of("\\/");
    if (slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    std::string key(path);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return key;
}

struct Registry {
    std::mutex mutex;
    // key → the registered table; an empty pointer means "refused".
    std::map<std::string, std::shared_ptr<const ModuleExports>> registered;
    // Built-in tables, made once on first use.
    std::map<std::string, std::shared_ptr<const ModuleExports>> builtins;
    bool builtins_made = false;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

} // namespace

Module* LoadModule(std::string_view path)
{
    const std::string key = ModuleKey(path);
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    const auto found = registry.registered.find(key);
    // A registered null pointer ends the search here, so a refusal also hides a built-in table of
    // that name.
    if (found != registry.registered.end())
        return found->second ? new Module{found->second} : nullptr;
    if (!registry.builtins_made) {
        // The mutex is held here and is not recursive, so an exports function must not load or
        // register modules.
        for (const BuiltinModule& builtin : BuiltinModules())
            registry.builtins[ModuleKey(builtin.name)] =
                std::make_shared<const ModuleExports>(builtin.exports());
        registry.builtins_made = true;
    }
    const auto builtin = registry.builtins.find(key);
    if (builtin == registry.builtins.end())
        return nullptr;
    return new Module{builtin->second};
}

ModuleFunction FindModuleFunction(const Module* module, std::string_view name)
{
    if (module == nullptr || !module->exports)
        return nullptr;
    for (const ModuleExport& entry : *module->exports)
        if (entry.name == name)
            return entry.function;
    return nullptr;
}

void FreeModule(Module* module) { delete module; }

ModuleRegistration RegisterModule(std::string_view name, std::optional<ModuleExports> exports)
{
    const std::string key = ModuleKey(name);
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    ModuleRegistration previous;
    const auto found = registry.registered.find(key);
    if (found != registry.registered.end()) {
        // Emplacing nullopt fills the outer optional and leaves the inner one empty, meaning a
        // refusal was registered; an empty outer one means there was no entry.
        if (found->second)
            previous.emplace(*found->second);
        else
            previous.emplace(std::nullopt);
    }
    registry.registered[key] = exports ? std::make_shared<const ModuleExports>(std::move(*exports)) : nullptr;
    return previous;
}

void RestoreModule(std::string_view name, ModuleRegistration previous)
{
    // RegisterModule takes the mutex itself, so this branch must return before the lock below.
    if (previous) {
        RegisterModule(name, std::move(*previous));
        return;
    }
    const std::string key = ModuleKey(name);
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.registered.erase(key);
}

ScopedModule::ScopedModule(std::string name, std::optional<ModuleExports> exports)
    : m_name(std::move(name)), m_previous(RegisterModule(m_name, std::move(exports)))
{
}

// Scopes on the same name must end in reverse order of their start, since each puts back what it
// found.
ScopedModule::~ScopedModule() { RestoreModule(m_name, std::move(m_previous)); }

} // namespace platform
