// The profiles file over arbitrary bytes: each input is written to a file in
// a private folder beside this program and opened as the game opens it. Every
// profile read is walked (name, property keys, the whole campaign progress
// record); the list is then saved to a second file, which must read back as
// the same list.
#include "Core/campaign_player.h"
#include "Core/profiles.h"
#include "fuzz_files.h"
#include "nelvo/io/membuf.h"
#include "nelvo/io/stream.h"
#include "tests/support/test_profile_property.h"

#include <cstdint>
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
    // Each player's record, written alone into a fresh stream.
    std::vector<std::string> records;

    bool operator==(const Walked& other) const
    {
        return names == other.names && keys == other.keys && records == other.records;
    }
};

std::string record_of(const nelvo::brannoc::core::CampaignPlayer& player)
{
    nelvo::io::MemBuf buffer;
    {
        nelvo::io::OStream out(&buffer, nullptr);
        player.write(out);
    }
    return buffer.str();
}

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
            walked.records.push_back(record_of(*player));
    }
    return walked;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string& folder = fuzz_files::private_folder("profiles-fuzz");
    const std::string input = folder + "/profiles.dat";
    const std::string output = folder + "/saved.dat";
    fuzz_files::write_file(input, data, size);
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
