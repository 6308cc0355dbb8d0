// The level autosave on the game screen of the running application: leaving
// through the break menu writes it and the next start of the level restores
// it, paused; a failed write leaves the previous file as it was; an
// unreadable file gives a new game and goes, kept aside as a copy.
#include "gui/scene/game_desktop.h"

#include "gui/game_screen_fixture.h"
#include "gui/scene/lighting.h"
#include "gui/common/level_ref.h"
#include "gui/common/node_names.h"
#include "logic/material_obj.h"
#include "logic/obj.h"
#include "logic/tasks_list.h"
#include "nelvo/io/factory.h"
#include "nelvo/io/membuf.h"
#include "nelvo/io/stream.h"
#include "support/file_size_limit.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/stream_bytes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace game_desktop_autosave_test {

namespace {

namespace gui = nelvo::brannoc::gui;
namespace core = nelvo::brannoc::core;
namespace logic = nelvo::brannoc::logic;
namespace fs = std::filesystem;
using testing_support::FileSizeLimit;
using testing_support::folder_entries;
using testing_support::level_file;
using testing_support::read_bytes;
using testing_support::screen_name;
using testing_support::StreamBytes;
using testing_support::write_bytes;

// An object of the level whose record throws halfway through the game's
// state, once armed.
class ThrowingObj : public logic::Obj {
public:
    void write(nelvo::io::OStream& stream) const override
    {
        Obj::write(stream);
        if (thrower)
            thrower();
    }
    std::function<void()> thrower;
};

// The stream form of a campaign level's reference, by hand: u8 0, u8 1, the
// id's three words, the file name.
StreamBytes level_ref_bytes(const core::LevelID& id, const std::string& file)
{
    StreamBytes bytes;
    bytes.u8(0).u8(1).u32(id.chapter()).u32(id.group()).u32(id.level()).text(file);
    return bytes;
}

// The indexes of the tasks done.
std::vector<std::uint32_t> done_tasks(const logic::Game& game)
{
    std::vector<std::uint32_t> done;
    const std::shared_ptr<logic::TasksList>& list = game.tasks_list();
    for (std::uint32_t i = 0; list && i < list->count(); ++i)
        if (list->contains(i))
            done.push_back(i);
    return done;
}

// With BRANNOC_WRITE_AUTOSAVE_SEEDS naming a folder, the autosaves written
// here become seeds of the autosave fuzz target (tests/fuzz/seeds/autosave/).
void write_seed(const std::string& name, const std::string& bytes)
{
    if (const char* folder = std::getenv("BRANNOC_WRITE_AUTOSAVE_SEEDS"))
        write_bytes(std::string(folder) + "/" + name, bytes);
}

class AutosaveThreads : public testing_support::GameScreenFixture {
protected:
    const core::LevelID id{0, 0, 0};

    std::string autosave() { return session().autosave_path(id.level()); }
    logic::Game& running() { return desktop()->game(); }

