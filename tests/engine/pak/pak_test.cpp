/*
 * Checks the archive reader from both ends: byte strings built in memory go in through
 * AddArchiveBytes or files through AddArchive, and the entries come back through open, read, seek
 * and close calls. Names pass through one normaliser, so the tests on spelling, on a later archive
 * replacing an earlier entry and on refused names rest on the same rule. The expected values pin
 * down how names that fall through to the disk behave, and what is logged when an archive gives
 * nothing. A PakInterface publishes itself while it lives, so the tests keep theirs as locals and
 * leave nothing published behind them.
 */
#include "engine/pak/pak.h"
#include "pak_archive_bytes.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "support/working_folder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace pak_test {

namespace {

using pak_test::Archive;
using pak_test::Files;

// Goes through the iterators and not a C string, so zero bytes inside an archive are kept.
std::vector<unsigned char> Bytes(const std::string& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

// Runs the test inside a folder of its own; the previous working folder comes back.
using InFolder = testing_support::ScopedWorkingFolder;

// Reads from the current position until ReadEntry answers 0 or less. The element size is 1, so the
// answer is a byte count and a short last read loses nothing. The seven-byte text "ARCHIVE" fills
// the buffer exactly and needs a second call, answering 0, to end the loop.
std::string ReadAll(PakInterface& pak, PakFile* file)
{
    std::string out;
    char buffer[7];
    int got;
    while ((got = pak.ReadEntry(buffer, 1, sizeof buffer, file)) > 0)
        out.append(buffer, static_cast<std::size_t>(got));
    return out;
}

TEST(PakInterface, PublishesItselfWhenNothingIsPublishedAndWithdrawsOnlyItself)
{
    // Needs every earlier PakInterface in the process to be gone; one still alive would be found
    // here.
    ASSERT_EQ(Vivra::FindPakInterface(), nullptr);
    {
        PakInterface first;
        EXPECT_EQ(Vivra::FindPakInterface(), &first);
        {
            PakInterface second;
            // The second instance finds the place taken and leaves the first one published.
            EXPECT_EQ(Vivra::FindPakInterface(), &first);
        }
        // The second has just been destroyed. Had its destructor cleared the published pointer
        // without checking whose it was, this would find nullptr.
        EXPECT_EQ(Vivra::FindPakInterface(), &first);
    }
    EXPECT_EQ(Vivra::FindPakInterface(), nullptr);
}

// The normaliser is called without an instance, so a name's form depends on the text and the
// working folder, not on which archives are loaded.
TEST(PakInterface, NormalisesNames)
{
    const std::string cwd = std::filesystem::current_path().string();
    // Parts are joined with single backslashes, upper-cased, and a ".." removes the part before
    // it: "a/b/../../c" loses b, then a, and leaves "C". A ".." with nothing before it stays, as
    // does a leading ".\", and a leading backslash survives the folding. The working folder is cut
    // off the front with either kind of slash after it.
    const struct {
        std::string name, expected;
    } cases[] = {
        {"images/../Sounds//Boom.ogg", "SOUNDS\\BOOM.OGG"},
        {"Data\\Fonts\\..\\Xml\\a.xml", "DATA\\XML\\A.XML"},
        {"images/x/../logo.png", "IMAGES\\LOGO.PNG"},
        {"images//\\logo.png", "IMAGES\\LOGO.PNG"},
        {".\\x", ".\\X"},
        {"..\\x", "..\\X"},
        {"\\a\\..\\b", "\\B"},
        {"a/b/../../c", "C"},
        {cwd + "/images/logo.png", "IMAGES\\LOGO.PNG"},
        {cwd + "\\images\\logo.png", "IMAGES\\LOGO.PNG"},
        {cwd + "x/logo.png", PakInterface::NormaliseName((cwd + "x/logo.png").c_str())},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PakInterface::NormaliseName(c.name.c_str()), c.expected) << c.name;
    // A folder beside the working folder whose name merely starts like it.
    EXPECT_NE(PakInterface::NormaliseName((cwd + "x/logo.png").c_str()), "X\\LOGO.PNG");
}

TEST(PakInterface, ModesAndEquivalentNames)
{
    testing_support::TempDir dir;
    // Declared after dir, so it is destroyed first and the process is back in its old folder
    // before dir goes.
    InFolder inside(dir.path());
    // The write modes below create images/logo.png on disk, and opening a file for writing does
    // not create its folder.
    std::filesystem::create_directory(dir / "images");
    const auto archive = Bytes(Archive({{"images\\Logo.png", "ARCHIVE"}}));
    PakInterface pak;
    ASSERT_TRUE(pak.AddArchiveBytes("main.pak", archive.data(), archive.size()));

    // Taken after the change of folder, so the absolute name in the table lies inside the test's
    // own folder.
    const std::string cwd = std::filesystem::current_path().string();
    // The order of the rows matters. The reading rows come while no such file is on disk, so they
    // can be met from the archive alone. The "wb" row then creates the file that "r+b" needs to
    // find.
    const struct {
        std::string name, mode;
        bool fromArchive;
    } cases[] = {
        {"images/logo.png", "r", true},
        {"images/logo.png", "rb", true},
        {"images/logo.png", "Rb", true},
        {"images/logo.png", "RT", true},
        {"images//logo.png", "rb", true},
        {"IMAGES\\LOGO.PNG", "rb", true},
        {"images/x/../logo.png", "rb", true},
        {cwd + "/images/logo.png", "rb", true},
        {"images/logo.png", "wb", false},
        {"images/logo.png", "r+b", false},
        {"images/logo.png", "a", false},
    };
    for (const auto& c : cases) {
        PakFile* file = pak.OpenEntry(c.name.c_str(), c.mode.c_str());
        ASSERT_NE(file, nullptr) << c.name << " " << c.mode;
        // A null m_entry marks a file opened from the disk; an archive entry has it set.
        EXPECT_EQ(file->m_entry != nullptr, c.fromArchive) << c.name << " " << c.mode;
        // The disk rows have no text to compare, as "wb" has just left the file empty.
        if (c.fromArchive) {
            EXPECT_EQ(ReadAll(pak, file), "ARCHIVE");
        }
        EXPECT_EQ(pak.CloseEntry(file), 0);
    }
    // The name is in neither the archive nor the folder, so falling through to the disk fails as
    // well.
    EXPECT_EQ(pak.OpenEntry("images/missing.png", "rb"), nullptr);
}

TEST(PakInterface, SeekReadAndByteArithmetic)
{
    // The last text is given its length of 5, since a plain literal would end at its first zero
    // byte.
    const auto archive =
        Bytes(Archive({{"ten", "0123456789"}, {"crlf", std::string("a\r\nb")}, {"wide", std::string("A\0\r\0B", 5)}}));
    PakInterface pak;
    ASSERT_TRUE(pak.AddArchiveBytes("t.pak", archive.data(), archive.size()));

    PakFile* ten = pak.OpenEntry("ten", "rb");
    ASSERT_NE(ten, nullptr);
    // Each row starts where the row before it left the position: 3 from the start, then 4 from
    // there gives 7, then -100 from there stops at 0. Positions are held within 0 and 10, and a
    // seek past either end still answers 0. Where long has 64 bits, narrowing LONG_MAX to int
    // before the clamp would give -1 and land on 0, not 10.
    const struct {
        long offset;
        int origin, answer, position;
    } seeks[] = {
        {3, 0, 0, 3}, {4, 1, 0, 7}, {-100, 1, 0, 0}, {-5, 0, 0, 0}, {20, 0, 0, 10},
        {0, 2, 0, 10}, {-4, 2, 0, 6}, {LONG_MAX, 0, 0, 10}, {LONG_MIN, 2, 0, 0}, {2, 7, -1, 0},
    };
    for (const auto& s : seeks) {
        EXPECT_EQ(pak.SeekEntry(ten, s.offset, s.origin), s.answer) << s.offset << " from " << s.origin;
        EXPECT_EQ(pak.TellEntry(ten), s.position) << s.offset << " from " << s.origin;
    }
    // The table's bad origin was tried at position 0, where a reset to the start would not show.
    // From 6 it does.
    pak.SeekEntry(ten, 6, 0);
    EXPECT_EQ(pak.SeekEntry(ten, 1, 7), -1);
    EXPECT_EQ(pak.TellEntry(ten), 6);

    char buffer[16] = {};
    pak.SeekEntry(ten, 0, 0);
    // Twelve bytes are asked for and ten are there: 10 / 4 gives 2 whole elements, but the two
    // bytes left over are consumed too, so the position becomes 10 and not 8.
    EXPECT_EQ(pak.ReadEntry(buffer, 4, 3, ten), 2);
    EXPECT_EQ(std::string(buffer, 8), "01234567");
    EXPECT_EQ(pak.TellEntry(ten), 10);
    EXPECT_EQ(pak.IsAtEnd(ten), 1);
    EXPECT_EQ(pak.ReadEntry(buffer, 1, 1, ten), 0);
    // An element size times count past 64 bits must not wrap into a small read.
    pak.SeekEntry(ten, 0, 0);
    // The product is 2 to the 64th, which wraps to 0. The answer would be 0 either way, so it is
    // the position that shows the difference: 10 means the rest was read, 0 would mean the product
    // had wrapped. The ten bytes fit the buffer.
    EXPECT_EQ(pak.ReadEntry(buffer, std::size_t{1} << 32, std::size_t{1} << 32, ten), 0);
    EXPECT_EQ(pak.TellEntry(ten), 10);
    pak.SeekEntry(ten, 0, 0);
    // A zero element size must answer 0 without dividing by it and without moving.
    EXPECT_EQ(pak.ReadEntry(buffer, 0, 5, ten), 0);
    EXPECT_EQ(pak.TellEntry(ten), 0);
    // At the start there is nothing to step back over, yet the character is still returned as if
    // accepted.
    EXPECT_EQ(pak.UnreadByte('x', ten), 'x');
    EXPECT_EQ(pak.TellEntry(ten), 0);
    EXPECT_EQ(pak.IsAtEnd(ten), 0);
    EXPECT_EQ(pak.ReadByte(ten), '0');
    // Unreading only steps the position back. The 'x' is not stored, so the next read gives the
    // archive's own '0' again.
    EXPECT_EQ(pak.UnreadByte('x', ten), 'x');
    EXPECT_EQ(pak.ReadByte(ten), '0');
    pak.CloseEntry(ten);

    PakFile* crlf = pak.OpenEntry("CRLF", "rb");
    ASSERT_NE(crlf, nullptr);
    // The 13 is dropped and the 10 kept, so a CR LF pair reads as one line feed; -1 marks the end.
    for (int expected : {int{'a'}, 10, int{'b'}, -1})
        EXPECT_EQ(pak.ReadByte(crlf), expected);
    pak.CloseEntry(crlf);

    PakFile* wide = pak.OpenEntry("wide", "rb");
    ASSERT_NE(wide, nullptr);
    // Two bytes form a character, low byte first: 0x41, 0x00 gives 'A'.
    EXPECT_EQ(pak.ReadWideChar(wide), 'A');
    EXPECT_EQ(pak.IsAtEnd(wide), 0);
    // The 13 is skipped; the lone last byte is consumed.
    EXPECT_EQ(pak.ReadWideChar(wide), 0xFFFF);
    EXPECT_EQ(pak.TellEntry(wide), 5);
    EXPECT_EQ(pak.IsAtEnd(wide), 1);
    EXPECT_EQ(pak.ReadWideChar(wide), 0xFFFF);
    pak.CloseEntry(wide);
}

TEST(PakInterface, EmptyDirectoriesAndTheLaterArchiveWins)
{
    const auto empty = Bytes(Archive({}));
    const auto first = Bytes(Archive({{"a.txt", "first"}, {"only.txt", "1"}}));
    // The name differs from the first archive's in case alone, so both normalise to the same key.
    const auto second = Bytes(Archive({{"A.TXT", "second"}}));
    PakInterface pak;
    ASSERT_TRUE(pak.AddArchiveBytes("empty.pak", empty.data(), empty.size()));
    // An archive without files is accepted, and its one entry is the archive itself under its own
    // name.
    EXPECT_EQ(pak.Entries().size(), 1u);
    ASSERT_TRUE(pak.AddArchiveBytes("first.pak", first.data(), first.size()));
    ASSERT_TRUE(pak.AddArchiveBytes("second.pak", second.data(), second.size()));
    // Replacement goes name by name: only.txt is still served from the first archive after the
    // second is added.
    for (const auto& [name, text] : {std::pair<const char*, const char*>{"a.txt", "second"}, {"only.txt", "1"}}) {
        PakFile* file = pak.OpenEntry(name, "rb");
        ASSERT_NE(file, nullptr) << name;
        EXPECT_EQ(ReadAll(pak, file), text);
        pak.CloseEntry(file);
    }
}

TEST(PakInterface, RefusesBadArchivesEnteringNoneOfTheirNames)
{
    const Files good = {{"a.txt", "hi"}, {"sub\\b.bin", std::string("\0\xff", 2)}};
    const std::string plain = pak_test::PlainArchive(good);
    // The two files hold 2 bytes each and their contents end the archive, so the directory stops 4
    // bytes before the end.
    const std::size_t dataStart = plain.size() - 4;

    // The damage is done to the plain bytes and scrambled afterwards, so that it reaches the
    // parser as meant. The name rows are whole archives whose names climb out, start at a root,
    // carry a drive letter or are empty.
    std::vector<std::pair<std::string, std::string>> cases = {
        {"wrong signature", pak_test::Scramble(pak_test::PlainArchive(good, 0, 0xBAC04AC1))},
        {"version 1", pak_test::Scramble(pak_test::PlainArchive(good, 1))},
        {"an entry one byte past the end", pak_test::Scramble(plain.substr(0, plain.size() - 1))},
        {"name ..\\x", Archive({{"..\\x", "1"}})},
        {"name a/../../x", Archive({{"a/../../x", "1"}})},
        {"name \\x", Archive({{"\\x", "1"}})},
        {"name /x", Archive({{"/x", "1"}})},
        {"name C:x", Archive({{"C:x", "1"}})},
        {"empty name", Archive({{"", "1"}})},
    };
    // Cuts at every length short of the full directory, from 0 bytes up. A cut inside the contents
    // is the "one byte past the end" row.
    for (std::size_t cut = 0; cut < dataStart; ++cut)
        cases.push_back({"cut after " + std::to_string(cut) + " bytes", pak_test::Scramble(plain.substr(0, cut))});

    for (const auto& [what, bytes] : cases) {
        // Exactly the archive's bytes, so that a read past them is caught.
        std::vector<unsigned char> exact(bytes.begin(), bytes.end());
        // A new instance for each case, so a name left by one case cannot be taken for another's.
        PakInterface pak;
        EXPECT_FALSE(pak.AddArchiveBytes("bad.pak", exact.data(), exact.size())) << what;
        // The archive's own name may stay entered after a refusal, but none of its files may, not
        // even those read before the bad one.
        for (const auto& entry : pak.Entries())
            EXPECT_EQ(entry.first, "BAD.PAK") << what;
    }
    // The uncut archive is sound.
    const std::vector<unsigned char> whole = Bytes(pak_test::Scramble(plain));
    PakInterface pak;
    EXPECT_TRUE(pak.AddArchiveBytes("good.pak", whole.data(), whole.size()));
    // Two files and the archive's own name.
    EXPECT_EQ(pak.Entries().size(), 3u);
}

TEST(PakInterface, AddsArchiveFilesAndTheirOwnName)
{
    testing_support::TempDir dir;
    {
        // The inner scope closes the stream, so the bytes are on disk before AddArchive reads
        // them.
        std::ofstream out(dir / "main.pak", std::ios::binary);
        out << Archive({{"x.txt", "mapped"}});
    }
    PakInterface pak;
    EXPECT_FALSE(pak.AddArchive((dir / "missing.pak").c_str()));
    // A folder exists and yet is refused like a missing file.
    EXPECT_FALSE(pak.AddArchive(dir.path().c_str()));
    ASSERT_TRUE(pak.AddArchive((dir / "main.pak").c_str()));
    PakFile* file = pak.OpenEntry("x.txt", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAll(pak, file), "mapped");
    pak.CloseEntry(file);
    // The archive's own bytes, scrambled as stored, under its normalised name.
    file = pak.OpenEntry((dir / "main.pak").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // The same path exists on disk, so the entry pointer is what shows that the archive answered.
    EXPECT_NE(file->m_entry, nullptr);
    pak.CloseEntry(file);
}

// An install without an archive is usual; one whose archive is there but
// gives nothing says so, naming it, as its files then come from the disk.
TEST(PakInterface, AnArchiveThatGivesNothingIsLoggedAMissingOneIsNot)
{
    testing_support::TempDir dir;
    const std::string whole = Archive({{"x.txt", "mapped"}});
    struct Case {
        const char* name;
        std::string bytes;
        const char* logged;
    } cases[] = {
        {"empty.pak", "", "is empty or not a file"},
        {"cut.pak", whole.substr(0, whole.size() - 1), "is damaged"},
        {"good.pak", whole, nullptr},
    };
    for (const Case& c : cases) {
        // The stream is a temporary, closed at the end of this statement and so before the archive
        // is added. With no bytes to write it still creates the empty file.
        std::ofstream(dir / c.name, std::ios::binary) << c.bytes;
        // One capture for each case, so the text checked below comes from that case alone.
        testing_support::LogCapture log(dir / (std::string(c.name) + ".log"));
        PakInterface pak;
        EXPECT_EQ(pak.AddArchive((dir / c.name).c_str()), c.logged == nullptr) << c.name;
        const std::string text = log.text();
        if (c.logged) {
            // The archive's name must stand directly before the message, as in "cut.pak is
            // damaged".
            EXPECT_NE(text.find(std::string(c.name) + " " + c.logged), std::string::npos) << text;
        } else {
            EXPECT_EQ(text, "") << c.name;
        }
    }
    testing_support::LogCapture log(dir / "missing.log");
    PakInterface pak;
    EXPECT_FALSE(pak.AddArchive((dir / "missing.pak").c_str()));
    EXPECT_EQ(log.text(), "");
}

TEST(PakInterface, LooseFilesReadWideCharactersAndTheirEnd)
{
    testing_support::TempDir dir;
    {
        std::ofstream out(dir / "odd.txt", std::ios::binary);
        // Three bytes: one whole 16-bit character and a lone last byte.
        out << std::string("A\0B", 3);
    }
    // Not used by name below, but it is the published instance while the free functions run.
    PakInterface pak;
    PakFile* file = Vivra::PakOpen((dir / "odd.txt").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->m_entry, nullptr);
    EXPECT_EQ(Vivra::PakIsAtEnd(file), 0);
    EXPECT_EQ(Vivra::PakReadWideChar(file), 'A');
    // The lone 'B' cannot fill a character, so it gives 0xFFFF and leaves the file at its end, as
    // the odd last byte of an archive entry does.
    EXPECT_EQ(Vivra::PakReadWideChar(file), 0xFFFF);
    EXPECT_EQ(Vivra::PakIsAtEnd(file), 1);
    EXPECT_EQ(Vivra::PakClose(file), 0);
}

} // namespace

} // namespace pak_test
