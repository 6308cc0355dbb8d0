#pragma once
// The settings tables of logging: the global gate, the defaults and one table
// per channel name, each holding a threshold per severity, and the logging
// lock that guards them.
#include <atomic>
#include <climits>
#include <mutex>
#include <string_view>

namespace nelvo {

// Level flags of a channel declaration and level masks.
inline constexpr int level_error = 1;
inline constexpr int level_warning = 2;
inline constexpr int level_info = 4;
inline constexpr int level_all = 7;

// Severities of records.
inline constexpr int severity_error = 0;
inline constexpr int severity_warning = 1;
inline constexpr int severity_info = 2;

// The severity that a level flag declares: error when its error bit is set,
// else warning when its warning bit is, else info.
int severity_of_level(int level);

// One settings table.
class LogLevels {
public:
    LogLevels() = default;
    LogLevels(const LogLevels& other);
    LogLevels& operator=(const LogLevels& other);

    // For each severity in mask whose threshold is below n: set it to n.
    void raise(int mask, int n);
    // For each severity in mask whose threshold is above n - 1: set it to n - 1.
    void lower(int mask, int n);
    // Whether the table lets a record of that severity and number pass.
    bool passes(int severity, int number) const;

    // Atomic, because records are judged without the logging lock while the
    // settings file or a test changes the tables under it.
    std::atomic<int> disabled{0};      // nothing passes while above 0
    std::atomic<bool> inherited{true};  // an unchanged copy of the defaults
    std::atomic<int> threshold[3] = {INT_MAX, INT_MAX, INT_MAX};
};

// The process-wide settings: the global gate, the defaults and one table per
// channel name. Tables are made on first use and live until the process ends;
// a table's address never changes.
class LogSettings {
public:
    static LogLevels& gate();
    static LogLevels& defaults();
    // "!" gives the gate, "*" the defaults, else the channel's table or null.
    static LogLevels* find(std::string_view name);
    // As find, but a missing channel table is made as a copy of the defaults.
    static LogLevels& find_or_create(std::string_view name);
    // Overwrites every channel table with a copy of table; without force only
    // the tables that are still unchanged copies of the defaults.
    static void propagate(const LogLevels& table, bool force);

    // The logging lock: guards the tables' map, the default stream's creation,
    // the channels' stream lookup and the opening of records.
    static std::recursive_mutex& lock();
};

// Lowers the gate and the defaults (LogLevels::lower with mask and n). The
// entry calls it first with (7, -2147483647): nothing is written until the
// log settings file opens levels again.
void log_set_levels(int mask, int n);

} // namespace nelvo
