/*
 * Checks where the Pak calls get their files: from disk while no layer is published, and from the
 * published layer otherwise. PakOpen chooses through one slot shared by the whole process, which
 * PublishPakInterface fills and WithdrawPakInterface empties. A test that publishes a layer must
 * therefore withdraw it before it ends, or later tests would read from it. The XML parser serves
 * as a real client of both routes, and the last test changes the slot while other threads use it.
 */
#include "engine/pak/pak_base.h"
#include "engine/xml/xml_parser.h"
#include "nelvo/codepage.h"
#include "support/memory_pak_layer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace pak_base_test {

namespace {

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

TEST(PakFiles, WithoutALayerFilesComeFromDisk)
{
    // The disk checks mean nothing if an earlier test left a layer in the slot.
    ASSERT_EQ(Vivra::FindPakInterface(), nullptr);
    testing_support::TempDir dir;
    WriteBytes(dir / "ab.bin", "ab");

    PakFile* file = Vivra::PakOpen((dir / "ab.bin").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->m_entry, nullptr);
    EXPECT_NE(file->m_stream, nullptr);
    EXPECT_EQ(Vivra::PakReadByte(file), 'a');
    // The byte pushed back is the next one read, so the a comes twice before the b.
    EXPECT_EQ(Vivra::PakUnreadByte('a', file), 'a');
    EXPECT_EQ(Vivra::PakReadByte(file), 'a');
    EXPECT_EQ(Vivra::PakReadByte(file), 'b');
    EXPECT_EQ(Vivra::PakReadByte(file), -1);

    // Origin 2 counts from the end, so the position that follows is the file size, 2. Origin 0
    // counts from the start.
    EXPECT_EQ(Vivra::PakSeek(file, 0, 2), 0);
    EXPECT_EQ(Vivra::PakTell(file), 2);
    EXPECT_EQ(Vivra::PakSeek(file, 0, 0), 0);
    char block[4] = {};
    // The answer counts whole items, not bytes: four items of one byte find only 2 in this file,
    // while one item of two bytes gives 1, and then 0 at the end.
    EXPECT_EQ(Vivra::PakRead(block, 1, 4, file), 2);
    EXPECT_EQ(std::string(block, 2), "ab");
    EXPECT_EQ(Vivra::PakSeek(file, 0, 0), 0);
    EXPECT_EQ(Vivra::PakRead(block, 2, 1, file), 1);
    EXPECT_EQ(Vivra::PakRead(block, 2, 1, file), 0);
    EXPECT_EQ(Vivra::PakClose(file), 0);
}

TEST(PakFiles, DiskNamesGoThroughThePathResolver)
{
    testing_support::TempDir dir;
    ASSERT_EQ(mkdir((dir / "Data").c_str(), 0700), 0);
    WriteBytes(dir / "Data/x.xml", "<x/>");

    // The spellings differ from Data/x.xml on disk in separators, a doubled separator and letter
    // case, and have to reach the same file.
    for (const char* spelling : {"\\Data\\\\x.xml", "/DATA/X.XML", "\\data\\X.xml"}) {
        SCOPED_TRACE(spelling);
        PakFile* file = Vivra::PakOpen((dir.path() + spelling).c_str(), "r");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(Vivra::PakReadByte(file), '<');
        Vivra::PakClose(file);
    }

    EXPECT_EQ(Vivra::PakOpen((dir / "missing.xml").c_str(), "r"), nullptr);
    // On Linux a plain fopen can open a folder for reading, so null here does not follow from
    // fopen failing.
    EXPECT_EQ(Vivra::PakOpen((dir / "Data").c_str(), "r"), nullptr);
    EXPECT_EQ(Vivra::PakOpen(nullptr, "r"), nullptr);
}

TEST(PakFiles, AParserReadsADiskFile)
{
    testing_support::TempDir dir;
    // A UTF-8 byte order mark, then an attribute whose three bytes E2 82 AC decode to the one
    // character U+20AC.
    WriteBytes(dir / "doc.xml", "\xEF\xBB\xBF<a b=\"\xE2\x82\xAC\"/>");
    Vivra::XMLParser parser;
    ASSERT_TRUE(parser.OpenFile(dir / "doc.xml"));
    Vivra::XMLItem item;
    ASSERT_TRUE(parser.NextElement(item));
    EXPECT_EQ(item.m_attributes.at(u"b"), u"\u20AC");
    // The self-closing tag gives two records, a start and an end. NextElement then answers false,
    // and only HasFailed tells the end of the document from an error.
    ASSERT_TRUE(parser.NextElement(item));
    EXPECT_EQ(item.m_kind, Vivra::XMLItem::KindEnd);
    EXPECT_FALSE(parser.NextElement(item));
    EXPECT_FALSE(parser.HasFailed());

    Vivra::XMLParser missing;
    EXPECT_FALSE(missing.OpenFile(dir / "none.xml"));
    EXPECT_EQ(missing.GetErrorText(), u"Unable to open file " + nelvo::widen(dir / "none.xml"));
    EXPECT_EQ(missing.GetLineNumber(), 0);
}

TEST(PakFiles, ARegisteredLayerServesEveryOperation)
{
    testing_support::MemoryPakLayer layer;
    layer.Add("Data/doc.xml", "<a>text</a>");
    {
        testing_support::ScopedPakLayer registered(layer);
        EXPECT_EQ(Vivra::FindPakInterface(), &layer);
        {
            // The block ends the parser before the calls are counted, so its file must be closed
            // by then.
            Vivra::XMLParser parser;
            ASSERT_TRUE(parser.OpenFile("Data/doc.xml"));
            EXPECT_EQ(layer.lastMode(), "r");
            Vivra::XMLItem item;
            int records = 0;
            while (parser.NextElement(item))
                ++records;
            // The start tag, the text and the end tag.
            EXPECT_EQ(records, 3);
            EXPECT_FALSE(parser.HasFailed());
        }
        const auto& calls = layer.calls();
        EXPECT_EQ(calls.open, 1);
        EXPECT_EQ(calls.close, 1);
        // Seeks and reads have lower bounds, as their number may vary with how the parser reads;
        // open, close and tell must match exactly.
        EXPECT_GE(calls.seek, 2);
        EXPECT_EQ(calls.tell, 1);
        EXPECT_GE(calls.readByte, 2);
        EXPECT_GE(calls.read, 1);
        EXPECT_EQ(layer.openFiles(), 0u);

        PakFile* file = Vivra::PakOpen("Data/doc.xml", "rb");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(Vivra::PakReadByte(file), '<');
        EXPECT_EQ(Vivra::PakUnreadByte('<', file), '<');
        // The counter includes the parser's calls, so 1 also shows that the parser pushed nothing
        // back.
        EXPECT_EQ(layer.calls().unreadByte, 1);
        EXPECT_EQ(Vivra::PakReadByte(file), '<');
        EXPECT_EQ(Vivra::PakClose(file), 0);
        EXPECT_EQ(Vivra::PakOpen("Data/other.xml", "r"), nullptr);
    }
    EXPECT_EQ(Vivra::FindPakInterface(), nullptr);
}

TEST(PakFiles, FirstPublisherWinsAndOnlyItCanWithdraw)
{
    testing_support::MemoryPakLayer a;
    testing_support::MemoryPakLayer b;
    enum Op { Publish, Withdraw };
    struct Step {
        Op op;
        PakInterfaceBase* layer;
        bool answer;
        PakInterfaceBase* slot;  // what the lookup finds afterwards
    };
    // Each row starts from the slot the row before it left, so the order matters. Publishing is
    // not counted: a is published twice, yet one withdrawal empties the slot. The last row leaves
    // it empty for the next test.
    const Step steps[] = {
        {Withdraw, &a, false, nullptr},  // nothing published yet
        {Publish, nullptr, false, nullptr},
        {Publish, &a, true, &a},         // the first publisher wins
        {Publish, &b, false, &a},        // a later one changes nothing
        {Publish, &a, true, &a},         // publishing again is harmless
        {Withdraw, &b, false, &a},       // another object cannot withdraw it
        {Withdraw, nullptr, false, &a},
        {Withdraw, &a, true, nullptr},   // only the published one can
        {Withdraw, &a, false, nullptr},
        {Publish, &b, true, &b},         // the slot is free again
        {Withdraw, &b, true, nullptr},
    };
    ASSERT_EQ(Vivra::FindPakInterface(), nullptr);
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(n++);
        const bool answer = step.op == Publish ? Vivra::PublishPakInterface(step.layer)
                                               : Vivra::WithdrawPakInterface(step.layer);
        EXPECT_EQ(answer, step.answer);
        EXPECT_EQ(Vivra::FindPakInterface(), step.slot);
    }
}

