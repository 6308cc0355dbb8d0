// Live value tweaking: the file table of the VIVRA_M sites, their records,
// and the reload that reads their source files again.
#ifdef VIVRA_DEVELOPER_TOOLS

#include "engine/devtools/ModVal.h"

#include "engine/util/Folders.h"
#include "engine/util/TextUtil.h"
#include "platform/message_box.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace Vivra {

namespace {

// The newest write time a reload has seen, where 0 means that no reload has run yet. Callers hold
// ModValLock.
uint32_t& LastChangeTime()
{
    static uint32_t time = 0;
    return time;
}

// The compile spells a site's file below the source root; a path made
// relative to where the compiler ran starts with "../".
std::string SourcePath(const char* file)
{
    // An absolute path is kept as it is, and null becomes an empty path. A relative "engine/a.cpp"
    // is put below the source folder, "../engine/a.cpp" below the build folder.
    if (!file || file[0] == '/')
        return file ? file : "";
    const bool fromBuildFolder = std::strncmp(file, "../", 3) == 0 || std::strncmp(file, "./", 2) == 0;
    return std::string(fromBuildFolder ? ModValBuildFolder() : ModValSourceFolder()) + "/" + file;
}

// The cast is needed because isalpha is undefined for negative char values, which non-ASCII source
// text can contain.
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// '(' at i opens a value after "M" or "M1".."M9" that follows a non-letter.
bool OpensValue(const std::string& line, size_t i)
{
    // In "VIVRA_M(5)" the '(' is at 7, 'M' at 6 and '_' at 5, so it opens a value; in "FORM(5)"
    // the 'R' before the 'M' rules it out. The index checks mean that a character must stand
    // before the 'M', so one at the very start of a line does not count.
    if (i >= 2 && line[i - 1] == 'M' && !IsLetter(line[i - 2]))
        return true;
    return i >= 3 && line[i - 1] >= '1' && line[i - 1] <= '9' && line[i - 2] == 'M' && !IsLetter(line[i - 3]);
}

// A source file read line by line (at most 8191 characters a line), without
// its line ends.
class LineReader {
public:
    // The file is borrowed; ReloadModValues opens and closes it.
    explicit LineReader(std::FILE* file) : m_file(file) {}
    bool Next()
    {
        char buffer[8192];
        if (!std::fgets(buffer, sizeof buffer, m_file))
            return false;
        line = buffer;
        // Carriage returns go too, so that the scanner finds a continuing backslash as the last
        // character in files with either kind of line end.
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        // Starts at 1 for the first line, as __LINE__ does, since ParseFile compares the two.
        ++number;
        return true;
    }

    std::string line;
    int32_t number = 0;

private:
    std::FILE* m_file;
};

void ShowError(const std::string& text)
{
    platform::MessageBoxA(nullptr, text.c_str(), "MODVAL ERROR", platform::MB_ICONERROR);
}

// Puts the parsed value of a taken site into its record.
bool SetSiteValue(ModValSite& site, const char* text)
{
    std::string stringValue;
    int32_t intValue = 0;
    double doubleValue = 0.0;
    // The order matters: each parser runs only if those before it refused the text. "5)" is taken
    // as an integer, while "5.0)" fails there at the '.' and goes on to the floating-point parser.
    const bool isString = ParseModValString(text, stringValue);
    const bool isInt = !isString && ParseModValInt(text, intValue);
    const bool isDouble = !isString && !isInt && ParseModValDouble(text, doubleValue);
    // Returns before the record is touched, so a text that cannot be parsed leaves the site's
    // previous value in place.
    if (!isString && !isInt && !isDouble)
        return false;
    ModValRecord* record = site.Record();
    // A site whose code has not run yet gets its record here, so the new value is waiting when it
    // first runs.
    if (!record)
        record = RegisterModValSite(site);
    record->doubleValue = isDouble ? doubleValue : 0.0;
    record->intValue = isInt ? intValue : 0;
    record->stringValue = isString ? stringValue : std::string();
    record->overridden = true;
    return true;
}

// Scans one file; false (after its message) on an error.
bool ParseFile(const std::string& path, std::FILE* file, ModValFileEntry& entry)
{
    // Walks the file once with two positions that only move forward: the reader's, and a cursor
    // over the sites in counter order, which is their order in the source. Quotes and comments are
    // skipped so that an "M(" inside them does not use up a site.
    LineReader reader(file);
    auto cursor = entry.sites.begin();
    const auto fail = [&](const char* format) {
        ShowError(FormatText(format, path.c_str(), int(reader.number)));
        return false;
    };
    while (reader.Next()) {
        // A reference to the reader's own string: a Next() inside the loops below replaces the
        // text under it, so the index must be set anew for the new line.
        std::string& line = reader.line;
        for (size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            const char next = i + 1 < line.size() ? line[i + 1] : '\0';
            if (c == '"') {
                size_t j = i + 1;
                for (;;) {
                    if (j >= line.size())
                        return fail("ERROR in %s on line %d: Error parsing quotes");
                    if (line[j] == '\\') {
                        // An escape is stepped over as a pair, so that \" does not end the
                        // literal.
                        if (j + 1 < line.size()) {
                            j += 2;
                            continue;
                        }
                        // A backslash at the line's end: the literal goes on.
                        if (!reader.Next())
                            return fail("ERROR in %s on line %d: Error parsing quotes");
                        j = 0;
                        continue;
                    }
                    if (line[j] == '"')
                        break;
                    ++j;
                }
                i = j;
            } else if (c == '/' && next == '/') {
                // A backslash at the end carries the comment to the next line. The loop stops on
                // the first line without one, and the break drops that line as well.
                while (!line.empty() && line.back() == '\\')
                    if (!reader.Next())
                        return fail("ERROR in %s on line %d: Error parsing c++ comment");
                break;
            } else if (c == '/' && next == '*') {
                size_t from = i + 2;
                for (;;) {
                    const size_t end = line.find("*/", from);
                    if (end != std::string::npos) {
                        // Points at the closing '/', which the outer loop's increment then passes.
                        i = end + 1;
                        break;
                    }
                    if (!reader.Next())
                        return fail("ERROR in %s on line %d: Error parsing c comment");
                    from = 0;
                }
            } else if (c == '(' && OpensValue(line, i)) {
                while (cursor != entry.sites.end() && cursor->second.line < reader.number)
                    ++cursor;
                if (cursor == entry.sites.end() || cursor->second.line != reader.number)
                    continue;  // no site of this line is left: ignored
                ModValSite& site = *cursor->second.site;
                // Moves on before parsing, so the next value on this line meets the next site.
                ++cursor;
                if (!SetSiteValue(site, line.c_str() + i + 1))
                    return fail("ERROR in %s on line %d.  Parsing Error.");
            }
        }
    }
    return true;
}

} // namespace

