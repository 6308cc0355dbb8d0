#pragma once
// Opening a web page in the user's browser.
#include <cstddef>
#include <string_view>

namespace platform {

// Whether url may be handed to the browser: "http://" or "https://" (any
// letter case); a host of letters, digits, '.' and '-', or a bracketed IPv6
// literal, with an optional port from 1 to 65535; then nothing or a path,
// query or fragment; no white space or control character anywhere; at most
// 2,048 characters.
bool IsLaunchableUrl(std::string_view url);

// Opens url (windows-1251) with xdg-open, the URL its only argument, without a
// shell. Answers whether the opener started; a refused URL is logged and
// nothing runs. Finished openers are reaped on later calls.
bool LaunchBrowser(std::string_view url);

// Reaps every opener that has finished; one still running is left to end on
// its own (it never becomes a zombie of ours after the process ends). Called
// at shutdown.
void ReapBrowserLaunches();

// Openers started and not yet reaped.
std::size_t PendingBrowserLaunches();

} // namespace platform
