// "campaign.xml" on arbitrary bytes: the input is the campaign file of a
// private levels folder, read as the session reads it, with every level
// action of every kind. A bad file ends in one of the reader's errors; a tree
// that reads is walked whole, each action's file path asked for. No crash,
// no leak, no out-of-bounds access.
#include "Core/campaign.h"
#include "fuzz_files.h"
#include "support/levels_folder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string& folder = [] () -> const std::string& {
        const std::string& made = fuzz_files::private_folder("campaign-fuzz");
        // Kept for the whole run: every input reads this folder's campaign.
        static testing_support::LevelsFolder levels(made);
        return made;
    }();
    fuzz_files::write_file(folder + "/campaign.xml", data, size);
    try {
        nelvo::brannoc::core::Campaign campaign;
        std::size_t paths = 0;
        for (std::uint32_t c = 0; c < campaign.num_chapters(); ++c) {
            const auto& chapter = campaign.chapter(c);
            for (std::uint32_t g = 0; g < chapter.num_groups(); ++g) {
                const auto& group = chapter.group(g);
                for (std::uint32_t l = 0; l < group.num_levels(); ++l) {
                    const auto& level = group.level(l);
                    const std::int32_t game = level.game_action_index();
                    if (game < -1 || game >= std::int32_t(level.num_actions()))
                        std::abort();
                    for (std::uint32_t a = 0; a < level.num_actions(); ++a)
                        if (const auto& action = level.action(a); action.data)
                            paths += action.data->file_path().size();
                }
            }
        }
        (void)paths;
    } catch (const std::exception&) {
        // A file that does not read: a clear error, as it should be.
    }
    return 0;
}