TEST(PakFiles, OpenUsesPlainFilesBeforePublicationAndTheLayerAfter)
{
    testing_support::TempDir dir;
    const std::string path = dir / "doc.txt";
    WriteBytes(path, "disk");
    testing_support::MemoryPakLayer layer;
    // The layer holds the same path with other contents, so the first byte, d or p, tells which
    // side answered.
    layer.Add(path, "pak!");

    auto firstByte = [&] {
        PakFile* file = Vivra::PakOpen(path.c_str(), "rb");
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda answers an
        // int. A failed open gives -2, which differs from the -1 read at the end of a file.
        EXPECT_NE(file, nullptr);
        if (!file)
            return -2;
        const int ch = Vivra::PakReadByte(file);
        Vivra::PakClose(file);
        return ch;
    };
    EXPECT_EQ(firstByte(), 'd');
    EXPECT_EQ(layer.calls().open, 0);
    ASSERT_TRUE(Vivra::PublishPakInterface(&layer));
    EXPECT_EQ(firstByte(), 'p');
    EXPECT_EQ(layer.calls().open, 1);
    EXPECT_EQ(layer.openFiles(), 0u);
    ASSERT_TRUE(Vivra::WithdrawPakInterface(&layer));
    EXPECT_EQ(firstByte(), 'd');
}

