#include "platform/audio/ogg_end.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace platform::audio {

namespace {

constexpr std::size_t kHeaderBytes = 27;
// Bytes scanned at a time, going back from the end.
constexpr std::size_t kWindow = 1 << 16;

// The Ogg page checksum: CRC-32 with the polynomial 0x04C11DB7, not
// reflected, starting from 0, over the page with its checksum field zero.
const std::array<std::uint32_t, 256>& CrcTable()
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t crc = i << 24;
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
            t[i] = crc;
        }
        return t;
    }();
    return table;
}

// The end of the page at offset when one whose checksum holds starts there;
// 0 otherwise. What it reads is taken from budget.
std::uint64_t ValidPageEnd(std::uint64_t offset, std::uint64_t size, const ReadAt& read_at, std::uint64_t& budget)
{
    if (size - offset < kHeaderBytes)
        return 0;
    std::uint8_t header[kHeaderBytes + 255];
    budget -= std::min<std::uint64_t>(budget, kHeaderBytes);
    if (read_at(offset, header, kHeaderBytes) != kHeaderBytes || std::memcmp(header, "OggS", 4) != 0 ||
        header[4] != 0)
        return 0;
    const std::size_t segments = header[26];
    budget -= std::min<std::uint64_t>(budget, segments);
    if (size - offset < kHeaderBytes + segments ||
        read_at(offset + kHeaderBytes, header + kHeaderBytes, segments) != segments)
        return 0;
    std::size_t body = 0;
    for (std::size_t i = 0; i < segments; ++i)
        body += header[kHeaderBytes + i];
    const std::size_t pageBytes = kHeaderBytes + segments + body;
    if (size - offset < pageBytes)
        return 0;
    if (pageBytes > budget) {
        budget = 0;
        return 0;
    }
    budget -= pageBytes;
    std::vector<std::uint8_t> page(pageBytes);
    if (read_at(offset, page.data(), pageBytes) != pageBytes)
        return 0;
    const std::uint32_t stated = std::uint32_t(page[22]) | std::uint32_t(page[23]) << 8 |
                                 std::uint32_t(page[24]) << 16 | std::uint32_t(page[25]) << 24;
    std::fill(page.begin() + 22, page.begin() + 26, std::uint8_t(0));
    const auto& table = CrcTable();
    std::uint32_t crc = 0;
    for (std::uint8_t byte : page)
        crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xFF];
    return crc == stated ? offset + pageBytes : 0;
}

} // namespace

std::uint64_t OggDataEnd(std::uint64_t size, const ReadAt& read_at)
{
    // Checking a false page start reads and sums the page it claims, up to
    // 64 KiB, and a damaged tail can hold one every five bytes: the checks
    // may read twice the file and two of the largest pages, no more. A real
    // file's last page is the first start found, so only a tail of false
    // pages runs this out, and such a file is taken as holding no Ogg data.
    std::uint64_t budget = 2 * size + 2 * kWindow;
    std::vector<std::uint8_t> window(kWindow + 3);
    // Candidates are looked for in [start, end); the window reads three bytes
    // past end so that a capture pattern across the boundary is seen.
    std::uint64_t end = size;
    while (end > 0) {
        const std::uint64_t start = end > kWindow ? end - kWindow : 0;
        const std::size_t wanted = std::size_t(std::min<std::uint64_t>(end + 3, size) - start);
        const std::size_t got = read_at(start, window.data(), wanted);
        if (got != wanted)
            return 0;
        for (std::size_t i = std::size_t(end - start); i-- > 0;) {
            if (i + 4 > got || std::memcmp(window.data() + i, "OggS", 4) != 0)
                continue;
            if (const std::uint64_t pageEnd = ValidPageEnd(start + i, size, read_at, budget))
                return pageEnd;
            if (budget == 0)
                return 0;
        }
        end = start;
    }
    return 0;
}

} // namespace platform::audio
