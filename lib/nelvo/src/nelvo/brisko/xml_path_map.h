#pragma once
// An XML file flattened into a map from attribute paths to text, the way most
// data files are read:
//
//     nelvo::brisko::XmlPathMap map;
//     if (!map.load("data/level.xml")) ...
//     int lx = map.value_or_default("screen/@lx", 800);
//
// A path is the element names below the root element joined by "/", then
// "/@" and the attribute name; the root element's own attributes are found
// under its name ("root/@version"). Only attributes enter the map. Elements
// whose name ends in "." are numbered per path with a five-digit counter
// ("list/slot.00001/@x"); other repeated elements overwrite each other's keys.
#include <map>
#include <string>

namespace nelvo::brisko {

class XmlPathMap {
public:
    XmlPathMap() = default;

    // Empties the map and reads the file. False when it cannot be opened. A
    // file broken halfway keeps the entries read before the break, answers
    // true and logs a warning naming the file and the line.
    bool load(const std::string& file_name);

    bool has(const char* key) const;
    bool has(const std::string& key) const;

    // A copy of the value, or "" when the key is missing.
    std::string get(const std::string& key) const;
    // A copy of the value, or fallback when the key is missing.
    std::string get_or(const char* key, const std::string& fallback) const;

    // The value converted to T (bool, int, unsigned int or float) as the
    // configuration attributes convert; fallback when the key is missing. A
    // text that does not convert throws their domain error.
    template <class T>
    T value_or_default(const char* key, T fallback) const;

    const std::map<std::string, std::string>& entries() const { return m_entries; }

private:
    std::map<std::string, std::string> m_entries;
};

// The decimal text of counter, padded with "0" on the left to five characters.
std::string format_counter(unsigned int counter);

extern template bool XmlPathMap::value_or_default<bool>(const char*, bool) const;
extern template int XmlPathMap::value_or_default<int>(const char*, int) const;
extern template unsigned int XmlPathMap::value_or_default<unsigned int>(const char*, unsigned int) const;
extern template float XmlPathMap::value_or_default<float>(const char*, float) const;

} // namespace nelvo::brisko
