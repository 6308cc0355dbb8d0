#pragma once
// Function names from the symbol table (".symtab") of a 64-bit
// little-endian ELF file, for the crash reporter: backtrace_symbols knows
// only a module's dynamic symbols, so a program's own functions, which it
// does not export, would otherwise stay bare addresses.
//
// The file is outside input. Every offset and size is checked against the
// file's length before anything is read or allocated, and a file that is
// not understood (not ELF, 32-bit, big-endian, truncated, stripped, a table
// that does not fit) yields no symbols at all.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Vivra {
namespace CrashHandler {

class ElfSymbols {
public:
    // Reads the file's function symbols; false, and none, when it cannot.
    // Only a regular file is opened (never a device or a pipe).
    bool LoadFile(const std::string& path);
    // The same from the file's bytes in memory.
    bool LoadImage(const void* data, size_t size);

    // The number of function symbols read.
    size_t Count() const { return m_symbols.size(); }

    // "name+0x1a" (demangled, offset in lower-case hex) of the function
    // symbol whose range holds address, the address as the file's symbols
    // count it (for a position-independent file, the offset from its load
    // base); empty when none does. An address one past a function's end is
    // the return address of a call that never returns, and names that
    // function.
    std::string NameAt(uint64_t address) const;

    // Where the bytes come from (a file or memory).
    class Source;

private:
    bool load(const Source& source);

    struct Symbol {
        uint64_t address;
        uint64_t size;
        uint32_t name; // offset into m_names, which holds its terminator
    };
    const Symbol* find(uint64_t address) const;

    std::vector<Symbol> m_symbols; // by address
    std::string m_names;
};

} // namespace CrashHandler
} // namespace Vivra
