#include "gui/save_notice.h"

#include "nelvo/codepage.h"
#include "platform/message_box.h"

namespace nelvo::brannoc::gui {

namespace {

// What the player can do about it, said in both boxes.
constexpr const char* kDiskAdvice =
    "\n\nThe disk may be full or read-only. Free some space on it or make it writable";

int show_save_box(const std::string& text, platform::UINT type)
{
    return platform::MessageBoxW(nullptr, nelvo::from_utf8(text).c_str(), u"Brannoc",
                                 type | platform::MB_ICONWARNING);
}

} // namespace

void SaveNotice::failed(const std::string& what, const std::string& reason)
{
    if (m_told)
        return;
    m_told = true;
    show_save_box(what + " could not be saved: " + reason + kDiskAdvice + ": the game tries again at the next save.",
                  platform::MB_OK);
}

bool SaveNotice::retry_at_exit(const std::string& what, const std::string& reason)
{
    if (m_warned_at_start)
        return false;
    m_told = true;
    // Cancel is the default: a box nobody can answer must not hold the exit.
    const int answer =
        show_save_box(what + " could not be saved: " + reason + kDiskAdvice +
                          ", then choose Retry. Cancel quits without saving.",
                      platform::MB_RETRYCANCEL | platform::MB_DEFBUTTON2);
    return answer == platform::IDRETRY;
}

} // namespace nelvo::brannoc::gui
