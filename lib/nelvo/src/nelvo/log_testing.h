#pragma once
// Test hooks of logging: pointing the default log stream at a file of the
// test's own.

namespace nelvo {

// Points the default log stream at another file (output + truncate), or at
// none with a null or empty path. For tests that read what was logged.
void redirect_default_log_for_testing(const char* path);

} // namespace nelvo
