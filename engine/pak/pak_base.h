#pragma once
// The engine's file-layer entry.
//
// Every content file is read through one file layer: the pak archive layer
// when the process has registered one, the plain files on disk otherwise.
// Readers never hold the layer; they call the Pak* free functions below, which
// ask FindPakInterface on every call and fall back to stdio when nothing is
// registered. Registration is in-process only: the layer is a pointer in this
// process, never published where another process could write it. Lookups are
// safe from any thread (the loading thread opens files too).
#include <cstddef>
#include <cstdio>

// One file inside an archive; defined by the archive layer.
struct PakEntry;

// The handle of an open file: an archive entry (null for a file on disk), the
// read position inside that entry, and the stdio stream of a file on disk
// (null for an archive entry).
struct PakFile {
    PakEntry* m_entry = nullptr;
    int m_position = 0;
    std::FILE* m_stream = nullptr;
};

// The operations a file layer offers, with the meaning and results of their
// stdio counterparts (fopen, fclose, fseek, ftell, fread, fgetc, ungetc).
class PakInterfaceBase {
public:
    virtual ~PakInterfaceBase() = default;

    // A new handle, or null when the file cannot be opened.
    virtual PakFile* OpenEntry(const char* name, const char* mode) = 0;
    // Closes the file and frees the handle.
    virtual int CloseEntry(PakFile* file) = 0;
    // origin: 0 start, 1 current position, 2 end.
    virtual int SeekEntry(PakFile* file, long offset, int origin) = 0;
    virtual int TellEntry(PakFile* file) = 0;
    // Answers the number of whole elements read (0 at the end).
    virtual int ReadEntry(void* buffer, std::size_t elementSize, std::size_t count, PakFile* file) = 0;
    // The next byte as 0..255, or -1 at the end.
    virtual int ReadByte(PakFile* file) = 0;
    // The next 16-bit character, low byte first, or 0xFFFF when fewer than
    // two bytes remain (a lone last byte is consumed). The default reads two
    // bytes through ReadByte.
    virtual int ReadWideChar(PakFile* file);
    // Pushes one byte back so that the next read returns it; answers ch.
    virtual int UnreadByte(int ch, PakFile* file) = 0;
    // 1 once the file's end is reached, else 0. The default tries a byte and
    // pushes it back.
    virtual int IsAtEnd(PakFile* file);
    // Adds an archive whose entries are then served before the disk. A layer
    // without archives ignores it and answers false.
    virtual bool AddArchive(const char* /*fileName*/) { return false; }
};

namespace Vivra {

// Files on disk through stdio: the layer the free functions use when nothing
// is registered, and the one the archive layer hands names to that no archive
// holds. Names go through the project's path resolver first ('\', repeated
// separators, and letter case when the exact spelling does not exist). A
// folder is not a file: opening one fails.
class StdioFileLayer : public PakInterfaceBase {
public:
    PakFile* OpenEntry(const char* name, const char* mode) override;
    int CloseEntry(PakFile* file) override;
    int SeekEntry(PakFile* file, long offset, int origin) override;
    int TellEntry(PakFile* file) override;
    int ReadEntry(void* buffer, std::size_t elementSize, std::size_t count, PakFile* file) override;
    int ReadByte(PakFile* file) override;
    int ReadWideChar(PakFile* file) override;
    int UnreadByte(int ch, PakFile* file) override;
    // The stream's end-of-file flag: set by a read that met the end.
    int IsAtEnd(PakFile* file) override;
};

// The one stdio layer of the process.
StdioFileLayer& StdioFiles();

// The registered file layer, or null when none is.
PakInterfaceBase* FindPakInterface();

// Publishes the process's file layer. The first publisher wins: the slot
// takes the layer only while it is empty, and a later publish changes
// nothing. Answers whether layer is now the published one.
bool PublishPakInterface(PakInterfaceBase* layer);
// Withdraws the published layer; only that layer can withdraw itself (any
// other is ignored). Answers whether it was withdrawn.
bool WithdrawPakInterface(PakInterfaceBase* layer);

// Tests only: puts layer in the slot whatever it held (null empties it) and
// answers what it held, so a test can register a fake and put the previous
// layer back when it ends.
PakInterfaceBase* ReplacePakInterfaceForTesting(PakInterfaceBase* layer);

// stdio-like entry points: through the registered layer, else stdio.
PakFile* PakOpen(const char* name, const char* mode);
int PakClose(PakFile* file);
int PakSeek(PakFile* file, long offset, int origin);
int PakTell(PakFile* file);
int PakRead(void* buffer, std::size_t elementSize, std::size_t count, PakFile* file);
int PakReadByte(PakFile* file);
int PakUnreadByte(int ch, PakFile* file);
int PakReadWideChar(PakFile* file);
int PakIsAtEnd(PakFile* file);

} // namespace Vivra
