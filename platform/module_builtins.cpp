/*
 * Lists the libraries built into the program, pairing each file name with the function that makes
 * its table; LoadModule calls those functions once, when first needed.
 */
#include "platform/module.h"

#include "platform/audio/dsound.h"
#include "platform/bass.h"
#include "platform/fmod.h"
#include "platform/j2k_codec.h"

namespace platform {

// One line per stand-in library: {"file.dll", &FunctionAnsweringItsTable}.
const std::vector<BuiltinModule>& BuiltinModules()
{
    static const std::vector<BuiltinModule> list = {
        {"j2k-codec.dll", &J2kCodecExports},
        {"bass.dll", &BassExports},
        {"fmod.dll", &FmodExports},
        {"dsound.dll", &DSoundExports},
    };
    return list;
}

} // namespace platform
