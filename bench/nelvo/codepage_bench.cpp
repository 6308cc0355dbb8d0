/*
 * Times narrowing a UTF-16 string and splitting a backslashed path, each on input built before its
 * loop.
 */
#include "nelvo/codepage.h"
#include "nelvo/path.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Conversion of a typical line of localised text, as every loader does.
void BM_NarrowCyrillic(benchmark::State& state)
{
    std::u16string line;
    for (int i = 0; i < 16; ++i)
        line += u"Найдите все предметы ";
    for (auto _ : state)
        benchmark::DoNotOptimize(nelvo::narrow(line));
    // Counts the UTF-16 input, not the narrowed output: 16 × 21 units of two bytes make 672 bytes
    // a pass.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(line.size() * 2));
}
BENCHMARK(BM_NarrowCyrillic);

void BM_SplitPath(benchmark::State& state)
{
    const std::string path = "data\\levels\\chapter2\\library\\level.dat";
    // The result is otherwise unused, so DoNotOptimize keeps the split from being dropped.
    for (auto _ : state)
        benchmark::DoNotOptimize(nelvo::split_path(path));
}
BENCHMARK(BM_SplitPath);

} // namespace
