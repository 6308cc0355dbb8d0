#pragma once
// Entries of a stand-in library for names it offers but does not implement:
// each logs "<name> is not supported" once on the "platform" channel and
// answers 0 (false or null), never success.
#include "platform/module.h"

#include <cstdint>
#include <initializer_list>

namespace platform {

// The type a stub has, for a caller that knows it is one.
using UnsupportedFunction = std::uintptr_t (*)();

// Appends one stub entry per name to exports.
void AddUnsupportedExports(ModuleExports& exports, std::initializer_list<const char*> names);

// Every stub logs again on its next call.
void ResetUnsupportedReportsForTesting();

} // namespace platform
