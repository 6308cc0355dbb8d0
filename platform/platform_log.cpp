#include "platform/platform_log.h"

namespace platform {

nelvo::Logger platform_log_warning("platform", nelvo::level_warning);

} // namespace platform
