#pragma once
// Tells the player when their records could not be written. The log is off
// for players: a save that fails unseen lets them play on believing that
// their progress is kept, and find it gone at the next start.
//
// During play, one box a run of failures: the player is told at the first
// save that fails, and again only after a save has worked since (a disk that
// was freed and filled again). At exit there is no later save to wait for:
// the player may free the disk and try again, or quit without saving. A start
// that has already said the records will not be kept (user_folder_check.h)
// counts as told, during play and at exit.
#include <string>

namespace nelvo::brannoc::gui {

class SaveNotice {
public:
    // Unless the player has been told since the last save that worked,
    // shows the box: "<what> could not be saved: <reason>". The caller logs.
    void failed(const std::string& what, const std::string& reason);
    // The save at exit failed: asks whether to try again (true)
    // or to quit without saving (false, also the answer without a screen
    // and after the start's warning).
    bool retry_at_exit(const std::string& what, const std::string& reason);
    // A save that worked: the next failure is told again, at exit too.
    void saved() { m_told = m_warned_at_start = false; }
    // The start's warning was shown: the player knows.
    void set_warned_at_start() { m_told = m_warned_at_start = true; }

private:
    bool m_told = false;
    bool m_warned_at_start = false;
};

} // namespace nelvo::brannoc::gui
