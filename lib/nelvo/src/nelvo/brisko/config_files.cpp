#include "nelvo/brisko/config_files.h"

#include "nelvo/brisko/config.h"
#include "nelvo/folders.h"
#include "nelvo/log.h"
#include "nelvo/path.h"

namespace nelvo::brisko {

namespace {

// The user's folders are private to the user; the application's are not.
void save_with_folders(const Config& tree, const std::string& path, mode_t mode)
{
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

void save_user_config_file(const std::string& user_path)
{
    if (!user_config().save(user_path))
        log_warning << "Cannot save configuration file '" << user_path << "'" << std::endl;
}

} // namespace nelvo::brisko
