// Folder creation and removal, file times, and the writable and per-user
// data folders.
#include "engine/util/Folders.h"

#include "engine/util/SystemVersion.h"
#include "nelvo/folders.h"
#include "nelvo/path.h"
#include "nelvo/product.h"

#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <mutex>

namespace Vivra {

namespace {

constexpr mode_t kPrivateFolder = 0700;

std::string SlashPath(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Process-wide folder state, made on first use so that start-up order does
// not matter. The loading thread reads it while the main thread may set it:
// every access holds the lock and hands out copies.
struct FolderState {
    std::mutex lock;
    std::string writable;
    std::string appDataSubfolder;
    std::string appData;
};

FolderState& TheFolderState()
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

std::string WritableFolder()
{
    FolderState& state = TheFolderState();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.writable;
}

void SetWritableFolder(const std::string& path)
{
    // Older systems kept generated files in the working folder.
    if (!IsVistaOrLater())
        return;
    std::string folder = path;
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    FolderState& state = TheFolderState();
    std::lock_guard<std::mutex> hold(state.lock);
    state.writable = folder;
}

void SetAppDataSubfolder(const std::string& name)
{
    FolderState& state = TheFolderState();
    std::lock_guard<std::mutex> hold(state.lock);
    state.appDataSubfolder = name;
}

std::string AppDataFolder()
{
    FolderState& state = TheFolderState();
    std::lock_guard<std::mutex> hold(state.lock);
    if (!state.appData.empty() || state.appDataSubfolder.empty())
        return state.appData;
    // The same rule that makes nelvo::product_data_folder(): the sub-folder
    // "\Varnholt\Brannoc\" names exactly that folder.
    std::string folder = nelvo::user_data_folder(state.appDataSubfolder);
    if (folder.empty() || !nelvo::create_directories(folder + "/", kPrivateFolder))
        return state.appData;
    state.appData = folder + "/";
    return state.appData;
}

void ResetAppDataFolderForTesting()
{
    FolderState& state = TheFolderState();
    std::lock_guard<std::mutex> hold(state.lock);
    state.appDataSubfolder.clear();
    state.appData.clear();
}

} // namespace Vivra
