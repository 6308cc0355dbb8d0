// The crash reporter's reader of an ELF file's function symbols, on
// arbitrary bytes: it reads inside the bytes only, keeps no more symbols than
// the bytes hold, and names addresses of whatever it kept.
#include "engine/crash/ElfSymbols.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Vivra::CrashHandler::ElfSymbols symbols;
    const bool loaded = symbols.LoadImage(data, size);
    if (loaded != (symbols.Count() > 0) || symbols.Count() > size / 24)
        std::abort();
    // Addresses taken from the input's last bytes, and the ends of the range.
    std::uint64_t address = 0;
    if (size >= 8)
        std::memcpy(&address, data + size - 8, 8);
    for (std::uint64_t at : {address, address & 0xFFFF, std::uint64_t(0), UINT64_MAX, std::uint64_t(0x1000)})
        static_cast<void>(symbols.NameAt(at));
    return 0;
}
