#pragma once
// The platform layer's logging channel.
#include "nelvo/log.h"

namespace platform {

extern nelvo::Logger platform_log_warning;   // "platform": bad outside input, refused requests

} // namespace platform
