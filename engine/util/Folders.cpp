#include "engine/util/Folders.h"

#include "engine/util/SystemVersion.h"
#include "nelvo/folders.h"
#include "nelvo/path.h"

#include <sys/stat.h>

#include <algorithm>
#include <limits>

namespace Vivra {

namespace {

constexpr mode_t kPrivateFolder = 0700;

std::string SlashPath(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool HasParentStep(const std::string& path)
{
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Process-wide folder state, made on first use so that start-up order does
// not matter.
struct FolderState {
    std::string writable;
    std::string appDataSubfolder;
    std::string appData;
};

FolderState& State()
{
    static FolderState state;
    return state;
}

} // namespace

void MakeFolders(const std::string& path)
{
    if (path.empty())
        return;
    // A final separator makes the last component a folder to create too.
    nelvo::create_directories(path + "/", kPrivateFolder);
}

bool DeleteTree(const std::string& folder)
{
    if (folder.size() < 2)
        return false;
    return nelvo::remove_folder_tree(SlashPath(folder));
}

std::uint32_t GetFileWriteTime(const std::string& path)
{
    struct stat info;
    if (path.empty() || stat(SlashPath(path).c_str(), &info) != 0)
        return 0;
    if (info.st_mtime <= 0)
        return 0;
    if (static_cast<unsigned long long>(info.st_mtime) > std::numeric_limits<std::uint32_t>::max())
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(info.st_mtime);
}

std::string WritableFolder() { return State().writable; }

void SetWritableFolder(const std::string& path)
{
    // Older systems kept generated files in the working folder.
    if (!IsVistaOrLater())
        return;
    std::string folder = path;
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    State().writable = folder;
}

void SetAppDataSubfolder(const std::string& name) { State().appDataSubfolder = name; }

const std::string& AppDataFolder()
{
    FolderState& state = State();
    if (!state.appData.empty() || state.appDataSubfolder.empty())
        return state.appData;
    std::string base = nelvo::app_data_folder();
    std::string sub = SlashPath(state.appDataSubfolder);
    if (base.empty() || HasParentStep(sub))
        return state.appData;
    // The sub-folder brings its own leading separator; take exactly one.
    std::size_t first = sub.find_first_not_of('/');
    std::string folder = base + "/" + (first == std::string::npos ? std::string() : sub.substr(first));
    if (!nelvo::create_directories(folder + "/", kPrivateFolder))
        return state.appData;
    state.appData = folder;
    return state.appData;
}

} // namespace Vivra
