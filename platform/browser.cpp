/*
 * Checks a web address, starts xdg-open on it as a child process and later collects that child's
 * exit status. LaunchBrowser runs IsLaunchableUrl on the windows-1251 bytes, converts what passes
 * to UTF-8 and adds the new pid to g_children. A pid leaves that list once waitpid reports its end
 * or knows no such child, which is tried at each launch, in ReapBrowserLaunches and when the
 * statics are destroyed. g_lock guards the list throughout.
 */
#include "platform/browser.h"

#include "platform/platform_log.h"

#include "nelvo/codepage.h"

#include <arpa/inet.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

extern char** environ;

namespace platform {

namespace {

constexpr std::size_t kMaxUrl = 2048;

std::mutex g_lock;
std::vector<pid_t> g_children;

// Only text is folded to lower case, so prefix must already be in lower case.
bool starts_with_nocase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char ch = text[i];
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
        if (ch != prefix[i])
            return false;
    }
    return true;
}

bool host_char(char ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '.' ||
           ch == '-';
}

// Reaps finished children; the caller holds g_lock.
void reap_locked()
{
    for (std::size_t i = 0; i < g_children.size();) {
        int status;
        // WNOHANG makes waitpid answer 0 for a child still running, which then stays listed. After
        // an erase i stays put, because the next entry has moved into its place.
        pid_t done = ::waitpid(g_children[i], &status, WNOHANG);
        if (done == g_children[i] || (done < 0 && errno == ECHILD))
            g_children.erase(g_children.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

// Reaps whatever is left when the process ends.
struct ReapAtExit {
    // Declared after g_lock and g_children, so it is destroyed before them and can still use both.
    ~ReapAtExit() { ReapBrowserLaunches(); }
} g_reap_at_exit;

} // namespace

bool IsLaunchableUrl(std::string_view url)
{
    if (url.size() > kMaxUrl)
        return false;
    for (unsigned char ch : url) {
        // Controls, space and DEL; in windows-1251 also the no-break space
        // (0xA0) and the one undefined byte (0x98, a control character).
        if (ch <= 0x20 || ch == 0x7F || ch == 0xA0 || ch == 0x98)
            return false;
    }
    std::size_t pos;
    if (starts_with_nocase(url, "http://"))
        pos = 7;
    else if (starts_with_nocase(url, "https://"))
        pos = 8;
    else
        return false;

    if (pos < url.size() && url[pos] == '[') {
        std::size_t close = url.find(']', pos);
        if (close == std::string_view::npos || close - pos - 1 >= INET6_ADDRSTRLEN)
            return false;
        std::string literal(url.substr(pos + 1, close - pos - 1));
        in6_addr address;
        if (literal.empty() || ::inet_pton(AF_INET6, literal.c_str(), &address) != 1)
            return false;
        pos = close + 1;
    } else {
        std::size_t start = pos;
        while (pos < url.size() && host_char(url[pos]))
            ++pos;
        if (pos == start)
            return false;
    }

    if (pos < url.size() && url[pos] == ':') {
        ++pos;
        std::size_t start = pos;
        unsigned long port = 0;
        // At most five digits are read; a sixth is left for the last test to refuse. So ":65535"
        // passes, ":65536" fails the range and ":123456" stops at the 6.
        while (pos < url.size() && url[pos] >= '0' && url[pos] <= '9' && pos - start < 5) {
            port = port * 10 + static_cast<unsigned long>(url[pos] - '0');
            ++pos;
        }
        if (pos == start || port < 1 || port > 65535)
            return false;
    }
    return pos == url.size() || url[pos] == '/' || url[pos] == '?' || url[pos] == '#';
}

bool LaunchBrowser(std::string_view url)
{
    std::lock_guard<std::mutex> hold(g_lock);
    reap_locked();
    if (!IsLaunchableUrl(url)) {
        platform_log_warning << "refused to open a URL that is not a plain web address: \""
                             << std::string(url.substr(0, 200)) << "\"" << std::endl;
        return false;
    }
    std::string argument = nelvo::to_utf8(nelvo::widen(url));
    char program[] = "xdg-open";
    char* argv[] = {program, argument.data(), nullptr};
    pid_t child = 0;
    // posix_spawnp returns the error number itself, so status, not errno, goes to strerror.
    int status = ::posix_spawnp(&child, program, nullptr, nullptr, argv, environ);
    if (status != 0) {
        platform_log_warning << "xdg-open could not be started: " << std::strerror(status) << std::endl;
        return false;
    }
    g_children.push_back(child);
    return true;
}

void ReapBrowserLaunches()
{
    std::lock_guard<std::mutex> hold(g_lock);
    reap_locked();
}

} // namespace platform

namespace platform {

std::size_t PendingBrowserLaunches()
{
    std::lock_guard<std::mutex> hold(g_lock);
    return g_children.size();
}

} // namespace platform
