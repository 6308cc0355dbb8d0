#pragma once
// Pieces of path texts and the resolution of a relative path against a base
// folder. Both '\' and '/' separate components; where a result needs a
// separator of its own the rules below say which.
#include <string>

namespace Vivra {

// The text after the last separator; the whole path when there is none.
std::string GetFileNameFromPath(const std::string& path);

// The text after the last separator; with dropExtension, and a '.' after that
// separator, only the text up to the last '.'.
std::string PathFilePart(const std::string& path, bool dropExtension);

// The text before the last separator, with it when keepSeparator is set;
// empty when there is no separator.
std::string PathFolderPart(const std::string& path, bool keepSeparator);

// One trailing separator removed.
std::string RemoveTrailingSlash(const std::string& path);

// An empty path, or one ending in a separator, stays as it is; otherwise '\'
// (backslash) or '/' is appended.
std::string AddTrailingSlash(const std::string& path, bool backslash);

// Resolves relative against base with the Windows rules the data was written
// for: a relative path with a drive letter ("D:...") stands alone; otherwise
// its leading components are applied to base one by one (".." climbs, but
// never above a root such as "C:\" or "/"; "." stays), the drive of base is
// kept, and the result uses '\' when either path has one, else '/'. Turning
// the result into a file-system path is the file layer's job.
std::string CombinePath(const std::string& relative, const std::string& base);

} // namespace Vivra
