/*
 * Checks the binary streams OStream and IStream against in-memory buffers. The writing tests
 * compare the raw bytes with literals built by bytes(), low byte first; the reading tests feed
 * such bytes to an IStream and compare values, state bits and position. A std::stringbuf serves
 * where positions matter, a PipeBuf where the buffer cannot tell its position or takes a limited
 * number of bytes. Exception masks decide how a failure shows: after set_exceptions(0) it leaves
 * just state bits, while under the default mask a failed read also throws Failure.
 */
#include "nelvo/io/stream.h"

#include "nelvo/io/registry.h"

#include "stream_buffers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <sstream>
#include <string>
#include <vector>

namespace stream_test {

namespace {

using namespace nelvo::io;
using nelvo_io_test::bytes;
using nelvo_io_test::NamedBuf;
using nelvo_io_test::PipeBuf;
using nelvo_io_test::u32;

// Seventeen characters, stored without a length or a closing zero. The four flag bytes that follow
// make up the 21 that header_length() reports.
const std::string header = "nelvo::io::Stream";

// The streams take a pointer to their buffer, so callers keep the result in a named variable that
// outlives the stream.
std::stringbuf input(const std::string& data)
{
    return std::stringbuf(data, std::ios_base::in | std::ios_base::binary);
}

// Runs the body and gives back the text of the Failure it throws. Other exception types pass
// through and fail the test; the marker text makes a body that throws nothing show up in the
// comparison.
template <class Body>
std::string failure_message(Body body)
{
    try {
        body();
    } catch (const Failure& failure) {
        return failure.what();
    }
    return "(nothing thrown)";
}

TEST(StreamHeader, EmptyStreamBytes)
{
    std::stringbuf seekable(std::ios_base::out | std::ios_base::binary);
    OStream out(&seekable, nullptr);
    out.write_header();
    // The flag word is 2, low byte first: the buffer can tell its position, so objects get
    // lengths. The piped stream below writes 0 in the same place.
    EXPECT_EQ(seekable.str(), header + bytes({0x02, 0x00, 0x00, 0x00}));
    EXPECT_EQ(out.header_length(), 21u);
    EXPECT_EQ(out.state(), 0u);

    // A buffer that cannot tell its position gives objects no lengths.
    PipeBuf pipe;
    OStream piped(&pipe, nullptr);
    piped.write_header();
    EXPECT_EQ(pipe.output(), header + bytes({0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(piped.flags(), 0u);
}

TEST(StreamHeader, ReadingHeadersAndLegacyStreams)
{
    // One header attempt. The lengths bit afterwards comes from the data and not from the caller:
    // a stored 2 sets it from 0, a stored 0 or a legacy stream clears it. no_header stays set
    // across a legacy read.
    struct Case {
        const char* what;
        std::string data;
        std::uint32_t flags_before;
        bool legacy;
        std::uint32_t flags_after;
    };
    const std::uint32_t lengths = Stream::lengths, no_header = Stream::no_header;
    // Anything short of the complete 21 bytes counts as legacy, even an empty stream. "header text
    // without flags" has 17 + 2 = 19 bytes, so its 2 is not taken as flags; "nelvXo" agrees in
    // four characters and differs in the fifth.
    const Case cases[] = {
        {"flags 3", header + bytes({3, 0, 0, 0}) + "xyz", lengths | no_header, false, lengths | no_header},
        {"no lengths in the file", header + bytes({0, 0, 0, 0}), lengths, false, 0},
        {"lengths in the file", header + bytes({2, 0, 0, 0}), 0, false, lengths},
        {"nelv, then other bytes", "nelvXo::io::Stream" + bytes({2, 0, 0, 0}), lengths, true, 0},
        {"empty", "", lengths, true, 0},
        {"short", "nelvo::", lengths | no_header, true, no_header},
        {"only nelv", "nelv", lengths, true, 0},
        {"header text without flags", header + bytes({2, 0}), lengths, true, 0},
        {"other bytes", "abc", lengths, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::stringbuf buffer = input(c.data);
        IStream in(&buffer, nullptr);
        in.set_flags(c.flags_before);
        in.read_header();
        // Trying for a header runs into the end of the short inputs, yet no eof or fail bit may
        // remain, or the legacy data could not be read afterwards.
        EXPECT_EQ(in.state(), 0u);
        EXPECT_EQ(in.flags(), c.flags_after);
        if (c.legacy) {
            // Recognising a legacy stream installs a Registry1 and goes back to position 0, so the
            // bytes tried as a header are still there to be read as data.
            EXPECT_NE(dynamic_cast<Registry1*>(in.registry()), nullptr);
            EXPECT_EQ(in.header_length(), 0u);
            EXPECT_EQ(in.tellg(), 0);
        } else {
            // A current header installs no registry; ensure_registry() supplies one on demand.
            EXPECT_EQ(in.registry(), nullptr);
            EXPECT_EQ(in.header_length(), 21u);
            EXPECT_EQ(in.tellg(), 21);
        }
    }
}

TEST(StreamHeader, LegacyStreamThatCannotGoBack)
{
    // These eight bytes are no header, so the reader has to go back to the start, which this
    // buffer cannot do. With neither label nor file name, the message names the buffer by its
    // type.
    PipeBuf pipe("abcdefgh");
    IStream in(&pipe, nullptr);
    EXPECT_EQ(failure_message([&] { in.read_header(); }),
              "Failed to open legacy stream. ('class nelvo_io_test::PipeBuf')");
    EXPECT_TRUE(in.state() & Stream::fail);
}

TEST(StreamHeader, ReadAgainDropsTheLegacyRegistry)
{
    std::stringbuf buffer = input("abc");
    IStream in(&buffer, nullptr);
    in.read_header();
    ASSERT_NE(in.registry(), nullptr);
    // Declared before it is attached and alive to the end of the test, because the stream goes on
    // using it after rdbuf().
    std::stringbuf good = input(header + bytes({2, 0, 0, 0}));
    in.rdbuf(&good);
    // The second read must undo what the first one set up: a Registry1 left in place would be
    // applied to a stream in the current format.
    in.read_header();
    EXPECT_EQ(in.registry(), nullptr);
    // Comes after the null check, since asking for a registry creates one where none is set.
    EXPECT_NE(dynamic_cast<Registry2*>(&in.ensure_registry()), nullptr);
}

TEST(StreamValues, StringsWrittenAndRead)
{
    std::stringbuf buffer(std::ios_base::out | std::ios_base::binary);
    OStream out(&buffer, nullptr);
    out << std::string() << std::string("ab");
    // A string is a four-byte length and then its characters, with no closing zero. The empty one
    // is just four zero bytes.
    EXPECT_EQ(buffer.str(), bytes({0, 0, 0, 0, 2, 0, 0, 0, 'a', 'b'}));

    std::stringbuf back = input(buffer.str());
    IStream in(&back, nullptr);
    // Starts with text in it to show that reading an empty string replaces the old contents.
    std::string first = "old", second;
    in >> first >> second;
    EXPECT_EQ(first, "");
    EXPECT_EQ(second, "ab");
    EXPECT_EQ(in.state(), 0u);
}

TEST(StreamValues, LengthAllOnesIsAnEmptyStringAndReadsNoFurther)
{
    // 0xFFFFFFFF in the length field is a second way to store an empty string. The position must
    // stop at 4, leaving "xyzw" for the next read.
    std::stringbuf buffer = input(bytes({0xFF, 0xFF, 0xFF, 0xFF, 'x', 'y', 'z', 'w'}));
    IStream in(&buffer, nullptr);
    std::string text = "old";
    in >> text;
    EXPECT_EQ(text, "");
    EXPECT_EQ(in.state(), 0u);
    EXPECT_EQ(in.tellg(), 4);
}

TEST(StreamValues, PlainValuesAndTwelveBytes)
{
    std::stringbuf buffer(std::ios_base::out | std::ios_base::binary);
    OStream out(&buffer, nullptr);
    const std::uint32_t id[3] = {1, 0x0A0B0C0D, 0xFFFFFFFF};
    out.write_pod12(id);
    out << true << std::uint8_t(0x7F) << 1.0f << std::int32_t(-2);
    out.write_u32(0x11223344);
    // Values are packed without tags or padding: 12 + 1 + 1 + 4 + 4 + 4 = 26 bytes. 1.0f has the
    // bits 0x3F800000 and appears as 00 00 80 3F; -2 appears as FE FF FF FF.
    EXPECT_EQ(buffer.str(), bytes({0x01, 0, 0, 0, 0x0D, 0x0C, 0x0B, 0x0A, 0xFF, 0xFF, 0xFF, 0xFF,
                                   0x01, 0x7F, 0x00, 0x00, 0x80, 0x3F, 0xFE, 0xFF, 0xFF, 0xFF,
                                   0x44, 0x33, 0x22, 0x11}));

    std::stringbuf back = input(buffer.str());
    IStream in(&back, nullptr);
    std::uint32_t read_id[3] = {};
    bool flag = false;
    std::uint8_t small = 0;
    float number = 0;
    std::int32_t negative = 0;
    std::uint32_t word = 0;
    // Nothing in the data tells the types apart, so the reads have to follow the order of the
    // writes exactly.
    in.read_raw12(read_id);
    in >> flag >> small >> number >> negative;
    in.read_u32(word);
    EXPECT_EQ(read_id[1], 0x0A0B0C0Du);
    EXPECT_EQ(read_id[2], 0xFFFFFFFFu);
    EXPECT_TRUE(flag);
    EXPECT_EQ(small, 0x7F);
    EXPECT_EQ(number, 1.0f);
    EXPECT_EQ(negative, -2);
    EXPECT_EQ(word, 0x11223344u);
    EXPECT_EQ(in.state(), 0u);
}

TEST(StreamSequences, StringListsWithAndWithoutTheMark)
{
    const std::vector<std::string> list = {"a", "bc"};
    std::stringbuf buffer(std::ios_base::out | std::ios_base::binary);
    OStream out(&buffer, nullptr);
    // The last argument is the element count, written ahead of the strings; it has to agree with
    // the range.
    write_string_list(out, list.begin(), list.end(), 2);
    const std::string items = bytes({1, 0, 0, 0, 'a', 2, 0, 0, 0, 'b', 'c'});
    EXPECT_EQ(buffer.str(), bytes({2, 0, 0, 0}) + items);

    // Readers accept two forms: the count alone, as the writer produces it, or the mark 0xFFFFFFFE
    // followed by the count. Both must give the same list.
    const std::string stored[] = {bytes({2, 0, 0, 0}) + items,
                                  bytes({0xFE, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0}) + items};
    for (const std::string& data : stored) {
        std::stringbuf back = input(data);
        IStream in(&back, nullptr);
        // The old element must be gone afterwards: the reader replaces the container's contents
        // and does not append.
        std::list<std::string> read = {"old"};
        read_string_list(in, read);
        EXPECT_EQ(read, (std::list<std::string>{"a", "bc"}));
        EXPECT_EQ(in.state(), 0u);
    }
}

TEST(StreamSequences, RangesWithAndWithoutTheMark)
{
    const std::vector<std::uint32_t> values = {1, 0x01020304};
    std::stringbuf buffer(std::ios_base::out | std::ios_base::binary);
    OStream out(&buffer, nullptr);
    write_range(out, values);
    const std::string items = bytes({1, 0, 0, 0, 4, 3, 2, 1});
    EXPECT_EQ(buffer.str(), bytes({2, 0, 0, 0}) + items);

    const std::string stored[] = {bytes({2, 0, 0, 0}) + items,
                                  bytes({0xFE, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0}) + items};
    for (const std::string& data : stored) {
        std::stringbuf back = input(data);
        IStream in(&back, nullptr);
        // Signed elements read what unsigned ones wrote, as both take four bytes. Starting with
        // three elements shows that the vector also shrinks to the stored two.
        std::vector<std::int32_t> read = {9, 9, 9};
        read_range(in, read);
        EXPECT_EQ(read, (std::vector<std::int32_t>{1, 0x01020304}));
    }
}

TEST(StreamSequences, ReadersKeepWhatCameBeforeTheFailure)
{
    // Announces three strings: "a" is complete, the second claims five characters and has one. The
    // broken string is not added to the list.
    std::stringbuf strings = input(bytes({3, 0, 0, 0, 1, 0, 0, 0, 'a', 5, 0, 0, 0, 'b'}));
    IStream in(&strings, nullptr);
    in.set_exceptions(0);
    std::vector<std::string> list;
    read_string_list(in, list);
    EXPECT_EQ(list, std::vector<std::string>{"a"});
    EXPECT_EQ(in.state(), Stream::eof | Stream::fail);

    // Three values are announced, but after the 7 only two bytes of the next one remain, so the
    // vector ends up with one element.
    std::stringbuf values = input(bytes({3, 0, 0, 0, 7, 0, 0, 0, 8, 0}));
    IStream range_in(&values, nullptr);
    range_in.set_exceptions(0);
    std::vector<std::uint32_t> read;
    read_range(range_in, read);
    EXPECT_EQ(read, std::vector<std::uint32_t>{7});
    EXPECT_TRUE(range_in.state() & Stream::fail);
}

TEST(StreamSequences, WritersStopAtTheFirstFailedElement)
{
    // Room for the count, one value and half of the next.
    PipeBuf values_pipe({}, 10);
    OStream values(&values_pipe, nullptr);
    values.set_exceptions(0);
    const std::vector<std::uint32_t> numbers = {1, 2, 3, 4};
    write_range(values, numbers);
    // 4 bytes of count, 4 of the first value and 2 of the second make 10. The count still says 4,
    // so what a failed writer leaves behind is not a readable range.
    EXPECT_EQ(values_pipe.output(), bytes({4, 0, 0, 0, 1, 0, 0, 0, 2, 0}));
    EXPECT_EQ(values.state(), Stream::eof | Stream::fail);

    // Room for the count and the first string's length: its bytes fail.
    PipeBuf strings_pipe({}, 9);
    OStream strings(&strings_pipe, nullptr);
    strings.set_exceptions(0);
    const std::vector<std::string> list = {"abc", "d"};
    write_string_list(strings, list.begin(), list.end(), 2);
    // 4 + 4 + 1 = 9: the first of the three characters still fits, and nothing of "d" follows.
    EXPECT_EQ(strings_pipe.output(), bytes({2, 0, 0, 0, 3, 0, 0, 0, 'a'}));
}

TEST(StreamState, AfterAFailureWritesDoNothingAndReadsFailAgain)
{
    PipeBuf full({}, 0);
    OStream out(&full, nullptr);
    out.set_exceptions(0);
    out.write_u32(1);
    ASSERT_EQ(out.state(), Stream::eof | Stream::fail);
    // Turning the mask back on does not throw for bits that are already set, unlike exceptions()
    // on a standard stream.
    out.set_exceptions(Stream::default_exceptions);
    std::uint32_t value = 5;
    // Writing and reading differ on a failed stream: a write returns false quietly even under the
    // default mask, whereas the read further down throws again.
    EXPECT_FALSE(out.write(&value, 4));
    EXPECT_NO_THROW(out << std::string("text"));
    EXPECT_EQ(full.output(), "");
    EXPECT_EQ(out.state(), Stream::eof | Stream::fail);

    std::stringbuf empty = input("");
    IStream in(&empty, nullptr);
    in.set_exceptions(0);
    in.read_u32(value);
    ASSERT_EQ(in.state(), Stream::eof | Stream::fail);
    in.read_u32(value);  // mask 0: only the bits
    EXPECT_EQ(in.state(), Stream::eof | Stream::fail);
    in.set_exceptions(Stream::default_exceptions);
    EXPECT_THROW(in.read_u32(value), Failure);
    EXPECT_EQ(in.state(), Stream::eof | Stream::fail);
}

TEST(StreamState, IncompleteDoesNotStopLaterOperations)
{
    std::stringbuf buffer(std::ios_base::in | std::ios_base::out | std::ios_base::binary);
    OStream out(&buffer, nullptr);
    out.set_exceptions(0);
    // The incomplete bit alone leaves the stream usable, unlike fail, which blocks writes.
    out.set_state(Stream::incomplete);
    EXPECT_TRUE(out.write("ab", 2));
    EXPECT_EQ(buffer.str(), "ab");
}

TEST(StreamState, NoBufferIsBad)
{
    // Construction without a buffer sets bad and does not throw. Positions then come back as -1,
    // and a read adds fail to the bits.
    OStream out(nullptr, nullptr);
    EXPECT_EQ(out.state(), Stream::bad);
    EXPECT_EQ(out.tellp(), -1);
    IStream in(nullptr, nullptr);
    in.set_exceptions(0);
    std::uint32_t value = 0;
    in.read_u32(value);
    EXPECT_EQ(in.state(), Stream::bad | Stream::fail);
    EXPECT_EQ(in.seekg(0), -1);
}

TEST(StreamFailure, MessageNamesTheStreamOnlyWhenThereIsADescription)
{
    std::uint32_t value = 0;
    {
        IStream in(nullptr, nullptr);
        EXPECT_EQ(failure_message([&] { in.read_u32(value); }), "i/o error");
    }
    {
        IStream in(nullptr, nullptr);
        // A label set by the caller appears in the message even though there is no buffer to
        // describe.
        in.set_stream_label("undo snapshot");
        EXPECT_EQ(failure_message([&] { in.read_u32(value); }), "i/o error ('undo snapshot')");
    }
    {
        NamedBuf named("saves/auto.sav");
        IStream in(&named, nullptr);
        in.rdbuf(&named);  // as the file streams attach their buffer
        EXPECT_EQ(failure_message([&] { in.read_u32(value); }), "i/o error ('saves/auto.sav')");
    }
    {
        // An empty name counts as no description, and the type name does not take its place as it
        // does for the plain stringbuf below.
        NamedBuf unnamed("");
        IStream in(&unnamed, nullptr);
        in.rdbuf(&unnamed);
        EXPECT_EQ(failure_message([&] { in.read_u32(value); }), "i/o error");
    }
    {
        std::stringbuf buffer = input("");
        IStream in(&buffer, nullptr);
        std::string message = failure_message([&] { in.read_u32(value); });
        // rfind with position 0 tests for a prefix. The rest of the type name depends on the
        // standard library, so only the start and the closing quote and bracket are compared.
        EXPECT_EQ(message.rfind("i/o error ('class std::basic_stringbuf<char", 0), 0u) << message;
        EXPECT_EQ(message.substr(message.size() - 2), "')");
    }
}

TEST(StreamFailure, DetailsAndTheirTexts)
{
    char text[256];
    // Code 0 means no error and yields an empty text. The texts of the others bring their own
    // leading blank or colon.
    Stream::Error none(0);
    none.text(text, sizeof text);
    EXPECT_STREQ(text, "");
    Stream::Error packed(2, nullptr, "old.sav");
    packed.text(text, sizeof text);
    EXPECT_STREQ(text, " g1rw streams packed with zorpak are not supported ('old.sav')");

    ZipError zip(-3);  // Z_DATA_ERROR
    zip.text(text, sizeof text);
    EXPECT_STREQ(text, ": data error");

    // A missing or empty text falls back to the general message, so what() is not blank.
    EXPECT_STREQ(Failure().what(), "i/o error");
    EXPECT_STREQ(Failure("").what(), "i/o error");
    EXPECT_STREQ(Failure("disk full").what(), "disk full");

    std::ostringstream out;
    out << nelvo::TextualErrorInfo("bad record", "x.dat");
    EXPECT_EQ(out.str(), "bad record ('x.dat')");
}

TEST(StreamBounds, HugeLengthsFailCleanly)
{
    // The length claims 0xFFFFFFF0 characters and 16 follow. It lies just below 0xFFFFFFFF, which
    // would mean an empty string.
    const std::string huge_string = bytes({0xF0, 0xFF, 0xFF, 0xFF}) + "only a few bytes";
    {
        std::stringbuf buffer = input(huge_string);
        IStream in(&buffer, nullptr);
        std::string text;
        EXPECT_THROW(in >> text, Failure);
        EXPECT_EQ(in.state(), Stream::eof | Stream::fail);
        EXPECT_EQ(text, "");
    }
    {
        PipeBuf pipe(huge_string);
        IStream in(&pipe, nullptr);
        in.set_exceptions(0);
        std::string text;
        in >> text;
        EXPECT_EQ(in.state(), Stream::eof | Stream::fail);
        // A pipe cannot say how much is left, so the length cannot be checked beforehand. The
        // capacity limit of 1 MiB shows that memory is not reserved on the word of the length
        // field.
        EXPECT_LE(text.capacity(), 1u << 20);
    }

    // A count of 2147483647 with one string behind it. The element that is there is kept, and the
    // capacity must follow what was read.
    const std::string huge_list = bytes({0xFF, 0xFF, 0xFF, 0x7F}) + bytes({1, 0, 0, 0, 'a'});
    {
        std::stringbuf buffer = input(huge_list);
        IStream in(&buffer, nullptr);
        in.set_exceptions(0);
        std::vector<std::string> list;
        read_string_list(in, list);
        EXPECT_EQ(list, std::vector<std::string>{"a"});
        EXPECT_LE(list.capacity(), 2u);
        EXPECT_TRUE(in.state() & Stream::fail);
    }
    {
        // The same count in the marked form, with the single value 5. The reader throws, yet the 5
        // stays in the vector.
        PipeBuf pipe(bytes({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 5, 0, 0, 0}));
        IStream in(&pipe, nullptr);
        std::vector<std::uint32_t> values;
        EXPECT_THROW(read_range(in, values), Failure);
        EXPECT_EQ(values, std::vector<std::uint32_t>{5});
        EXPECT_LE(values.capacity(), 4096u);
    }
}

TEST(StreamPositions, SeekAndTellOnBothSides)
{
    std::stringbuf buffer(std::ios_base::in | std::ios_base::out | std::ios_base::binary);
    OStream out(&buffer, nullptr);
    out.write_u32(0xFFFFFFFF);
    out.write_u32(7);
    EXPECT_EQ(out.tellp(), 8);
    EXPECT_EQ(out.seekp(0), 0);
    // Overwrites the first word in place; the 7 behind it stays. The refused seek to -1 that
    // follows must not change the buffer either.
    out.write_u32(4);
    EXPECT_EQ(out.seekp(-1), -1);
    EXPECT_EQ(buffer.str(), bytes({4, 0, 0, 0, 7, 0, 0, 0}));

    // Reads from the buffer the writer used. A stringbuf keeps separate read and write positions,
    // so the writes have not moved this one.
    IStream in(&buffer, nullptr);
    EXPECT_EQ(in.seekg(4), 4);
    std::uint32_t value = 0;
    in.read_u32(value);
    EXPECT_EQ(value, 7u);
    EXPECT_EQ(in.tellg(), 8);

    char some[8] = {};
    EXPECT_EQ(in.seekg(6), 6);
    in.set_exceptions(0);
    // Two bytes lie between 6 and the end at 8. A short read_some() reports them and sets eof
    // alone, while a short read_u32() also sets fail.
    EXPECT_EQ(in.read_some(some, 8), 2u);
    EXPECT_EQ(in.state(), Stream::eof);
}

} // namespace

} // namespace stream_test
