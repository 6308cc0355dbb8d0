/*
 * Replaces section:offset addresses in a report with names taken from a linker map.
 * ResolveWithMapIn finds the map through FindMapFile and passes it on to ResolveMapFileSymbols,
 * which first reads the whole map into two tables ordered by address, one of symbols and one of
 * source lines. It then scans the report once and looks up the nearest entry at or below each
 * address. With no folder, map or symbols the report stays as it was.
 */
#include "engine/crash/MapFileSymbols.h"
#include "nelvo/hex_digit.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>

namespace Vivra {
namespace CrashHandler {

namespace {

using Key = std::pair<unsigned, unsigned>;

// Reads exactly count hex digits; a shorter text or another character gives false. Callers ask for
// at most 8 digits, which fit the 32 bits of value. After a failure value may hold a partial
// number and must not be used.
bool parse_hex(const std::string& text, size_t at, size_t count, unsigned& value)
{
    if (at + count > text.size())
        return false;
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        int digit = nelvo::hex_digit_value(text[i]);
        if (digit < 0)
            return false;
        value = (value << 4) | static_cast<unsigned>(digit);
    }
    return true;
}

// Reads a number padded with blanks on the left, so "    42" gives 42; a blank field or a blank
// after the digits gives false. The one caller passes 6 characters, too few to overflow an int.
bool parse_decimal(const std::string& text, size_t at, size_t count, int& value)
{
    std::string part = text.substr(at, count);
    size_t first = part.find_first_not_of(' ');
    if (first == std::string::npos)
        return false;
    value = 0;
    for (size_t i = first; i < part.size(); ++i) {
        if (part[i] < '0' || part[i] > '9')
            return false;
        value = value * 10 + (part[i] - '0');
    }
    return true;
}

std::string demangled(const std::string& name)
{
    int status = 0;
    char* readable = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    if (status != 0 || readable == nullptr) {
        // The demangler allocates its result with malloc, so each path has to free it; freeing
        // null does nothing.
        std::free(readable);
        return name;
    }
    std::string result = readable;
    std::free(readable);
    return result;
}

// The entry at or after key; when not an exact match and not the first, the
// one before it.
template <typename Table>
typename Table::const_iterator covering(const Table& table, const Key& key)
{
    // With entries at 1:10 and 1:40 (hex), a search for 1:25 lands on 1:40 and steps back to 1:10.
    // A key before the first entry still yields that first entry, and an empty table yields end(),
    // so callers must check section and offset themselves.
    auto it = table.lower_bound(key);
    if ((it == table.end() || it->first != key) && it != table.begin())
        --it;
    return it;
}

} // namespace

void ResolveMapFileSymbols(std::string& report, std::istream& map)
{
    std::map<Key, std::string> symbols;
    std::map<Key, std::pair<std::string, int>> lines;
    std::string source;
    std::string line;
    while (std::getline(map, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > kMaxMapLine)
            continue;
        unsigned section = 0;
        unsigned offset = 0;
        // A symbol line has its section at columns 1 to 4, a colon at 5, the offset at 6 to 13 and
        // the name from 21 up to the next blank. If an address comes twice, the later name
        // replaces the earlier.
        if (line.size() > 22 && line[5] == ':' && parse_hex(line, 1, 4, section) && parse_hex(line, 6, 8, offset) &&
            line[20] == ' ') {
            size_t end = line.find(' ', 21);
            if (end != std::string::npos)
                symbols[{section, offset}] = line.substr(21, end - 21);
            continue;
        }
        if (line.compare(0, 12, "Line numbers") == 0) {
            size_t open = line.find('(');
            size_t close = line.rfind(')');
            // The file name stands between the parentheses of the heading and applies to the rows
            // that follow; a heading without one clears it, so its rows are ignored.
            source = open != std::string::npos && close != std::string::npos && close > open
                         ? line.substr(open + 1, close - open - 1)
                         : std::string();
            continue;
        }
        if (!source.empty() && line.size() == 80) {
            // A row holds four entries of 20 characters: line number at 0, section at 7, offset at
            // 12. The second entry thus has them at 20, 27 and 32.
            for (size_t k = 0; k < 4; ++k) {
                int number = 0;
                if (parse_decimal(line, 20 * k, 6, number) && parse_hex(line, 20 * k + 7, 4, section) &&
                    parse_hex(line, 20 * k + 12, 8, offset))
                    lines[{section, offset}] = {source, number};
            }
        }
    }
    if (symbols.empty())
        return;
    // The scan goes on after each replacement: a symbol name that itself
    // reads as an address would otherwise be named again and again, the
    // report growing without end.
    for (size_t i = 0; i + 13 <= report.size(); ++i) {
        unsigned section = 0;
        unsigned offset = 0;
        if (report[i + 4] != ':' || !parse_hex(report, i, 4, section) || !parse_hex(report, i + 5, 8, offset))
            continue;
        auto symbol = covering(symbols, {section, offset});
        // The entry found may belong to another section or lie after the address; neither covers
        // it.
        if (symbol == symbols.end() || symbol->first.first != section || symbol->first.second > offset)
            continue;
        std::string text = demangled(symbol->second);
        char number[64];
        // For a symbol at offset 0x10 and an address at 0x25 this appends "+0x15"; an exact match
        // gets the bare name.
        if (offset != symbol->first.second) {
            std::snprintf(number, sizeof number, "+0x%X", offset - symbol->first.second);
            text += number;
        }
        auto entry = covering(lines, {section, offset});
        if (entry != lines.end() && entry->first.first == section && entry->first.second <= offset) {
            std::snprintf(number, sizeof number, " line %d +0x%X", entry->second.second,
                          offset - entry->first.second);
            text += "\r\n    " + entry->second.first + number;
        }
        report.replace(i, 13, text);
        // Goes to the last inserted character; the loop's own step then moves past it.
        i += text.size() - 1;
    }
}

std::string FindMapFile(const std::string& folder)
{
    std::string first;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // Directories list their entries in no fixed order, so the smallest name is kept to get
        // the same choice each time. A folder that cannot be opened gives no entries and so an
        // empty result.
        if (entry.path().extension() == ".map" && entry.is_regular_file(error) && (first.empty() || name < first))
            first = name;
    }
    return first.empty() ? first : (std::filesystem::path(folder) / first).string();
}

void ResolveWithMapIn(const std::string& folder, std::string& report)
{
    if (folder.empty())
        return;
    const std::string path = FindMapFile(folder);
    if (path.empty())
        return;
    std::ifstream map(path);
    ResolveMapFileSymbols(report, map);
}

} // namespace CrashHandler
} // namespace Vivra
