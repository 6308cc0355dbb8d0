#pragma once
// Names for the report's "section:offset" addresses from a linker map file:
// its symbol lines and, when present, its line-number tables.
#include <istream>
#include <string>

namespace Vivra {
namespace CrashHandler {

// Lines longer than this are skipped.
constexpr size_t kMaxMapLine = 4096;

// Replaces each "SSSS:OOOOOOOO" of the report that a symbol of the map
// covers by the symbol's name (+0x.. when inside it) and, with line data,
// "\r\n    <file> line <n> +0x..". Addresses without a symbol stay as they are.
void ResolveMapFileSymbols(std::string& report, std::istream& map);

// The first "*.map" by name order in folder; empty when there is none.
std::string FindMapFile(const std::string& folder);

// ResolveMapFileSymbols with the first map of folder (the program's own
// folder, never the working one); nothing happens without one.
void ResolveWithMapIn(const std::string& folder, std::string& report);

} // namespace CrashHandler
} // namespace Vivra
