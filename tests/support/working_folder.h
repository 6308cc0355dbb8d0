#pragma once

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace testing_support {

// Makes a folder the working folder until the end of the scope. Throws when
// the folder cannot be entered; a test that could not go back would leave the
// next test in the wrong place, so that aborts.
class ScopedWorkingFolder {
public:
    explicit ScopedWorkingFolder(const std::filesystem::path& folder) : m_previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~ScopedWorkingFolder()
    {
        std::error_code error;
        std::filesystem::current_path(m_previous, error);
        if (error)
            std::abort();
    }
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

private:
    std::filesystem::path m_previous;
};

} // namespace testing_support
