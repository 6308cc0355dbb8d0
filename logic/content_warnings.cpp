#include "logic/content_warnings.h"

#include "nelvo/log.h"
#include "nelvo/once_texts.h"

namespace nelvo::brannoc::logic {

namespace {

// Pictures are loaded on worker threads too.
nelvo::OnceTexts& warned()
{
    static nelvo::OnceTexts texts(4096);
    return texts;
}

} // namespace

void warn_content_once(const std::string& text)
{
    if (warned().first_time(text))
        nelvo::log_warning << text << std::endl;
}

void forget_content_warnings_for_testing() { warned().forget(); }

} // namespace nelvo::brannoc::logic
