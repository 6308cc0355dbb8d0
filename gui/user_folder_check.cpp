#include "gui/user_folder_check.h"

#include "nelvo/log.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>

namespace nelvo::brannoc::gui {

namespace {

// Less than this much room is as good as none: a profiles file with a few
// players' campaigns, the statistics and an autosave take about that.
constexpr unsigned long long nearly_full_bytes = 1024 * 1024;

std::string current_folder()
{
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
}

std::string problem_of(const std::string& folder)
{
    if (folder.empty())
        return "There is no per-user data folder: the players' records are written below '" + current_folder() +
               "'";
    // The folders the records go to may have been made read-only on their own.
    for (const std::string& place : {folder, folder + "saves", folder + "config"}) {
        if (::access(place.c_str(), F_OK) == 0 && ::access(place.c_str(), W_OK) != 0) {
            const int error = errno;
            return "The per-user data folder '" + place + "' cannot be written (" + std::strerror(error) +
                   "): the players' records are not saved";
        }
    }
    struct statvfs disk;
    if (::statvfs(folder.c_str(), &disk) == 0 &&
        static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize < nearly_full_bytes)
        return "The disk of the per-user data folder '" + folder +
               "' is full: the players' records may not be saved";
    return std::string();
}

} // namespace

std::string report_user_folder(const std::string& folder)
{
    std::string problem = problem_of(folder);
    if (!problem.empty())
        nelvo::log_warning << problem << std::endl;
    return problem;
}

} // namespace nelvo::brannoc::gui
