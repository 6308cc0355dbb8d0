// Function names from an ELF file's symbol table: a small file written here
// with symbols known by hand, the same file broken in the ways a file on
// disk can be, the test program's own symbols, and a report's stack line
// named through the module's file.
#include "engine/crash/ElfSymbols.h"
#include "engine/crash/Reporter.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <link.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace elf_symbols_test {

namespace {

using namespace Vivra::CrashHandler;

struct TestSymbol {
    const char* name;
    unsigned type; // 1 object, 2 function, 10 indirect function
    uint16_t section;
    uint64_t address;
    uint64_t size;
};

// These functions, by the addresses a position-independent file gives them.
const std::vector<TestSymbol> kSymbols = {
    {"_ZN4Game4Play3RunEv", 2, 1, 0x1000, 0x40}, // Game::Play::Run()
    {"run_alias", 2, 1, 0x1000, 0x10},           // smaller, at the same address
    {"main", 2, 1, 0x1040, 0x20},
    {"counter", 1, 2, 0x1060, 8},       // data, never a frame's name
    {"imported", 2, 0, 0, 0},           // undefined here
    {"pick_memcpy", 10, 1, 0x2000, 0x10}, // chosen at load time
    {"_start", 2, 1, 0x3000, 0},        // no size: only its own address
};

void put(std::vector<unsigned char>& out, size_t at, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[at + size_t(i)] = static_cast<unsigned char>(value >> (8 * i));
}

// Where the builder put the pieces, for tests that break one of them.
struct Layout {
    size_t strings = 0;
    size_t strings_size = 0;
    size_t symbols = 0;
    size_t sections = 0; // three headers: none, the strings, the symbols
};

// A 64-bit little-endian relocatable file with a string table and a symbol
// table (a null symbol first), laid out: header, strings, symbols, section
// headers.
std::vector<unsigned char> build_elf(const std::vector<TestSymbol>& symbols, Layout* layout = nullptr)
{
    std::string strings(1, '\0');
    std::vector<uint32_t> name_at;
    for (const TestSymbol& s : symbols) {
        name_at.push_back(uint32_t(strings.size()));
        strings += s.name;
        strings += '\0';
    }
    Layout l;
    l.strings = 64;
    l.strings_size = strings.size();
    l.symbols = (l.strings + strings.size() + 7) / 8 * 8;
    l.sections = l.symbols + 24 * (symbols.size() + 1);
    std::vector<unsigned char> out(l.sections + 3 * 64, 0);
    std::memcpy(out.data(), "\x7f"
                            "ELF\x02\x01\x01",
                7);
    put(out, 0x10, 1, 2);  // relocatable
    put(out, 0x12, 62, 2); // x86-64
    put(out, 0x14, 1, 4);
    put(out, 0x28, l.sections, 8);
    put(out, 0x34, 64, 2);
    put(out, 0x3A, 64, 2);
    put(out, 0x3C, 3, 2);
    std::memcpy(out.data() + l.strings, strings.data(), strings.size());
    for (size_t i = 0; i < symbols.size(); ++i) {
        const size_t at = l.symbols + 24 * (i + 1);
        put(out, at, name_at[i], 4);
        out[at + 4] = static_cast<unsigned char>(0x10 | symbols[i].type); // global
        put(out, at + 6, symbols[i].section, 2);
        put(out, at + 8, symbols[i].address, 8);
        put(out, at + 16, symbols[i].size, 8);
    }
    const size_t strtab = l.sections + 64;
    put(out, strtab + 4, 3, 4);
    put(out, strtab + 24, l.strings, 8);
    put(out, strtab + 32, strings.size(), 8);
    const size_t symtab = l.sections + 128;
    put(out, symtab + 4, 2, 4);
    put(out, symtab + 24, l.symbols, 8);
    put(out, symtab + 32, 24 * (symbols.size() + 1), 8);
    put(out, symtab + 40, 1, 4); // its names are section 1
    put(out, symtab + 56, 24, 8);
    if (layout)
        *layout = l;
    return out;
}

void write_file(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(ElfSymbols, NamesTheFunctionHoldingAnAddress)
{
    const std::vector<unsigned char> image = build_elf(kSymbols);
    ElfSymbols symbols;
    ASSERT_TRUE(symbols.LoadImage(image.data(), image.size()));
    // Run, its alias, main, the indirect function and _start.
    EXPECT_EQ(5u, symbols.Count());
    const struct {
        uint64_t address;
        const char* name;
    } cases[] = {
        {0x0FFF, ""},
        {0x1000, "Game::Play::Run()+0x0"}, // the larger of two at one address
        {0x101A, "Game::Play::Run()+0x1a"},
        {0x103F, "Game::Play::Run()+0x3f"},
        {0x1040, "main+0x0"},
        {0x105F, "main+0x1f"},
        {0x1060, "main+0x20"}, // the return address of a call that never returns
        {0x1061, ""},          // inside data only
        {0x2008, "pick_memcpy+0x8"},
        {0x3000, "_start+0x0"},
        {0x3001, ""},
        {UINT64_MAX, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.name, symbols.NameAt(c.address)) << std::hex << c.address;
}

TEST(ElfSymbols, AFileItDoesNotUnderstandNamesNothing)
{
    Layout l;
    const std::vector<unsigned char> good = build_elf(kSymbols, &l);
    const size_t symtab = l.sections + 128;
    const struct {
        const char* what;
        std::function<void(std::vector<unsigned char>&)> damage;
    } cases[] = {
        {"empty", [](std::vector<unsigned char>& f) { f.clear(); }},
        {"not ELF", [](std::vector<unsigned char>& f) { f[1] = 'X'; }},
        {"32-bit", [](std::vector<unsigned char>& f) { f[4] = 1; }},
        {"big-endian", [](std::vector<unsigned char>& f) { f[5] = 2; }},
        {"header cut", [](std::vector<unsigned char>& f) { f.resize(40); }},
        {"section headers cut", [&](std::vector<unsigned char>& f) { f.resize(f.size() - 1); }},
        {"section headers past the end", [&](std::vector<unsigned char>& f) { put(f, 0x28, f.size() - 100, 8); }},
        {"section count beyond the file", [](std::vector<unsigned char>& f) { put(f, 0x3C, 0xFFFF, 2); }},
        {"odd section header size", [](std::vector<unsigned char>& f) { put(f, 0x3A, 40, 2); }},
        {"stripped", [&](std::vector<unsigned char>& f) { put(f, symtab + 4, 11, 4); }}, // dynamic symbols only
        {"symbols past the end", [&](std::vector<unsigned char>& f) { put(f, symtab + 24, f.size() - 24, 8); }},
        {"symbol table size overflows", [&](std::vector<unsigned char>& f) { put(f, symtab + 32, UINT64_MAX - 23, 8); }},
        {"symbol size not 24", [&](std::vector<unsigned char>& f) { put(f, symtab + 56, 16, 8); }},
        {"names in no section", [&](std::vector<unsigned char>& f) { put(f, symtab + 40, 9, 4); }},
        {"names not a string table", [&](std::vector<unsigned char>& f) { put(f, l.sections + 64 + 4, 1, 4); }},
        {"names past the end", [&](std::vector<unsigned char>& f) { put(f, l.sections + 64 + 32, 1u << 30, 8); }},
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> bad = good;
        c.damage(bad);
        ElfSymbols symbols;
        EXPECT_FALSE(symbols.LoadImage(bad.data(), bad.size())) << c.what;
        EXPECT_EQ(0u, symbols.Count()) << c.what;
        EXPECT_EQ("", symbols.NameAt(0x1000)) << c.what;
    }
}

TEST(ElfSymbols, ANameRunningOffTheTableIsSkipped)
{
    Layout l;
    std::vector<unsigned char> image = build_elf({{"first", 2, 1, 0x10, 4}, {"last", 2, 1, 0x20, 4}}, &l);
    // "last" loses its terminator: the table ends inside it.
    put(image, l.sections + 64 + 32, l.strings_size - 1, 8);
    ElfSymbols symbols;
    ASSERT_TRUE(symbols.LoadImage(image.data(), image.size()));
    EXPECT_EQ(1u, symbols.Count());
    EXPECT_EQ("first+0x2", symbols.NameAt(0x12));
    EXPECT_EQ("", symbols.NameAt(0x22));
}

TEST(ElfSymbols, ReadsOnlyRegularFiles)
{
    testing_support::TempDir dir;
    const std::string file = dir.path() + "/game";
    write_file(file, build_elf(kSymbols));
    ElfSymbols symbols;
    ASSERT_TRUE(symbols.LoadFile(file));
    EXPECT_EQ("main+0x4", symbols.NameAt(0x1044));
    // A file shorter than its headers say, a missing file, a folder, and a
    // FIFO, which must not hold the reader waiting for a writer.
    std::vector<unsigned char> cut = build_elf(kSymbols);
    cut.resize(cut.size() / 2);
    write_file(dir.path() + "/cut", cut);
    ASSERT_EQ(0, mkfifo((dir.path() + "/fifo").c_str(), 0600));
    for (const char* name : {"/cut", "/missing", "", "/fifo"}) {
        EXPECT_FALSE(symbols.LoadFile(dir.path() + name)) << name;
        EXPECT_EQ(0u, symbols.Count()) << name;
    }
}

// A function of this program with a name known here.
__attribute__((noinline)) int known_function(int value)
{
    volatile int sum = 0;
    for (int i = 0; i < value; ++i)
        sum = sum + i * value;
    return sum;
}

TEST(ElfSymbols, NamesAFunctionOfTheRunningProgram)
{
    // The program's load base: the first object dl_iterate_phdr reports.
    uintptr_t base = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            *static_cast<uintptr_t*>(data) = info->dlpi_addr;
            return 1;
        },
        &base);
    const uintptr_t address = reinterpret_cast<uintptr_t>(&known_function) + 4;
    ElfSymbols symbols;
    ASSERT_TRUE(symbols.LoadFile("/proc/self/exe"));
    EXPECT_EQ("elf_symbols_test::(anonymous namespace)::known_function(int)+0x4", symbols.NameAt(address - base));
    EXPECT_GT(known_function(3), 0);
}

TEST(ElfSymbols, AStackLineIsNamedFromItsModulesFile)
{
    testing_support::TempDir dir;
    write_file(dir.path() + "/game", build_elf(kSymbols));
    const std::string report = "Exception: x\r\nModule: game\r\nLogical Address: 0002:00000010\r\n\r\n"
                               "5600001A  00000000  0002:0000001A game\r\n"
                               "56000050  00000000  0002:00000050 game\r\n"
                               "7F000085  00000000  0002:00000085 libc.so.6\r\n"
                               "56000044  00000000  0002:00000044 game\r\n"
                               "\r\nRAX:0\r\n";
    // The program by the name it was started under (relative to a folder it
    // has left), an address in no function, a name backtrace_symbols gave,
    // and the program by its full path.
    const std::string symbols = "./game(+0x101a) [0x5600001a]\n"
                                "./game(+0x1fff) [0x56000050]\n"
                                "/lib/libc.so.6(__libc_start_main+0x85) [0x7f000085]\n" +
                                dir.path() + "/game(+0x1044) [0x56000044]\n";
    ModuleSymbols modules(dir.path());
    EXPECT_EQ("Exception: x\r\nModule: game\r\nLogical Address: 0002:00000010\r\n\r\n"
              "5600001A  00000000  0002:0000001A game Game::Play::Run()+0x1a\r\n"
              "56000050  00000000  0002:00000050 game\r\n"
              "7F000085  00000000  0002:00000085 libc.so.6 __libc_start_main+0x85\r\n"
              "56000044  00000000  0002:00000044 game main+0x4\r\n"
              "\r\nRAX:0\r\n",
              AnnotateStack(report, symbols, &modules));
    // Without module files only backtrace_symbols' names appear.
    EXPECT_EQ(std::string::npos, AnnotateStack(report, symbols).find("Game::Play"));
}

} // namespace

} // namespace elf_symbols_test
