/*
 * Checks how a list of player profiles is written to its file, read back and kept when a file is
 * damaged or a save fails. Most tests build a ProfilesList on a path in a fresh TempDir, call
 * open, add profiles, save, and then compare names, keys or raw bytes. Expected bytes come from
 * StreamBytes, so the file layout is pinned apart from the writer under test. A list also saves
 * when it is destroyed, so inner blocks end a list's life before its file is examined, and some
 * tests rely on that save alone. The helpers at the top are shared by the tests and hold no state
 * between them.
 */
#include "Core/profiles.h"

#include "Core/campaign_player.h"
#include "campaign_record.h"
#include "nelvo/io/membuf.h"
#include "nelvo/io/fstream.h"
#include "nelvo/io/shared.h"
#include "support/file_size_limit.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/stream_bytes.h"
#include "support/temp_dir.h"
#include "support/test_profile_property.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

namespace profiles_test {

namespace {

using nelvo::brannoc::core::CampaignPlayer;
using nelvo::brannoc::core::Profile;
using nelvo::brannoc::core::ProfilesList;
using testing_support::read_bytes;
using testing_support::StreamBytes;
using testing_support::TempDir;
using testing_support::TestProperty;
using testing_support::write_bytes;

// Its write fails halfway through a file, as a full disk would.
class FailingProperty : public nelvo::brannoc::core::ProfileProperty {
public:
    static constexpr const char type_name[] = "class FailingProperty";

    // Throws before a single byte of the property is written, so a save fails after the profile's
    // name and key have been reached but before the property has any content.
    void write(nelvo::io::OStream&) const override { throw std::runtime_error("disk full"); }
    void read(nelvo::io::IStream&) override {}
};
nelvo::Factory<FailingProperty> failing_property_factory;

const std::string profile_class = "class nelvo::brannoc::core::Profile";
const std::string property_class = TestProperty::type_name;

// Gives the names in list order, so a comparison with it checks the order of the profiles as well
// as their presence.
std::vector<std::string> names_of(const ProfilesList& list)
{
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < list.size(); ++i)
        names.push_back(list.profile(i)->name());
    return names;
}

// Keeps the order in which the profile's own container yields its entries. The tests on key order
// depend on this, so the result must not be sorted here.
std::vector<std::string> keys_of(const Profile& profile)
{
    std::vector<std::string> keys;
    for (const auto& entry : profile.properties())
        keys.push_back(entry.first);
    return keys;
}

// Used to show that a save leaves no stray file beside the real one. A folder that cannot be
// opened gives an empty list, the same answer as an empty folder.
std::vector<std::string> folder_entries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
    }
    // readdir promises no order, so the names are sorted to make them comparable with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

// Numbers the properties from 1 in the order the keys are given, not in key order: keys {"z", "a"}
// give z the value 1 and a the value 2. A test can therefore tell whether a value stayed with its
// key.
std::shared_ptr<Profile> profile_with(const std::string& name, std::vector<std::string> keys)
{
    auto profile = std::make_shared<Profile>(name);
    std::uint32_t value = 1;
    for (const std::string& key : keys)
        profile->set_property(key, std::make_shared<TestProperty>(value++));
    return profile;
}

// A profile record as the writer makes it, with one test property under
// "p" holding value; tags are the writer's counter from next_tag on.
void profile_record(StreamBytes& bytes, std::uint32_t next_tag, const std::string& name,
                    std::uint32_t value)
{
    // Uses four tags: with next_tag 2 the profile takes 2, its property 3, the property's count 4
    // and the profile's own count 5, so the following record must start at 6. A caller that passes
    // another start gets bytes the real writer would not produce.
    bytes.object(next_tag, profile_class, [&](StreamBytes& body) {
        body.u32(0).text(name).u32(1).text("p");
        body.shared(next_tag + 1, property_class, [&](StreamBytes& b) { b.u32(value); }, next_tag + 2);
    });
    bytes.count(next_tag + 3);
}

