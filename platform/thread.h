#pragma once
// Named, joinable threads and thread ids.
#include "platform/win32.h"

#include <functional>
#include <string>
#include <thread>

namespace platform {

// A thread that runs one body and ends only by Join. Destroying one that
// was started and not joined is a programming error and stops the process:
// a thread is never detached behind the owner's back.
class Thread {
public:
    Thread() = default;
    // Starts body at once under name (the system shows at most its first 15
    // characters).
    Thread(std::string name, std::function<void()> body);
    Thread(Thread&& other) noexcept = default;
    Thread& operator=(Thread&& other) noexcept;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    ~Thread();

    // Waits for the body to end. Nothing to do when not started or joined.
    void Join();
    bool Joinable() const { return m_thread.joinable(); }
    const std::string& Name() const { return m_name; }

    // Priority requests are accepted and change nothing: raising a priority
    // needs privileges here, and a busy high-priority thread could starve the
    // machine.
    bool SetPriority(int /*priority*/) { return true; }

private:
    std::string m_name;
    std::thread m_thread;
};

// The kernel's id of the calling thread.
DWORD CurrentThreadId();

// The calling thread's priority: accepted, left as it is (see Thread).
inline bool SetCurrentThreadPriority(int /*priority*/) { return true; }

} // namespace platform
