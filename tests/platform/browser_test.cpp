// Web pages open through xdg-open with the URL as its one argument, and only
// plain http(s) addresses get that far. A fake xdg-open first on PATH records
// what it was given.
#include "platform/browser.h"

#include "support/env_guard.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace browser_test {

namespace {

using testing_support::EnvGuard;
using testing_support::path_exists;
using testing_support::read_bytes;
using testing_support::TempDir;

class BrowserTest : public testing::Test {
protected:
    BrowserTest()
    {
        // Two openers may run at once: each builds its whole record first and
        // appends it in one write, so the records never interleave.
        std::string script = "#!/bin/sh\nr=\"count=$#\"\nfor a in \"$@\"; do r=\"$r\n<$a>\"; done\nprintf '%s\\n' \"$r\" >> '" +
                             log() + "'\n";
        testing_support::write_bytes(m_bin / "xdg-open", script);
        chmod((m_bin / "xdg-open").c_str(), 0755);
        const char* path = std::getenv("PATH");
        m_env.set("PATH", m_bin.path() + ":" + (path ? path : "/usr/bin:/bin"));
    }
    std::string log() const { return m_bin / "calls.txt"; }

    // Waits until every opener has ended and was reaped. The bound is only a
    // guard against a hang: a loaded machine under the sanitizers can take
    // seconds to start a shell.
    static void wait_for_openers()
    {
        for (int i = 0; i < 12000 && platform::PendingBrowserLaunches() > 0; ++i) {
            platform::ReapBrowserLaunches();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    TempDir m_bin;
    EnvGuard m_env;
};

TEST_F(BrowserTest, PlainWebAddressesOpenAsOneArgument)
{
    ASSERT_TRUE(platform::LaunchBrowser("http://example.org/a?b=1"));
    ASSERT_TRUE(platform::LaunchBrowser("HTTPS://[::1]:8080/"));
    wait_for_openers();
    EXPECT_EQ(platform::PendingBrowserLaunches(), 0u);
    std::string calls = read_bytes(log());
    EXPECT_NE(calls.find("count=1\n<http://example.org/a?b=1>\n"), std::string::npos) << calls;
    EXPECT_NE(calls.find("count=1\n<HTTPS://[::1]:8080/>\n"), std::string::npos) << calls;
    // No child of ours is left, not even a zombie.
    int status;
    errno = 0;
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(BrowserTest, AnythingElseIsRefusedAndNothingRuns)
{
    const std::string refused[] = {
        "file:///etc/passwd",
        "javascript:x",
        "http://a b",
        "http://host/\n",
        "http://example.org/" + std::string(3000 - 19, 'a'),
        "ftp://example.org/",
        "http://",
        "http:///path",
        "http://user@host/",
        "http://host:0/",
        "http://host:65536/",
        "http://host:/",
        "http://host:80x/",
        "http://[zz::1]/",
        "http://[::1/",
        "http://host/\x7f",
        "http://host/\t",
        "http://host/\xA0",
        " http://host/",
        "-http://host/",
    };
    for (const std::string& url : refused) {
        EXPECT_FALSE(platform::IsLaunchableUrl(url)) << url;
        EXPECT_FALSE(platform::LaunchBrowser(url)) << url;
    }
    EXPECT_EQ(platform::PendingBrowserLaunches(), 0u);
    EXPECT_FALSE(path_exists(log())) << "the opener never ran";
}

TEST(BrowserUrl, PlainAddressesAreAccepted)
{
    const char* accepted[] = {
        "http://example.org",
        "https://www.example.org/path/page.html?x=1&y=2#top",
        "http://a-b.example:443",
        "http://[2001:db8::1]/",
        "http://host?q",
        "http://host#f",
        "http://host:65535/",
        "https://example.org/" ,
    };
    for (const char* url : accepted)
        EXPECT_TRUE(platform::IsLaunchableUrl(url)) << url;
    EXPECT_TRUE(platform::IsLaunchableUrl("http://example.org/" + std::string(2048 - 19, 'a')));
    EXPECT_FALSE(platform::IsLaunchableUrl("http://example.org/" + std::string(2049 - 19, 'a')));
}

} // namespace

} // namespace browser_test
