/*
 * Pins down KeySet as a value type: a sorted set of strings with inclusion tests, a binary record
 * and a log dump. Two helpers carry most tests, one building a set from literals and one returning
 * the bytes the set writes. Expected records are laid out by hand with Bytes, so the format is
 * checked against fixed bytes and not just against the reader.
 */
#include "logic/key_set.h"

#include "record_bytes.h"
#include "nelvo/io/membuf.h"
#include "nelvo/io/stream.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace key_set_test {

using logic_tests::Bytes;
using nelvo::brannoc::logic::KeySet;
using nelvo::io::IStream;
using nelvo::io::MemBuf;
using nelvo::io::OStream;
using nelvo::io::Stream;

namespace {

// Passes each literal to add in the given order, duplicates included, so the tests can show that
// the set itself drops repeats and sorts.
KeySet keys(std::initializer_list<const char*> list)
{
    KeySet set;
    for (const char* key : list)
        set.add(key);
    return set;
}

std::string written(const KeySet& set)
{
    MemBuf buffer;
    OStream out(&buffer, nullptr);
    set.write(out);
    return buffer.str();
}

} // namespace

TEST(KeySet, IncludesTable)
{
    struct Case {
        KeySet set;
        KeySet other;
        bool includes;
    };
    // includes holds when every key of other is in set. An empty other is therefore included by
    // any set, and {a, c} fails against {a, b} because b is missing. The empty string counts as a
    // key like the rest.
    const Case cases[] = {
        {keys({}), keys({}), true},
        {keys({"a"}), keys({}), true},
        {keys({"a", "b"}), keys({}), true},
        {keys({}), keys({"a"}), false},
        {keys({}), keys({""}), false},
        {keys({"a", "b", "c"}), keys({"a", "c"}), true},
        {keys({"a", "c"}), keys({"a", "b"}), false},
        {keys({"", "x"}), keys({""}), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.set.includes(c.other), c.includes);
}

TEST(KeySet, AddRemoveContainsAndValueCopies)
{
    // Three adds leave two keys: the second "lamp" is dropped and the empty string is kept.
    KeySet set = keys({"lamp", "lamp", ""});
    EXPECT_EQ(set.size(), 2u);
    EXPECT_TRUE(set.contains(""));
    KeySet copy = set;
    set.remove("lamp");
    // Removing a key that is not there changes nothing.
    set.remove("absent");
    EXPECT_FALSE(set.contains("lamp"));
    EXPECT_TRUE(copy.contains("lamp"));
    copy = set;
    EXPECT_EQ(copy, set);
    copy.clear();
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(set.size(), 1u);
}

TEST(KeySet, WritesEachKeyOnceInByteOrder)
{
    // The record is a version byte, a 32-bit count and then the strings. The count is taken after
    // duplicates are dropped, so two adds of "b" write 1.
    EXPECT_EQ(written(keys({"b", "b"})), Bytes().u8(0).u32(1).text("b").data());
    EXPECT_EQ(written(keys({"b", "a"})), Bytes().u8(0).u32(2).text("a").text("b").data());
    EXPECT_EQ(written(keys({})), Bytes().u8(0).u32(0).data());
    // Bytes compare unsigned: 0xE0 sorts after 'z', "ab" after "a".
    EXPECT_EQ(written(keys({"\xE0", "z", "ab", "a"})),
              Bytes().u8(0).u32(4).text("a").text("ab").text("z").text("\xE0").data());
}

TEST(KeySet, ReadsBackAndKeepsWhatPrecedesAFailure)
{
    struct Case {
        const char* name;
        std::string bytes;
        KeySet expected;
        bool fails;
    };
    // A count of 0xFFFFFFFE is a mark saying that the real count follows in the next word. In the
    // cut string the length says 10 but three bytes follow, and the partial key is not added.
    const Case cases[] = {
        {"round trip", Bytes().u8(0).u32(2).text("a").text("b").data(), keys({"a", "b"}), false},
        {"version ignored", Bytes().u8(9).u32(1).text("x").data(), keys({"x"}), false},
        {"long count mark", Bytes().u8(0).u32(0xFFFFFFFEu).u32(1).text("x").data(), keys({"x"}), false},
        {"count 3 but two strings", Bytes().u8(0).u32(3).text("a").text("b").data(), keys({"a", "b"}), true},
        {"huge count", Bytes().u8(0).u32(0x7FFFFFFFu).text("a").data(), keys({"a"}), true},
        {"cut string", Bytes().u8(0).u32(1).u32(10).data() + "abc", keys({}), true},
    };
    for (const Case& c : cases) {
        MemBuf buffer;
        buffer.sputn(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
        IStream in(&buffer, nullptr);
        // With exceptions off, a failed read returns normally, so both the keys read so far and
        // the fail bit can be checked.
        in.set_exceptions(0);
        // The old key must be gone in every case, even when the read fails before its first key:
        // read clears the set first.
        KeySet set = keys({"old"});
        set.read(in);
        EXPECT_EQ(set, c.expected) << c.name;
        EXPECT_EQ((in.state() & Stream::fail) != 0, c.fails) << c.name;
    }
}

TEST(KeySet, DumpWritesAHeaderAndOneLinePerKey)
{
    testing_support::TempDir dir;
    {
        // Each capture has its own file and scope, so the second dump is not mixed with the first.
        testing_support::LogCapture log(dir / "empty.log");
        KeySet().dump();
        EXPECT_EQ(log.text(), "[Logic.KeysHolder] Dumping keys...\n");
    }
    {
        testing_support::LogCapture log(dir / "two.log");
        keys({"b", "a"}).dump();
        // The keys went in as b, a and come out sorted. The header line is written for an empty
        // set too.
        EXPECT_EQ(log.text(), "[Logic.KeysHolder] Dumping keys...\n[Logic.KeysHolder] a\n[Logic.KeysHolder] b\n");
    }
}

} // namespace key_set_test
