#include "nelvo/entry.h"

#include "nelvo/log.h"
#include "nelvo/path.h"
#include "nelvo/profiler.h"
#include "nelvo/report.h"

#include <unistd.h>

#include <exception>
#include <string>

namespace nelvo {

int run_entry(const std::function<int()>& body)
{
    log_set_levels(level_all, -2147483647);
    ProfileScope scope("Main", false, false);

    PathBuf executable;
    if (module_file_name(executable)) {
        std::string folder(split_path(executable.view()).folder);
        if (folder.empty())
            folder = "/";
        // Everything opened by a relative path is found from there; when the
        // folder cannot be entered the program carries on where it stands.
        if (chdir(folder.c_str()) != 0)
            folder.clear();
    }

    try {
        return body();
    } catch (const std::exception& error) {
        report_error(error, 0, nullptr, nullptr);
        return -1;
    }
}

} // namespace nelvo
