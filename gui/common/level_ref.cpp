/*
 * Stores a LevelRef in a stream and restores it; both operators walk the fields in the same order,
 * so a change to one needs the same change in the other.
 */
#include "gui/common/level_ref.h"

#include "nelvo/io/stream.h"

#include <cstdint>

namespace nelvo::brannoc::gui {

nelvo::io::OStream& operator<<(nelvo::io::OStream& stream, const LevelRef& ref)
{
    stream << std::uint8_t(0);
    stream << std::uint8_t(ref.level_id ? 1 : 0);
    if (ref.level_id)
        core::write_level_id(stream, *ref.level_id);
    stream << ref.file_name;
    return stream;
}

nelvo::io::IStream& operator>>(nelvo::io::IStream& stream, LevelRef& ref)
{
    // Read only to step over the leading byte; its value is not checked.
    std::uint8_t reserved = 0;
    std::uint8_t has_id = 0;
    stream >> reserved >> has_id;
    if (has_id) {
        core::LevelID id;
        core::read_level_id(stream, id);
        ref.level_id = std::make_shared<core::LevelID>(id);
    } else {
        ref.level_id.reset();
    }
    stream >> ref.file_name;
    return stream;
}

} // namespace nelvo::brannoc::gui
