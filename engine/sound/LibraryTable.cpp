/*
 * Loads a library or finds one of its functions, and turns a failure into a message box and the
 * end of the process. Callers therefore get a non-null result and need no check of their own.
 */
#include "engine/sound/LibraryTable.h"

#include "engine/util/ExitWithCode.h"
#include "platform/message_box.h"

namespace Vivra {

void FailMissingLibrary(const std::string& text, platform::UINT icon)
{
    platform::MessageBoxA(nullptr, text.c_str(), "Error", platform::MB_OK | icon);
    ExitWithCode(1);
}

ModulePtr LoadRequiredLibrary(const char* path, const std::string& missingText)
{
    ModulePtr module(platform::LoadModule(path));
    if (!module)
        FailMissingLibrary(missingText, platform::MB_ICONSTOP);
    return module;
}

platform::ModuleFunction RequireFunction(const ModulePtr& module, const char* name, const std::string& missingText)
{
    const platform::ModuleFunction function = platform::FindModuleFunction(module.get(), name);
    // Icon 0 adds no flag, which leaves a plain OK box.
    if (function == nullptr)
        FailMissingLibrary(missingText, 0);
    return function;
}

} // namespace Vivra
