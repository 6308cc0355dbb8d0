#pragma once
// A started game over small in-memory descriptions, for the choosers' fill
// and can_always_fill, and the bytes a record writes.
//
//     Descriptions d;
//     d.add("cup", "t/cup");
//     ChooserGame game(d);
//     chooser.fill(game.level.game, places, 0);
#include "logic/choosers.h"
#include "logic/level_files.h"
#include "nelvo/io/membuf.h"
#include "nelvo/io/object.h"
#include "nelvo/io/stream.h"

#include <string>

namespace logic_tests {

struct ChooserGame {
    LevelFiles files;
    LevelGame level;

    explicit ChooserGame(const Descriptions& d)
        : level(files.write("plain", R"(<play_params play_mode="none"/>
        <window0 position="0;0" dimensions="800;600"/><plane0 dimensions="800;600"/>)"))
    {
        *level.game.objs_data() = *d.data;
    }
};

inline std::string written(const nelvo::io::Object& object)
{
    nelvo::io::MemBuf buffer;
    nelvo::io::OStream out(&buffer);
    object.write(out);
    return buffer.str();
}

// Reads object from bytes without exceptions; answers the stream's state
// afterwards.
inline unsigned read_back(nelvo::io::Object& object, const std::string& bytes)
{
    nelvo::io::MemBuf buffer;
    buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    nelvo::io::IStream in(&buffer);
    in.set_exceptions(0);
    object.read(in);
    return static_cast<unsigned>(in.state());
}

} // namespace logic_tests
