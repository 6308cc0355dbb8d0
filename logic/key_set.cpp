/*
 * Membership test, log dump and stream form of a set of strings; write puts out a version byte
 * that read consumes without acting on it, so the two must keep one layout.
 */
#include "logic/key_set.h"

#include "logic/log_channels.h"
#include "nelvo/io/stream.h"

#include <cstdint>

namespace nelvo::brannoc::logic {

bool KeySet::includes(const KeySet& other) const
{
    for (const std::string& key : other.m_keys) {
        if (!contains(key))
            return false;
    }
    return true;
}

void KeySet::dump() const
{
    keys_holder_log << "Dumping keys..." << std::endl;
    for (const std::string& key : m_keys)
        keys_holder_log << key << std::endl;
}

void KeySet::write(nelvo::io::OStream& stream) const
{
    stream << std::uint8_t(0);
    nelvo::io::write_string_list(stream, m_keys.begin(), m_keys.end(),
                                 static_cast<std::uint32_t>(m_keys.size()));
}

void KeySet::read(nelvo::io::IStream& stream)
{
    m_keys.clear();
    std::uint8_t version = 0;
    stream >> version;
    // A key repeated in the stream is kept once, so size() can end below the stored count.
    nelvo::io::read_counted_into<std::string>(
        stream, [&](std::string& key) { stream >> key; },
        [&](std::string&& key) { m_keys.insert(std::move(key)); });
}

} // namespace nelvo::brannoc::logic
