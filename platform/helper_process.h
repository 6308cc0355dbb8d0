#pragma once
// Starting a helper program from inside a signal handler: fork and execve
// with pipes for its input, nothing but async-signal-safe calls.
#include <sys/types.h>

namespace platform {

struct HelperProcess {
    pid_t pid = -1;
    // Write ends of the helper's descriptors 3 and 4 (its descriptor 3 is the
    // first pipe's read end, 4 the second's); -1 when not open.
    int first = -1;
    int second = -1;
};

// Starts path (an absolute path, checked to be executable) with no
// arguments but its own name and the caller's environment. Its standard
// descriptors are the caller's. False when any step fails; nothing is then
// left open. Async-signal-safe.
bool StartHelper(const char* path, HelperProcess& helper);

// Closes the write end (the helper sees the end of its input).
void CloseHelperInput(int& fd);

// Waits for the helper to end; its exit code, or -1. Async-signal-safe.
int WaitForHelper(HelperProcess& helper);

} // namespace platform
