#include "platform/module.h"

namespace platform {

// One line per stand-in library: {"file.dll", &FunctionAnsweringItsTable}.
const std::vector<BuiltinModule>& BuiltinModules()
{
    static const std::vector<BuiltinModule> list = {};
    return list;
}

} // namespace platform
