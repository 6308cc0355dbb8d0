#pragma once
// The file side of the fuzz targets that read a game file from disk: logging
// closed, a private folder (removed at exit) in /dev/shm, or beside the
// program where that is missing, and each input written there as a file.
//
//     static const std::string& folder = fuzz_files::private_folder("profiles-fuzz");
//     fuzz_files::write_file(folder + "/profiles.dat", data, size);
#include "nelvo/log.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz_files {

inline std::string& folder_of_run()
{
    static std::string folder;
    return folder;
}

inline void remove_folder_of_run()
{
    std::filesystem::remove_all(folder_of_run());
}

// Made on the first call as "<base>/<prefix>-XXXXXX"; later
// calls answer the same folder.
inline const std::string& private_folder(const char* prefix)
{
    std::string& folder = folder_of_run();
    if (!folder.empty())
        return folder;
    nelvo::log_set_levels(nelvo::level_all, -2147483647);
    // In memory where the system offers it: a target writes each input and
    // may save it again, and every save is synced to disk, which on a disk
    // made the syncs most of a run (a fixed run count took five times as
    // long) without being any part of what the targets check.
    std::error_code error;
    std::string base = "/dev/shm";
    if (!std::filesystem::is_directory(base, error) || access(base.c_str(), W_OK) != 0)
        base = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    std::string pattern = base + "/" + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        std::abort();
    folder = pattern;
    std::atexit(remove_folder_of_run);
    return folder;
}

// The input as the whole content of path; any failure ends the run.
inline void write_file(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    if (size && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);
}

} // namespace fuzz_files
