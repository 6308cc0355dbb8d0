// What the crash reporter reads from the crashing process's pipes, on
// arbitrary bytes: the records (a tag, eight hex digits of length, the
// bytes) and the stack symbols, split by the first two bytes (the symbols'
// length, at most what follows). Reading keeps every record read before a
// broken one, and the report for the clipboard is made from whatever came.
#include "engine/crash/Reporter.h"
#include "engine/crash/ReporterChannel.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t symbols_size = std::min<std::size_t>(std::size_t(data[0]) | std::size_t(data[1]) << 8, size - 2);
    const std::string symbols(reinterpret_cast<const char*>(data + 2), symbols_size);
    const std::string records(reinterpret_cast<const char*>(data + 2 + symbols_size), size - 2 - symbols_size);
    Vivra::CrashHandler::ReporterInput input;
    const bool whole = Vivra::CrashHandler::ReadChannel(records, input);
    // Every field read comes from the records.
    if (input.report.size() > records.size() || input.fields.size() > records.size() / 10 + 1)
        std::abort();
    if (whole && records.empty() && (input.complete || input.application))
        std::abort();
    input.symbols = symbols;
    static_cast<void>(Vivra::CrashHandler::ClipboardReport(input));
    return 0;
}
