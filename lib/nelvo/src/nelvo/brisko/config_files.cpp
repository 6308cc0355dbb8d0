#include "nelvo/brisko/config_files.h"

#include "nelvo/brisko/config.h"
#include "nelvo/brisko/damaged_copy.h"
#include "nelvo/folders.h"
#include "nelvo/log.h"
#include "nelvo/path.h"

namespace nelvo::brisko {

namespace {

// A file that broke off halfway is the player's own settings as they were:
// before the tree read from it is written back over it, the file is copied
// to "<path>.damaged". Answers whether path may be written; while no copy
// can be made it may not, and the next save tries again.
bool keep_damaged_aside(Config& tree, const std::string& path)
{
    if (!tree.damaged() || tree.file_name() != path)
        return true;
    if (!keep_damaged_copy(path, log_warning, {}, "", "what was read before the damage is used"))
        return false;
    tree.forget_damage();
    return true;
}

// The user's folders are private to the user; the application's are not.
void save_with_folders(Config& tree, const std::string& path, mode_t mode)
{
    if (!keep_damaged_aside(tree, path))
        return;
    if (!create_directories(resolve_path(path), mode) || !tree.save(path))
        log_warning << "Cannot save configuration file '" << path << "'" << std::endl;
}

} // namespace

void load_config_files(const std::string& app_path, const std::string& user_path,
                       const std::string& fallback_user_path)
{
    Config& app = app_config();
    if (!app.load(app_path))
        log_info << "Cannot load application configuration file" << std::endl;
    if (app.load_values())
        save_with_folders(app, app_path, 0777);

    Config& user = user_config();
    if (!user.load(user_path) && !user.load(fallback_user_path))
        log_info << "Cannot load user configuration file" << std::endl;
    user.load_values();
    save_with_folders(user, user_path, 0700);
}

bool save_user_config_file(const std::string& user_path)
{
    if (!keep_damaged_aside(user_config(), user_path))
        return false;
    if (!user_config().save(user_path)) {
        log_warning << "Cannot save configuration file '" << user_path << "'" << std::endl;
        return false;
    }
    return true;
}

} // namespace nelvo::brisko
