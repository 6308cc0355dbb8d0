#pragma once
// The first duties of the program's entry, shared by the game and by tools.
#include <functional>

namespace nelvo {

// In this order: closes every logging level (only the log settings file opens
// them again), opens the profiler scope "Main" for the whole run, makes the
// executable's folder the current folder, then runs body. A standard
// exception escaping body is shown to the user (nelvo::report_error, through
// the message presenter) and answers -1; otherwise the answer is body's.
int run_entry(const std::function<int()>& body);

} // namespace nelvo
