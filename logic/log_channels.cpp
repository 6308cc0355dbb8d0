/*
 * Defines the one logging channel that the header declares extern.
 */
#include "logic/log_channels.h"

namespace nelvo::brannoc::logic {

nelvo::Logger keys_holder_log("Logic.KeysHolder", nelvo::level_info);

} // namespace nelvo::brannoc::logic