TEST(ProfilesFile, EmptyListIsHeaderFormatWordAndCount)
{
    TempDir dir;
    ProfilesList list;
    // The "saves" folder is not made by the test, so this also requires that the file can be saved
    // into a folder that does not exist yet.
    list.open(dir / "saves/profiles.dat");
    EXPECT_EQ(list.size(), 0u);
    list.save();

    std::string expected = StreamBytes().header().u32(0).u32(0).data();
    // Checks the builder before it is used as a measure: the two words after the header take 8
    // bytes, which leaves 21 for the header itself.
    ASSERT_EQ(expected.size(), 29u);
    EXPECT_EQ(read_bytes(dir / "saves/profiles.dat"), expected);
}

TEST(ProfilesFile, OneProfileMatchesHandBuiltBytes)
{
    TempDir dir;
    const std::string path = dir / "profiles.dat";
    {
        ProfilesList list;
        list.open(path);
        list.add_profile(profile_with("Ann", {"p"}));
        list.save();
    }
    // Tags from 2: the profile, its property, the property's count, then the
    // profile's own count. Names take ids 1 (Profile), 2 (the property's
    // class) and 3 ("long" at the end of the property's record); the
    // profile's count part uses id 3.
    StreamBytes expected;
    // After the header come the format word 0 and the number of profiles, here 1.
    expected.header().u32(0).u32(1);
    expected.u32(2).u32(0).text(profile_class);
    // The body is built on its own first because its length is written in front of it. Within it,
    // the property record is tag 3, a 0 before a name seen for the first time, the class name, the
    // size 4 and the value 1. The property's count part follows under tag 4 in the same shape.
    std::string profile_body = StreamBytes()
                                   .u32(0).text("Ann").u32(1).text("p")
                                   .u32(3).u32(0).text(property_class).u32(4).u32(1)
                                   .u32(4).u32(0).text("long").u32(4).u32(0)
                                   .data();
    expected.u32(static_cast<std::uint32_t>(profile_body.size())).bytes(profile_body);
    // The profile's count part has tag 5, then name id 3 in place of the 0 and the text, because
    // "long" was already written in the body. The size 4 and the value 0 close it.
    expected.u32(5).u32(3).u32(4).u32(0);
    EXPECT_EQ(read_bytes(path), expected.data());

    // The builder agrees with the hand-written form.
    StreamBytes built;
    // Later tests take their input from profile_record, so its output is tied here to the bytes
    // spelled out by hand.
    built.header().u32(0).u32(1);
    profile_record(built, 2, "Ann", 1);
    EXPECT_EQ(built.data(), expected.data());
}

TEST(ProfilesFile, ProfilesRoundTripWithKeysInByteOrder)
{
    TempDir dir;
    const std::string path = dir / "profiles.dat";
    {
        ProfilesList list;
        list.open(path);
        list.add_profile(profile_with("Ann", {"p"}));
        // The keys go in unsorted and receive the values 1 to 5 in this order. The set covers a
        // capital, a prefix pair and a byte above 0x7F, which would sort first if bytes were
        // compared as signed.
        list.add_profile(profile_with("Bob", {"z", "\xE0", "a", "ab", "B"}));
        list.add_profile(profile_with("", {}));
        list.save();
    }
    ProfilesList list;
    list.open(path);
    ASSERT_EQ(names_of(list), (std::vector<std::string>{"Ann", "Bob", ""}));
    EXPECT_EQ(keys_of(*list.profile(0)), std::vector<std::string>{"p"});
    // Byte order: capitals before small letters, a prefix first, 0xE0 last.
    EXPECT_EQ(keys_of(*list.profile(1)), (std::vector<std::string>{"B", "a", "ab", "z", "\xE0"}));
    // "z" was inserted first and so holds 1, though it now comes fourth. A reader that paired
    // values with keys by position would fail here.
    EXPECT_EQ(std::dynamic_pointer_cast<TestProperty>(list.profile(1)->properties().at("z"))->value, 1u);
    EXPECT_TRUE(list.profile(2)->properties().empty());

    // The keys are written in that order too, whatever the order of insertion.
    const std::string bytes = read_bytes(path);
    // Each search starts where the previous match ended, so a key written ahead of its predecessor
    // is not found and the test stops on it.
    std::size_t last = 0;
    for (const std::string key : {"B", "a", "ab", "z", "\xE0"}) {
        std::string record = StreamBytes().text(key).data();
        std::size_t at = bytes.find(record, last);
        ASSERT_NE(at, std::string::npos) << key;
        last = at + record.size();
    }
}

