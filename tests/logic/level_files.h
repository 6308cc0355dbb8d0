#pragma once
// Small level files for tests, written into a folder of their own, and a
// started game on one of them.
//
//     LevelFiles files;
//     LevelGame level(files.write("glade", R"(<play_params play_mode="none"/>)"));
//     const LevelMarking& marking = level.game.level_marking();
#include "logic/Game.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "support/test_game_creator.h"

#include <memory>
#include <string>

namespace logic_tests {

class LevelFiles {
public:
    // Writes "<name>.xml" with body inside <root><level>…</level></root>;
    // answers the level's path without extension.
    std::string write(const std::string& name, const std::string& body) const
    {
        const std::string path = m_dir / name;
        testing_support::write_bytes(path + ".xml", "<root><level>" + body + "</level></root>");
        return path;
    }
    const testing_support::TempDir& dir() const { return m_dir; }

private:
    testing_support::TempDir m_dir;
};

// A game started on a level, with the fixture descriptions.
struct LevelGame {
    testing_support::TestGameCreator creator;
    nelvo::brannoc::logic::Game game;

    explicit LevelGame(const std::string& level)
    {
        creator.use_fixture_descriptions();
        creator.level = level;
        game.init(creator, nullptr);
    }
};

} // namespace logic_tests
