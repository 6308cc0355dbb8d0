#pragma once
// Logging channels of the players' side: profiles and the session.
#include "nelvo/log.h"

namespace nelvo::brannoc::core {

// "Core.Profiles": the profiles list and its file.
extern nelvo::Logger profiles_log;
extern nelvo::Logger profiles_log_error;
// "Core.Results": the results tables and their file.
extern nelvo::Logger results_log_error;
// "Core.Session_Impl_": the single-player session.
extern nelvo::Logger session_log;

} // namespace nelvo::brannoc::core
