/*
 * Covers the companion file that lies beside a level as its name plus ".dat" and holds places for
 * objects and the designer's drawing levels. Files on disk carry a header and are read when the
 * level loads; most format tests skip the header and pass the body straight to read_dat and
 * write_dat. The helpers build a level whose drawing levels are exactly 0 to 9, so any change made
 * by a companion shows in collect_levels. Further tests follow a place through its parent's
 * states, and the file through saving, damage and different spellings of the path.
 */
#include "logic/level_marking.h"

#include "logic/record_bytes.h"
#include "logic/level_files.h"
#include "nelvo/io/membuf.h"
#include "nelvo/io/stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <list>

#include <stdexcept>
#include <string>
#include <vector>

namespace level_dat_test {

using nelvo::brannoc::logic::AnimationKey;
using nelvo::brannoc::logic::LevelMarking;
using nelvo::brannoc::logic::Place;
using nelvo::brannoc::logic::Point;
using logic_tests::Bytes;
using logic_tests::LevelFiles;
using logic_tests::LevelGame;

namespace {

// A level with nothing to find and ten marked states at levels 0 … 9: a box
// with two states (0, 1) and eight fixed pictures (2 … 9).
std::string ten_states(const LevelFiles& files, const std::string& name = "ten")
{
    // Both box states share a position but have levels of their own, so the box adds two entries,
    // 0 and 1, to the collected levels.
    std::string body = R"(<play_params play_mode="none"/>
        <dyn_obj0 id="box1"><name value="box"/>
          <state0 plane_index="0" position="1;1" level="0"><presentation file_name="b0.png"/></state0>
          <state1 plane_index="0" position="1;1" level="1"><presentation file_name="b1.png"/></state1>
        </dyn_obj0>)";
    // Picture i gets level i + 2: obj0 lies at 2 and obj7 at 9, which continues the box's 0 and 1
    // without a gap.
    for (int i = 0; i < 8; ++i) {
        const std::string element = "obj" + std::to_string(i);
        body += "<" + element + " position=\"" + std::to_string(i) + ";0\" level=\"" + std::to_string(i + 2) +
                "\"><name value=\"pic" + std::to_string(i) + "\"/><presentation file_name=\"p" +
                std::to_string(i) + ".png\"/></" + element + ">";
    }
    return files.write(name, body);
}

// Both ends are included, so range(0, 9) has ten values, one for each marked state.
std::vector<std::int32_t> range(std::int32_t first, std::int32_t last)
{
    std::vector<std::int32_t> values;
    for (std::int32_t v = first; v <= last; ++v)
        values.push_back(v);
    return values;
}

// Lays out a levels list as the companion stores it: a 32-bit count and then the signed values.
Bytes ints(const std::vector<std::int32_t>& values)
{
    Bytes bytes;
    bytes.u32(static_cast<std::uint32_t>(values.size()));
    for (std::int32_t v : values)
        bytes.i32(v);
    return bytes;
}

// A place record at one level, with or without its light_on byte.
Bytes place_record(std::int32_t level, std::uint8_t version = 1, bool lit = false)
{
    Bytes bytes;
    // A place without a parent and with one placement. After that come an empty object name, an
    // empty shadow, two zero place words and an empty key set, itself a version byte and a count.
    bytes.u8(version).text("").u32(1).append(logic_tests::key_record(0, 0, {5, 6}, level, true));
    bytes.text("").text("").u32(0).u32(0).u8(0).u32(0);
    if (version != 0)
        bytes.u8(lit ? 1 : 0);
    return bytes;
}

// Reads a body from its version byte on, without the file header. With the default mask a read
// past the end throws nelvo::io::Failure.
void read_dat(LevelMarking& marking, const std::string& bytes, std::uint32_t exceptions = 0xd)
{
    nelvo::io::MemBuf buffer;
    buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    nelvo::io::IStream in(&buffer);
    in.set_exceptions(exceptions);
    marking.read_dat(in);
}

std::string write_dat(const LevelMarking& marking)
{
    nelvo::io::MemBuf buffer;
    nelvo::io::OStream out(&buffer);
    marking.write_dat(out);
    return buffer.str();
}

// Only files on disk have this header in front of the body. Its 2 is separate from the body's own
// version byte.
std::string with_header(const Bytes& body)
{
    return "nelvo::io::Stream" + Bytes().u32(2).data() + body.data();
}

} // namespace

