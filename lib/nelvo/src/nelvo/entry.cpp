#include "nelvo/entry.h"

#include "nelvo/demangle.h"
#include "nelvo/log.h"
#include "nelvo/path.h"
#include "nelvo/profiler.h"

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>
#include <typeinfo>

namespace nelvo {

namespace {

// Shows an error that ended the program: its type and its message.
void show_fatal_error(const std::exception& error)
{
    std::string caption = class_caption(typeid(error));
    std::fprintf(stderr, "%s\n%s\n", caption.c_str(), error.what());
    std::fflush(stderr);
}

} // namespace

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
        show_fatal_error(error);
        return -1;
    }
}

} // namespace nelvo
