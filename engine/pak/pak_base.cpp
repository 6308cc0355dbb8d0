/*
 * Routes the Pak* calls to the published file layer and implements the stdio layer that stands in
 * when there is none. The published layer sits in one atomic pointer, which each call loads afresh
 * through Layer(). A PakFile made by StdioFileLayer carries a stream and no entry, and that is how
 * an archive layer recognises it and passes it back here. The slot does not own its layer, so a
 * layer has to be withdrawn before it is destroyed.
 */
#include "engine/pak/pak_base.h"

#include "nelvo/path.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <string>
#include <sys/stat.h>

namespace Vivra {

namespace {

// Read by the loading thread too; set during start-up and by tests.
std::atomic<PakInterfaceBase*> g_pakInterface{nullptr};

// Null for a null handle and for an archive handle alike, so both get the error or end-of-file
// answer from the methods below.
std::FILE* StreamOf(PakFile* file)
{
    return file ? file->m_stream : nullptr;
}

PakInterfaceBase& Layer()
{
    PakInterfaceBase* layer = FindPakInterface();
    return layer ? *layer : StdioFiles();
}

// Two bytes, the first the low half; 0xFFFF at the end. fgetwc would decode
// by the locale, which no content file is written in.
template <typename ReadOne>
int ReadTwoBytes(ReadOne readOne)
{
    // readOne must answer 0..255, or a negative number at the end. Bytes 0x34, 0x12 give 0x1234;
    // if only 0x34 is left it is consumed and the answer is 0xFFFF.
    int low = readOne();
    if (low < 0)
        return 0xFFFF;
    int high = readOne();
    if (high < 0)
        return 0xFFFF;
    return low | (high << 8);
}

} // namespace

PakFile* StdioFileLayer::OpenEntry(const char* name, const char* mode)
{
    if (!name || !mode)
        return nullptr;
    const std::string path = nelvo::resolve_path(name);
    std::FILE* stream = std::fopen(path.c_str(), mode);
    if (!stream)
        return nullptr;
    struct stat info;
    // On Linux fopen can open a folder for reading and only the reads then fail, so folders are
    // caught here.
    if (fstat(fileno(stream), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(stream);
        // Set after fclose, which may itself change errno.
        errno = EISDIR;
        return nullptr;
    }
    PakFile* file = new PakFile;
    file->m_stream = stream;
    return file;
}

int StdioFileLayer::CloseEntry(PakFile* file)
{
    if (!file)
        return EOF;
    // The handle is freed even when fclose fails, for the stream is gone by then as well. A handle
    // without a stream just gets deleted and answers 0.
    int result = file->m_stream ? std::fclose(file->m_stream) : 0;
    delete file;
    return result;
}

int StdioFileLayer::SeekEntry(PakFile* file, long offset, int origin)
{
    std::FILE* stream = StreamOf(file);
    return stream ? std::fseek(stream, offset, origin) : -1;
}

int StdioFileLayer::TellEntry(PakFile* file)
{
    std::FILE* stream = StreamOf(file);
    if (!stream)
        return -1;
    long position = std::ftell(stream);
    // The interface answers an int, so a position beyond 2 GiB is reported as an error instead of
    // being cut to a wrong number.
    if (position > INT_MAX) {
        errno = EOVERFLOW;
        return -1;
    }
    return static_cast<int>(position);
}

int StdioFileLayer::ReadEntry(void* buffer, std::size_t elementSize, std::size_t count, PakFile* file)
{
    std::FILE* stream = StreamOf(file);
    if (!stream || !buffer || elementSize == 0)
        return 0;
    std::size_t read = std::fread(buffer, elementSize, count, stream);
    // Only the answer is capped; the stream has moved past everything fread took.
    return read > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(read);
}

int StdioFileLayer::ReadByte(PakFile* file)
{
    std::FILE* stream = StreamOf(file);
    return stream ? std::fgetc(stream) : EOF;
}

int StdioFileLayer::UnreadByte(int ch, PakFile* file)
{
    std::FILE* stream = StreamOf(file);
    return stream ? std::ungetc(ch, stream) : EOF;
}

int StdioFileLayer::ReadWideChar(PakFile* file)
{
    std::FILE* stream = StreamOf(file);
    if (!stream)
        return 0xFFFF;
    // Carriage returns are kept here, as in ReadByte; only archive entries skip them.
    return ReadTwoBytes([stream] { return std::fgetc(stream); });
}

int StdioFileLayer::IsAtEnd(PakFile* file)
{
    std::FILE* stream = StreamOf(file);
    // No stream counts as the end, so a loop that reads until the end stops on a null handle.
    return !stream || std::feof(stream) ? 1 : 0;
}

StdioFileLayer& StdioFiles()
{
    // Built on first use, so static initialisers in other units can call it, and the language
    // makes that first call thread-safe.
    static StdioFileLayer layer;
    return layer;
}

PakInterfaceBase* FindPakInterface()
{
    // The acquire pairs with the release in PublishPakInterface: a thread that sees the pointer
    // also sees what was written to the layer before it was published.
    return g_pakInterface.load(std::memory_order_acquire);
}

bool PublishPakInterface(PakInterfaceBase* layer)
{
    if (!layer)
        return false;
    PakInterfaceBase* expected = nullptr;
    // A failed exchange stores the current layer in expected, so publishing the same layer twice
    // answers true both times, while a different one answers false.
    return g_pakInterface.compare_exchange_strong(expected, layer, std::memory_order_acq_rel) || expected == layer;
}

bool WithdrawPakInterface(PakInterfaceBase* layer)
{
    if (!layer)
        return false;
    PakInterfaceBase* expected = layer;
    // Comparing and clearing in one atomic step means a layer that was never published cannot
    // empty the slot of the one that is.
    return g_pakInterface.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}

PakInterfaceBase* ReplacePakInterfaceForTesting(PakInterfaceBase* layer)
{
    return g_pakInterface.exchange(layer, std::memory_order_acq_rel);
}

PakFile* PakOpen(const char* name, const char* mode)
{
    return Layer().OpenEntry(name, mode);
}

// The handle is deleted by the layer and must not be used again, whatever the result.
int PakClose(PakFile* file)
{
    return Layer().CloseEntry(file);
}

int PakSeek(PakFile* file, long offset, int origin)
{
    return Layer().SeekEntry(file, offset, origin);
}

int PakTell(PakFile* file)
{
    return Layer().TellEntry(file);
}

int PakRead(void* buffer, std::size_t elementSize, std::size_t count, PakFile* file)
{
    return Layer().ReadEntry(buffer, elementSize, count, file);
}

int PakReadByte(PakFile* file)
{
    return Layer().ReadByte(file);
}

int PakUnreadByte(int ch, PakFile* file)
{
    return Layer().UnreadByte(ch, file);
}

int PakReadWideChar(PakFile* file)
{
    return Layer().ReadWideChar(file);
}

int PakIsAtEnd(PakFile* file)
{
    return Layer().IsAtEnd(file);
}

} // namespace Vivra

int PakInterfaceBase::ReadWideChar(PakFile* file)
{
    // Goes through the virtual ReadByte, so any bytes a layer skips there are skipped here too,
    // one byte at a time.
    return Vivra::ReadTwoBytes([this, file] { return ReadByte(file); });
}

int PakInterfaceBase::IsAtEnd(PakFile* file)
{
    int ch = ReadByte(file);
    if (ch < 0)
        return 1;
    // Puts the tried byte back; a layer that keeps this default needs an UnreadByte that fully
    // undoes one ReadByte, or asking for the end would lose data.
    UnreadByte(ch, file);
    return 0;
}
