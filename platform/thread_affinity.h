#pragma once
// Keeping a thread on one processor.

namespace platform {

// Pins the calling thread to the first processor of the process's allowed
// set. False when the set cannot be read or the pin is refused; the thread
// then runs as before.
bool PinCurrentThreadToFirstProcessor();

} // namespace platform
