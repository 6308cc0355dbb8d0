/*
 * Serves reads out of pak archives held in memory and passes every other request to the stdio
 * layer. AddArchive or AddArchiveBytes wraps the bytes in a PakArchive, DirectoryReader turns the
 * directory into records, and EnterArchive puts them in m_index under upper-case names. OpenEntry
 * looks a normalised name up there and gives out a PakFile that points at the index entry. The
 * other operations branch on that pointer: null means a disk file, and the call goes on to
 * StdioFiles(). Archive data stay scrambled in memory and are XORed byte by byte as they are read.
 */
#include "engine/pak/pak.h"

#include "nelvo/log.h"
#include "nelvo/path.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Changes ASCII letters only and ignores the locale. Directory keys and looked-up names both go
// through it, so the two must keep folding the same way or lookups miss.
char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsNameSeparator(char c)
{
    return c == '\\' || c == '/';
}

// The whole mode must match, so "RB" counts as reading but "r+" and "rb+" do not: those may write,
// and archive entries are read-only.
bool IsReadMode(const char* mode)
{
    std::string lower;
    for (const char* c = mode; *c; ++c)
        lower += static_cast<char>(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c);
    return lower == "r" || lower == "rb" || lower == "rt";
}

// The name without the working folder in front, when it starts with that
// folder (any letter case) and a separator.
const char* WithoutWorkingFolder(const char* name)
{
    nelvo::PathBuf cwd;
    std::size_t length = nelvo::current_dir(cwd);
    if (length == 0 || std::strlen(name) <= length)
        return name;
    const char* folder = cwd.c_str();
    for (std::size_t i = 0; i < length; ++i) {
        if (Upper(name[i]) != Upper(folder[i]))
            return name;
    }
    // The separator test stops a folder "/game" from matching the front of "/gamedata/x".
    return IsNameSeparator(name[length]) ? name + length + 1 : name;
}

// Reads the descrambled directory of an archive. Every check happens before
// anything is entered, with sums in 64 bits.
struct DirectoryRecord {
    // Upper case, because NormaliseName gives upper-case names to the lookup.
    std::string key;
    // Counted from the start of the data area while the directory is being read, then from the
    // start of the archive once Read has succeeded.
    std::uint64_t offset;
    std::uint32_t size;
};

// The layout it expects is signature, version, then for each file a flags byte, name length, name,
// 32-bit size and 8-byte time, closed by a flags byte with the end bit set. The position is not
// rewound, so one reader serves one Read.
class DirectoryReader {
public:
    DirectoryReader(const unsigned char* data, std::size_t size) : m_data(data), m_size(size) {}

    // On failure records may already hold some files; the caller must drop them, as EnterArchive
    // does.
    bool Read(std::vector<DirectoryRecord>& records)
    {
        if (m_size > Vivra::kPakMaxArchiveSize)
            return false;
        std::uint32_t signature = 0, version = 0;
        if (!U32(signature) || signature != Vivra::kPakSignature || !U32(version) || version != Vivra::kPakVersion)
            return false;
        // Offsets are not stored; each file starts where the previous one ends. With sizes 10 and
        // 20 and a directory ending at byte 60, the files get offsets 0 and 10, then 60 and 70
        // after the final loop, and the archive must have at least 90 bytes.
        std::uint64_t running = 0;
        unsigned char flags = 0;
        if (!Byte(flags))
            return false;
        while (!(flags & Vivra::kPakEndOfDirectory)) {
            unsigned char length = 0;
            if (!Byte(length) || m_size - m_position < length)
                return false;
            std::string name(reinterpret_cast<const char*>(m_data + m_position), length);
            m_position += length;
            // The name was copied raw rather than through Byte, so it is descrambled here, before
            // IsSafePakName looks at it.
            for (char& c : name)
                c = static_cast<char>(static_cast<unsigned char>(c) ^ Vivra::kPakScrambleByte);
            std::uint32_t size = 0;
            if (!Vivra::IsSafePakName(name) || !U32(size) || m_size - m_position < 8)
                return false;
            m_position += 8; // the file time: not used
            for (char& c : name)
                c = Upper(c);
            records.push_back({std::move(name), running, size});
            running += size;
            if (!Byte(flags))
                return false;
        }
        // The data area starts right after the closing flags byte.
        if (running > m_size - m_position)
            return false;
        for (DirectoryRecord& record : records)
            record.offset += m_position;
        return true;
    }

private:
    bool Byte(unsigned char& out)
    {
        // m_position never passes m_size, here or after a name or time is skipped, so the unsigned
        // m_size - m_position cannot wrap.
        if (m_position >= m_size)
            return false;
        out = m_data[m_position++] ^ Vivra::kPakScrambleByte;
        return true;
    }
    bool U32(std::uint32_t& out)
    {
        out = 0;
        for (int i = 0; i < 4; ++i) {
            unsigned char b = 0;
            if (!Byte(b))
                return false;
            // Low byte first: descrambled bytes 1, 2, 0, 0 give 1 + 2 * 256 = 513.
            out |= static_cast<std::uint32_t>(b) << (8 * i);
        }
        return true;
    }

