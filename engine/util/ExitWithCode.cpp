/*
 * Ends the process after passing the code to an installed hook, held in an atomic so threads can
 * swap it.
 */
#include "engine/util/ExitWithCode.h"

#include <atomic>
#include <cstdlib>

namespace Vivra {

namespace {

std::atomic<ExitHook> g_exitHook{nullptr};

} // namespace

void ExitWithCode(int code)
{
    if (ExitHook hook = g_exitHook.load())
        hook(code);
    std::exit(code);
}

ExitHook SetExitHookForTesting(ExitHook hook) { return g_exitHook.exchange(hook); }

} // namespace Vivra