TEST(ProfilesFile, CampaignProgressRoundTripsUnderItsKey)
{
    TempDir dir;
    const std::string path = dir / "profiles.dat";
    {
        auto player = std::make_shared<CampaignPlayer>();
        player->add_start_keys();
        player->game_mode = CampaignPlayer::single_mode;
        // Taken before the save, so that the id read back is compared with the one the player had
        // in memory.
        const std::string id = player->save_id();
        auto profile = std::make_shared<Profile>("Ann");
        profile->set_property(Profile::campaign_player_key, player);
        ProfilesList list;
        list.open(path);
        list.add_profile(profile);
        list.save();

        ProfilesList back;
        back.open(path);
        ASSERT_EQ(back.size(), 1u);
        std::shared_ptr<CampaignPlayer> read = back.profile(0)->campaign_player();
        ASSERT_TRUE(read);
        EXPECT_EQ(read->save_id(), id);
        EXPECT_EQ(read->game_mode, CampaignPlayer::single_mode);
        ASSERT_EQ(read->group_state.keys.size(), 1u);
        EXPECT_EQ(read->group_state.keys[0].name, "torch");
        EXPECT_EQ(read->group_state.keys[0].count, 1);
    }
}

// Writes a file through the real stream writer.
void write_stream(const std::string& path, const std::function<void(nelvo::io::OStream&)>& body)
{
    // Callers hand over the format word, the count and the profiles, but no header. The real
    // writer is used for content that StreamBytes would have to imitate by hand, such as a whole
    // CampaignPlayer.
    nelvo::io::OFStream out(path.c_str(), nelvo::mode_out | nelvo::mode_truncate, 0xd);
    body(out);
    out.close();
}

