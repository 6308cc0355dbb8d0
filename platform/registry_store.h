#pragma once
// The settings store in memory and its file, inside the platform layer only:
// values by key, the text format, and one read of the file per change of it.
//
// A file is read once and kept while its identity, size and times stay the
// same; readers share that snapshot. A file modified within the last two
// seconds is read again at every use, since a second write in the same tick
// of the file system's clock would leave its times unchanged. A change reads
// the store, changes a copy and replaces the file atomically under the
// store's lock.
#include "platform/win32.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::registry_internal {

// Names compare without regard to ASCII case; this is the form they are
// indexed by.
std::string folded(std::string_view name);
bool same_name(std::string_view a, std::string_view b);

// Splits a '\'-separated key path; an empty path gives no components.
// False when a component is empty, "." or "..", or holds '/' or a zero.
bool split_key_path(std::string_view path, std::vector<std::string>& parts);

struct Value {
    std::string name;
    DWORD type = REG_NONE;
    std::string data;
};

// One key: its values in file order, indexed by folded name.
class Section {
public:
    explicit Section(std::string name = {}) : m_name(std::move(name)) {}

    const std::string& name() const { return m_name; }
    const std::vector<Value>& values() const { return m_values; }

    const Value* find(std::string_view name) const;
    // Replaces the value of that name or adds it at the end; false (nothing
    // changed) when it is new and the key already holds the most values.
    bool put(Value value);
    bool erase(std::string_view name);

private:
    std::string m_name;   // "" for the product key itself
    std::vector<Value> m_values;
    std::unordered_map<std::string, std::size_t> m_index;
};

class Store {
public:
    Store();

    const std::vector<Section>& sections() const { return m_sections; }
    const Section* find(std::string_view name) const;
    Section* find(std::string_view name);
    // The section of that name, added when missing.
    Section& get(std::string_view name);
    // A sub-key exists when its own section or one below it does.
    bool has_key(std::string_view name) const;

    // Whether the file it was read from could not be read whole (lines
    // skipped, a read error, the size limit): that file is kept aside
    // before a change writes over it.
    bool damaged() const { return m_damaged; }
    void set_damaged() { m_damaged = true; }

private:
    std::vector<Section> m_sections;   // [0] is always the product key itself
    std::unordered_map<std::string, std::size_t> m_index;
    bool m_damaged = false;
};

using Snapshot = std::shared_ptr<const Store>;

// The store of file as it is now; an empty store (exists = false) when the
// file is missing or cannot be opened.
Snapshot current_store(const std::string& file, bool* exists = nullptr);

// One locked change of the store in folder/file: change answers an error
// code, or ERROR_SUCCESS to have the store written. A file that could not be
// read whole is first copied to "<file>.damaged"; while that copy cannot be
// made the change is refused with ERROR_CANTWRITE and the file stays.
LONG change_store(const std::string& folder, const std::string& file,
                  const std::function<LONG(Store&)>& change);

void set_fail_before_replace(bool fail);

} // namespace platform::registry_internal
