// The profiles file over arbitrary bytes: each input is written to a file in
// a private folder beside this program and opened as the game opens it. Every
// profile read is walked (name, property keys, campaign progress); the list
// is then saved to a second file, which must read back as the same list.
#include "Core/campaign_player.h"
#include "Core/profiles.h"
#include "nelvo/log.h"
#include "tests/support/test_profile_property.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using nelvo::brannoc::core::Profile;
using nelvo::brannoc::core::ProfilesList;

struct Walked {
    std::vector<std::string> names;
    std::vector<std::string> keys;
    std::vector<std::string> save_ids;

    bool operator==(const Walked& other) const
    {
        return names == other.names && keys == other.keys && save_ids == other.save_ids;
    }
};

Walked walk(const ProfilesList& list)
{
    Walked walked;
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        std::shared_ptr<Profile> profile = list.profile(i);
        if (!profile)
            std::abort();
        walked.names.push_back(profile->name());
        for (const auto& entry : profile->properties()) {
            if (!entry.second)
                std::abort();
            walked.keys.push_back(entry.first);
        }
        if (auto player = profile->campaign_player())
            walked.save_ids.push_back(player->save_id_text());
    }
    return walked;
}

// A folder of this run beside the executable, removed at exit.
std::string folder;

void remove_folder() { std::filesystem::remove_all(folder); }

bool set_up()
{
    nelvo::log_set_levels(nelvo::level_all, -2147483647);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    std::string pattern = self + "/profiles-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data()))
        std::abort();
    folder = pattern;
    std::atexit(remove_folder);
    return true;
}

void write_file(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    if (size && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = set_up();
    (void)ready;
    const std::string input = folder + "/profiles.dat";
    const std::string output = folder + "/saved.dat";
    write_file(input, data, size);
    std::filesystem::remove(output);

    Walked first;
    {
        ProfilesList list;
        list.open(input);
        first = walk(list);
        // A missing file leaves the list as it is: the path changes only.
        list.open(output);
        list.save();
    }
    ProfilesList again;
    again.open(output);
    if (!(walk(again) == first))
        std::abort();
    return 0;
}
