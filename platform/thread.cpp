/*
 * Runs a body on a named thread and insists on a join: destroying or overwriting a Thread that is
 * still joinable prints its name and aborts. The new thread sets its name and its crash handling
 * before the body starts.
 */
#include "platform/thread.h"

#include "platform/crash_signals.h"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

[[noreturn]] void joinable_thread_dropped(const std::string& name)
{
    std::fprintf(stderr, "platform::Thread \"%s\" destroyed without Join\n", name.c_str());
    std::abort();
}

} // namespace

Thread::Thread(std::string name, std::function<void()> body) : m_name(std::move(name))
{
    // Linux allows 16 bytes with the end zero, and pthread_setname_np refuses a longer name
    // instead of cutting it.
    std::string shown = m_name.substr(0, 15);
    m_thread = std::thread([shown, body = std::move(body)]() {
        pthread_setname_np(pthread_self(), shown.c_str());
        // A fault in this thread, even a stack overflow, still gets reported.
        PrepareThreadForCrashes();
        body();
    });
}

Thread& Thread::operator=(Thread&& other) noexcept
{
    if (m_thread.joinable())
        joinable_thread_dropped(m_name);
    m_name = std::move(other.m_name);
    m_thread = std::move(other.m_thread);
    return *this;
}

Thread::~Thread()
{
    if (m_thread.joinable())
        joinable_thread_dropped(m_name);
}

void Thread::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

DWORD CurrentThreadId()
{
    return static_cast<DWORD>(gettid());
}

} // namespace platform