// The rule behind the cases is that reading stops at the first record that cannot be used:
// profiles before it stay, and those after it are dropped even when their own bytes are whole.
TEST(ProfilesFile, DamagedFilesKeepWhatWasReadBefore)
{
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> make;
        std::vector<std::string> expected;
        bool damaged = true;  // the file was not read whole
    };
    // Gives the whole file that several cases then spoil. The tags 2, 6 and 10 follow from the
    // four that each record uses.
    auto three = [] {
        StreamBytes bytes;
        bytes.header().u32(0).u32(3);
        profile_record(bytes, 2, "A", 1);
        profile_record(bytes, 6, "B", 2);
        profile_record(bytes, 10, "C", 3);
        return bytes;
    };
    const std::vector<Case> cases = {
        {"the file is cut inside record 2 of 3",
         [&](const std::string& path) {
             // The first record is rebuilt alone to learn where record 2 starts. 30 bytes further
             // on, the cut falls before the end of that record's class name, which has 35 letters
             // by itself.
             StreamBytes first;
             first.header().u32(0).u32(3);
             profile_record(first, 2, "A", 1);
             write_bytes(path, three().data().substr(0, first.size() + 30));
         },
         {"A"}},
        {"a wrong header",
         [&](const std::string& path) {
             // Position 16 lies within the 21 bytes of the header, so the three intact records
             // behind it are not read either.
             std::string bytes = three().data();
             bytes[16] = 'x';
             write_bytes(path, bytes);
         },
         {}},
        {"the escape count followed by 2",
         [&](const std::string& path) {
             // In the list's count, 0xFFFFFFFE says that the real count follows, so two profiles
             // are read here. Such a file counts as read whole.
             StreamBytes bytes;
             bytes.header().u32(0).u32(0xFFFFFFFEu).u32(2);
             profile_record(bytes, 2, "A", 1);
             profile_record(bytes, 6, "B", 2);
             write_bytes(path, bytes.data());
         },
         {"A", "B"},
         false},
        {"an empty record between two profiles",
         [&](const std::string& path) {
             // The count of 3 includes the empty record, which yields no profile and uses up no
             // tag, so B still starts at 6. This is not treated as damage.
             StreamBytes bytes;
             bytes.header().u32(0).u32(3);
             profile_record(bytes, 2, "A", 1);
             bytes.null_shared();
             profile_record(bytes, 6, "B", 2);
             write_bytes(path, bytes.data());
         },
         {"A", "B"},
         false},
        {"a class name without factory",
         [&](const std::string& path) {
             // The unknown object uses tags 6 and 7, so the next record starts at 8. C is well
             // formed and still does not appear in the expected names.
             StreamBytes bytes;
             bytes.header().u32(0).u32(3);
             profile_record(bytes, 2, "A", 1);
             bytes.shared(6, "class nelvo::brannoc::core::Nobody", [](StreamBytes& b) { b.u32(7); }, 7);
             profile_record(bytes, 8, "C", 3);
             write_bytes(path, bytes.data());
         },
         {"A"}},
        {"a profile slot holding a CampaignPlayer",
         [&](const std::string& path) {
             write_stream(path, [](nelvo::io::OStream& out) {
                 out << std::uint32_t(0) << std::uint32_t(3);
                 out << profile_with("A", {"p"});
                 out << std::make_shared<CampaignPlayer>();
                 out << profile_with("C", {"p"});
             });
         },
         {"A"}},
        {"a property of another class under the CampaignPlayer key",
         [&](const std::string& path) {
             // set_property accepts a property of the wrong class in memory, so such a file can be
             // written, but reading it back refuses the whole profile and not just the property.
             auto bad = profile_with("B", {});
             bad->set_property(Profile::campaign_player_key, std::make_shared<TestProperty>(5));
             write_stream(path, [&](nelvo::io::OStream& out) {
                 out << std::uint32_t(0) << std::uint32_t(3);
                 out << profile_with("A", {"p"}) << bad << profile_with("C", {"p"});
             });
         },
         {"A"}},
        // A crash can leave a file of the right size holding only zeros: read
        // without a header it is a format word and a count of 0, and the
        // players that were in it would go at the next save.
        {"a file of zeros",
         [&](const std::string& path) { write_bytes(path, std::string(three().size(), '\0')); },
         {}},
        {"bytes after the last player",
         [&](const std::string& path) { write_bytes(path, three().data() + std::string(5, '\x7f')); },
         {"A", "B", "C"}},
    };
    // Runs each case in its own folder through the same steps: make the file, open it, compare
    // what was kept, save, then look for the copy. Bytes after the last player cost no profile but
    // still count as damage.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir / "profiles.dat";
        c.make(path);
        // The bytes must be taken before the save, which replaces the file at this path; the copy
        // is compared with them.
        const std::string original = read_bytes(path);
        // Both dir and log are declared before list, so they outlive it and are still there when
        // its destructor saves once more.
        testing_support::LogCapture log(dir / "test.log");
        ProfilesList list;
        list.open(path);
        EXPECT_EQ(names_of(list), c.expected);
        // The profiles that survive must be complete, with their one property in place, and not
        // just carry the right name.
        for (std::uint32_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(keys_of(*list.profile(i)), std::vector<std::string>{"p"});
            EXPECT_FALSE(list.profile(i)->campaign_player());
        }
        // A file not read whole is copied aside before anything writes over it.
        list.save();
        if (c.damaged) {
            EXPECT_EQ(read_bytes(path + ".damaged"), original);
            EXPECT_EQ(log.count("[Core.Profiles] error: '" + path + "' could not be read whole ("), 1u) << log.text();
            EXPECT_EQ(log.count("it is kept as '" + path + ".damaged'"), 1u) << log.text();
        } else {
            // A file that was read whole leaves no copy and no message, even when the save writes
            // it in another form, as it does without the empty record.
            EXPECT_FALSE(testing_support::path_exists(path + ".damaged"));
            EXPECT_EQ(log.count("could not be read whole"), 0u) << log.text();
        }
    }
}

