#pragma once
// Test hooks of logging: pointing the default log stream at a file of the
// test's own, and forgetting the settings tables that a test made.
#include <string_view>

namespace nelvo {

// Points the default log stream at another file (output + truncate), or at
// none with a null or empty path. For tests that read what was logged.
void redirect_default_log_for_testing(const char* path);

// Drops the channel table of name, so that a later test finds none. Only for
// names that the test itself made and that no channel object refers to any
// more; "!" and "*" are never dropped.
void forget_log_table_for_testing(std::string_view name);

} // namespace nelvo
