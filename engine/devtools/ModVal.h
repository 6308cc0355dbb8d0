#pragma once
// Live value tweaking, a developer feature of builds made with the CMake
// option VIVRA_DEVELOPER_TOOLS: a literal written as VIVRA_M(literal) in a
// source file can be changed in that file while the program runs; the
// reload key (Alt+R) reads the file again and the running code picks up the
// new value. Without the option VIVRA_M(literal) is the literal itself and
// nothing here exists.
//
// Each VIVRA_M is a site: a static object of its unit, made before main,
// that enters its source file, its place in the file's order (__COUNTER__)
// and its line in the file table. The site registers (gets its record) when
// its code first runs. A reload scans each file that has registered sites
// for "M(" after a non-letter, matches the values on a line with that
// line's sites in order, and puts the parsed value into the site's record.
//
// Sites are meant for .cpp files compiled on their own: the file a site names
// is the unit being compiled. Source paths are spelt below the source root by
// the build (see the top CMakeLists.txt) and read from there.

#ifdef VIVRA_DEVELOPER_TOOLS

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>

namespace Vivra {

struct ModValRecord {
    bool overridden = false;
    int32_t intValue = 0;
    double doubleValue = 0.0;
    std::string stringValue;
};

class ModValSite {
public:
    // Enters the site in the file table; it leaves it when destroyed.
    ModValSite(const char* file, int32_t counter, int32_t line);
    ~ModValSite();
    ModValSite(const ModValSite&) = delete;
    ModValSite& operator=(const ModValSite&) = delete;

    // The literal, or the value a reload gave it. Registers the site.
    template <class T>
    T Value(T literal)
    {
        const ModValRecord* r = Use();
        if (!r->overridden)
            return literal;
        if constexpr (std::is_integral_v<T>)
            return T(r->intValue);
        else
            return T(r->doubleValue);
    }
    const char* Value(const char* literal)
    {
        const ModValRecord* r = Use();
        return r->overridden ? r->stringValue.c_str() : literal;
    }

    // Null until registered.
    ModValRecord* Record() const { return m_record.load(); }

    const std::string path;  // the source file as it is read
    const int32_t counter;
    const int32_t line;

private:
    friend ModValRecord* RegisterModValSite(ModValSite& site);
    ModValRecord* Use();

    std::atomic<ModValRecord*> m_record{nullptr};
    std::unique_ptr<ModValRecord> m_owned;
};

struct ModValFileEntry {
    struct SiteRef {
        ModValSite* site = nullptr;
        int32_t line = 0;
    };
    bool hasRegisteredSites = false;
    std::map<int32_t, SiteRef> sites;  // by counter
};
using ModValFileTable = std::map<std::string, ModValFileEntry>;

// Made on first use; lives until exit. Guarded by ModValLock.
ModValFileTable& GetModValFileTable();
std::recursive_mutex& ModValLock();

// Gives the site its record (once) and marks its file.
ModValRecord* RegisterModValSite(ModValSite& site);

// The sites enter the table as they are made, so the table is complete
// before main: there is nothing to scan for.
void ScanImageForModVals();

// Reads every file with registered sites again; true when one was newer than
// the last reload (the first: the executable) and all parsed. Errors and the
// no-change warning are shown in message boxes.
bool ReloadModValues();
// The next reload is a first one again.
void ResetModValReloadForTesting();

// The value after '(' of a site: a string literal, an integer (decimal, hex
// after "0x", or a name of the name table) or a floating-point number,
// followed by ')'.
bool ParseModValString(const char* text, std::string& out);
bool ParseModValInt(const char* text, int32_t& out);
bool ParseModValDouble(const char* text, double& out);

// Names that integer values may be given as; nothing fills it.
std::map<std::string, int32_t>& GetModValNameTable();

// The folders that a site's relative source path is read from: the source
// root, or the build folder for a path that starts with "../" or "./".
const char* ModValBuildFolder();
const char* ModValSourceFolder();

namespace {
// One per VIVRA_M of a unit, made before main.
template <int Counter, int Line>
struct ModValSiteOf {
    static ModValSite site;
};
template <int Counter, int Line>
ModValSite ModValSiteOf<Counter, Line>::site{__BASE_FILE__, Counter, Line};
} // namespace

} // namespace Vivra

#define VIVRA_M(literal) (::Vivra::ModValSiteOf<__COUNTER__, __LINE__>::site.Value(literal))

#else

#define VIVRA_M(literal) (literal)

#endif
