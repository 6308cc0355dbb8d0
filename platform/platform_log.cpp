#include "platform/platform_log.h"

#include <mutex>
#include <set>

namespace platform {

nelvo::Logger platform_log_warning("platform", nelvo::level_warning);

namespace {

constexpr std::size_t kRememberedWarnings = 1024;

struct WarnedTexts {
    std::mutex mutex;
    std::set<std::string> texts;
};

WarnedTexts& Warned()
{
    static WarnedTexts warned;
    return warned;
}

} // namespace

void WarnOnce(const std::string& text)
{
    WarnedTexts& warned = Warned();
    {
        std::lock_guard<std::mutex> lock(warned.mutex);
        if (warned.texts.count(text) != 0)
            return;
        if (warned.texts.size() < kRememberedWarnings)
            warned.texts.insert(text);
    }
    platform_log_warning << text << std::endl;
}

void ResetWarnOnceForTesting()
{
    WarnedTexts& warned = Warned();
    std::lock_guard<std::mutex> lock(warned.mutex);
    warned.texts.clear();
}

} // namespace platform