// A player written by a newer build with a property class this one lacks:
// the players before it stay in use, and none is lost from the disk when the
// list is written at exit.
TEST(ProfilesFile, ADamagedFileSurvivesTheSaveAtExitByteForByte)
{
    TempDir dir;
    const std::string path = dir / "profiles.dat";
    StreamBytes bytes;
    bytes.header().u32(0).u32(3);
    profile_record(bytes, 2, "A", 1);
    // Written out by hand because profile_record can only produce the known property class. The
    // tags match what it would use for a start of 6: property 7, its count 8, the profile's count
    // 9, so C follows at 10.
    bytes.object(6, profile_class, [&](StreamBytes& body) {
        body.u32(0).text("B").u32(1).text("p");
        body.shared(7, "class NewerProperty", [](StreamBytes& b) { b.u32(9); }, 8);
    });
    bytes.count(9);
    profile_record(bytes, 10, "C", 3);
    write_bytes(path, bytes.data());
    {
        ProfilesList list;
        list.open(path);
        EXPECT_EQ(names_of(list), std::vector<std::string>{"A"});
        // There is no call to save: the end of the block destroys the list, and that save must put
        // the copy aside before it writes A and D.
        list.add_profile(std::make_shared<Profile>("D"));
    }
    EXPECT_EQ(read_bytes(path + ".damaged"), bytes.data());
    ProfilesList written;
    written.open(path);
    EXPECT_EQ(names_of(written), (std::vector<std::string>{"A", "D"}));
    // The exact listing also shows that no temporary file is left after the save.
    EXPECT_EQ(folder_entries(dir.path()), (std::vector<std::string>{"profiles.dat", "profiles.dat.damaged"}));
}

// Where the copy cannot be made (here a folder holds its name), the damaged
// file is not written over: the save is refused until the copy can be made.
TEST(ProfilesFile, ADamagedFileThatCannotBeKeptAsideIsNotWrittenOver)
{
    TempDir dir;
    const std::string path = dir / "profiles.dat";
    StreamBytes bytes;
    bytes.header().u32(0).u32(2);
    profile_record(bytes, 2, "A", 1);
    // The count promises two profiles, but only one byte of the second record's tag is there, so A
    // is kept and the file counts as damaged.
    const std::string cut = bytes.data() + "\x02";
    write_bytes(path, cut);
    ASSERT_EQ(mkdir((path + ".damaged").c_str(), 0700), 0);
    // An entry inside matters because an empty folder could be removed or replaced, while a folder
    // with content cannot simply be renamed over.
    write_bytes(path + ".damaged/inside", "in the way");
    testing_support::LogCapture log(dir / "test.log");
    {
        ProfilesList list;
        list.open(path);
        EXPECT_EQ(names_of(list), std::vector<std::string>{"A"});
        list.add_profile(std::make_shared<Profile>("B"));
        // The refusal reaches the caller as an exception, and the bytes at the path must still be
        // the damaged ones afterwards.
        EXPECT_THROW(list.save(), std::runtime_error);
        EXPECT_EQ(read_bytes(path), cut);
        EXPECT_NE(log.text().find("'" + path + "' is not written over while it cannot be kept aside"),
                  std::string::npos)
            << log.text();

        // Once the way is free, the next save keeps the file aside first.
        std::filesystem::remove_all(path + ".damaged");
    }
    // The save that made this copy came from the list's destructor at the end of the block. The
    // list still remembered that its file had not been kept aside.
    EXPECT_EQ(read_bytes(path + ".damaged"), cut);
    ProfilesList written;
    written.open(path);
    EXPECT_EQ(names_of(written), (std::vector<std::string>{"A", "B"}));
}

