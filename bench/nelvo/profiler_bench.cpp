#include "nelvo/profiler.h"

#include <benchmark/benchmark.h>

namespace {

// Entering and leaving a scope inside an open one, as a per-frame operation
// does: two clock readings and one map lookup by address.
void BM_ProfileScope(benchmark::State& state)
{
    nelvo::ProfileScope outer("BM_ProfileScope", false, false);
    for (auto _ : state) {
        nelvo::ProfileScope scope("BM_ProfileScope::inner", false, false);
        benchmark::DoNotOptimize(&scope);
    }
}
BENCHMARK(BM_ProfileScope);

} // namespace