    const unsigned char* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

// Never negative, since every method that moves m_position keeps it between 0 and the entry's
// size.
std::int32_t Left(const PakFile* file)
{
    return file->m_entry->m_size - file->m_position;
}

// Does no bounds check: the caller makes sure that at is below the entry's size, through Left.
unsigned char EntryByte(const PakFile* file, std::int32_t at)
{
    const PakEntry& entry = *file->m_entry;
    return entry.m_archive->m_view[static_cast<std::size_t>(entry.m_offset) + static_cast<std::size_t>(at)] ^
           Vivra::kPakScrambleByte;
}

} // namespace

PakArchive::PakArchive(const unsigned char* view, std::size_t size, bool mapped)
    : m_view(view), m_size(size), m_mapped(mapped)
{
}

// Lent bytes are left to their owner; only a view that AddArchive mapped is unmapped, with the
// same size it was mapped with.
PakArchive::~PakArchive()
{
    if (m_mapped && m_view)
        munmap(const_cast<unsigned char*>(m_view), m_size);
}

PakInterface::PakInterface()
{
    // The answer is ignored: if another layer is already published, this one still works when
    // called directly, but the Pak* functions do not reach it.
    Vivra::PublishPakInterface(this);
}

PakInterface::~PakInterface()
{
    Vivra::WithdrawPakInterface(this);
}

// Builds the result in one pass, with two flags for what was just read. "a/b/../c" grows to
// "A\B\", the ".." cuts it to "A\", the separator after it is dropped, and the result is "A\C". A
// ".." at the very start of the name follows no separator and is copied as it is. Null gives an
// empty name.
std::string PakInterface::NormaliseName(const char* name)
{
    std::string out;
    if (!name)
        return out;
    const char* c = WithoutWorkingFolder(name);
    bool afterSeparator = false;
    bool afterDots = false;
    while (*c) {
        if (IsNameSeparator(*c)) {
            // The separator after ".." adds nothing.
            if (!afterDots && !afterSeparator)
                out += '\\';
            afterSeparator = true;
            ++c;
            continue;
        }
        afterDots = false;
        if (afterSeparator && c[0] == '.' && c[1] == '.') {
            // Back up over the last component written, keeping a leading '\'.
            std::size_t end = out.empty() ? 0 : out.size() - 1;
            // With end at 0, end - 1 would wrap and search the whole string, so that case is
            // answered as not found.
            std::size_t previous = end == 0 ? std::string::npos : out.rfind('\\', end - 1);
            std::size_t keep = previous == std::string::npos ? 0 : previous + 1;
            if (keep == 0 && !out.empty() && out[0] == '\\')
                keep = 1;
            out.resize(keep);
            afterDots = true;
            afterSeparator = false;
            c += 2;
            continue;
        }
        afterSeparator = false;
        out += Upper(*c);
        ++c;
    }
    return out;
}

