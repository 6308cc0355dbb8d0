#pragma once
// The music libraries' function tables: loading a library the program cannot
// run without, and one table shared by its users, counted by references.
#include "platform/module.h"
#include "platform/win32.h"

#include <memory>
#include <mutex>
#include <string>

namespace Vivra {

struct ModuleFreer {
    void operator()(platform::Module* module) const { platform::FreeModule(module); }
};
using ModulePtr = std::unique_ptr<platform::Module, ModuleFreer>;

// A missing library or function: text in a box titled "Error" with the given
// icon flags, then the process ends with exit code 1, a failure.
[[noreturn]] void FailMissingLibrary(const std::string& text, platform::UINT icon);

// The library path names, or FailMissingLibrary(missingText, stop icon).
ModulePtr LoadRequiredLibrary(const char* path, const std::string& missingText);
// The function name of module, or FailMissingLibrary(missingText).
platform::ModuleFunction RequireFunction(const ModulePtr& module, const char* name, const std::string& missingText);

template <typename F>
F Typed(platform::ModuleFunction function)
{
    return reinterpret_cast<F>(function);
}

// One Table for the process: made by the first Acquire, deleted by the Release
// that drops the last reference.
template <typename Table>
class SharedLibraryTable {
public:
    Table* Acquire(std::unique_ptr<Table> (*make)())
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_table)
            m_table = make();
        ++m_references;
        return m_table.get();
    }

    // The table while someone holds a reference, else null; adds none.
    Table* Current()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_table.get();
    }

    void Release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_references > 0 && --m_references == 0)
            m_table.reset();
    }

private:
    std::mutex m_mutex;
    std::unique_ptr<Table> m_table;
    int m_references = 0;
};

} // namespace Vivra
