/*
 * Handles folders and files by path through POSIX calls, with failure reported in the return
 * value. move_file has create_directories make the target's folders before it renames, and
 * remove_folder_tree calls itself for each subfolder that a Directory listing shows. Directory is
 * a cursor over one open folder: the constructor splits the pattern and steps to the first match,
 * and advance() reads on until an entry passes both the wildcard and the filter. Its iterators
 * hold just a pointer to the Directory, so they share one current entry, which ++ overwrites.
 */
#include "nelvo/folders.h"

#include "nelvo/path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace nelvo {

namespace {

// PATH_MAX counts the closing zero, so a path of exactly that length is already too long.
bool path_fits(std::string_view path) { return path.size() < PATH_MAX; }

std::string trimmed_folder(std::string_view folder)
{
    std::string name(folder);
    // "saves//" becomes "saves". The last character always stays, so "/" remains "/" for the
    // caller to refuse.
    while (name.size() > 1 && is_separator(name.back()))
        name.pop_back();
    return name;
}

// Works on ASCII alone, whatever the locale: 'A' (0x41) becomes 'a' (0x61), and the bytes of UTF-8
// letters pass unchanged.
char ascii_lower(char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch + 0x20) : ch; }

} // namespace

bool create_directories(std::string_view path, mode_t mode)
{
    if (!path_fits(path))
        return false;
    std::string_view folder_part = split_path(path).folder;

    // Grows by one component per round: for the folder part "saves/slot1" it is "saves", then
    // "saves/slot1", so each parent exists before its child is made.
    std::string built;
    std::size_t i = 0;
    if (!folder_part.empty() && is_separator(folder_part[0]))
        built = "/";
    while (i < folder_part.size()) {
        while (i < folder_part.size() && is_separator(folder_part[i]))
            ++i;
        std::size_t start = i;
        while (i < folder_part.size() && !is_separator(folder_part[i]))
            ++i;
        std::string_view component = folder_part.substr(start, i - start);
        // Happens when the folder part ends in separators.
        if (component.empty())
            continue;
        if (!built.empty() && built.back() != '/')
            built += '/';
        built += component;
        // These stay in the path being built but are never made themselves.
        if (component == "." || component == "..")
            continue;
        struct stat info;
        if (stat(built.c_str(), &info) == 0)
            continue;
        // Another process may make the folder between the stat and this call; EEXIST is therefore
        // no failure.
        if (mkdir(built.c_str(), mode) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

bool remove_folder_tree(std::string_view folder)
{
    // Trailing separators must go before the lstat below, because "link/" would be resolved to the
    // folder behind the link.
    std::string name = trimmed_folder(folder);
    if (name.empty() || name == "/" || !path_fits(name))
        return false;
    struct stat info;
    if (lstat(name.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    // Entries cannot be removed from a folder we may not write.
    if ((info.st_mode & S_IRWXU) != S_IRWXU)
        chmod(name.c_str(), info.st_mode | S_IRWXU);

    // One entry that cannot be removed does not stop the rest; it only makes the final answer
    // false. The block closes the listing before the rmdir.
    bool all_deleted = true;
    {
        Directory listing(name + "/*.*", list_all);
        if (!listing.is_open())
            return false;
        for (const Directory::Entry& entry : listing) {
            if (entry.name() == "." || entry.name() == "..")
                continue;
            std::string full = name + "/" + entry.name();
            // A link to a folder also counts as a folder in the listing; the second test sends it
            // to unlink, so the tree behind it is not entered.
            if (entry.is_folder() && !entry.is_symlink()) {
                if (!remove_folder_tree(full))
                    all_deleted = false;
            } else if (unlink(full.c_str()) != 0) {
                all_deleted = false;
            }
        }
    }
    return all_deleted && rmdir(name.c_str()) == 0;
}

bool delete_file(std::string_view path)
{
    return path_fits(path) && unlink(std::string(path).c_str()) == 0;
}

bool file_exists(std::string_view path)
{
    struct stat info;
    // Follows links, so a dangling link does not exist here, while a folder does.
    return path_fits(path) && stat(std::string(path).c_str(), &info) == 0;
}

bool move_file(std::string_view source, std::string_view target)
{
    if (!path_fits(source) || !path_fits(target) || !create_directories(target))
        return false;
    std::string to(target);
    struct stat info;
    // rename would silently replace an existing file. lstat makes a dangling link count as an
    // occupied target too.
    if (lstat(to.c_str(), &info) == 0)
        return false;
    return std::rename(std::string(source).c_str(), to.c_str()) == 0;
}

bool replace_file(std::string_view source, std::string_view target)
{
    if (!path_fits(source) || !path_fits(target))
        return false;
    return std::rename(std::string(source).c_str(), std::string(target).c_str()) == 0;
}

bool wildcard_match(std::string_view pattern, std::string_view name)
{
    // Without this shortcut "*.*" would demand a dot and miss names such as "README".
    if (pattern == "*.*" || pattern == "*")
        return true;
    // Iterative match with one remembered star: linear in practice.
    std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || ascii_lower(pattern[p]) == ascii_lower(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // The star first stands for an empty run; resume marks the place in the name from
            // which it can grow.
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            // On a mismatch the star swallows one more character and the rest of the pattern
            // starts over. With "a*bc" and "abbc", 'c' fails at index 2, resume becomes 2, and
            // "bc" then matches the end.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // Stars left over match an empty run, so "save*" accepts "save".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::string Directory::Entry::full_path() const
{
    PathBuf path;
    // A path that cannot be built gives an empty string.
    if (!make_path(path, m_folder, m_name, std::string_view()))
        return std::string();
    return path.str();
}

Directory::Directory(std::string_view pattern, unsigned filter) : m_filter(filter)
{
    std::size_t slash = pattern.find_last_of("\\/");
    if (slash == std::string_view::npos) {
        m_pattern = std::string(pattern);
    } else {
        m_folder = normalize_path(pattern.substr(0, slash + 1));
        m_pattern = std::string(pattern.substr(slash + 1));
    }
    // The folder is the same for every entry, so it is set once and advance() leaves it alone.
    m_entry.m_folder = m_folder;
    std::string open_name = m_folder.empty() ? std::string(".") : m_folder;
    if (!path_fits(open_name))
        return;
    m_handle = opendir(open_name.c_str());
    if (m_handle)
        advance();
}

Directory::~Directory()
{
    if (m_handle)
        closedir(static_cast<DIR*>(m_handle));
}

void Directory::advance()
{
    // Cleared first, so that running out of entries leaves every iterator equal to end().
    m_at_entry = false;
    if (!m_handle)
        return;
    while (dirent* found = readdir(static_cast<DIR*>(m_handle))) {
        std::string_view name(found->d_name);
        if (!wildcard_match(m_pattern, name))
            continue;
        std::string full = m_folder.empty() ? std::string(name)
                         : m_folder == "/" ? "/" + std::string(name)
                                           : m_folder + "/" + std::string(name);
        struct stat link_info;
        if (lstat(full.c_str(), &link_info) != 0)
            continue;  // vanished while we listed
        bool symlink = S_ISLNK(link_info.st_mode);
        struct stat info = link_info;
        // Type and permissions come from what a link leads to, while m_symlink remembers that it
        // was a link.
        if (symlink && stat(full.c_str(), &info) != 0)
            info = link_info;  // a dangling link lists as a plain entry

        unsigned attributes = 0;
        if (S_ISDIR(info.st_mode))
            attributes |= attr_folder;
        else if (S_ISREG(info.st_mode))
            attributes |= attr_archive;
        else if (!symlink)
            attributes |= attr_system;
        if (!(info.st_mode & S_IWUSR))
            attributes |= attr_read_only;
        // A leading dot hides a name, except for "." (too short for the size test) and "..".
        if (name.size() > 1 && name[0] == '.' && name != "..")
            attributes |= attr_hidden;

        bool folder = (attributes & attr_folder) != 0;
        // An entry passes when the flag for its own kind is set: with list_files alone, folders
        // are skipped and everything else stays.
        if (!((m_filter & list_folders) && folder) && !((m_filter & list_files) && !folder))
            continue;
        m_entry.m_name = std::string(name);
        m_entry.m_attributes = attributes;
        m_entry.m_symlink = symlink;
        m_at_entry = true;
        return;
    }
}

Directory::iterator& Directory::iterator::operator++()
{
    if (m_owner)
        m_owner->advance();
    return *this;
}

} // namespace nelvo
