// Reading a results file of one table of 20,000 time rows, written best
// first (as the game writes them) and worst first (a file edited or written
// by another program): the same bytes but for the order of the rows, so the
// two take the same work when the rows are ranked in one sort. The ratio
// worst first ÷ best first is in docs/performance.md.
#include "Core/results.h"

#include "tests/support/stream_bytes.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr char play_class[] = "class nelvo::brannoc::core::PlayResult";

// A private folder for the files, removed with the benchmark.
class Folder {
public:
    Folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "brannoc-bench-results-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_path = pattern;
    }
    ~Folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

std::string results_file(std::int32_t rows, bool worst_first)
{
    testing_support::StreamBytes bytes;
    bytes.header().u32(0).u32(1).text(nelvo::brannoc::core::best_results_key).u32(std::uint32_t(rows));
    for (std::int32_t i = 0; i < rows; ++i) {
        const std::int32_t value = worst_first ? rows - i : i + 1;
        const std::uint32_t tag = 2 + 2 * std::uint32_t(i);
        bytes.u32(0).text("player").shared(
            tag, play_class, [&](testing_support::StreamBytes& body) { body.u32(0).i32(value); }, tag + 1);
    }
    return bytes.data();
}

void BM_ResultsLoad(benchmark::State& state)
{
    const bool worst_first = state.range(0) != 0;
    const std::int32_t rows = std::int32_t(state.range(1));
    Folder folder;
    const std::string path = folder.path() + "/results.bin";
    const std::string bytes = results_file(rows, worst_first);
    {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    for (auto _ : state) {
        nelvo::brannoc::core::ResultsManager results(path, 10);
        benchmark::DoNotOptimize(results.top(nelvo::brannoc::core::best_results_key, 1));
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

} // namespace

BENCHMARK(BM_ResultsLoad)->ArgNames({"worst_first", "rows"})->Args({0, 20000})->Args({1, 20000})
    ->Unit(benchmark::kMillisecond);
