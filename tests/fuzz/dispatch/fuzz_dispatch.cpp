// The fuzz program's own entry points: it runs the target named by the name
// it was started under (fuzz_<name>, a link to the program), and hands
// libFuzzer's calls to that target's renamed entry points.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct FuzzTarget {
    const char* name;
    int (*one_input)(const std::uint8_t*, std::size_t);
    int (*initialize)(int*, char***);
};

#include "fuzz_targets.inc"

const FuzzTarget* g_target = nullptr;

const FuzzTarget* find_target(const char* program)
{
    const char* base = std::strrchr(program, '/');
    base = base ? base + 1 : program;
    static const char prefix[] = "fuzz_";
    if (std::strncmp(base, prefix, sizeof prefix - 1) != 0)
        return nullptr;
    base += sizeof prefix - 1;
    for (const FuzzTarget& target : kFuzzTargets)
        if (std::strcmp(target.name, base) == 0)
            return &target;
    return nullptr;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    g_target = *argc > 0 ? find_target((*argv)[0]) : nullptr;
    if (!g_target) {
        std::fprintf(stderr, "%s: start this program as fuzz_<target>, one of:",
                     *argc > 0 ? (*argv)[0] : "brannoc_fuzz");
        for (const FuzzTarget& target : kFuzzTargets)
            std::fprintf(stderr, " %s", target.name);
        std::fprintf(stderr, "\n");
        std::exit(2);
    }
    return g_target->initialize ? g_target->initialize(argc, argv) : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return g_target->one_input(data, size);
}
