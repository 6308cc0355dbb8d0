#pragma once
// Forgets the content warnings already written when made and when gone, so
// that a test sees its own warnings whatever ran before, and leaves none
// remembered for the next.
#include "logic/content_warnings.h"

namespace testing_support {

struct ContentWarningsGuard {
    ContentWarningsGuard() { nelvo::brannoc::logic::forget_content_warnings_for_testing(); }
    ~ContentWarningsGuard() { nelvo::brannoc::logic::forget_content_warnings_for_testing(); }
    ContentWarningsGuard(const ContentWarningsGuard&) = delete;
    ContentWarningsGuard& operator=(const ContentWarningsGuard&) = delete;
};

} // namespace testing_support