    // Finds n objects of the tasks list, as clicks on them would, and lets
    // a frame pass.
    void find(int n)
    {
        std::vector<logic::MaterialObj*> wanted;
        for (const auto& obj : running().objects()) {
            auto* material = dynamic_cast<logic::MaterialObj*>(obj.get());
            if (material && running().tasks_list()->accepts(*material) && int(wanted.size()) < n)
                wanted.push_back(material);
        }
        ASSERT_EQ(int(wanted.size()), n);
        for (logic::MaterialObj* obj : wanted) {
            running().tasks_list()->accept(*obj);
            running().take(obj);
        }
        step();
    }
    // The bytes Game::save gives for the running game in a stream of its own.
    std::string game_bytes()
    {
        nelvo::io::MemBuf buffer;
        nelvo::io::OStream out(&buffer);
        running().save(out);
        return buffer.str();
    }
    // The whole autosave file the running game gives.
    std::string expected_file()
    {
        StreamBytes bytes;
        bytes.header().u8(0).append(level_ref_bytes(id, level_file)).bytes(game_bytes());
        return bytes.data();
    }
    // The desktop goes with its game screen.
    void destroy_game_screen()
    {
        controller().kept_screens().remove(game);
        game.reset();
    }
    // Makes the demo level dark: its description names a darkening picture.
    void darken_level()
    {
        const std::string description = std::string(level_file) + ".xml";
        std::string text = read_bytes(description);
        const std::size_t at = text.find("<level>");
        ASSERT_NE(at, std::string::npos);
        text.insert(at + 7, "<darkening file_name=\"darkening_software\"/>");
        write_bytes(description, text);
    }
};

TEST_F(AutosaveThreads, LeavingThroughTheBreakMenuSavesAndTheNextStartRestoresThePausedGame)
{
    play(id);
    find(2);
    running().foul();
    running().keys_holder().add("lamp");
    player->group_state.num_fouls = 99;
    const std::vector<std::uint32_t> done = done_tasks(running());
    ASSERT_EQ(done.size(), 2u);
    const std::int32_t fouls = running().fouls();
    const auto running_keys = running().keys_holder().keys();
    ASSERT_TRUE(running().keys_holder().contains("lamp"));

    game->on_break();
    step();
    const std::string expected = expected_file();
    game->on_break_button(0);
    EXPECT_FALSE(running().started());
    EXPECT_EQ(read_bytes(autosave()), expected);
    write_seed("two_finds.sav", expected);
    // The group keeps what the saved game holds.
    EXPECT_EQ(player->group_state.num_fouls, std::uint32_t(fouls));
    EXPECT_EQ(player->group_state.keys, running_keys);
    step();
    EXPECT_EQ(system()->top_screen(), nullptr);

    play(id);
    EXPECT_TRUE(running().started());
    EXPECT_EQ(done_tasks(running()), done);
    EXPECT_EQ(running().fouls(), fouls);
    EXPECT_TRUE(running().keys_holder().contains("lamp"));
    EXPECT_FALSE(desktop()->renderers().empty());
    EXPECT_TRUE(desktop()->is_game_paused());
    EXPECT_EQ(screen_name(system()->top_screen()), gui::node_game_pause);
    EXPECT_FALSE(fs::exists(autosave()));
}

TEST_F(AutosaveThreads, AFailedWriteKeepsThePreviousFileAndSkipsTheGroupUpdate)
{
    nelvo::Factory<ThrowingObj> factory("class test::ThrowingObj");
    play(id);
    desktop()->autosave_if_running();
    const std::string old = read_bytes(autosave());
    ASSERT_FALSE(old.empty());
    const std::string folder = fs::path(autosave()).parent_path().string();
    const std::vector<std::string> only_the_autosave{"level" + std::to_string(id.level())};
    find(1);  // a new save would differ

    auto thrower = std::make_shared<ThrowingObj>();
    running().add_object(thrower);
    const std::size_t full_size = expected_file().size();
    // The stream writes in blocks of 4096 bytes: the last bytes reach the
    // file only as it closes.
    ASSERT_NE(full_size % 4096, 0u);

    struct Case {
        const char* name;
        std::function<void()> fault;
    };
    const Case cases[] = {
        {"a game state that throws halfway",
         [&] {
             thrower->thrower = [] { throw std::runtime_error("disk on fire"); };
             desktop()->autosave_if_running();
             thrower->thrower = nullptr;
         }},
        {"a stream that fails at close",
         [&] {
             FileSizeLimit limit(full_size - 1);
             desktop()->autosave_if_running();
         }},
        {"a read-only player folder",
         [&] {
             chmod(folder.c_str(), 0500);
             desktop()->autosave_if_running();
             chmod(folder.c_str(), 0700);
         }},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "a read-only player folder" && geteuid() == 0)
            continue;  // permissions do not hold back root
        // A log file of its own for each: the size limits hold for it too.
        testing_support::LogCapture log(state.program / ("capture" + std::to_string(run++) + ".log"));
        player->group_state.num_fouls = 99;
        c.fault();
        EXPECT_EQ(read_bytes(autosave()), old);
        EXPECT_EQ(folder_entries(folder), only_the_autosave);
        EXPECT_EQ(log.count("was not written"), 1u);
        EXPECT_EQ(player->group_state.num_fouls, 99u);
    }

    // The same failure, of a kind no standard error is, while the game
    // screen goes: it is logged and the program goes on.
    testing_support::LogCapture log(state.program / "capture.log");
    thrower->thrower = [] { throw 42; };
    destroy_game_screen();
    EXPECT_EQ(read_bytes(autosave()), old);
    EXPECT_EQ(folder_entries(folder), only_the_autosave);
    EXPECT_EQ(log.count("was not written: an unknown error"), 2u);  // the screen's and the desktop's
}

