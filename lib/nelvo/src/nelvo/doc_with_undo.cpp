#include "nelvo/doc_with_undo.h"

#include "nelvo/io/stream.h"
#include "nelvo/log.h"

#include <ios>
#include <iterator>

namespace nelvo {

Logger undo_log_info("UndoBug", level_info);
Logger undo_log_warning("UndoBug", level_warning);

DocWithUndo::DocWithUndo() : m_current(m_snapshots.end()) {}

DocWithUndo::~DocWithUndo() = default;

void DocWithUndo::save_state()
{
    undo_log_info << "DocWithUndo::save_state()" << std::endl;
    if (m_current == m_snapshots.end()) {
        Snapshot buffer(new io::MemBuf);
        {
            io::OStream out(buffer.get());
            write_document(out);
        }
        m_snapshots.push_back(std::move(buffer));
    } else {
        // The snapshot at m_current stands for the live document.
        m_snapshots.erase(std::next(m_current), m_snapshots.end());
        m_current = m_snapshots.end();
    }
    while (m_snapshots.size() > max_snapshots)
        m_snapshots.pop_front();
}

void DocWithUndo::undo_state()
{
    if (!can_undo())
        return;
    undo_log_info << "DocWithUndo::undo_state()" << std::endl;
    if (m_current == m_snapshots.end()) {
        // The live document becomes the newest snapshot, to be redone.
        save_state();
        m_current = std::prev(m_snapshots.end());
    }
    --m_current;
    restore(*m_current);
}

void DocWithUndo::redo_state()
{
    if (!can_redo())
        return;
    ++m_current;
    restore(*m_current);
}

bool DocWithUndo::can_undo() const
{
    return m_current != m_snapshots.begin();
}

bool DocWithUndo::can_redo() const
{
    return m_current != m_snapshots.end() && std::next(m_current) != m_snapshots.end();
}

void DocWithUndo::restore(const Snapshot& snapshot)
{
    snapshot->pubseekpos(0, std::ios_base::in);
    io::IStream in(snapshot.get());
    // A snapshot that ends early is the reader's to report, not an error.
    in.set_exceptions(0);
    read_document(in);
}

} // namespace nelvo