// Two threads look the layer up and open files while a third publishes and
// withdraws it: every lookup sees null or the whole layer.
TEST(PakFiles, LookupsFromThreadsWhilePublishing)
{
    testing_support::TempDir dir;
    const std::string path = dir / "doc.txt";
    WriteBytes(path, "disk");

    // A layer whose every operation goes to disk and is safe from threads.
    class ThreadSafeLayer : public Vivra::StdioFileLayer {
    public:
        PakFile* OpenEntry(const char* name, const char* mode) override
        {
            // Atomic, as both readers can be in here at once.
            opens.fetch_add(1);
            return StdioFileLayer::OpenEntry(name, mode);
        }
        std::atomic<int> opens{0};
    } layer;

    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    auto reader = [&] {
        while (!stop.load()) {
            PakInterfaceBase* found = Vivra::FindPakInterface();
            if (found && found != &layer)
                wrong.fetch_add(1);
            // The slot may change between the lookup above and this open. Either route ends at the
            // same disk file, so d is right whichever one is taken.
            PakFile* file = Vivra::PakOpen(path.c_str(), "rb");
            if (!file || Vivra::PakReadByte(file) != 'd')
                wrong.fetch_add(1);
            // The close may go to the other layer; both close a disk file.
            if (file)
                Vivra::PakClose(file);
        }
    };
    std::thread first(reader);
    std::thread second(reader);
    std::thread publisher([&] {
        for (int i = 0; i < 2000; ++i) {
            Vivra::PublishPakInterface(&layer);
            Vivra::WithdrawPakInterface(&layer);
        }
        // Raised after the last withdrawal; the readers loop until they see it.
        stop.store(true);
    });
    // The threads use layer, stop and wrong by reference, so all three must be joined before these
    // locals go away. The checks below then see the final count and an empty slot.
    publisher.join();
    first.join();
    second.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(Vivra::FindPakInterface(), nullptr);
}

} // namespace

} // namespace pak_base_test
