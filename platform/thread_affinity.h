#pragma once
// Keeping a thread on one processor, as the engine asks for the sake of its
// clock.

namespace platform {

// Asked to pin the calling thread to the first processor of the process's
// allowed set. The engine's timing reads the monotonic clock, which every
// processor agrees on, so the thread is left free: a pin would put the main
// thread of every instance of the game (and of every test that starts it)
// on one and the same processor. Answers true, as a pin that succeeded.
bool PinCurrentThreadToFirstProcessor();

} // namespace platform
