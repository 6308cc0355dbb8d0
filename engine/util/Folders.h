#pragma once
// Creating and removing folders, file times, and the two process-wide folders
// that generated files go to: the writable folder and the per-user
// application-data folder.
//
// Paths may be spelt with '\' as well as '/'.
#include <cstdint>
#include <string>

namespace Vivra {

// Creates every folder of path, the last component included, with mode 0700.
// Errors are ignored: callers find out when they open files there.
void MakeFolders(const std::string& path);

// Removes folder with everything in it. Symbolic links inside are removed as
// links, never followed; a link given as the folder itself is refused, as is a
// name shorter than 2 characters. True when every entry and the folder went.
bool DeleteTree(const std::string& folder);

// The file's modification time in seconds since 1970-01-01 00:00 UTC; 0 when
// the file does not exist.
std::uint32_t GetFileWriteTime(const std::string& path);

// The folder for generated files (screenshots, dumps, demos, the sound
// cache); empty, meaning the working folder, until it is set.
std::string WritableFolder();
// Sets it; a path that does not end in a separator gets '/'.
void SetWritableFolder(const std::string& path);

// The sub-folder of the per-user data folder that AppDataFolder names, such as
// "\Co\Prod\". Only a call before AppDataFolder first succeeds counts.
void SetAppDataSubfolder(const std::string& name);

// The per-user data folder followed by the sub-folder, joined by
// nelvo::user_data_folder (the rule of nelvo::product_data_folder, so the
// sub-folder "\Varnholt\Brannoc\" gives that folder), ending in '/', created
// with mode 0700. Once found it never changes. Empty while the sub-folder is
// empty or has a ".." component, or the folder cannot be made. It does not
// wait for the application: here the folder needs no window. Safe from any
// thread; answers a copy.
std::string AppDataFolder();

// Tests: forgets the sub-folder and the folder found, so that each test
// starts as the process does.
void ResetAppDataFolderForTesting();

} // namespace Vivra