TEST(LevelCompanion, AHandLaidVersionTwoFileReadsAsLaidOut)
{
    LevelFiles files;
    const std::string name = ten_states(files);
    // Version 2; one place inside box1 with two placements, a name, a
    // shadow, place words 7 and 9, the key "metal" and light on; then the
    // file's levels as they are and the designer's levels, reversed.
    Bytes body;
    // The counts must match what follows: one place, and in it two placements, one for each state
    // of box1.
    body.u8(2).u32(1);
    body.u8(1).text("box1").u32(2)
        .append(logic_tests::key_record(0, 1, {10, 20}, 30, true))
        .append(logic_tests::key_record(0, 1, {11, 21}, 31, false))
        .text("cup_a").text("shadow1").u32(7).u32(9)
        .u8(0).u32(1).text("metal")
        .u8(1);
    body.append(ints(range(0, 9)));
    body.append(ints({9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    // Must be written before the level is loaded, because loading is what picks up the companion.
    testing_support::write_bytes(name + ".dat", with_header(body));

    LevelGame level(name);
    const auto& marking = level.game.level_marking();
    ASSERT_EQ(marking.places().size(), 1u);
    const Place& place = marking.places().front();
    EXPECT_EQ(place.parent_id, "box1");
    EXPECT_EQ(place.obj_name, "cup_a");
    EXPECT_EQ(place.shadow, "shadow1");
    EXPECT_EQ(place.place_words[0], 7u);
    EXPECT_EQ(place.place_words[1], 9u);
    EXPECT_TRUE(place.keys.contains("metal"));
    EXPECT_TRUE(place.light_on);
    ASSERT_EQ(place.placements.size(), 2u);
    EXPECT_EQ(place.placements[1].plane_index, 1);
    EXPECT_EQ(place.placements[1].position, Point(11, 21));
    EXPECT_EQ(place.placements[1].level, 31);
    EXPECT_FALSE(place.placements[1].visible);
    // The first list equals the level file's own levels, so the second list is applied as it
    // stands, one value per state.
    EXPECT_EQ(marking.collect_levels(), (std::vector<std::int32_t>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));

    // Written again, the body is the same bytes.
    EXPECT_EQ(write_dat(marking), body.data());
}

TEST(LevelCompanion, WrittenAndReadBackIsTheSameBytes)
{
    LevelFiles files;
    LevelGame level(ten_states(files));
    auto& marking = level.game.level_marking();
    std::list<Place> places;
    Place free_place(AnimationKey(0, 1, Point(3, 4), 12, true));
    free_place.keys.add("kitchen");
    free_place.obj_name = "plate";
    places.push_back(free_place);
    // This box is never added to the game. It only lends its id and its number of states: the
    // place built from it gets two placements, one per state.
    nelvo::brannoc::logic::DynamicObj box;
    box.set_id("box1");
    box.add_state({});
    box.add_state({});
    Place boxed(box, AnimationKey(0, 0, Point(1, 2), 3, false));
    boxed.light_on = true;
    boxed.place_words = {1, 2};
    places.push_back(boxed);
    marking.set_places(places);

    const std::string first = write_dat(marking);
    // A second game on the same level starts without these places, so what it writes must come
    // from the bytes it read.
    LevelGame again(level.creator.level);
    read_dat(again.game.level_marking(), first);
    EXPECT_EQ(write_dat(again.game.level_marking()), first);
    ASSERT_EQ(again.game.level_marking().places().size(), 2u);
    EXPECT_EQ(again.game.level_marking().places().back().placements.size(), 2u);
    EXPECT_EQ(again.game.level_marking().places().back().parent_id, "box1");
}

TEST(LevelCompanion, VersionsCountsAndLevels)
{
    LevelFiles files;
    LevelGame level(ten_states(files));
    auto& marking = level.game.level_marking();
    // The level file's levels with the fifth value changed from 4 to 40. Stored as the first list,
    // it says that the companion was made for a level laid out differently.
    const auto changed = [] {
        auto levels = range(0, 9);
        levels[4] = 40;
        return levels;
    }();

    // When the stored file levels differ from the real ones, the designer's list is ignored.
    // Instead the level moves as a whole to lie below the lowest place: with places at 3 and 12
    // the top level 9 goes to 2, so 0 … 9 becomes -7 … 2. With the lowest place at 10, level 9 is
    // below it already, and without places there is nothing to clear; in both cases 0 … 9 stays.
    struct Case {
        const char* what;
        Bytes body;
        std::size_t places;
        std::vector<std::int32_t> levels;
    } cases[] = {
        {"version 0 with legacy blocks",
         Bytes().u8(0).u32(2).append(Bytes().u32(1).u32(2).u32(3).u32(4)).append(Bytes().u32(5).u32(6).u32(7).u32(8))
             .u32(1).u32(9).u32(9).u32(1).append(place_record(3)),
         1, range(0, 9)},
        {"version 1 keeps the levels", Bytes().u8(1).u32(1).append(place_record(3)), 1, range(0, 9)},
        {"a place of version 0", Bytes().u8(1).u32(1).append(place_record(3, 0)), 1, range(0, 9)},
        {"a long count", Bytes().u8(1).u32(0xFFFFFFFE).u32(3).append(place_record(1)).append(place_record(2))
             .append(place_record(3)), 3, range(0, 9)},
        {"unchanged levels",
         Bytes().u8(2).u32(0).append(ints(range(0, 9))).append(ints(range(100, 109))), 0, range(100, 109)},
        {"changed levels behind places at 3 and 12",
         Bytes().u8(2).u32(2).append(place_record(3)).append(place_record(12)).append(ints(changed))
             .append(ints(range(100, 109))),
         2, range(-7, 2)},
        {"changed levels and places at 10 and 12",
         Bytes().u8(2).u32(2).append(place_record(10)).append(place_record(12)).append(ints(changed))
             .append(ints(range(100, 109))),
         2, range(0, 9)},
        {"changed levels and no places",
         Bytes().u8(2).u32(0).append(ints(changed)).append(ints(range(100, 109))), 0, range(0, 9)},
        {"a version above 2 reads as 2",
         Bytes().u8(7).u32(0).append(ints(range(0, 9))).append(ints(range(50, 59))), 0, range(50, 59)},
        {"a short levels list applies what it has",
         Bytes().u8(2).u32(0).append(ints(range(0, 9))).append(ints({20, 21, 22})), 0,
         {20, 21, 22, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one marking, and an earlier case may have left levels such as 100 … 109,
        // so each one starts again from the file's levels.
        marking.apply_levels(range(0, 9));
        read_dat(marking, c.body.data());
        // Places need no reset: each read replaces the ones before it, as the cases that expect 0
        // after a case with 2 show.
        EXPECT_EQ(marking.places().size(), c.places);
        EXPECT_EQ(marking.collect_levels(), c.levels);
    }

    // Light: the place of version 0 has none, version 1 keeps its byte.
    read_dat(marking, Bytes().u8(1).u32(2).append(place_record(3, 0)).append(place_record(4, 1, true)).data());
    // Each place goes by its own version and not by the file's. Had a light byte been expected in
    // the first record, the second would have been read one byte off.
    EXPECT_FALSE(marking.places().front().light_on);
    EXPECT_TRUE(marking.places().back().light_on);
}

TEST(LevelCompanion, DamagedFilesFailClearly)
{
    LevelFiles files;
    const std::string name = ten_states(files);
    // Complete up to the level file's own levels. The append below then adds a second list that
    // promises ten values and holds one.
    Bytes body = Bytes().u8(2).u32(1).append(place_record(3)).append(ints(range(0, 9)));
    // Cut in the middle of the designer's levels.
    testing_support::write_bytes(name + ".dat", with_header(body.append(Bytes().u32(10).i32(1))));
    // The companion is read while LevelGame is being constructed, so the exception comes from
    // there. Reaching FAIL means that the damaged file was accepted.
    try {
        LevelGame level(name);
        FAIL() << "loaded";
    } catch (const std::runtime_error& error) {
        // The stream's own message says nothing of the file.
        EXPECT_EQ(std::string(error.what()), "i/o error (in " + name + ".dat)");
    }

    // A place without placements names the companion.
    const Bytes empty_place = Bytes().u8(1).u32(1).u8(1).text("").u32(0).text("").text("").u32(0).u32(0)
                                  .u8(0).u32(0).u8(0);
    // This record is complete, so the stream does not fail. The place is refused for its content,
    // because a place needs at least one placement to have a position.
    testing_support::write_bytes(name + ".dat", with_header(empty_place));
    try {
        LevelGame level(name);
        FAIL() << "loaded";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Level place without placements in: " + name + ".dat");
    }

    // Counts far beyond the bytes left fail at the end of the data.
    LevelGame level(ten_states(files, "other"));
    // In version 0 the first count belongs to the old blocks that are skipped, in version 1 to the
    // places. Either way reading has to stop where the data ends and not trust the count.
    EXPECT_THROW(read_dat(level.game.level_marking(), Bytes().u8(0).u32(0x7FFFFFFF).u32(1).data()), nelvo::io::Failure);
    EXPECT_THROW(read_dat(level.game.level_marking(), Bytes().u8(1).u32(0x7FFFFFFF).append(place_record(1)).data()),
                 nelvo::io::Failure);
    // The one whole place read before the failure stays in the marking, so a caller that catches
    // the exception finds a partial list.
    EXPECT_EQ(level.game.level_marking().places().size(), 1u);
}

TEST(LevelCompanion, SaveReplacesTheCompanionAndLoadClearsUnknownNames)
{
    LevelFiles files;
    const std::string name = ten_states(files);
    testing_support::write_bytes(name + ".dat", "old");
    {
        testing_support::TestGameCreator creator;
        creator.use_fixture_descriptions();
        creator.level = name;
        nelvo::brannoc::logic::Game game;
        EXPECT_THROW(game.init(creator, nullptr), std::runtime_error);  // "old" is no companion
    }
    // Without this the load below would fail on the same bad companion.
    std::filesystem::remove(name + ".dat");
    LevelGame level(name);
    Place known(AnimationKey(0, 0, Point(1, 1), 20, true));
    known.obj_name = "cup_a";
    // A copy that differs in the object name alone, so the different outcome after loading can
    // only come from the name.
    Place unknown = known;
    unknown.obj_name = "no_such_object";
    level.game.level_marking().set_places({known, unknown});
    level.game.level_marking().save_dat();

    LevelGame again(name);
    const auto& places = again.game.level_marking().places();
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places.front().obj_name, "cup_a");
    // Only the name is cleared. The place itself is kept and counts as one without an object.
    EXPECT_EQ(places.back().obj_name, "");
    // Only the companion is left in the folder: no temporary file stays.
    std::size_t entries = 0;
    // The stem drops the extension, so the level file and its companion both count as "ten". A
    // leftover file with that stem would make the count 3.
    for (const auto& entry : std::filesystem::directory_iterator(files.dir().path()))
        entries += entry.path().stem() == "ten" ? 1 : 0;
    EXPECT_EQ(entries, 2u);
}

TEST(Place, FollowsItsParentsState)
{
    LevelFiles files;
    LevelGame level(ten_states(files));
    auto& game = level.game;
    auto box = std::make_shared<nelvo::brannoc::logic::DynamicObj>();
    box->set_id("box_by_hand");  // the level's own box1 is in the game too
    box->add_state({"b0.png", AnimationKey(0, 0, Point(0, 0), 0, true), false});
    box->add_state({"b1.png", AnimationKey(0, 0, Point(0, 0), 0, true), false});
    box->add_state({"b2.png", AnimationKey(0, 0, Point(0, 0), 0, true), false});
    // The place remembers its parent by id, so the box must be in the game for current_placement
    // to find it and ask for its state.
    game.add_object(box);

    // Built from a box with three states, the place starts with three copies of the given
    // placement.
    Place place(*box, AnimationKey(0, 0, Point(1, 1), 0, true));
    ASSERT_EQ(place.placements.size(), 3u);
    // Now state 0 uses placement 0, state 1 uses placement 1, and state 2 has none and falls back
    // to placement 0.
    place.placements.pop_back();  // the third state has no placement here
    place.placements[1].position = Point(2, 2);
    EXPECT_EQ(place.current_placement(game).position, Point(1, 1));
    box->next_state();
    EXPECT_EQ(place.current_placement(game).position, Point(2, 2));
    box->next_state();
    EXPECT_EQ(place.current_placement(game).position, Point(1, 1));

    // An id that no object in the game has also falls back to the first placement.
    place.parent_id = "gone";
    EXPECT_EQ(place.current_placement(game).position, Point(1, 1));
    // With no placements at all there is nothing to fall back to, so the call throws.
    EXPECT_THROW(Place().current_placement(game), std::logic_error);
}

TEST(LevelCompanion, FoundUnderEverySpellingThatFindsTheLevel)
{
    LevelFiles files;
    const std::string name = ten_states(files, "Ten");
    {
        LevelGame level(name);
        Place place(AnimationKey(0, 0, Point(1, 1), 20, true));
        // Two places serve as a sign that the companion was read, since the level has none of its
        // own.
        level.game.level_marking().set_places({place, place});
        level.game.level_marking().save_dat();
    }
    const std::string folder = files.dir().path();
    // The level itself opens under another letter case and with a backslash. A companion looked up
    // more strictly would be missed without an error, and the level would load with 0 places.
    for (const std::string& spelling : {folder + "/Ten", folder + "/tEN", folder + "\\Ten"}) {
        SCOPED_TRACE(spelling);
        LevelGame level(spelling);
        EXPECT_EQ(level.game.level_marking().places().size(), 2u);
    }
}

} // namespace level_dat_test
