// Undo and redo by snapshots, over a document that is one string.
#include "nelvo/doc_with_undo.h"

#include "nelvo/io/stream.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace doc_with_undo_test {

namespace {

using nelvo::DocWithUndo;

struct TextDoc : DocWithUndo {
    std::string text;

    void write_document(nelvo::io::OStream& out) const override { out << text; }
    bool read_document(nelvo::io::IStream& in) override
    {
        in >> text;
        return in.good();
    }

    // An undoable edit: the snapshot first, then the change.
    void edit(const std::string& to)
    {
        save_state();
        text = to;
    }

    std::vector<std::string> stored() const
    {
        std::vector<std::string> texts;
        for (const DocWithUndo::Snapshot& snapshot : snapshots()) {
            // A string record: its 4-byte length, then the bytes.
            const std::string bytes = snapshot->str();
            texts.push_back(bytes.size() >= 4 ? bytes.substr(4) : "<short>");
        }
        return texts;
    }
};

TEST(DocWithUndo, StepsThroughTheHistory)
{
    enum Step { Edit, Undo, Redo };
    struct Row {
        Step step;
        const char* edit_to;
        const char* live;
        bool can_undo;
        bool can_redo;
        std::vector<std::string> stored;
    };
    const Row rows[] = {
        {Edit, "B", "B", true, false, {"A"}},
        {Edit, "C", "C", true, false, {"A", "B"}},
        {Undo, nullptr, "B", true, true, {"A", "B", "C"}},
        {Undo, nullptr, "A", false, true, {"A", "B", "C"}},
        {Redo, nullptr, "B", true, true, {"A", "B", "C"}},
        {Redo, nullptr, "C", true, false, {"A", "B", "C"}},
        {Edit, "D", "D", true, false, {"A", "B", "C"}},
        {Undo, nullptr, "C", true, true, {"A", "B", "C", "D"}},
    };
    TextDoc doc;
    doc.text = "A";
    EXPECT_FALSE(doc.can_undo());
    EXPECT_FALSE(doc.can_redo());
    int i = 0;
    for (const Row& row : rows) {
        if (row.step == Edit)
            doc.edit(row.edit_to);
        else if (row.step == Undo)
            doc.undo_state();
        else
            doc.redo_state();
        EXPECT_EQ(doc.text, row.live) << "step " << i;
        EXPECT_EQ(doc.can_undo(), row.can_undo) << "step " << i;
        EXPECT_EQ(doc.can_redo(), row.can_redo) << "step " << i;
        EXPECT_EQ(doc.stored(), row.stored) << "step " << i;
        ++i;
    }
}

TEST(DocWithUndo, KeepsTheNewestThousandSnapshots)
{
    TextDoc doc;
    for (int i = 0; i <= 1000; ++i)
        doc.edit(std::to_string(i));
    // 1001 saves: of the states "" and "0" .. "999" the first is gone.
    ASSERT_EQ(doc.snapshots().size(), DocWithUndo::max_snapshots);
    EXPECT_EQ(doc.stored().front(), "0");
    EXPECT_EQ(doc.stored().back(), "999");
    // Undo from the end saves the live "1000" and drops "0" in its turn.
    doc.undo_state();
    EXPECT_EQ(doc.text, "999");
    ASSERT_EQ(doc.snapshots().size(), DocWithUndo::max_snapshots);
    EXPECT_EQ(doc.stored().front(), "1");
}

TEST(DocWithUndo, SavingAfterAnUndoDropsTheRedoStatesAndStoresNothing)
{
    TextDoc doc;
    doc.text = "A";
    doc.edit("B");
    doc.edit("C");
    doc.undo_state();
    doc.undo_state();
    ASSERT_EQ(doc.text, "A");
    // A change without a snapshot (a slider), then an edit.
    doc.text = "A moved";
    doc.edit("E");
    EXPECT_FALSE(doc.can_redo());
    EXPECT_EQ(doc.stored(), (std::vector<std::string>{"A"}));
    // The undo goes back to what the first undo read: the slider's change
    // goes with the edit.
    doc.undo_state();
    EXPECT_EQ(doc.text, "A");
    EXPECT_EQ(doc.stored(), (std::vector<std::string>{"A", "E"}));
}

TEST(DocWithUndo, UndoWithOneSnapshotAndStepsBeyondTheEnds)
{
    TextDoc doc;
    // Nothing stored: neither way goes anywhere.
    doc.text = "live";
    doc.undo_state();
    doc.redo_state();
    EXPECT_EQ(doc.text, "live");
    EXPECT_TRUE(doc.snapshots().empty());

    doc.edit("B");
    doc.undo_state();
    EXPECT_EQ(doc.text, "live");
    EXPECT_FALSE(doc.can_undo());
    EXPECT_TRUE(doc.can_redo());
    // Before the first snapshot: nothing changes.
    doc.undo_state();
    EXPECT_EQ(doc.text, "live");
    EXPECT_TRUE(doc.can_redo());
    doc.redo_state();
    EXPECT_EQ(doc.text, "B");
    // Past the last: nothing changes.
    doc.text = "B moved";
    doc.redo_state();
    EXPECT_EQ(doc.text, "B moved");
    EXPECT_EQ(doc.stored(), (std::vector<std::string>{"live", "B"}));
}

TEST(DocWithUndo, AWriterThatThrowsLeavesTheHistory)
{
    struct Failing : TextDoc {
        bool fail = false;
        void write_document(nelvo::io::OStream& out) const override
        {
            if (fail)
                throw std::runtime_error("write failed");
            TextDoc::write_document(out);
        }
    } doc;
    doc.edit("B");
    doc.fail = true;
    EXPECT_THROW(doc.edit("C"), std::runtime_error);
    EXPECT_EQ(doc.stored(), (std::vector<std::string>{""}));
}

TEST(DocWithUndo, LogsEachSaveAndUndoWhenTheChannelIsOpen)
{
    testing_support::TempDir dir;
    std::string text;
    {
        testing_support::LogCapture log(dir.path() + "/log.txt");
        TextDoc doc;
        doc.edit("B");
        doc.edit("C");
        doc.undo_state();  // saves too
        doc.redo_state();  // writes nothing
        text = log.text();
    }
    EXPECT_EQ(text,
              "[UndoBug] DocWithUndo::save_state()\n"
              "[UndoBug] DocWithUndo::save_state()\n"
              "[UndoBug] DocWithUndo::undo_state()\n"
              "[UndoBug] DocWithUndo::save_state()\n");
}

} // namespace

} // namespace doc_with_undo_test
