#include "nelvo/path.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace nelvo {

bool is_separator(char ch) { return ch == '/' || ch == '\\'; }

bool is_contained_name(std::string_view name)
{
    if (!name.empty() && is_separator(name[0]))
        return false;
    // Data spells separators either way and may repeat them.
    while (!name.empty()) {
        const std::size_t end = name.find_first_of("/\\");
        if (name.substr(0, end) == "..")
            return false;
        if (end == std::string_view::npos)
            break;
        name.remove_prefix(end + 1);
    }
    return true;
}

bool is_path_component(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char ch : name) {
        const auto byte = static_cast<unsigned char>(ch);
        if (is_separator(ch) || byte < 0x20 || byte == 0x7f)
            return false;
    }
    return true;
}

SplitPath split_path(std::string_view path)
{
    SplitPath parts;
    std::size_t slash = path.find_last_of("\\/");
    std::string_view name = path;
    if (slash != std::string_view::npos) {
        parts.folder = path.substr(0, slash);
        name = path.substr(slash + 1);
    }
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        parts.stem = name;
    } else {
        parts.stem = name.substr(0, dot);
        parts.extension = name.substr(dot);
    }
    return parts;
}

bool make_path(PathBuf& out, std::string_view folder, std::string_view stem, std::string_view extension)
{
    PathBuf result;
    if (!result.assign(folder))
        return false;
    if (!folder.empty() && !is_separator(folder.back()) && !result.append("/"))
        return false;
    if (!result.append(stem) || !result.append(extension))
        return false;
    out = result;
    return true;
}

std::string normalize_path(std::string_view path)
{
    std::string out;
    out.reserve(path.size());
    for (char ch : path) {
        if (is_separator(ch)) {
            if (!out.empty() && out.back() == '/')
                continue;
            out += '/';
        } else {
            out += ch;
        }
    }
    if (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

namespace {

bool exists_as_spelt(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

bool same_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// The entry of folder whose name equals name without regard to case; the
// first such entry in listing order when several do. Empty when none does.
std::string match_in_folder(const std::string& folder, std::string_view name)
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return std::string();
    std::string found;
    while (const dirent* entry = readdir(dir)) {
        if (same_ignoring_case(entry->d_name, name)) {
            found = entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

} // namespace

std::string resolve_path(std::string_view path)
{
    std::string exact = normalize_path(path);
    if (exact.empty() || exists_as_spelt(exact))
        return exact;

    std::string built = exact[0] == '/' ? "/" : "";
    bool matching = true;  // false once a component had no match: nothing below it can exist
    std::size_t i = built.size();
    while (i < exact.size()) {
        std::size_t end = exact.find('/', i);
        if (end == std::string::npos)
            end = exact.size();
        std::string component = exact.substr(i, end - i);
        std::string folder = built;
        if (!built.empty() && built.back() != '/')
            built += '/';
        if (matching && component != "." && component != ".." &&
            !exists_as_spelt(built + component)) {
            std::string match = match_in_folder(folder, component);
            if (match.empty())
                matching = false;
            else
                component = match;
        }
        built += component;
        i = end + 1;
    }
    return built;
}

std::size_t current_dir(PathBuf& out)
{
    char buffer[PATH_MAX];
    if (!getcwd(buffer, sizeof buffer) || !out.assign(buffer))
        return 0;
    return out.size();
}

std::size_t temp_dir(PathBuf& out)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = (tmp && *tmp == '/') ? tmp : "/tmp";
    if (dir.back() != '/')
        dir += '/';
    if (!out.assign(dir))
        return 0;
    return out.size();
}

std::size_t module_file_name(PathBuf& out)
{
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer)
        return 0;
    if (!out.assign(std::string_view(buffer, static_cast<std::size_t>(length))))
        return 0;
    return out.size();
}

namespace {

std::string home_folder()
{
    const char* home = std::getenv("HOME");
    if (home && *home == '/')
        return home;
    if (const passwd* entry = getpwuid(getuid()))
        if (entry->pw_dir && *entry->pw_dir == '/')
            return entry->pw_dir;
    return std::string();
}

// The XDG rules: the variable when it holds an absolute path, else the home
// folder followed by the fallback.
std::string xdg_folder(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    std::string folder;
    if (value && *value == '/') {
        folder = value;
    } else {
        std::string home = home_folder();
        if (home.empty())
            return std::string();
        folder = home + "/" + fallback;
    }
    return normalize_path(folder);
}

} // namespace

std::string xdg_data_home() { return xdg_folder("XDG_DATA_HOME", ".local/share"); }
std::string xdg_config_home() { return xdg_folder("XDG_CONFIG_HOME", ".config"); }

std::string special_folder(int folder)
{
    switch (folder) {
    case folder_personal:
        return home_folder();
    case folder_app_data:
    case folder_local_app_data:
        return xdg_data_home();
    default:
        return std::string();
    }
}

std::string app_data_folder() { return special_folder(folder_app_data); }

} // namespace nelvo
