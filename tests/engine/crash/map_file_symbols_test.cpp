// Naming report addresses from a synthetic linker map.
#include "engine/crash/MapFileSymbols.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace map_file_symbols_test {

namespace {

using namespace Vivra::CrashHandler;

// Symbol lines: the section at 1, the offset at 6, a blank at 20, the name at 21.
const std::string kMap =
    " 0001:00001000       main 00401000 f main.o\r\n"
    " 0001:00002000       _ZN5Vivra3RunEv 00402000 f run.o\r\n"
    " 0002:00000000       table 00500000 data.o\r\n"
    "Line numbers for main.o(src/main.cpp) segment .text\r\n"
    "    10 0001:00001000    11 0001:00001008    12 0001:00001010    13 0001:00001020\r\n";

std::string resolved(std::string report, const std::string& map = kMap)
{
    std::istringstream in(map);
    ResolveMapFileSymbols(report, in);
    return report;
}

TEST(MapFileSymbols, NamesAddressesWithOffsetAndLine)
{
    EXPECT_EQ("at main+0x1A\r\n    src/main.cpp line 12 +0xA end", resolved("at 0001:0000101A end"));
    EXPECT_EQ("main\r\n    src/main.cpp line 10 +0x0", resolved("0001:00001000"));
    // A mangled name is shown readable; the nearest line entry before it
    // counts, as the map gives no end for a line's code.
    EXPECT_EQ("Vivra::Run()+0x4\r\n    src/main.cpp line 13 +0xFE4", resolved("0001:00002004"));
    // No symbol of that section at or before the address: kept.
    EXPECT_EQ("0003:00000010 and 0001:00000010", resolved("0003:00000010 and 0001:00000010"));
    // Without a map nothing changes.
    EXPECT_EQ("0001:0000101A", resolved("0001:0000101A", ""));
}

TEST(MapFileSymbols, OverlongAndBrokenLinesAreSkipped)
{
    const std::string map = " 0001:00001000       " + std::string(5000, 'x') + " f\n" +
                            " 0001:0000100G       broken 0 f\n" + " 0001:00000800       early 0 f\n";
    EXPECT_EQ("early+0x81A", resolved("0001:0000101A", map));
}

TEST(MapFileSymbols, NameThatReadsAsAnAddressIsNotNamedAgain)
{
    // Naming "0001:00000000" "X0001:00000000" again from the next character
    // on would never end.
    const std::string map = " 0001:00000000       X0001:00000000 0 f\n";
    EXPECT_EQ("[X0001:00000000+0x4]", resolved("[0001:00000004]", map));
    EXPECT_EQ("X0001:00000000 X0001:00000000", resolved("0001:00000000 0001:00000000", map));
}

TEST(MapFileSymbols, FirstMapFileByName)
{
    testing_support::TempDir dir;
    EXPECT_EQ("", FindMapFile(dir.path()));
    testing_support::write_bytes(dir / "b.map", "");
    testing_support::write_bytes(dir / "a.map", "");
    testing_support::write_bytes(dir / "0.txt", "");
    EXPECT_EQ(dir / "a.map", FindMapFile(dir.path()));
}

} // namespace

} // namespace map_file_symbols_test