TEST(Profile, ThePropertyCountIsAPlainWord)
{
    // 0xFFFFFFFE counts properties like any other number: no real count
    // follows it. The property after it is read and kept; the stream fails
    // where the bytes end.
    StreamBytes bytes;
    // Taken as an escape like the one in the list's count, 0xFFFFFFFE would swallow the next word
    // and the key "p" would be misread. As a plain count it promises 4294967294 properties, so
    // reading must end when the stream fails and not run the loop to its end.
    bytes.u32(0).text("Ann").u32(0xFFFFFFFEu).text("p");
    // Tags start at 1 here because the record is read alone, without the file around it, where the
    // first profile has tag 2.
    bytes.shared(1, property_class, [](StreamBytes& body) { body.u32(7); }, 2);
    nelvo::io::MemBuf buffer;
    buffer.sputn(bytes.data().data(), static_cast<std::streamsize>(bytes.size()));
    nelvo::io::IStream in(&buffer, nullptr);
    // With exceptions off, the end of the bytes shows up as a failed state, so read returns and
    // the half-filled profile can be examined.
    in.set_exceptions(0);
    Profile profile;
    profile.read(in);
    EXPECT_TRUE(in.failed());
    EXPECT_EQ(profile.name(), "Ann");
    ASSERT_EQ(keys_of(profile), std::vector<std::string>{"p"});
    EXPECT_EQ(std::dynamic_pointer_cast<TestProperty>(profile.properties().at("p"))->value, 7u);
}

// Opening a path with no file is no error: profiles added earlier stay, and the path is remembered
// for later saves.
TEST(ProfilesFile, MissingFileLeavesTheListAsItWas)
{
    TempDir dir;
    ProfilesList list;
    list.add_profile(std::make_shared<Profile>("Ann"));
    list.open(dir / "absent/profiles.dat");
    EXPECT_EQ(names_of(list), std::vector<std::string>{"Ann"});
    EXPECT_EQ(list.path(), dir / "absent/profiles.dat");
}

TEST(ProfilesList, AddFindAndRemove)
{
    ProfilesList list;
    auto ann = std::make_shared<Profile>("Ann");
    // Names are compared byte by byte and must be unique. A duplicate or a null pointer is ignored
    // without an exception, so a caller that needs to know must check the list afterwards.
    list.add_profile(ann);
    list.add_profile(std::make_shared<Profile>("Ann"));  // the same bytes: refused
    list.add_profile(std::make_shared<Profile>("ann"));  // another letter case: appended
    list.add_profile(nullptr);
    EXPECT_EQ(names_of(list), (std::vector<std::string>{"Ann", "ann"}));
    EXPECT_EQ(list.profile_by_name("Ann"), ann);
    EXPECT_EQ(list.index_of("ann"), 1u);
    EXPECT_TRUE(list.has_profile("ann"));

    // An index past the end gives null and an unknown name gives size() as its index, so the two
    // fit together: looking up the index of a missing name yields null. "An" shows that a prefix
    // is no match.
    EXPECT_EQ(list.profile(list.size()), nullptr);
    EXPECT_EQ(list.profile_by_name("Bob"), nullptr);
    EXPECT_EQ(list.index_of("Bob"), list.size());
    EXPECT_FALSE(list.has_profile("An"));

    ProfilesList abc;
    for (const char* name : {"A", "B", "C"})
        abc.add_profile(std::make_shared<Profile>(name));
    // Removal moves the last profile into the gap: A, B, C becomes C, B. An index held by a caller
    // may therefore name another profile afterwards. Removing the last entry moves nothing, and an
    // index out of range does nothing.
    abc.remove_profile(0);
    EXPECT_EQ(names_of(abc), (std::vector<std::string>{"C", "B"}));
    abc.remove_profile(1);
    EXPECT_EQ(names_of(abc), std::vector<std::string>{"C"});
    abc.remove_profile(5);
    EXPECT_EQ(names_of(abc), std::vector<std::string>{"C"});
}

