// Feeds bytes, as a level companion's body, into the level description of a
// fixture level: a bad companion must end in a clear error, never a crash, a
// read out of bounds or an allocation beyond its size.
#include "logic/Game.h"
#include "nelvo/io/membuf.h"
#include "nelvo/io/stream.h"
#include "support/test_game_creator.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace {

// The fixture level, loaded once; every input reads into its own copy.
const nelvo::brannoc::logic::LevelMarking& loaded_level()
{
    static testing_support::TestGameCreator* creator = [] {
        auto* made = new testing_support::TestGameCreator;
        made->use_fixture_descriptions();
        made->level = std::string(BRANNOC_TEST_DATA) + "/levels/places";
        return made;
    }();
    static nelvo::brannoc::logic::Game* game = [] {
        auto* made = new nelvo::brannoc::logic::Game;
        made->init(*creator, nullptr);
        return made;
    }();
    return game->level_marking();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    nelvo::brannoc::logic::LevelMarking marking = loaded_level();
    nelvo::io::MemBuf buffer;
    buffer.sputn(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    nelvo::io::IStream in(&buffer);
    in.set_exceptions(nelvo::io::Stream::default_exceptions);
    try {
        marking.read_dat(in);
    } catch (const nelvo::io::Failure&) {
    } catch (const std::runtime_error&) {
    }
    return 0;
}
