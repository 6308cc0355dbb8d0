/*
 * Gives a LevelID its text form and its stream form of three words in the order chapter, group,
 * level.
 */
#include "Core/level_id.h"

#include "nelvo/io/stream.h"


namespace nelvo::brannoc::core {

std::string to_string(const LevelID& id)
{
    return std::to_string(id.chapter()) + "-" + std::to_string(id.group()) + "-" +
           std::to_string(id.level());
}

void write_level_id(nelvo::io::OStream& stream, const LevelID& id)
{
    const std::uint32_t words[3] = {id.chapter(), id.group(), id.level()};
    stream.write_pod12(words);
}

void read_level_id(nelvo::io::IStream& stream, LevelID& id)
{
    std::uint32_t words[3] = {id.chapter(), id.group(), id.level()};
    stream.read_raw12(words);
    // The words arrive in a local array first, so a partial read cannot leave id half changed.
    if (!stream.failed())
        id.set(words[0], words[1], words[2]);
}

} // namespace nelvo::brannoc::core
