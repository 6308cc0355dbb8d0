#include "platform/module.h"

#include "platform/bass.h"

namespace platform {

// One line per stand-in library: {"file.dll", &FunctionAnsweringItsTable}.
const std::vector<BuiltinModule>& BuiltinModules()
{
    static const std::vector<BuiltinModule> list = {
        {"bass.dll", &BassExports},
    };
    return list;
}

} // namespace platform
