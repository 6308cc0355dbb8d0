#pragma once
// A document with undo and redo by whole snapshots: each snapshot is the
// document as write_document wrote it into a memory buffer, and undo and redo
// read one back with read_document. At most max_snapshots are kept, the
// oldest dropped first.
//
// Every undoable edit calls save_state before it changes the document; the
// undo and redo commands call undo_state and redo_state. A change made
// without a snapshot after an undo (a slider move) is not stored: the next
// save_state treats the live document as the snapshot it was read from.
//
//     struct Notes : nelvo::DocWithUndo { ... };
//     notes.save_state();
//     notes.text = "changed";
//     if (notes.can_undo())
//         notes.undo_state();   // back to the text before the change
#include "nelvo/io/membuf.h"
#include "nelvo/log_channel.h"
#include "nelvo/ptr.h"

#include <cstddef>
#include <list>

namespace nelvo::io {
class IStream;
class OStream;
} // namespace nelvo::io

namespace nelvo {

// The undo history ("UndoBug"): a line per save_state and undo_state at the
// info level; snapshots that could not be read back at the warning level.
extern Logger undo_log_info;
extern Logger undo_log_warning;

class DocWithUndo {
public:
    static constexpr std::size_t max_snapshots = 1000;
    using Snapshot = Ptr<io::MemBuf>;

    DocWithUndo();
    virtual ~DocWithUndo();
    DocWithUndo(const DocWithUndo&) = delete;
    DocWithUndo& operator=(const DocWithUndo&) = delete;

    // Stores the live document as the state before a change. After an undo
    // it stores nothing and drops the redo states. Errors of the writer pass
    // through and leave the history as it was.
    void save_state();
    // The previous state becomes the live document (the live one is stored
    // first when it is newer than every snapshot). Does nothing without
    // can_undo.
    void undo_state();
    // The next state becomes the live document. Does nothing without
    // can_redo.
    void redo_state();
    bool can_undo() const;
    bool can_redo() const;

    // Oldest first.
    const std::list<Snapshot>& snapshots() const { return m_snapshots; }

    // The whole document, as a snapshot holds it.
    virtual void write_document(io::OStream& out) const = 0;
    // Replaces the whole document by what it reads; answers whether it read
    // all of it.
    virtual bool read_document(io::IStream& in) = 0;

private:
    void restore(const Snapshot& snapshot);

    std::list<Snapshot> m_snapshots;
    // The snapshot the live document was read from, or the end when the live
    // document is newer than every snapshot.
    std::list<Snapshot>::iterator m_current;
};

} // namespace nelvo
