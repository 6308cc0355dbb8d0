#pragma once
// The platform layer's logging channel.
#include "nelvo/log.h"

#include <string>

namespace platform {

extern nelvo::Logger platform_log_warning;   // "platform": bad outside input, refused requests

// Writes the warning the first time its text is seen and drops it after:
// a caller that retries the same bad file every frame (a music playlist
// whose track cannot be opened) would otherwise write a line a frame.
// Distinct texts are remembered up to a bound; past it every one is written.
void WarnOnce(const std::string& text);
void ResetWarnOnceForTesting();

} // namespace platform
