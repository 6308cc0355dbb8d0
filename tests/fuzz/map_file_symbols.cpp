// The linker map reader and the report's address naming. The input up to its
// first NUL byte is the map; the rest (or, without a NUL, the whole input) is
// the report. No crash, no hang, and the report grows by a bounded amount.
#include "engine/crash/MapFileSymbols.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string map = input.substr(0, split);
    std::string report = split == std::string::npos ? input : input.substr(split + 1);
    const size_t before = report.size();

    std::istringstream in(map);
    Vivra::CrashHandler::ResolveMapFileSymbols(report, in);
    // Each 13-character address becomes at most a name of one map line, an
    // offset and a line suffix of another: far below this.
    if (report.size() > before + (before / 13 + 1) * (3 * Vivra::CrashHandler::kMaxMapLine))
        std::abort();
    return 0;
}
