#pragma once
// Opens every logging level and points the default log stream at a file of
// the test's own for the life of the object; reading answers what was logged.
#include "nelvo/log.h"

#include <fstream>
#include <sstream>
#include <string>

namespace testing_support {

class LogCapture {
public:
    explicit LogCapture(std::string path) : m_path(std::move(path))
    {
        nelvo::redirect_default_log_for_testing(m_path.c_str());
        open_all();
    }
    ~LogCapture()
    {
        nelvo::log_set_levels(nelvo::level_all, -2147483647);
        nelvo::LogSettings::propagate(nelvo::LogSettings::defaults(), true);
        nelvo::redirect_default_log_for_testing(nullptr);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Every table lets everything pass again.
    static void open_all()
    {
        nelvo::LogSettings::gate().raise(nelvo::level_all, 2147483647);
        nelvo::LogSettings::defaults().raise(nelvo::level_all, 2147483647);
        nelvo::LogSettings::propagate(nelvo::LogSettings::defaults(), true);
    }

    std::string text() const
    {
        std::ifstream in(m_path, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // How often needle stands in what was logged.
    std::size_t count(const std::string& needle) const
    {
        const std::string all = text();
        std::size_t found = 0;
        for (std::size_t at = all.find(needle); at != std::string::npos; at = all.find(needle, at + 1))
            ++found;
        return found;
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace testing_support
