/*
 * Named documents sit in a map as byte strings, and opening one creates a PakFile handle that a
 * second map pairs with those bytes. Seeks and reads find the bytes through that pairing but keep
 * their place in the handle itself, so two handles on one document move independently. Calls are
 * counted before their arguments are checked, so failed ones show up in the counts too.
 */
#pragma once
// A file layer that serves documents from memory, for tests and fuzz targets.
// It counts every call so that tests can see which operations reached it.
// Register it with ScopedPakLayer; the previous layer comes back at the end.
#include "engine/pak/pak_base.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

namespace testing_support {

class MemoryPakLayer : public PakInterfaceBase {
public:
    struct Calls {
        int open = 0, close = 0, seek = 0, tell = 0, read = 0, readByte = 0, unreadByte = 0;
        std::uint64_t bytesRead = 0;  // by ReadEntry
    };

    // Adding a name again replaces its bytes in place, so a handle already open on it reads the
    // new bytes from its old position.
    void Add(const std::string& name, std::string bytes) { m_documents[name] = std::move(bytes); }

    PakFile* OpenEntry(const char* name, const char* mode) override
    {
        ++m_calls.open;
        m_lastMode = mode ? mode : "";
        auto found = m_documents.find(name ? name : "");
        if (found == m_documents.end())
            return nullptr;
        PakFile* file = new PakFile;
        // Map nodes do not move when others are inserted, so this pointer stays good while further
        // documents are added.
        m_open[file] = &found->second;
        return file;
    }
    int CloseEntry(PakFile* file) override
    {
        ++m_calls.close;
        // A pointer that is not in the map is answered with -1 and never deleted, so closing a
        // handle twice does not free it twice.
        if (!m_open.erase(file))
            return -1;
        delete file;
        return 0;
    }
    int SeekEntry(PakFile* file, long offset, int origin) override
    {
        ++m_calls.seek;
        long size = static_cast<long>(Bytes(file).size());
        // Origins are 0 for the start, 1 for the current position and 2 for the end; another value
        // gives -1, and the seek fails without moving.
        long base = origin == 0 ? 0 : origin == 1 ? file->m_position : origin == 2 ? size : -1;
        if (base < 0)
            return -1;
        // Out-of-range targets are clamped and still succeed: in 10 bytes, from position 4 with
        // origin 1, an offset of 20 lands on 10.
        file->m_position = static_cast<int>(std::clamp(base + offset, 0L, size));
        return 0;
    }
    int TellEntry(PakFile* file) override
    {
        ++m_calls.tell;
        return file->m_position;
    }
    int ReadEntry(void* buffer, std::size_t elementSize, std::size_t count, PakFile* file) override
    {
        ++m_calls.read;
        if (elementSize == 0)
            return 0;
        const std::string& bytes = Bytes(file);
        std::size_t left = bytes.size() - static_cast<std::size_t>(file->m_position);
        // Only whole elements are read: with 10 bytes left, size 4 and count 5, this is min(2, 5)
        // * 4 = 8, the result is 2 and the last 2 bytes stay unread.
        std::size_t n = std::min(left / elementSize, count) * elementSize;
        std::memcpy(buffer, bytes.data() + file->m_position, n);
        file->m_position += static_cast<int>(n);
        m_calls.bytesRead += n;
        return static_cast<int>(n / elementSize);
    }
    int ReadByte(PakFile* file) override
    {
        ++m_calls.readByte;
        const std::string& bytes = Bytes(file);
        if (static_cast<std::size_t>(file->m_position) >= bytes.size())
            return -1;
        // The cast keeps byte 0xFF at 255, distinct from the -1 that marks the end.
        return static_cast<unsigned char>(bytes[file->m_position++]);
    }
    int UnreadByte(int ch, PakFile* file) override
    {
        ++m_calls.unreadByte;
        // Only the position steps back; ch is not stored, so the next read gives the document's
        // own byte.
        if (file->m_position > 0)
            --file->m_position;
        return ch;
    }

    const Calls& calls() const { return m_calls; }
    const std::string& lastMode() const { return m_lastMode; }
    std::size_t openFiles() const { return m_open.size(); }

private:
    const std::string& Bytes(PakFile* file) const { return *m_open.at(file); }

    std::map<std::string, std::string> m_documents;
    std::map<PakFile*, const std::string*> m_open;
    Calls m_calls;
    std::string m_lastMode;
};

// Registers a layer for one scope.
class ScopedPakLayer {
public:
    // Nested scopes must end in reverse order, since each puts back the layer it found.
    explicit ScopedPakLayer(PakInterfaceBase& layer) : m_previous(Vivra::ReplacePakInterfaceForTesting(&layer)) {}
    ~ScopedPakLayer() { Vivra::ReplacePakInterfaceForTesting(m_previous); }
    ScopedPakLayer(const ScopedPakLayer&) = delete;
    ScopedPakLayer& operator=(const ScopedPakLayer&) = delete;

private:
    PakInterfaceBase* m_previous;
};

} // namespace testing_support
