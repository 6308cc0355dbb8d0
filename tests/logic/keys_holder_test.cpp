/*
 * Covers the player's store of objects and the keys they carry. KeysHolder counts object names in
 * the order they were first added; to answer for a key such as "metal" it looks up each name in
 * the descriptions of the game it belongs to. The fixture supplies such a game, while holders
 * built on their own serve the tests of counting and records. The last tests cover
 * light_compound_names, which searches the descriptions for the candle compound and keeps its
 * answer in one shared table.
 */
#include "logic/keys_holder.h"

#include "record_bytes.h"
#include "logic/Game.h"
#include "logic/objs_data_manager.h"
#include "nelvo/io/membuf.h"
#include "nelvo/io/stream.h"
#include "support/test_game_creator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace keys_holder_test {

using logic_tests::Bytes;
using nelvo::brannoc::logic::Game;
using nelvo::brannoc::logic::KeyCounter;
using nelvo::brannoc::logic::KeysHolder;
using nelvo::brannoc::logic::ObjsDataManager;
using nelvo::brannoc::logic::StaticObjData;
using nelvo::brannoc::logic::PresentationData;
using nelvo::brannoc::logic::light_compound_names;
using nelvo::io::IStream;
using nelvo::io::MemBuf;
using nelvo::io::OStream;
using testing_support::TestGameCreator;

namespace {

using Counters = std::vector<KeyCounter>;

// A game over the fixture descriptions: key_small, cup_b and spoon carry
// "metal", match carries "fire".
struct FixtureGame {
    // Declared before the game, so it is destroyed after it: init is given a reference to this
    // creator.
    TestGameCreator creator;
    Game game;

