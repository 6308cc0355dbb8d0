/*
 * Rebuilds the process's command line as one string from the null-separated arguments the kernel
 * exposes, unless a test has set a text to answer instead.
 */
#include "platform/command_line.h"

#include <fcntl.h>
#include <unistd.h>

#include <mutex>
#include <optional>

namespace platform {

namespace {

std::mutex g_mutex;
// An optional, so that an empty test text still counts as set.
std::optional<std::string> g_testText;

std::string ReadProcCmdline()
{
    std::string bytes;
    const int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    char chunk[4096];
    for (;;) {
        // Read in chunks until nothing more comes, as files under /proc do not report their size
        // in advance.
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got <= 0)
            break;
        bytes.append(chunk, size_t(got));
    }
    close(fd);
    return bytes;
}

} // namespace

std::string BuildCommandLine(const std::vector<std::string>& arguments)
{
    std::string text;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (i == 0) {
            text += '"' + argument + '"';
            continue;
        }
        text += ' ';
        // Only a space brings quotes, and quotes inside an argument are not escaped. The arguments
        // game, -a and "b c" give "game" -a "b c".
        if (argument.find(' ') != std::string::npos)
            text += '"' + argument + '"';
        else
            text += argument;
    }
    return text;
}

std::string GetCommandLine()
{
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        if (g_testText)
            return *g_testText;
    }
    const std::string bytes = ReadProcCmdline();
    std::vector<std::string> arguments;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\0', start);
        // A last argument without its terminating null runs to the end of the bytes; start then
        // passes the size and the loop ends.
        if (end == std::string::npos)
            end = bytes.size();
        arguments.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return BuildCommandLine(arguments);
}

void SetCommandLineForTesting(const std::string* text)
{
    std::lock_guard<std::mutex> guard(g_mutex);
    if (text)
        g_testText = *text;
    else
        g_testText.reset();
}

} // namespace platform
