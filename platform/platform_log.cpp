/*
 * Holds the warning channel and the set of texts already seen, which WarnOnce asks before it
 * writes and ResetWarnOnceForTesting empties.
 */
#include "platform/platform_log.h"

#include "nelvo/once_texts.h"

namespace platform {

nelvo::Logger platform_log_warning("platform", nelvo::level_warning);

namespace {

nelvo::OnceTexts& Warned()
{
    static nelvo::OnceTexts warned(1024);
    return warned;
}

} // namespace

void WarnOnce(const std::string& text)
{
    if (Warned().first_time(text))
        platform_log_warning << text << std::endl;
}

void ResetWarnOnceForTesting() { Warned().forget(); }

} // namespace platform