PakFile* PakInterface::OpenEntry(const char* name, const char* mode)
{
    if (!name || !mode)
        return nullptr;
    if (IsReadMode(mode)) {
        auto found = m_index.find(NormaliseName(name));
        if (found != m_index.end()) {
            PakFile* file = new PakFile;
            // Points into the map, whose nodes stay put when other names are added. Entering the
            // same name again overwrites the entry in place, under any handle still open on it.
            file->m_entry = &found->second;
            return file;
        }
    }
    return Vivra::StdioFiles().OpenEntry(name, mode);
}

int PakInterface::CloseEntry(PakFile* file)
{
    if (!file || !file->m_entry)
        return Vivra::StdioFiles().CloseEntry(file);
    delete file;
    return 0;
}

// For an entry of 100 bytes at position 40, origin 1 with offset -50 lands on 0, and origin 2 with
// offset 10 lands on 100; both count as success.
int PakInterface::SeekEntry(PakFile* file, long offset, int origin)
{
    if (!file || !file->m_entry)
        return Vivra::StdioFiles().SeekEntry(file, offset, origin);
    std::int64_t base = 0;
    switch (origin) {
    case 0: base = 0; break;
    case 1: base = file->m_position; break;
    case 2: base = file->m_entry->m_size; break;
    default: return -1;
    }
    // Limiting the offset keeps the sum from overflowing and does not alter the outcome, because a
    // position that far away is clamped to the entry's start or end anyway.
    std::int64_t target = base + static_cast<std::int64_t>(std::clamp<long>(offset, -0x7FFFFFFFL, 0x7FFFFFFFL));
    file->m_position = static_cast<std::int32_t>(std::clamp<std::int64_t>(target, 0, file->m_entry->m_size));
    return 0;
}

int PakInterface::TellEntry(PakFile* file)
{
    if (!file || !file->m_entry)
        return Vivra::StdioFiles().TellEntry(file);
    return file->m_position;
}

// Copies raw bytes, carriage returns included, unlike ReadByte. With 10 bytes left, a request for
// ten 4-byte elements copies all 10, moves to the end and answers 2.
int PakInterface::ReadEntry(void* buffer, std::size_t elementSize, std::size_t count, PakFile* file)
{
    if (!file || !file->m_entry)
        return Vivra::StdioFiles().ReadEntry(buffer, elementSize, count, file);
    if (elementSize == 0 || !buffer)
        return 0;
    // 64-bit product: a large count must not wrap into a small read.
    const std::uint64_t wanted = count > UINT64_MAX / elementSize ? UINT64_MAX : std::uint64_t{elementSize} * count;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, static_cast<std::uint64_t>(Left(file))));
    unsigned char* out = static_cast<unsigned char*>(buffer);
    const unsigned char* from =
        file->m_entry->m_archive->m_view + file->m_entry->m_offset + static_cast<std::size_t>(file->m_position);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = from[i] ^ Vivra::kPakScrambleByte;
    file->m_position += static_cast<std::int32_t>(n);
    return static_cast<int>(n / elementSize);
}

int PakInterface::ReadByte(PakFile* file)
{
    if (!file || !file->m_entry)
        return Vivra::StdioFiles().ReadByte(file);
    while (Left(file) > 0) {
        unsigned char ch = EntryByte(file, file->m_position++);
        if (ch != 13)
            return ch;
    }
    return -1;
}

// Compares whole characters with 13 instead of building on ReadByte, which would drop a 13 that is
// only half of a character: bytes 0x41, 0x0D must give 0x0D41.
int PakInterface::ReadWideChar(PakFile* file)
{
    if (!file || !file->m_entry)
        return Vivra::StdioFiles().ReadWideChar(file);
    while (Left(file) >= 2) {
        int ch = EntryByte(file, file->m_position) | (EntryByte(file, file->m_position + 1) << 8);
        file->m_position += 2;
        if (ch != 13)
            return ch;
    }
    // A lone last byte is consumed, so that the end is reached.
    file->m_position = file->m_entry->m_size;
    return 0xFFFF;
}

