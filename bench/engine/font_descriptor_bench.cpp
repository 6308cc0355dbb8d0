// Loading one image font's descriptor as the game does at every start: the
// demo content's body face (about 16 KB of UTF-16: a layer, its glyph
// rectangles, offsets and widths for some 220 characters) read into a fresh
// FontData. The layer's picture is decoded once before the loop and stays
// shared by the application, so each pass measures the descriptor alone:
// tokenising, the commands and their lists of numbers.
#include "engine/fonts/FontData.h"
#include "support/test_app.h"

#include <benchmark/benchmark.h>

#include <string>
#include <sys/stat.h>

namespace {

void font_descriptor_load(benchmark::State& state)
{
    const std::string path = std::string(BRANNOC_DEMO_CONTENT) + "/data/fonts/body-12.txt";
    testing_support::Trace trace;
    testing_support::TestApp app(trace);
    Vivra::FontData first;
    first.Load(&app, path);
    if (!first.loaded) {
        state.SkipWithError("the demo content's body-12 font does not load");
        return;
    }
    for (auto _ : state) {
        Vivra::FontData data;
        data.Load(&app, path);
        benchmark::DoNotOptimize(data.loaded);
    }
    struct stat info {};
    if (stat(path.c_str(), &info) == 0)
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(info.st_size));
}
BENCHMARK(font_descriptor_load)->Unit(benchmark::kMicrosecond);

} // namespace