std::recursive_mutex& ModValLock()
{
    static std::recursive_mutex lock;
    return lock;
}

ModValFileTable& GetModValFileTable()
{
    static ModValFileTable table;
    return table;
}

ModValSite::ModValSite(const char* file, int32_t counter_, int32_t line_)
    : path(SourcePath(file)), counter(counter_), line(line_)
{
    std::lock_guard<std::recursive_mutex> hold(ModValLock());
    GetModValFileTable()[path].sites[counter] = ModValFileEntry::SiteRef{this, line};
}

ModValSite::~ModValSite()
{
    std::lock_guard<std::recursive_mutex> hold(ModValLock());
    ModValFileTable& table = GetModValFileTable();
    auto found = table.find(path);
    if (found == table.end())
        return;
    auto site = found->second.sites.find(counter);
    // Removes the entry only if it still refers to this object, as another site with the same path
    // and counter may have replaced it.
    if (site != found->second.sites.end() && site->second.site == this)
        found->second.sites.erase(site);
    if (found->second.sites.empty())
        table.erase(found);
}

ModValRecord* ModValSite::Use()
{
    // The usual path takes no lock. The pointer is stored only after the record is built and does
    // not change afterwards, so a thread that sees it sees a complete record.
    if (ModValRecord* record = m_record.load())
        return record;
    return RegisterModValSite(*this);
}

ModValRecord* RegisterModValSite(ModValSite& site)
{
    std::lock_guard<std::recursive_mutex> hold(ModValLock());
    GetModValFileTable()[site.path].hasRegisteredSites = true;
    // Checked under the lock, so two threads that reach a new site together get the same record.
    if (!site.m_owned) {
        site.m_owned = std::make_unique<ModValRecord>();
        site.m_record.store(site.m_owned.get());
    }
    return site.m_owned.get();
}

void ScanImageForModVals() {}

void ResetModValReloadForTesting()
{
    std::lock_guard<std::recursive_mutex> hold(ModValLock());
    LastChangeTime() = 0;
}

bool ReloadModValues()
{
    // Held for the whole reload. It has to be recursive, because SetSiteValue may call
    // RegisterModValSite, which takes it again.
    std::lock_guard<std::recursive_mutex> hold(ModValLock());
    uint32_t& lastChange = LastChangeTime();
    if (lastChange == 0) {
        // The first reload measures against the running executable, so source edited after the
        // build counts as changed.
        lastChange = GetFileWriteTime("/proc/self/exe");
        ScanImageForModVals();
    }
    bool changed = false;
    std::string parsed;
    for (auto& entry : GetModValFileTable()) {
        if (!entry.second.hasRegisteredSites)
            continue;
        const std::string& path = entry.first;
        const uint32_t written = GetFileWriteTime(path);
        // Write times decide only the result and the warning; the file is parsed either way. From
        // 50, files written at 100 and 200 raise the mark to 200, and the next reload needs a
        // later time than that.
        if (written > lastChange) {
            lastChange = written;
            changed = true;
        }
        if (!parsed.empty())
            parsed += "\r\n  ";
        parsed += path;
        std::FILE* file = std::fopen(path.c_str(), "r");
        if (!file) {
            platform::MessageBoxA(nullptr, ("ERROR: Unable to open " + path + " for reparsing.").c_str(),
                                  "MODVAL ERROR!", platform::MB_OK);
            return false;
        }
        const bool read = ParseFile(path, file, entry.second);
        std::fclose(file);
        // Stops at the first bad file; sites set before it keep their new values.
        if (!read)
            return false;
    }
    if (changed)
        return true;
    const std::string text =
        "WARNING: No file changes detected.  Files parsed: \r\n  " + (parsed.empty() ? std::string("none") : parsed);
    platform::MessageBoxA(nullptr, text.c_str(), "MODVAL WARNING!", platform::MB_ICONEXCLAMATION);
    return false;
}

} // namespace Vivra

#endif
