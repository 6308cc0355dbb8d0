// The program's base folders and the skin-folder variant of data paths.
#include "nelvo/brisko/path_manager.h"

#include "nelvo/codepage.h"
#include "nelvo/folders.h"
#include "nelvo/log.h"
#include "nelvo/path.h"

namespace nelvo::brisko {

namespace {

Logger path_manager_log("BriskoWrapper.PathManager", level_info);

struct Paths {
    std::string process;
    std::string user;
    std::string product;
    std::string postfix;
    std::string test_exe;
    std::string skin_folder;
};

Paths& paths()
{
    static Paths instance;
    return instance;
}

std::string executable_file()
{
    // A file name set by reset_for_testing takes the place of the real executable.
    if (!paths().test_exe.empty())
        return paths().test_exe;
    PathBuf exe;
    return module_file_name(exe) ? exe.str() : std::string();
}

void compute_paths()
{
    Paths& p = paths();
    // A non-empty process path marks the work as done, which is why a later postfix does not move
    // the folders.
    if (!p.process.empty())
        return;
    std::string exe = executable_file();
    // "/opt/game/run" gives "/opt/game/". Without a "/" the search gives npos, which wraps to 0
    // when 1 is added, so the path is empty.
    p.process = exe.substr(0, exe.rfind('/') + 1);
    p.user = app_data_folder() + "/";
    if (!p.postfix.empty()) {
        // The final "/" is added only where it is missing, so the postfixes "Game" and "Game/"
        // name the same folder.
        p.product = p.user + p.postfix;
        if (p.product.back() != '/')
            p.product += '/';
        // The product folder holds the user's settings and layouts: theirs alone.
        create_directories(p.product, 0700);
    }
    path_manager_log << "Postfix: " << p.postfix << std::endl;
    path_manager_log << "Process path: " << p.process << std::endl;
    path_manager_log << "System's user path: " << p.user << std::endl;
    path_manager_log << "System's product path: " << p.product << std::endl;
}

} // namespace

void PathManager::set_postfix(const std::string& postfix)
{
    paths().postfix = postfix;
    compute_paths();
}

std::string PathManager::user_path(const std::string& relative)
{
    compute_paths();
    const Paths& p = paths();
    return (p.product.empty() ? p.process : p.product) + relative;
}

std::string PathManager::product_path()
{
    compute_paths();
    return paths().product;
}

std::string PathManager::process_path()
{
    compute_paths();
    return paths().process;
}

std::string PathManager::resolve_data_path(const std::string& path)
{
    // With the skin folder "fr", "data/Img/A.png" becomes "data/fr/img/a.png". For an executable
    // in "/srv/data/game/", the path "/srv/data/game/data/a.png" is searched from position 9, just
    // after the first "data"; the match at 15 gives "data/fr/a.png". The folder before the match
    // is dropped, so the result is relative.
    static const std::string prefix = "data";
    const std::string lower = to_lower(std::string_view(path));
    std::size_t found = std::string::npos;
    if (lower.compare(0, prefix.size(), prefix) == 0) {
        found = 0;
    } else {
        // An absolute path repeats the executable's folder, which may itself
        // hold "data": the search starts after its last occurrence there.
        const std::string process = to_lower(std::string_view(paths().process));
        std::size_t p = process.rfind(prefix);
        found = lower.find(prefix, p == std::string::npos ? 0 : p + prefix.size());
    }
    if (found == std::string::npos)
        return path;
    return prefix + "/" + paths().skin_folder + lower.substr(found + prefix.size());
}

void PathManager::reset_for_testing(const std::string& exe)
{
    // The skin folder is carried over by hand, since assigning a fresh Paths empties each field.
    std::string skin = paths().skin_folder;
    paths() = Paths{};
    paths().test_exe = exe;
    paths().skin_folder = skin;
}

void set_skin_folder(const char* folder)
{
    // Null counts as no skin folder; a string must not be built from a null pointer.
    paths().skin_folder = folder ? folder : "";
}

const std::string& skin_folder()
{
    // The reference is to the stored text itself, so it shows later changes; copy it to keep the
    // present value.
    return paths().skin_folder;
}

} // namespace nelvo::brisko
