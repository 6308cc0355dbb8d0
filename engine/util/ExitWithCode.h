#pragma once
// Ending the process from anywhere in the engine (a fatal error, a second
// instance, a missing library), with a hook that tests install.

namespace Vivra {

// Ends the process through the normal exit, so exit handlers and static
// destructors run. Tests install a hook that throws instead of returning; a
// hook that returns still ends the process.
[[noreturn]] void ExitWithCode(int code);
using ExitHook = void (*)(int code);
// Answers the previous hook; null restores the normal exit.
ExitHook SetExitHookForTesting(ExitHook hook);

} // namespace Vivra
