#include "engine/crash/ElfSymbols.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Vivra {
namespace CrashHandler {

namespace {

// The ELF64 layout, as the format defines it.
constexpr size_t kHeaderSize = 64;
constexpr size_t kSectionHeaderSize = 64;
constexpr size_t kSymbolSize = 24;
constexpr uint32_t kSectionSymbolTable = 2; // SHT_SYMTAB
constexpr uint32_t kSectionStringTable = 3; // SHT_STRTAB
constexpr unsigned kTypeFunction = 2;       // STT_FUNC
constexpr unsigned kTypeIndirect = 10;      // STT_GNU_IFUNC
// The symbol table is read in pieces of this many symbols.
constexpr size_t kSymbolsPerRead = 4096;

uint16_t le16(const unsigned char* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

uint32_t le32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t le64(const unsigned char* p)
{
    return uint64_t(le32(p)) | uint64_t(le32(p + 4)) << 32;
}

// Whether [offset, offset + size) lies inside a file of length total.
bool fits(uint64_t offset, uint64_t size, uint64_t total)
{
    return offset <= total && size <= total - offset;
}

struct Section {
    uint32_t type;
    uint64_t offset;
    uint64_t size;
    uint32_t link;
    uint64_t entry_size;
};

Section section_at(const unsigned char* p)
{
    return Section{le32(p + 4), le64(p + 24), le64(p + 32), le32(p + 40), le64(p + 56)};
}

} // namespace

// The bytes of the file: its length and reads that fail outside it.
class ElfSymbols::Source {
public:
    virtual ~Source() = default;
    virtual uint64_t Size() const = 0;
    // Exactly size bytes at offset into out, or false.
    virtual bool Read(uint64_t offset, size_t size, void* out) const = 0;
};

namespace {

class MemorySource : public ElfSymbols::Source {
public:
    MemorySource(const void* data, size_t size) : m_data(static_cast<const unsigned char*>(data)), m_size(size) {}
    uint64_t Size() const override { return m_size; }
    bool Read(uint64_t offset, size_t size, void* out) const override
    {
        if (!fits(offset, size, m_size))
            return false;
        if (size != 0)
            std::memcpy(out, m_data + offset, size);
        return true;
    }

private:
    const unsigned char* m_data;
    size_t m_size;
};

class FileSource : public ElfSymbols::Source {
public:
    FileSource(int fd, uint64_t size) : m_fd(fd), m_size(size) {}
    uint64_t Size() const override { return m_size; }
    bool Read(uint64_t offset, size_t size, void* out) const override
    {
        if (!fits(offset, size, m_size))
            return false;
        auto* bytes = static_cast<unsigned char*>(out);
        while (size > 0) {
            const ssize_t got = pread(m_fd, bytes, size, off_t(offset));
            if (got < 0 && errno == EINTR)
                continue;
            // A file that shrank since its length was taken is not read.
            if (got <= 0)
                return false;
            bytes += got;
            offset += uint64_t(got);
            size -= size_t(got);
        }
        return true;
    }

private:
    int m_fd;
    uint64_t m_size;
};

} // namespace

bool ElfSymbols::LoadFile(const std::string& path)
{
    m_symbols.clear();
    m_names.clear();
    // Non-blocking, so that a FIFO in the path's place cannot hold the
    // reporter at open; it is refused as not regular just after.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info = {};
    bool loaded = false;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        loaded = load(FileSource(fd, uint64_t(info.st_size)));
    close(fd);
    return loaded;
}

bool ElfSymbols::LoadImage(const void* data, size_t size)
{
    m_symbols.clear();
    m_names.clear();
    return load(MemorySource(data, size));
}

bool ElfSymbols::load(const Source& source)
{
    const uint64_t total = source.Size();
    unsigned char header[kHeaderSize];
    if (!source.Read(0, sizeof header, header))
        return false;
    // 64-bit, little-endian, version 1.
    if (std::memcmp(header, "\x7f"
                            "ELF",
                    4) != 0 ||
        header[4] != 2 || header[5] != 1 || header[6] != 1)
        return false;
    const uint64_t table = le64(header + 0x28);
    uint64_t count = le16(header + 0x3C);
    if (table == 0 || le16(header + 0x3A) != kSectionHeaderSize)
        return false;
    unsigned char first[kSectionHeaderSize];
    if (!source.Read(table, sizeof first, first))
        return false;
    // More sections than the header's field holds: the count is the first
    // section header's size.
    if (count == 0)
        count = le64(first + 32);
    if (count == 0 || count > (total - table) / kSectionHeaderSize)
        return false;
    std::vector<unsigned char> headers(size_t(count) * kSectionHeaderSize);
    if (!source.Read(table, headers.size(), headers.data()))
        return false;

    const Section* symbols = nullptr;
    Section found = {};
    for (uint64_t i = 0; i < count; ++i) {
        const Section s = section_at(headers.data() + i * kSectionHeaderSize);
        if (s.type == kSectionSymbolTable) {
            found = s;
            symbols = &found;
            break;
        }
    }
    // A stripped file keeps only its dynamic symbols, which the backtrace
    // named already.
    if (!symbols || symbols->entry_size != kSymbolSize || symbols->size % kSymbolSize != 0 ||
        !fits(symbols->offset, symbols->size, total) || symbols->link == 0 || symbols->link >= count)
        return false;
    const Section strings = section_at(headers.data() + uint64_t(symbols->link) * kSectionHeaderSize);
    if (strings.type != kSectionStringTable || strings.size == 0 || !fits(strings.offset, strings.size, total))
        return false;
    headers = std::vector<unsigned char>();

    std::string names(size_t(strings.size), '\0');
    if (!source.Read(strings.offset, names.size(), &names[0]))
        return false;

    // A name is whole when a terminator follows it, that is when it starts
    // at or before the table's last one: found once, so that a table of many
    // names running to its end is not searched again for each symbol.
    const size_t last_terminator = names.rfind('\0');

    const uint64_t symbol_count = symbols->size / kSymbolSize;
    std::vector<Symbol> kept;
    std::vector<unsigned char> piece(size_t(std::min<uint64_t>(symbol_count, kSymbolsPerRead)) * kSymbolSize);
    for (uint64_t at = 0; at < symbol_count; at += kSymbolsPerRead) {
        const size_t here = size_t(std::min<uint64_t>(symbol_count - at, kSymbolsPerRead));
        if (!source.Read(symbols->offset + at * kSymbolSize, here * kSymbolSize, piece.data()))
            return false;
        for (size_t i = 0; i < here; ++i) {
            const unsigned char* p = piece.data() + i * kSymbolSize;
            const uint32_t name = le32(p);
            const unsigned type = p[4] & 0xF;
            const uint16_t section = le16(p + 6);
            if ((type != kTypeFunction && type != kTypeIndirect) || section == 0 || name == 0 ||
                name >= names.size() || names[name] == '\0' || last_terminator == std::string::npos ||
                name > last_terminator)
                continue;
            kept.push_back(Symbol{le64(p + 8), le64(p + 16), name});
        }
    }
    if (kept.empty())
        return false;
    // By address; of symbols at one address, the largest first.
    std::sort(kept.begin(), kept.end(), [](const Symbol& a, const Symbol& b) {
        return a.address != b.address ? a.address < b.address : a.size > b.size;
    });
    m_symbols = std::move(kept);
    m_names = std::move(names);
    return true;
}

const ElfSymbols::Symbol* ElfSymbols::find(uint64_t address) const
{
    auto after = std::upper_bound(m_symbols.begin(), m_symbols.end(), address,
                                  [](uint64_t a, const Symbol& s) { return a < s.address; });
    if (after == m_symbols.begin())
        return nullptr;
    // The largest symbol starting at the nearest address below decides.
    const uint64_t start = std::prev(after)->address;
    auto first = std::lower_bound(m_symbols.begin(), after, start,
                                  [](const Symbol& s, uint64_t a) { return s.address < a; });
    const uint64_t offset = address - start;
    if (offset < first->size || (first->size == 0 && offset == 0))
        return &*first;
    return nullptr;
}

std::string ElfSymbols::NameAt(uint64_t address) const
{
    const Symbol* symbol = find(address);
    if (!symbol && address > 0) {
        symbol = find(address - 1);
        // Only one past the end; an address inside no function stays unnamed.
        if (symbol && address - symbol->address != symbol->size)
            symbol = nullptr;
    }
    if (!symbol)
        return std::string();
    const char* raw = m_names.c_str() + symbol->name;
    int status = 0;
    char* readable = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    std::string text = status == 0 && readable ? readable : raw;
    std::free(readable);
    char offset[24];
    std::snprintf(offset, sizeof offset, "+0x%llx", static_cast<unsigned long long>(address - symbol->address));
    return text + offset;
}

} // namespace CrashHandler
} // namespace Vivra
