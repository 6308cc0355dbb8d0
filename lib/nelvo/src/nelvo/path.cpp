#include "nelvo/path.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace nelvo {

bool is_separator(char ch) { return ch == '/' || ch == '\\'; }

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
