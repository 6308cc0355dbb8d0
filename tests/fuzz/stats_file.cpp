// The statistics file on arbitrary bytes: each input is the per-user
// folder's "saves/stats.dat", read into a fresh session as the game reads it
// at start, then written as the game writes it at exit and read again into
// another fresh session, which must write the same bytes. No crash, no
// leak, no out-of-bounds access, no allocation beyond what the input holds.
#include "Core/profiles.h"
#include "Core/session.h"
#include "engine/util/Folders.h"
#include "fuzz_files.h"
#include "gui/stats_file.h"
#include "nelvo/io/stream.h"
#include "support/levels_folder.h"

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using nelvo::brannoc::core::SingleSession;

nelvo::brannoc::core::ProfilesList& profiles()
{
    static nelvo::brannoc::core::ProfilesList* made = [] {
        const std::string& folder = fuzz_files::private_folder("stats-file-fuzz");
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        Vivra::SetAppDataSubfolder("\\Varnholt\\Brannoc\\");
        static testing_support::LevelsFolder levels(testing_support::LevelsFolder::fixture());
        auto* list = new nelvo::brannoc::core::ProfilesList;
        list->open(folder + "/profiles.dat");
        std::filesystem::create_directories(Vivra::AppDataFolder() + "saves");
        return list;
    }();
    return *made;
}

std::string read_all(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh session reads path, then writes it back; the bytes written.
std::string round(const std::string& path)
{
    SingleSession session(&profiles());
    nelvo::brannoc::load_stats_file(path, session);
    nelvo::brannoc::save_stats_file(path, [&session](nelvo::io::OStream& out) { session.save_stats(out); });
    return read_all(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    profiles();
    const std::string path = Vivra::AppDataFolder() + "saves/stats.dat";
    fuzz_files::write_file(path, data, size);
    const std::string first = round(path);
    if (round(path) != first)
        std::abort();
    return 0;
}