TEST(ProfilesList, CampaignPlayerAnswersOnlyForItsClass)
{
    Profile profile("Ann");
    EXPECT_FALSE(profile.campaign_player());
    // The key alone is not enough: with a property of another class under it, has_property is true
    // while campaign_player still gives null.
    profile.set_property(Profile::campaign_player_key, std::make_shared<TestProperty>());
    EXPECT_TRUE(profile.has_property(Profile::campaign_player_key));
    EXPECT_FALSE(profile.campaign_player());
    auto player = std::make_shared<CampaignPlayer>();
    profile.set_property(Profile::campaign_player_key, player);
    EXPECT_EQ(profile.campaign_player(), player);
    // The key is stored in the files as text, so another value here would leave the progress in
    // existing files under a key that is no longer looked up.
    EXPECT_EQ(Profile::campaign_player_key, "class nelvo::brannoc::core::CampaignPlayer");
}

TEST(ProfilesList, FailedSaveKeepsTheOldFileAndTheDestructorOnlyLogs)
{
    TempDir dir;
    const std::string path = dir / "saves/profiles.dat";
    testing_support::LogCapture log(dir / "test.log");
    std::string before;
    {
        // Held by pointer so that the test chooses the moment of destruction and can look at the
        // file and the log afterwards.
        auto list = std::make_unique<ProfilesList>();
        list->open(path);
        list->add_profile(profile_with("Ann", {"p"}));
        list->save();
        before = read_bytes(path);
        ASSERT_FALSE(before.empty());

        auto broken = std::make_shared<Profile>("Bob");
        // The broken profile stands between two good ones, so the save fails with part of the list
        // already handled and part still to come.
        broken->set_property("p", std::make_shared<FailingProperty>());
        list->add_profile(broken);
        list->add_profile(profile_with("Cid", {"p"}));
        EXPECT_ANY_THROW(list->save());
        EXPECT_EQ(read_bytes(path), before);
        // A failed save must leave nothing half-written beside the old file. The log lies one
        // folder up, so it does not disturb this listing.
        EXPECT_EQ(folder_entries(dir / "saves"), std::vector<std::string>{"profiles.dat"});

        // An exception leaving a destructor would end the program, so the failure can only be
        // reported through the log.
        list.reset();  // saves again, fails again: logged, not thrown
    }
    EXPECT_EQ(read_bytes(path), before);
    EXPECT_EQ(folder_entries(dir / "saves"), std::vector<std::string>{"profiles.dat"});
    EXPECT_NE(log.text().find("[Core.Profiles] error: Profiles not saved to " + path), std::string::npos)
        << log.text();
}

// What the player reads when the disk refuses the file: the system's reason.
TEST(ProfilesList, ASaveTheDiskRefusesSaysWhy)
{
    TempDir dir;
    const std::string path = dir / "saves/profiles.dat";
    ProfilesList list;
    list.open(path);
    list.add_profile(profile_with("Ann", {"p"}));
    list.save();
    const std::string before = read_bytes(path);

    list.add_profile(profile_with("Bob", {"p"}));
    std::string message;
    {
        // The limit object lives only in this block, so the checks below and the save in the
        // list's destructor run after it is gone.
        testing_support::FileSizeLimit full_disk(8);
        try {
            list.save();
        } catch (const std::exception& error) {
            message = error.what();
        }
    }
    // The whole text is compared, including the system's wording for the error and the path,
    // because the message is shown as it stands.
    EXPECT_EQ(message, "The file could not be replaced: File too large. ('" + path + "')");
    EXPECT_EQ(read_bytes(path), before);
    EXPECT_EQ(folder_entries(dir / "saves"), std::vector<std::string>{"profiles.dat"});
}

TEST(ProfilesList, DestructorSavesTheFile)
{
    TempDir dir;
    const std::string path = dir / "profiles.dat";
    {
        ProfilesList list;
        list.open(path);
        list.add_profile(std::make_shared<Profile>("Ann"));
    }
    ProfilesList back;
    back.open(path);
    EXPECT_EQ(names_of(back), std::vector<std::string>{"Ann"});
}

