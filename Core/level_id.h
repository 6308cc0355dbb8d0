#pragma once
// The name of a campaign level: its chapter, group and level indices, each
// counted from 0. The campaign tree, the players' progress, the results and
// the statistics all name levels this way; streams hold it as twelve bytes,
// the three words in order.
#include <cstdint>
#include <string>

namespace nelvo::io {
class IStream;
class OStream;
}

namespace nelvo::brannoc::core {

class LevelID {
public:
    // The level index that means "no level" where the progress says so.
    static constexpr std::uint32_t no_level = 0xFFFFFFFFu;

    LevelID() = default;
    LevelID(std::uint32_t chapter, std::uint32_t group, std::uint32_t level)
        : m_chapter(chapter), m_group(group), m_level(level)
    {
    }

    static LevelID zero() { return LevelID(); }

    std::uint32_t chapter() const { return m_chapter; }
    std::uint32_t group() const { return m_group; }
    std::uint32_t level() const { return m_level; }

    void set_chapter(std::uint32_t chapter) { m_chapter = chapter; }
    void set_group(std::uint32_t group) { m_group = group; }
    void set_level(std::uint32_t level) { m_level = level; }
    void set(std::uint32_t chapter, std::uint32_t group, std::uint32_t level)
    {
        m_chapter = chapter;
        m_group = group;
        m_level = level;
    }

    bool operator==(const LevelID& other) const
    {
        return m_chapter == other.m_chapter && m_group == other.m_group && m_level == other.m_level;
    }
    bool operator!=(const LevelID& other) const { return !(*this == other); }

private:
    std::uint32_t m_chapter = 0;
    std::uint32_t m_group = 0;
    std::uint32_t m_level = 0;
};

// "chapter-group-level" in unsigned decimal, such as "0-2-5".
std::string to_string(const LevelID& id);

// The twelve bytes of id: chapter, group, level, each little-endian.
void write_level_id(nelvo::io::OStream& stream, const LevelID& id);
// Reads the twelve bytes; on a short read id keeps its value.
void read_level_id(nelvo::io::IStream& stream, LevelID& id);

} // namespace nelvo::brannoc::core
