#pragma once
// The level a game screen plays: its campaign id, when it is a campaign
// level, and its file. Two references name the same level when their files
// are equal byte for byte; the ids do not count.
//
//     LevelRef ref(core::LevelID(0, 1, 2), "data/logic/levels/hall");
//     stream << ref;   // u8 0, u8 1, the id's 12 bytes, the file name
#include "Core/level_id.h"

#include <memory>
#include <string>

namespace nelvo::io {
class IStream;
class OStream;
} // namespace nelvo::io

namespace nelvo::brannoc::gui {

struct LevelRef {
    LevelRef() = default;
    explicit LevelRef(std::string file) : file_name(std::move(file)) {}
    // The id is copied into a new shared object.
    LevelRef(const core::LevelID& id, std::string file)
        : level_id(std::make_shared<core::LevelID>(id)), file_name(std::move(file))
    {
    }

    // Empty for a level given only by its file.
    std::shared_ptr<core::LevelID> level_id;
    std::string file_name;
};

inline bool operator==(const LevelRef& a, const LevelRef& b) { return a.file_name == b.file_name; }
inline bool operator!=(const LevelRef& a, const LevelRef& b) { return !(a == b); }

// u8 0; u8 1 and the id's 12 bytes, or u8 0; the file name (u32 length and
// bytes).
nelvo::io::OStream& operator<<(nelvo::io::OStream& stream, const LevelRef& ref);
// Replaces the id with a new copy of the one read, or empties it. A file
// name longer than the bytes left fails the stream before any room is taken.
nelvo::io::IStream& operator>>(nelvo::io::IStream& stream, LevelRef& ref);

} // namespace nelvo::brannoc::gui
