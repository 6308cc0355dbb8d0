#pragma once
// The memory behind a warning written once: a caller that meets the same bad
// file every frame, or on every loading thread, says so the first time only.
#include <cstddef>
#include <mutex>
#include <set>
#include <string>

namespace nelvo {

class OnceTexts {
public:
    // Distinct texts are remembered up to bound; past it every new text
    // counts as first seen, so a flood of distinct texts is still written.
    explicit OnceTexts(std::size_t bound) : m_bound(bound) {}
    OnceTexts(const OnceTexts&) = delete;
    OnceTexts& operator=(const OnceTexts&) = delete;

    // True the first time text is given; safe from any thread.
    bool first_time(const std::string& text);
    // Forgets every text, so that a test sees its own warnings again.
    void forget();

private:
    std::mutex m_mutex;
    std::set<std::string> m_texts;
    std::size_t m_bound;
};

} // namespace nelvo
