// The level editor's document: its snapshot bytes, hand-built and beside the
// level companion's, reading snapshots that end early, undo over places and
// the assignment that keeps the editor's pointers.
#include "gui/editor/places_with_undo.h"

#include "logic/level_marking.h"
#include "logic/record_bytes.h"
#include "nelvo/io/membuf.h"
#include "nelvo/io/stream.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

namespace places_with_undo_test {

namespace {

using nelvo::brannoc::PlacesWithUndo;
using nelvo::brannoc::logic::AnimationKey;
using nelvo::brannoc::logic::Place;
using logic_tests::Bytes;
using logic_tests::key_record;

// Three places: a plain one, one with two states and one with keys.
std::list<Place> test_places()
{
    // The constructor's key becomes the first placement, so a place built this way already has one
    // state before anything is pushed to its placements.
    Place plain(AnimationKey(0, 1, {120, 80}, 4, true));
    plain.obj_name = "vase";

    Place two_states(AnimationKey(0, 0, {10, 20}, 1, true));
    two_states.parent_id = "box1";
    two_states.placements.push_back(AnimationKey(0, 0, {30, 40}, 2, false));
    two_states.shadow = "round";
    two_states.place_words = {0x3F800000, 0x40000000};  // 1.0f, 2.0f
    two_states.light_on = true;

    // Negative coordinates and a negative layer put signed values into the record. Both -5.5 and
    // 7.25 are exact as binary floats, so a hand-built record can match them byte for byte.
    Place keyed(AnimationKey(1, 2, {-5.5f, 7.25f}, -3, true));
    keyed.keys.add("metal");
    keyed.keys.add("small");
    return {plain, two_states, keyed};
}

// The hand-built record of the place with keys.
Bytes keyed_record()
{
    // The fields must stand in the order Place::write() puts them: ReadsTheLongCountForm first
    // compares this record with the written one and then feeds it to the reader.
    return Bytes()
        .u8(1).text("")                                   // version, no parent
        .u32(1).append(key_record(1, 2, {-5.5f, 7.25f}, -3, true))
        .text("").text("").u32(0).u32(0)                  // object, shadow, offset
        .u8(0).u32(2).text("metal").text("small")         // keys
        .u8(0);                                           // light off
}

std::string place_bytes(const Place& place)
{
    nelvo::io::MemBuf buffer;
    {
        // The stream lives in its own block so that its destructor has run before the buffer's
        // bytes are taken.
        nelvo::io::OStream out(&buffer);
        place.write(out);
    }
    return buffer.str();
}

std::vector<std::string> all_bytes(const std::list<Place>& places)
{
    // The tests compare places through these records: two lists are equal when they write the same
    // bytes in the same order.
    std::vector<std::string> records;
    for (const Place& place : places)
        records.push_back(place_bytes(place));
    return records;
}

std::string document_bytes(const PlacesWithUndo& doc)
{
    nelvo::io::MemBuf buffer;
    {
        nelvo::io::OStream out(&buffer);
        doc.write_document(out);
    }
    return buffer.str();
}

// Reads bytes as a snapshot, with the stream's exceptions off as undo has them.
bool read_bytes(PlacesWithUndo& doc, const std::string& bytes)
{
    // The buffer is filled before the stream is opened on it. With exceptions off, a snapshot that
    // ends early makes read_document() answer false instead of throwing.
    nelvo::io::MemBuf buffer;
    buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    nelvo::io::IStream in(&buffer);
    in.set_exceptions(0);
    return doc.read_document(in);
}

TEST(PlacesWithUndo, AnEmptyDocumentIsFiveZeroBytes)
{
    PlacesWithUndo doc;
    // One version byte and a four-byte count of zero: 1 + 4 = 5.
    EXPECT_EQ(document_bytes(doc), std::string(5, '\0'));
    doc.set_places(test_places());
    // The document holds three places at this point, so the read has to replace them, not add to
    // them.
    EXPECT_TRUE(read_bytes(doc, std::string(5, '\0')));
    EXPECT_TRUE(doc.places().empty());
}

TEST(PlacesWithUndo, ReadsTheLongCountForm)
{
    const std::string record = keyed_record().data();
    ASSERT_EQ(record, place_bytes(test_places().back()));
    // After the version byte, a count word of 0xFFFFFFFE says that the real count, here 2, follows
    // in the next word. The same record then stands twice, and equal places are both kept.
    const std::string bytes = Bytes().u8(0).u32(0xFFFFFFFE).u32(2).data() + record + record;
    PlacesWithUndo doc;
    EXPECT_TRUE(read_bytes(doc, bytes));
    EXPECT_EQ(all_bytes(doc.places()), (std::vector<std::string>{record, record}));
}

TEST(PlacesWithUndo, FramesThePlacesAsTheLevelCompanionDoes)
{
    PlacesWithUndo doc;
    doc.set_places(test_places());
    const std::string snapshot = document_bytes(doc);

    nelvo::brannoc::logic::LevelMarking marking;
    marking.set_places(test_places());
    nelvo::io::MemBuf buffer;
    {
        nelvo::io::OStream out(&buffer);
        marking.write_dat(out);
    }
    const std::string dat = buffer.str();
    // Each begins with its own version byte; the count and records match.
    ASSERT_GT(dat.size(), snapshot.size());
    EXPECT_EQ(snapshot[0], '\0');
    // The companion's data goes on after the places, so it is cut to the snapshot's length less
    // the version byte before the two are compared.
    EXPECT_EQ(dat.substr(1, snapshot.size() - 1), snapshot.substr(1));
    // A small count takes the short form: bytes 1 to 4 hold 3 directly, with no marker before it.
    EXPECT_EQ(snapshot.substr(1, 4), Bytes().u32(3).data());

    PlacesWithUndo copy;
    EXPECT_TRUE(read_bytes(copy, snapshot));
    EXPECT_EQ(all_bytes(copy.places()), all_bytes(test_places()));
}

TEST(PlacesWithUndo, ASnapshotEndingInsideAPlaceKeepsThePlacesBeforeIt)
{
    const std::list<Place> places = test_places();
    PlacesWithUndo doc;
    doc.set_places(places);
    const std::string whole = document_bytes(doc);
    // The 5 is the version byte and the count. The cut falls 10 bytes into the second place, while
    // the count still promises three.
    const std::size_t first_end = 5 + place_bytes(places.front()).size();
    const std::string cut = whole.substr(0, first_end + 10);

    testing_support::TempDir dir;
    std::string logged;
    PlacesWithUndo reader;
    {
        // The capture covers just the read, and its text is copied out before the block ends and
        // the capture goes.
        testing_support::LogCapture log(dir.path() + "/log.txt");
        EXPECT_FALSE(read_bytes(reader, cut));
        logged = log.text();
    }
    // The half-read second place is dropped; the number in the warning counts whole places only.
    EXPECT_EQ(all_bytes(reader.places()), (std::vector<std::string>{place_bytes(places.front())}));
    EXPECT_EQ(logged, "[UndoBug] warning: PlacesWithUndo::read_document(): the snapshot ends after 1 places\n");
}

TEST(PlacesWithUndo, UndoAndRedoRestoreThePlaces)
{
    PlacesWithUndo doc;
    // Nothing to undo: nothing changes.
    doc.undo_state();
    EXPECT_TRUE(doc.places().empty());

    doc.set_places(test_places());
    const std::vector<std::string> before = all_bytes(doc.places());
    // The state is saved before the edits, since undo goes back to what was saved. The edits
    // change a field and the length of the list, so both have to come back.
    doc.save_state();
    doc.places().front().light_on = true;
    doc.places().pop_back();
    const std::vector<std::string> after = all_bytes(doc.places());

    // Nothing is saved after the edits, yet redo brings them back, so undo_state() has to keep the
    // state it leaves.
    doc.undo_state();
    EXPECT_EQ(all_bytes(doc.places()), before);
    doc.redo_state();
    EXPECT_EQ(all_bytes(doc.places()), after);
}

TEST(PlacesWithUndo, SetPlacesKeepsTheAddressesOfThePlacesBothListsHave)
{
    std::list<Place> three = test_places();
    std::list<Place> two(three.begin(), std::next(three.begin(), 2));
    // The fourth place repeats the first, so the list holds two equal places and elements have to
    // be matched by position, not by content.
    std::list<Place> four = three;
    four.push_back(three.front());

    PlacesWithUndo doc;
    doc.set_places(three);
    // These pointers stay good only if set_places() writes over the elements already in the list
    // and adds or drops at its end. Clearing and refilling the list would leave them dangling.
    const Place* first = &doc.places().front();
    const Place* second = &*std::next(doc.places().begin());

    doc.set_places(two);
    ASSERT_EQ(doc.places().size(), 2u);
    EXPECT_EQ(&doc.places().front(), first);
    EXPECT_EQ(&*std::next(doc.places().begin()), second);

    doc.set_places(four);
    ASSERT_EQ(doc.places().size(), 4u);
    EXPECT_EQ(&doc.places().front(), first);
    EXPECT_EQ(&*std::next(doc.places().begin()), second);
    // Kept addresses are not enough: the reused elements must also carry the new contents, and the
    // list must grow from two places back to four.
    EXPECT_EQ(all_bytes(doc.places()), all_bytes(four));
}

} // namespace

} // namespace places_with_undo_test
