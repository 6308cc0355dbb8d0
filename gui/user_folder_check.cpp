#include "gui/user_folder_check.h"

#include "nelvo/log.h"

#include <sys/stat.h>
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

// Why folder cannot be made: the first of its parents that is no folder, or
// the error of the first one missing that its parent cannot take.
std::string why_not_made(const std::string& folder)
{
    for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string part = folder.substr(0, end);
        struct stat info;
        if (::stat(part.c_str(), &info) != 0) {
            if (errno != ENOENT)
                return std::strerror(errno);
            const std::string parent = part.substr(0, part.rfind('/') + 1);
            return ::access(parent.c_str(), W_OK) != 0 ? std::strerror(errno) : "it could not be made";
        }
        if (!S_ISDIR(info.st_mode))
            return "'" + part + "' is not a folder";
        if (end == std::string::npos)
            return "it could not be made";
    }
}

std::string problem_of(const std::string& folder, const std::string& wanted)
{
    if (folder.empty() && wanted.empty())
        return "There is no per-user data folder (neither XDG_DATA_HOME nor the home folder is known): the "
               "players' records are not saved";
    if (folder.empty())
        return "The per-user data folder '" + wanted + "' cannot be made (" + why_not_made(wanted) +
               "): the players' records are not saved";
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

std::string report_user_folder(const std::string& folder, const std::string& wanted)
{
    std::string problem = problem_of(folder, wanted);
    if (!problem.empty())
        nelvo::log_warning << problem << std::endl;
    return problem;
}

} // namespace nelvo::brannoc::gui
