#pragma once
// Libraries the engine loads by name at run time (the JPEG-2000 codec, the
// music back ends). Nothing is loaded from disk: each name is served by a
// table of functions built into the program (the stand-ins) or registered by
// a test. A module name matches by its file name, ignoring the folder and
// letter case, so "C:\\Game\\BASS.DLL" finds "bass.dll".
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Callers cast a found function to its real type, as with any loader.
using ModuleFunction = void (*)();

struct ModuleExport {
    std::string name;
    ModuleFunction function = nullptr;
};

using ModuleExports = std::vector<ModuleExport>;

// Casts a function of any type for a table entry.
template <typename F>
ModuleExport Export(std::string name, F* function)
{
    return ModuleExport{std::move(name), reinterpret_cast<ModuleFunction>(function)};
}

struct Module;

// Opens the module path names. Null when no table serves that name.
// Every handle is freed with FreeModule.
Module* LoadModule(std::string_view path);
// The function registered under name (exact, case-sensitive), or null.
ModuleFunction FindModuleFunction(const Module* module, std::string_view name);
// Frees a handle from LoadModule; null is ignored.
void FreeModule(Module* module);

// Serves name with exports from now on, in place of a built-in table, and
// answers what was registered before (absent: nothing was). std::nullopt as
// exports makes LoadModule fail for the name. A handle already loaded keeps
// the table it was opened with.
using ModuleRegistration = std::optional<std::optional<ModuleExports>>;
ModuleRegistration RegisterModule(std::string_view name, std::optional<ModuleExports> exports);
// Puts back what RegisterModule answered.
void RestoreModule(std::string_view name, ModuleRegistration previous);

// Registers a table (or its absence) for one scope.
class ScopedModule {
public:
    ScopedModule(std::string name, std::optional<ModuleExports> exports);
    ~ScopedModule();
    ScopedModule(const ScopedModule&) = delete;
    ScopedModule& operator=(const ScopedModule&) = delete;

private:
    std::string m_name;
    ModuleRegistration m_previous;
};

// A table compiled into the program, looked up when no registration names it.
struct BuiltinModule {
    const char* name;
    ModuleExports (*exports)();
};
// The list lives in module_builtins.cpp, one line per stand-in.
const std::vector<BuiltinModule>& BuiltinModules();

} // namespace platform
