// The results file over arbitrary bytes: each input is written to a file in
// a private folder beside this program and read by a ResultsManager as the
// session reads it. Every table is walked (rows present, best first); one row
// is then added under a key of its own, which rewrites the file, and the
// file must read back as the tables read plus that row.
#include "Core/results.h"
#include "fuzz_files.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using nelvo::brannoc::core::LevelResultI;
using nelvo::brannoc::core::PlayResult;
using nelvo::brannoc::core::ResultEntry;
using nelvo::brannoc::core::ResultsManager;
using nelvo::brannoc::core::ScoreLevelResult;

const std::string own_key = "\x01results-fuzz";

struct Row {
    std::string key;
    std::string name;
    std::int32_t value;
    bool score;
    std::uint32_t level[3];

    bool operator==(const Row& other) const
    {
        return key == other.key && name == other.name && value == other.value && score == other.score &&
               level[0] == other.level[0] && level[1] == other.level[1] && level[2] == other.level[2];
    }
};

std::vector<Row> walk(const ResultsManager& results)
{
    std::vector<Row> rows;
    for (const auto& [key, table] : results.tables()) {
        const LevelResultI* previous = nullptr;
        for (const ResultEntry& entry : table.rows()) {
            if (!entry.result)
                std::abort();
            // Best first: no row ranks above the one before it.
            if (previous && previous->ranks_below(*entry.result))
                std::abort();
            previous = entry.result.get();
            Row row{key, entry.name, entry.result->value(), false, {0, 0, 0}};
            if (auto* score = dynamic_cast<const ScoreLevelResult*>(entry.result.get())) {
                row.score = true;
                row.level[0] = score->level().chapter();
                row.level[1] = score->level().group();
                row.level[2] = score->level().level();
            } else if (!dynamic_cast<const PlayResult*>(entry.result.get())) {
                std::abort();
            }
            rows.push_back(row);
        }
    }
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string& folder = fuzz_files::private_folder("results-fuzz");
    const std::string path = folder + "/saves/results.bin";
    std::filesystem::create_directories(folder + "/saves");
    fuzz_files::write_file(path, data, size);

    std::vector<Row> expected;
    bool had_own_key = false;
    {
        ResultsManager results(path, 10);
        expected = walk(results);
        had_own_key = results.tables().count(own_key) != 0;
        if (results.add(own_key, ResultEntry("fuzz", std::make_shared<PlayResult>(7))) == 0)
            std::abort();
    }
    if (had_own_key)
        return 0;
    expected.push_back(Row{own_key, "fuzz", 7, false, {0, 0, 0}});
    std::stable_sort(expected.begin(), expected.end(),
              [](const Row& a, const Row& b) { return a.key < b.key; });
    ResultsManager again(path, 10);
    if (!(walk(again) == expected))
        std::abort();
    return 0;
}
