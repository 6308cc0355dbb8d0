#pragma once
// A set of keys: short words that classify objects. Keys compare by their
// bytes; the empty string is a key like any other.
#include <set>
#include <string>

namespace nelvo::io {
class IStream;
class OStream;
} // namespace nelvo::io

namespace nelvo::brannoc::logic {

class KeySet {
public:
    using Keys = std::set<std::string>;

    void add(const std::string& key) { m_keys.insert(key); }
    void remove(const std::string& key) { m_keys.erase(key); }
    bool contains(const std::string& key) const { return m_keys.count(key) != 0; }
    // Every key of other is here (true when other is empty).
    bool includes(const KeySet& other) const;
    void clear() { m_keys.clear(); }

    bool empty() const { return m_keys.empty(); }
    std::size_t size() const { return m_keys.size(); }
    const Keys& keys() const { return m_keys; }

    // "Dumping keys..." and then one line per key on "Logic.KeysHolder".
    void dump() const;

    // Version byte 0, a u32 count, then the keys in order.
    void write(nelvo::io::OStream& stream) const;
    // Empties the set and reads it back; stops at the first string that
    // fails, keeping the keys read so far.
    void read(nelvo::io::IStream& stream);

    friend bool operator==(const KeySet& a, const KeySet& b) { return a.m_keys == b.m_keys; }
    friend bool operator!=(const KeySet& a, const KeySet& b) { return !(a == b); }

private:
    Keys m_keys;
};

} // namespace nelvo::brannoc::logic
