#pragma once
// Timing scopes of the code profiler.

namespace nelvo {

// One open timing scope, from its construction to its destruction. The
// measuring itself comes with the profiler's report; until then a scope
// costs nothing.
class ProfileScope {
public:
    ProfileScope(const char* name, bool highlight, bool root)
    {
        (void)name;
        (void)highlight;
        (void)root;
    }
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;
};

} // namespace nelvo