int PakInterface::UnreadByte(int ch, PakFile* file)
{
    if (!file || !file->m_entry)
        return Vivra::StdioFiles().UnreadByte(ch, file);
    // One step is enough to undo a ReadByte, which stops right behind the byte it returned even
    // when it skipped carriage returns before it. ch is not stored, as the view is read-only.
    if (file->m_position > 0)
        --file->m_position;
    return ch;
}

int PakInterface::IsAtEnd(PakFile* file)
{
    if (!file || !file->m_entry)
        return Vivra::StdioFiles().IsAtEnd(file);
    // True as soon as the last byte has been consumed, whereas a disk file reports its end only
    // after a read has run into it.
    return file->m_position >= file->m_entry->m_size ? 1 : 0;
}

bool PakInterface::AddArchive(const char* fileName)
{
    if (!fileName)
        return false;
    // No archive is the usual case and goes unsaid; one that is there but
    // gives nothing is a broken install, and its files then come from the
    // disk, or nowhere, with no other sign of why.
    const std::string path = nelvo::resolve_path(fileName);
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Only a missing file is silent; any other reason, such as denied permission, is logged.
        if (errno != ENOENT)
            nelvo::log_warning << "Archive " << fileName << " cannot be opened: " << std::strerror(errno) << std::endl;
        return false;
    }
    struct stat info;
    // An empty file is turned away here because mmap refuses a length of 0.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
        close(fd);
        nelvo::log_warning << "Archive " << fileName << " is empty or not a file" << std::endl;
        return false;
    }
    std::size_t size = static_cast<std::size_t>(info.st_size);
    void* view = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping outlives the descriptor, so it can be closed whether or not mmap succeeded.
    close(fd);
    if (view == MAP_FAILED) {
        nelvo::log_warning << "Archive " << fileName << " cannot be mapped: " << std::strerror(errno) << std::endl;
        return false;
    }
    // PakArchive takes over the view and unmaps it in its destructor. The name is entered as
    // given, not as resolved, so that lookups with the caller's spelling find it.
    if (EnterArchive(fileName, std::make_unique<PakArchive>(static_cast<const unsigned char*>(view), size, true)))
        return true;
    nelvo::log_warning << "Archive " << fileName << " is damaged: none of its files is read from it" << std::endl;
    return false;
}

bool PakInterface::AddArchiveBytes(const char* name, const unsigned char* data, std::size_t size)
{
    // Null data with size 0 passes and then fails on the missing signature, so the answer is still
    // false.
    if (!name || (!data && size > 0))
        return false;
    return EnterArchive(name, std::make_unique<PakArchive>(data, size, false));
}

// The archive is kept even when its directory is refused, because the entry for its own name
// points at it. Bytes lent to AddArchiveBytes must therefore stay alive after a false answer too.
bool PakInterface::EnterArchive(const char* name, std::unique_ptr<PakArchive> archive)
{
    PakArchive* added = archive.get();
    m_archives.push_back(std::move(archive));
    // The archive's own bytes, under the name every lookup uses.
    if (added->m_size <= Vivra::kPakMaxArchiveSize)
        m_index[NormaliseName(name)] = {added, 0, static_cast<std::int32_t>(added->m_size)};

    std::vector<DirectoryRecord> records;
    if (!DirectoryReader(added->m_view, added->m_size).Read(records))
        return false;
    // Assignment makes the last one win: a later archive, or a later record in the same archive,
    // replaces an earlier file of the same name. The narrowing casts fit because Read has bounded
    // offsets and sizes by the archive's size.
    for (DirectoryRecord& record : records)
        m_index[std::move(record.key)] = {added, static_cast<std::int32_t>(record.offset),
                                          static_cast<std::int32_t>(record.size)};
    return true;
}
