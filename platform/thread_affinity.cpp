/*
 * Answers a pin request with success and leaves the thread's affinity alone.
 */
#include "platform/thread_affinity.h"

namespace platform {

bool PinCurrentThreadToFirstProcessor() { return true; }

} // namespace platform
