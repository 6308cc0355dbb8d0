#include "logic/content_warnings.h"

#include "nelvo/log.h"

#include <mutex>
#include <set>

namespace nelvo::brannoc::logic {

namespace {

constexpr std::size_t kRememberedWarnings = 4096;

struct WarnedTexts {
    std::mutex mutex;
    std::set<std::string> texts;
};

// Pictures are loaded on worker threads too.
WarnedTexts& warned()
{
    static WarnedTexts texts;
    return texts;
}

} // namespace

void warn_content_once(const std::string& text)
{
    WarnedTexts& seen = warned();
    {
        std::lock_guard<std::mutex> lock(seen.mutex);
        if (seen.texts.count(text) != 0)
            return;
        if (seen.texts.size() < kRememberedWarnings)
            seen.texts.insert(text);
    }
    nelvo::log_warning << text << std::endl;
}

void forget_content_warnings_for_testing()
{
    WarnedTexts& seen = warned();
    std::lock_guard<std::mutex> lock(seen.mutex);
    seen.texts.clear();
}

} // namespace nelvo::brannoc::logic
