/*
 * Defines the logging channels; the two Core.Profiles loggers share a name and differ in level,
 * info against error.
 */
#include "Core/log_channels.h"

namespace nelvo::brannoc::core {

nelvo::Logger profiles_log("Core.Profiles", nelvo::level_info);
nelvo::Logger profiles_log_error("Core.Profiles", nelvo::level_error);
nelvo::Logger results_log_error("Core.Results", nelvo::level_error);
nelvo::Logger session_log("Core.Session_Impl_", nelvo::level_info);

} // namespace nelvo::brannoc::core