TEST_F(AutosaveThreads, AnUnreadableAutosaveGivesANewGameAndIsKeptAside)
{
    testing_support::LogCapture log(state.program / "capture.log");
    darken_level();
    // A readable beginning naming a level that is not dark, then a game
    // state cut short.
    StreamBytes other_level;
    other_level.header().u8(0).append(level_ref_bytes(id, "data/logic/levels/by_title_2")).u8(0).u8(1);
    struct Case {
        const char* name;
        StreamBytes bytes;
    };
    const Case cases[] = {
        {"cut after the header", StreamBytes().header()},
        {"a name length past the end",
         StreamBytes().header().u8(0).u8(0).u8(1).u32(0).u32(0).u32(0).u32(0xFFFF).bytes("ab")},
        {"a level named ../x", StreamBytes().header().u8(0).append(level_ref_bytes(id, "../x")).u8(0)},
        {"a level named /etc/x", StreamBytes().header().u8(0).append(level_ref_bytes(id, "/etc/x")).u8(0)},
        {"another level's cut game", other_level},
        {"not a stream", StreamBytes().bytes("garbage, not an autosave at all")},
        {"zeros a crash left", StreamBytes().bytes(std::string(64, '\0'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(fs::path(autosave()).parent_path());
        write_bytes(autosave(), c.bytes.data());
        play(id);
        EXPECT_TRUE(running().started());
        EXPECT_TRUE(done_tasks(running()).empty());
        EXPECT_FALSE(desktop()->is_game_paused());
        EXPECT_FALSE(fs::exists(autosave()));
        EXPECT_EQ(read_bytes(autosave() + ".damaged"), c.bytes.data());
        EXPECT_EQ(desktop()->level_ref().file_name, level_file);
        ASSERT_NE(desktop()->level_id(), nullptr);
        EXPECT_EQ(*desktop()->level_id(), id);
        EXPECT_TRUE(desktop()->lighting().is_dark());
        // Left without an autosave for the next case.
        desktop()->clear_game();
        system()->pop_screen();
        step();
    }
    EXPECT_EQ(log.count("could not be read whole ("), std::size(cases));
    EXPECT_EQ(log.count("and the level starts anew"), std::size(cases));
    EXPECT_EQ(log.count("it names no level"), 1u);
}

// A disk that takes no copy: the unreadable autosave is neither deleted at
// the start nor written over by the next autosave, until the copy is made.
TEST_F(AutosaveThreads, AnUnreadableAutosaveThatCannotBeCopiedAsideIsNotLost)
{
    testing_support::LogCapture log(state.program / "capture.log");
    const std::string damaged = std::string(64, '\0');
    fs::create_directories(fs::path(autosave()).parent_path());
    write_bytes(autosave(), damaged);
    // A folder with a file in it where the copy goes: no copy can take it.
    const fs::path blocked = autosave() + ".damaged";
    fs::create_directories(blocked);
    write_bytes((blocked / "x").string(), "x");

    play(id);
    EXPECT_TRUE(running().started());
    EXPECT_EQ(read_bytes(autosave()), damaged);
    desktop()->autosave_if_running();
    EXPECT_EQ(read_bytes(autosave()), damaged);
    EXPECT_EQ(log.count("could not be kept aside"), 1u) << log.text();

    // Room for the copy: the next autosave keeps it, then writes.
    fs::remove_all(blocked);
    desktop()->autosave_if_running();
    EXPECT_EQ(read_bytes(autosave() + ".damaged"), damaged);
    EXPECT_EQ(read_bytes(autosave()), expected_file());
}

TEST_F(AutosaveThreads, EachPlayerHasAFolderOfHisOwn)
{
    play(id);
    desktop()->autosave_if_running();
    const std::string ann = autosave();
    const std::string ann_bytes = read_bytes(ann);
    write_seed("new_game.sav", ann_bytes);
    struct stat info {};
    ASSERT_EQ(stat(fs::path(ann).parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    auto bob = std::make_shared<core::Profile>("Bob");
    session().profiles().add_profile(bob);
    session().set_current_profile(bob);
    find(1);
    desktop()->autosave_if_running();
    const std::string bobs = autosave();
    EXPECT_NE(fs::path(bobs).parent_path(), fs::path(ann).parent_path());
    EXPECT_EQ(read_bytes(ann), ann_bytes);
    EXPECT_NE(read_bytes(bobs), ann_bytes);
    EXPECT_EQ(folder_entries(fs::path(ann).parent_path().string()), std::vector<std::string>{"level0"});
    EXPECT_EQ(folder_entries(fs::path(bobs).parent_path().string()), std::vector<std::string>{"level0"});
}

TEST_F(AutosaveThreads, OnlyAPlayingMissionIsSaved)
{
    play(id);
    running().pause();  // no frame runs on meanwhile
    mission().complete();
    desktop()->autosave_if_running();
    EXPECT_FALSE(fs::exists(autosave()));
    running().resume();
}

TEST_F(AutosaveThreads, AGameSavedWhileTheLevelWasEditedStartsTheLevelOver)
{
    // While the level is edited it holds no objects to find, and the
    // editor's places are not part of the saved game: a resumed game that
    // stayed in editing had nothing to find and was won at the next F4.
    play(id);
    running().set_editing(true);
    desktop()->autosave_if_running();
    ASSERT_TRUE(fs::exists(autosave()));
    destroy_game_screen();
    step();

    {
        // The objects read from the file go when the level starts over: the
        // loading screen builds the pictures of the new ones only, and finds
        // no renderer whose object has gone.
        testing_support::LogCapture log(state.program / "capture.log");
        play(id);
        EXPECT_EQ(log.text().find("EXPECT"), std::string::npos) << log.text();
    }
    EXPECT_FALSE(running().editing());
    EXPECT_EQ(mission().state(), logic::Mission::state_playing);
    find(1);
    EXPECT_EQ(done_tasks(running()).size(), 1u);
}

} // namespace

} // namespace game_desktop_autosave_test