// Every self-made file under tests/data/profiles loads as the tool that made
// it says (tools/make_profiles_fixtures.py), and saving keeps it byte for byte.
TEST(ProfilesFile, FixtureFilesLoadAndRewriteUnchanged)
{
    // rewrites_unchanged is set where saving must give back the same bytes. Where it is false,
    // only the names are checked, and the rewritten file is not compared.
    struct Fixture {
        const char* file;
        std::vector<std::string> names;
        bool rewrites_unchanged;
    };
    const std::vector<Fixture> fixtures = {
        {"empty.dat", {}, true},
        {"one.dat", {"Ann"}, true},
        {"three.dat", {"Ann", "Bob", "Cid"}, true},
        {"escape_count.dat", {"Ann", "Bob"}, false},
        {"null_record.dat", {"Ann", "Bob"}, false},
        {"cut.dat", {"Ann"}, false},
        {"campaign_three.dat", {"Ann", "Bob", "Cid"}, true},
    };
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.file);
        TempDir dir;
        const std::string source = std::string(BRANNOC_TEST_DATA) + "/profiles/" + f.file;
        const std::string original = read_bytes(source);
        ASSERT_FALSE(original.empty());
        // The list works on a copy because its destructor writes to the path it opened, and that
        // write is what the comparison below examines.
        const std::string copy = dir / "profiles.dat";
        write_bytes(copy, original);
        {
            ProfilesList list;
            list.open(copy);
            EXPECT_EQ(names_of(list), f.names);
        }
        if (f.rewrites_unchanged) {
            EXPECT_EQ(read_bytes(copy), original);
        }
    }
}

// A player's record written alone into a fresh stream.
std::string record_of(const CampaignPlayer& player)
{
    // The buffer is declared outside the block so that the stream is finished before its content
    // is taken. Since write is called directly on a fresh stream, the result does not depend on
    // where the player stood in a file, and players from different positions can be compared with
    // the same bytes.
    nelvo::io::MemBuf buffer;
    {
        nelvo::io::OStream out(&buffer, nullptr);
        player.write(out);
    }
    return buffer.str();
}

TEST(ProfilesFile, PlayersKeepTheirWholeCampaignProgress)
{
    // Three new players, each with its start keys.
    TempDir dir;
    const std::string path = dir / "profiles.dat";
    {
        ProfilesList list;
        list.open(path);
        for (const char* name : {"Ann", "Bob", "Cid"}) {
            auto player = std::make_shared<CampaignPlayer>();
            player->add_start_keys();
            auto profile = std::make_shared<Profile>(name);
            profile->set_property(Profile::campaign_player_key, player);
            list.add_profile(profile);
        }
        list.save();
    }
    ProfilesList back;
    back.open(path);
    ASSERT_EQ(names_of(back), (std::vector<std::string>{"Ann", "Bob", "Cid"}));
    for (std::uint32_t i = 0; i < back.size(); ++i) {
        // Checked first because the next line dereferences the pointer, which is null when the
        // progress is absent or of another class.
        ASSERT_TRUE(back.profile(i)->campaign_player());
        EXPECT_EQ(record_of(*back.profile(i)->campaign_player()), core_tests::new_player_record());
    }

    // The fixture of three players with full records, results included.
    ProfilesList full;
    full.open(std::string(BRANNOC_TEST_DATA) + "/profiles/campaign_three.dat");
    ASSERT_EQ(full.size(), 3u);
    for (std::uint32_t i = 0; i < full.size(); ++i) {
        SCOPED_TRACE(i);
        std::shared_ptr<CampaignPlayer> player = full.profile(i)->campaign_player();
        ASSERT_TRUE(player);
        // Writing the loaded player out again and comparing all its bytes covers fields that the
        // test does not name one by one.
        EXPECT_EQ(record_of(*player), core_tests::full_campaign_record_bytes());
        EXPECT_EQ(player->best_results()[0][0][0], player->best_results()[0][0][2]);
    }
}

} // namespace

} // namespace profiles_test
