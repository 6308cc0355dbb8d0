#pragma once
// Logging channels of the game model.
#include "nelvo/log.h"

namespace nelvo::brannoc::logic {

// The player's keys and key sets ("Logic.KeysHolder", info level).
extern nelvo::Logger keys_holder_log;

} // namespace nelvo::brannoc::logic
