#pragma once
// The pak archive layer: serves files from archives mapped into memory whole
// and hands every other name to the plain files on disk (StdioFiles()).
//
// Archives are added during start-up only, before the loading thread exists;
// afterwards the index and the mapped views are only read, so the layer takes
// no lock. Each PakFile belongs to the one reader that opened it.
#include "engine/pak/pak_base.h"
#include "engine/pak/pak_format.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// One added archive: its read-only bytes, mapped from a file (unmapped when
// the archive goes) or lent by the caller.
struct PakArchive {
    PakArchive(const unsigned char* view, std::size_t size, bool mapped);
    ~PakArchive();
    PakArchive(const PakArchive&) = delete;
    PakArchive& operator=(const PakArchive&) = delete;

    const unsigned char* m_view;
    std::size_t m_size;
    bool m_mapped;
};

// One file inside an archive: where its data start in the archive and how
// many bytes they hold.
struct PakEntry {
    PakArchive* m_archive = nullptr;
    std::int32_t m_offset = 0;
    std::int32_t m_size = 0;
};

class PakInterface : public PakInterfaceBase {
public:
    // Publishes itself when no layer is published yet.
    PakInterface();
    // Withdraws itself when it is the published layer.
    ~PakInterface() override;
    PakInterface(const PakInterface&) = delete;
    PakInterface& operator=(const PakInterface&) = delete;

    // Read modes ("r", "rb", "rt", any case) of a name an archive holds
    // open the archive entry; everything else goes to disk.
    PakFile* OpenEntry(const char* name, const char* mode) override;
    int CloseEntry(PakFile* file) override;
    // Clamps the new position to the entry; -1 for an unknown origin.
    int SeekEntry(PakFile* file, long offset, int origin) override;
    int TellEntry(PakFile* file) override;
    // A partial trailing element is consumed but not counted.
    int ReadEntry(void* buffer, std::size_t elementSize, std::size_t count, PakFile* file) override;
    // Skips carriage returns (13) inside archive entries.
    int ReadByte(PakFile* file) override;
    // Skips the character 13 inside archive entries.
    int ReadWideChar(PakFile* file) override;
    // Steps back one byte (not below 0); the archive's byte is read again.
    int UnreadByte(int ch, PakFile* file) override;
    int IsAtEnd(PakFile* file) override;

    // Maps the archive file and enters its directory. False, entering none
    // of the directory, when the file cannot be mapped or the archive is not
    // a sound one (header, truncated or overlong directory, data past the
    // end, unsafe names, 2 GiB or more).
    bool AddArchive(const char* fileName) override;
    // The same over bytes the caller keeps alive as long as the layer.
    bool AddArchiveBytes(const char* name, const unsigned char* data, std::size_t size);

    // The lookup form of a name: the working folder dropped as a prefix,
    // runs of '\' and '/' made one '\', ".." after a separator removing the
    // previous component, a-z made A-Z.
    static std::string NormaliseName(const char* name);

    // Every entered name (lookup form) with its entry, in key order.
    const std::map<std::string, PakEntry>& Entries() const { return m_index; }

private:
    bool EnterArchive(const char* name, std::unique_ptr<PakArchive> archive);

    std::vector<std::unique_ptr<PakArchive>> m_archives;
    std::map<std::string, PakEntry> m_index;
};
