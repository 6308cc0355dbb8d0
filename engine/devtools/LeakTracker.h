#pragma once
// The record of memory blocks still allocated, reported at exit as
// "mem_leaks.txt" in the writable folder when the report switch is on (off
// by default). Nothing in the program enters its allocations; a developer
// who hunts a leak enters them, and turns the report on.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace Vivra {

class LeakTracker {
public:
    struct Block {
        uint32_t size = 0;
        std::string file;
        int32_t line = 0;
    };

    LeakTracker() = default;
    // Writes the report when the switch is on.
    ~LeakTracker();
    LeakTracker(const LeakTracker&) = delete;
    LeakTracker& operator=(const LeakTracker&) = delete;

    // Full-width addresses, so two blocks never share a key.
    void Enter(uintptr_t address, uint32_t size, const char* file, int32_t line);
    void Remove(uintptr_t address);
    size_t Count();

    void SetReportAtExit(bool on) { m_reportAtExit = on; }
    bool ReportAtExit() const { return m_reportAtExit; }
    bool Enabled() const { return m_enabled; }

    // The report (a first line with the date given in asctime's form, a line
    // per block in address order, the total) to the file and, line by line,
    // to the debug output; false, and nothing reported, when the file cannot
    // be opened. Tracking ends with it.
    bool WriteReport(const std::string& path);
    std::string ReportText(const std::string& asctimeText);

    // The process's tracker, made on first use.
    static LeakTracker& Global();

private:
    std::recursive_mutex m_lock;
    std::map<uintptr_t, Block> m_blocks;
    bool m_enabled = true;
    bool m_reportAtExit = false;
};

// The local date and time in the C library's asctime form, with its line end.
std::string AsctimeNow();

} // namespace Vivra
