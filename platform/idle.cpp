/*
 * Answers the idle queries through functions that can be replaced at run time. While none are
 * installed, the settings are a default state and the last input is unknown. Each query copies its
 * function under the mutex and calls it after the lock is released, so an installed function may
 * itself replace the functions without a deadlock.
 */
#include "platform/idle.h"

#include <mutex>
#include <utility>

namespace platform {

namespace {

struct IdleQueries {
    std::mutex mutex;
    std::function<ScreenSaverState()> settings;
    std::function<bool(std::uint32_t*)> lastInput;
};

IdleQueries& Queries()
{
    // Built on first use, so it is ready even for a call made during static initialisation.
    static IdleQueries queries;
    return queries;
}

} // namespace

ScreenSaverState ScreenSaverSettings()
{
    std::function<ScreenSaverState()> settings;
    {
        std::lock_guard<std::mutex> guard(Queries().mutex);
        settings = Queries().settings;
    }
    return settings ? settings() : ScreenSaverState{};
}

bool LastInputTime(std::uint32_t* tick)
{
    std::function<bool(std::uint32_t*)> lastInput;
    {
        std::lock_guard<std::mutex> guard(Queries().mutex);
        lastInput = Queries().lastInput;
    }
    return lastInput ? lastInput(tick) : false;
}

void SetIdleQueriesForTesting(std::function<ScreenSaverState()> settings,
                              std::function<bool(std::uint32_t*)> lastInput)
{
    std::lock_guard<std::mutex> guard(Queries().mutex);
    Queries().settings = std::move(settings);
    Queries().lastInput = std::move(lastInput);
}

} // namespace platform
