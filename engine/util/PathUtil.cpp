// Path pieces and the resolution of a relative path against a base folder.
#include "engine/util/PathUtil.h"

namespace Vivra {

namespace {

bool IsPathSeparator(char ch) { return ch == '\\' || ch == '/'; }

std::size_t LastSeparator(const std::string& path) { return path.find_last_of("\\/"); }

} // namespace

std::string GetFileNameFromPath(const std::string& path)
{
    std::size_t separator = LastSeparator(path);
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

// The dot is searched in the file name alone, so one in a folder name does not count. ".cfg" with
// dropExtension gives an empty text.
std::string PathFilePart(const std::string& path, bool dropExtension)
{
    std::string name = GetFileNameFromPath(path);
    if (dropExtension) {
        std::size_t dot = name.rfind('.');
        if (dot != std::string::npos)
            name.erase(dot);
    }
    return name;
}

std::string PathFolderPart(const std::string& path, bool keepSeparator)
{
    std::size_t separator = LastSeparator(path);
    if (separator == std::string::npos)
        return std::string();
    return path.substr(0, keepSeparator ? separator + 1 : separator);
}

// A root loses its separator too: "/" becomes empty and "C:\" becomes "C:".
std::string RemoveTrailingSlash(const std::string& path)
{
    if (!path.empty() && IsPathSeparator(path.back()))
        return path.substr(0, path.size() - 1);
    return path;
}

std::string AddTrailingSlash(const std::string& path, bool backslash)
{
    if (path.empty() || IsPathSeparator(path.back()))
        return path;
    return path + (backslash ? '\\' : '/');
}

// Example: "..\tex\a.png" against "C:\data\maps" sets the drive "C:" aside and starts from
// "\data\maps\". The ".." leaves "\data\", "tex" makes it "\data\tex\", and the result is
// "C:\data\tex\a.png".
std::string CombinePath(const std::string& relative, const std::string& base_folder)
{
    // Returned before any separator is unified, so such a path comes back exactly as given.
    if (relative.size() >= 2 && relative[1] == ':')
        return relative;

    bool backslash = relative.find('\\') != std::string::npos ||
                     base_folder.find('\\') != std::string::npos;
    char separator = backslash ? '\\' : '/';
    char other = backslash ? '/' : '\\';

    std::string drive;
    std::string base = base_folder;
    if (base.size() >= 2 && base[1] == ':') {
        drive = base.substr(0, 2);
        base.erase(0, 2);
    }
    // The loop below relies on base being empty or ending in a separator. An empty base gets none,
    // since that would turn a relative result into a rooted one.
    if (!base.empty() && !IsPathSeparator(base.back()))
        base += separator;

    std::string rest = relative;
    // A relative base can be climbed away completely. The loop then stops and what is left of the
    // path is kept: "../../x" against "data" gives "../x".
    while (!base.empty()) {
        std::size_t end = rest.find_first_of("\\/");
        // The last piece has no separator after it and is appended as it stands, without being
        // interpreted.
        if (end == std::string::npos)
            break;
        std::string component = rest.substr(0, end);
        rest.erase(0, end + 1);
        if (component == "..") {
            // Nothing climbs above the root: a base of separators only stays.
            if (base.find_first_not_of("\\/") == std::string::npos)
                continue;
            // base ends in a separator: its last component lies before that.
            std::size_t previous = base.size() >= 2 ? base.find_last_of("\\/", base.size() - 2)
                                                    : std::string::npos;
            // In "\data\maps\" the search finds the separator at 5, so the last component starts
            // at 6.
            std::size_t start = previous == std::string::npos ? 0 : previous + 1;
            // A base already ending in ".." has no folder name to remove, so climbing adds another
            // "..".
            if (base.compare(start, base.size() - 1 - start, "..") == 0) {
                base += "..";
                base += separator;
            } else {
                base.erase(start);
            }
        } else if (component.empty()) {
            base += separator;
        } else if (component != ".") {
            base += component;
            base += separator;
        }
    }

    // Both inputs may mix separators, so the joined text is unified at the end.
    std::string result = drive + base + rest;
    for (char& ch : result)
        if (ch == other)
            ch = separator;
    return result;
}

} // namespace Vivra
