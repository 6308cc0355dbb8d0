// The settings tables of logging and the logging lock.
#include "nelvo/log_levels.h"

#include "nelvo/log_testing.h"

#include <string>
#include <unordered_map>

namespace nelvo {

namespace {

// The channel map's hash: each character added to five times the hash so far.
struct NameHash {
    std::size_t operator()(const std::string& name) const
    {
        std::size_t hash = 0;
        // The cast makes a byte above 127 add the same amount whether char is signed or not. "ab"
        // gives 97 * 5 + 98 = 583; a long name simply wraps around.
        for (char ch : name)
            hash = hash * 5 + static_cast<unsigned char>(ch);
        return hash;
    }
};

using ChannelMap = std::unordered_map<std::string, LogLevels, NameHash>;

// The tables live until the process ends (never destroyed), so records
// written while global objects are destroyed still find them.
ChannelMap& channel_map()
{
    static ChannelMap& map = *[] {
        auto* made = new ChannelMap;
        made->reserve(100);
        return made;
    }();
    return map;
}

} // namespace

int severity_of_level(int level)
{
    // The error bit is tested first, so a level of 3 counts as error; a level with neither bit, 0
    // included, counts as info.
    if (level & level_error)
        return severity_error;
    if (level & level_warning)
        return severity_warning;
    return severity_info;
}

// Atomics cannot be copied, so each value is loaded by itself. The copy is not one snapshot: a
// caller that needs matching values holds the logging lock.
LogLevels::LogLevels(const LogLevels& other)
    : disabled(other.disabled.load()), inherited(other.inherited.load())
{
    for (int i = 0; i < 3; ++i)
        threshold[i] = other.threshold[i].load();
}

LogLevels& LogLevels::operator=(const LogLevels& other)
{
    if (this != &other) {
        disabled = other.disabled.load();
        inherited = other.inherited.load();
        for (int i = 0; i < 3; ++i)
            threshold[i] = other.threshold[i].load();
    }
    return *this;
}

void LogLevels::raise(int mask, int n)
{
    for (int severity = 0; severity < 3; ++severity) {
        // Bit 1 << severity matches the level flags, so mask 5 touches error and info. The
        // inherited mark falls only when a threshold really changes.
        if ((mask & (1 << severity)) && threshold[severity] < n) {
            threshold[severity] = n;
            inherited = false;
        }
    }
}

void LogLevels::lower(int mask, int n)
{
    // Computed in long long because n - 1 would overflow an int at INT_MIN. With n = -2147483647
    // the limit is exactly INT_MIN; with n = 0 it is -1, which a following raise to 0 turns into
    // exactly 0.
    long long limit = static_cast<long long>(n) - 1;
    if (limit < INT_MIN)
        limit = INT_MIN;
    for (int severity = 0; severity < 3; ++severity) {
        if ((mask & (1 << severity)) && threshold[severity] > limit) {
            threshold[severity] = static_cast<int>(limit);
            inherited = false;
        }
    }
}

bool LogLevels::passes(int severity, int number) const
{
    if (severity < 0 || severity > 2)
        return false;
    // A threshold of 0 passes numbers 0 and -3 but not 1. Relaxed loads are enough, since no other
    // data is read on the strength of these values.
    return disabled.load(std::memory_order_relaxed) <= 0 &&
           number <= threshold[severity].load(std::memory_order_relaxed);
}

LogLevels& LogSettings::gate()
{
    static LogLevels& table = *new LogLevels;
    return table;
}

LogLevels& LogSettings::defaults()
{
    static LogLevels& table = *new LogLevels;
    return table;
}

std::recursive_mutex& LogSettings::lock()
{
    // Recursive, because parse_log_settings holds it while calling find_or_create and propagate,
    // which take it again.
    static std::recursive_mutex& mutex = *new std::recursive_mutex;
    return mutex;
}

LogLevels* LogSettings::find(std::string_view name)
{
    // These two names never reach the channel map, so the loop in propagate cannot overwrite the
    // gate or the defaults.
    if (name == "!")
        return &gate();
    if (name == "*")
        return &defaults();
    std::lock_guard<std::recursive_mutex> hold(lock());
    ChannelMap& map = channel_map();
    auto found = map.find(std::string(name));
    return found == map.end() ? nullptr : &found->second;
}

LogLevels& LogSettings::find_or_create(std::string_view name)
{
    if (LogLevels* table = find(name))
        return *table;
    std::lock_guard<std::recursive_mutex> hold(lock());
    LogLevels& table = channel_map().try_emplace(std::string(name), defaults()).first->second;
    // The copy also took the defaults' own mark, which is false once they have been changed;
    // without this, an unforced propagate would pass the new table by.
    table.inherited = true;
    return table;
}

void LogSettings::propagate(const LogLevels& table, bool force)
{
    std::lock_guard<std::recursive_mutex> hold(lock());
    for (auto& entry : channel_map()) {
        if (force || entry.second.inherited) {
            if (&entry.second != &table)
                entry.second = table;
            // The assignment copied the mark of the source table too, so it is set again here.
            entry.second.inherited = true;
        }
    }
}

void log_set_levels(int mask, int n)
{
    // Channel tables that already exist keep their thresholds; those made later copy the lowered
    // defaults.
    std::lock_guard<std::recursive_mutex> hold(LogSettings::lock());
    LogSettings::gate().lower(mask, n);
    LogSettings::defaults().lower(mask, n);
}

// A test hook, here because the channel map is this unit's own.
void forget_log_table_for_testing(std::string_view name)
{
    // References to the erased table dangle afterwards; the next find_or_create for the name
    // starts from the defaults.
    std::lock_guard<std::recursive_mutex> hold(LogSettings::lock());
    channel_map().erase(std::string(name));
}

} // namespace nelvo