    FixtureGame()
    {
        // Must come before init, which is when the game takes its descriptions from the creator.
        creator.use_fixture_descriptions();
        game.init(creator, nullptr);
    }
};

// Puts raw bytes into the buffer so that a stream opened on it reads them from the start.
void fill(MemBuf& buffer, const std::string& bytes)
{
    buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

TEST(KeysHolder, CountsByName)
{
    KeysHolder holder;
    holder.add("x");
    holder.add("y");
    holder.add("x");
    // The second "x" raises the count of the first entry and does not move it behind "y".
    EXPECT_EQ(holder.keys(), (Counters{{"x", 2}, {"y", 1}}));

    // x starts at 2. The first remove leaves 1, the second takes the last one and drops the entry,
    // and the third finds nothing and returns false.
    const bool expected[] = {true, true, false};
    const bool contained_after[] = {true, false, false};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(holder.remove("x"), expected[i]) << i;
        EXPECT_EQ(holder.contains("x"), contained_after[i]) << i;
    }
    EXPECT_EQ(holder.keys(), (Counters{{"y", 1}}));
    EXPECT_FALSE(holder.remove("unknown"));
}

TEST(KeysHolder, UsesTheKeyOfTheObjectAddedFirst)
{
    FixtureGame fixture;
    KeysHolder& holder = fixture.game.keys_holder();
    // Three objects carry "metal": one cup_b and two key_small. The first use spends the cup,
    // added first, the next two bring key_small from 2 to 0, and the fourth finds none.
    holder.add("cup_b");
    holder.add("key_small");
    holder.add("key_small");
    EXPECT_TRUE(holder.has_key("metal"));
    EXPECT_FALSE(holder.has_key("fire"));

    EXPECT_TRUE(holder.use_key("metal"));
    EXPECT_EQ(holder.keys(), (Counters{{"key_small", 2}}));
    EXPECT_TRUE(holder.use_key("metal"));
    EXPECT_TRUE(holder.use_key("metal"));
    EXPECT_FALSE(holder.use_key("metal"));
    EXPECT_TRUE(holder.keys().empty());
}

TEST(KeysHolder, SkipsNamesWithoutADescription)
{
    FixtureGame fixture;
    KeysHolder& holder = fixture.game.keys_holder();
    // A name without a description is stored and counted, but it carries no key. The search has to
    // pass over it and go on to the spoon.
    holder.add("no_such_object");
    holder.add("spoon");
    EXPECT_TRUE(holder.has_key("metal"));
    EXPECT_TRUE(holder.use_key("metal"));
    // The spoon was spent and its entry dropped, while the unknown name stays untouched.
    EXPECT_EQ(holder.keys(), (Counters{{"no_such_object", 1}}));
    EXPECT_FALSE(holder.has_key("metal"));
    EXPECT_FALSE(holder.use_key("metal"));

    // A holder outside any game knows no descriptions.
    KeysHolder alone;
    alone.add("spoon");
    EXPECT_FALSE(alone.has_key("metal"));
}

TEST(KeysHolder, RecordRoundTripsAndTakesTheLongCountMark)
{
    KeysHolder holder;
    holder.set_keys({{"candle", 2}, {"match", 1}, {"key_small", 5}});
    // Each counter is its own record: a version byte, the name and a signed 32-bit count. They
    // stand in the order of adding, not sorted.
    Bytes counters = Bytes()
                         .u8(0).text("candle").i32(2)
                         .u8(0).text("match").i32(1)
                         .u8(0).text("key_small").i32(5);

    MemBuf buffer;
    {
        OStream out(&buffer, nullptr);
        holder.write(out);
    }
    EXPECT_EQ(buffer.str(), Bytes().u8(0).u32(3).append(counters).data());

    // The same record with the mark 0xFFFFFFFE in place of the count, and the real count 3 in the
    // word after it.
    const std::string marked = Bytes().u8(0).u32(0xFFFFFFFEu).u32(3).append(counters).data();
    for (const std::string& bytes : {buffer.str(), marked}) {
        MemBuf in_buffer;
        fill(in_buffer, bytes);
        IStream in(&in_buffer, nullptr);
        KeysHolder back;
        // Read replaces the contents, so this entry must not survive.
        back.add("old");
        back.read(in);
        EXPECT_EQ(in.state(), 0u);
        EXPECT_EQ(back.keys(), holder.keys());
    }

    // Cut inside the third counter: the first two stay, the stream fails.
    std::string cut = buffer.str();
    // The record ends with the four bytes of key_small's count. Cutting three leaves its name
    // whole but its count unreadable, so the entry is not added.
    cut.resize(cut.size() - 3);
    MemBuf cut_buffer;
    fill(cut_buffer, cut);
    IStream in(&cut_buffer, nullptr);
    in.set_exceptions(0);
    KeysHolder back;
    back.read(in);
    EXPECT_NE(in.state() & nelvo::io::Stream::fail, 0u);
    EXPECT_EQ(back.keys(), (Counters{{"candle", 2}, {"match", 1}}));
}

TEST(LightCompoundNames, NameTheFixtureCandlestick)
{
    FixtureGame fixture;
    // The result refers to the shared table and not to the temporary manager, so it can still be
    // read after this statement. A later call for other descriptions changes what it shows.
    const auto& names = light_compound_names(ObjsDataManager(fixture.game.objs_data()));
    EXPECT_EQ(names.part_item, "candle");
    EXPECT_EQ(names.compound_name, "candlestick");
    EXPECT_EQ(names.igniter_name, "match");
    EXPECT_EQ(names.base_presentation, "candlestick.png");
    EXPECT_EQ(names.completed_presentation, "candlestick_lit.png");
}

TEST(LightCompoundNames, StayEmptyWithoutSuchACompound)
{
    // A "fire" carrier alone names no igniter: there is no light to light.
    auto data = std::make_shared<ObjsDataManager::Data>();
    // An object has no keys of its own here: it names a picture, and the picture's description
    // carries them. Both entries are needed for match to carry "fire".
    auto match = std::make_shared<StaticObjData>();
    match->name = "match";
    match->presentation = "match.png";
    data->objects["match"] = match;
    auto presentation = std::make_shared<PresentationData>();
    presentation->file_name = "match.png";
    presentation->keys.add("fire");
    data->presentations["match.png"] = presentation;

    const auto& names = light_compound_names(ObjsDataManager(data));
    EXPECT_EQ(names.part_item, "");
    EXPECT_EQ(names.compound_name, "");
    EXPECT_EQ(names.igniter_name, "");
    EXPECT_EQ(names.base_presentation, "");
    EXPECT_EQ(names.completed_presentation, "");
}

// The table is the program's one, yet it answers for the descriptions asked
// about: another set starts it afresh, whatever ran before.
TEST(LightCompoundNames, FollowTheDescriptionsAskedAbout)
{
    FixtureGame fixture;
    // Each answer is read before the next call is made, because all three calls share the one
    // table.
    EXPECT_EQ(light_compound_names(ObjsDataManager(fixture.game.objs_data())).part_item, "candle");
    auto none = std::make_shared<ObjsDataManager::Data>();
    EXPECT_EQ(light_compound_names(ObjsDataManager(none)).part_item, "");
    // Going back to the first descriptions must fill the table again after the empty set has
    // cleared it.
    EXPECT_EQ(light_compound_names(ObjsDataManager(fixture.game.objs_data())).igniter_name, "match");
}

} // namespace keys_holder_test
