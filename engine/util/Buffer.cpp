// The bit-stream byte buffer: packing values of any width and reading them back.
#include "engine/util/Buffer.h"

#include <algorithm>
#include <limits>

namespace Vivra {

namespace {

// Positions are 32-bit bit counts; the data stops a whole byte short of the
// largest one so that no read or write position can overflow.
constexpr std::int32_t kMaxBits = (std::numeric_limits<std::int32_t>::max() / 8 - 1) * 8;

} // namespace

bool Buffer::Reserve(int bits)
{
    // Subtracting from the limit avoids the overflow that adding to the position could cause.
    if (m_writeBitPos > kMaxBits - bits)
        return false;
    // Rounds up to whole bytes: 8 bits at position 5 need (5 + 8 + 7) / 8 = 2 bytes.
    std::size_t needed = (static_cast<std::size_t>(m_writeBitPos) + bits + 7) / 8;
    if (m_data.size() < needed)
        m_data.resize(needed, 0);
    return true;
}

void Buffer::Advance(int bits)
{
    m_writeBitPos += bits;
    // Overwriting must not shrink the data: after SetData with 4 bytes and the write position at
    // 0, one WriteByte leaves the size at 32 bits.
    m_dataBitSize = std::max(m_dataBitSize, m_writeBitPos);
}

void Buffer::WriteByte(std::uint8_t value)
{
    if (!Reserve(8))
        return;
    std::size_t byte = static_cast<std::size_t>(m_writeBitPos) / 8;
    int offset = m_writeBitPos % 8;
    if (offset == 0) {
        m_data[byte] = value;
    } else {
        // With offset 3, 0xFF puts 0xF8 here and 0x07 in the next byte. The OR needs the bits from
        // offset upward to be 0; assigning the next byte whole keeps that true for the write that
        // follows.
        m_data[byte] |= static_cast<std::uint8_t>(value << offset);
        m_data[byte + 1] = static_cast<std::uint8_t>(value >> (8 - offset));
    }
    Advance(8);
}

void Buffer::WriteNumBits(std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!Reserve(1))
            break;
        std::size_t byte = static_cast<std::size_t>(m_writeBitPos) / 8;
        int offset = m_writeBitPos % 8;
        // Entering a byte clears it, so the step below has only to set the 1 bits.
        if (offset == 0)
            m_data[byte] = 0;
        if (i < 32 && ((value >> i) & 1u))
            m_data[byte] |= static_cast<std::uint8_t>(1u << offset);
        ++m_writeBitPos;
    }
    Advance(0);
}

void Buffer::WriteBoolean(bool value) { WriteByte(value ? 1 : 0); }

void Buffer::WriteLong(std::int32_t value)
{
    std::uint32_t bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        WriteByte(static_cast<std::uint8_t>(bits >> (8 * i)));
}

void Buffer::WriteString(const std::string& text)
{
    // The stored length and the bytes written must agree, or every later
    // value of the stream would be read from the wrong place.
    std::size_t length = std::min(text.size(), kMaxStringLength);
    WriteByte(static_cast<std::uint8_t>(length & 0xFF));
    WriteByte(static_cast<std::uint8_t>(length >> 8));
    for (std::size_t i = 0; i < length; ++i)
        WriteByte(static_cast<std::uint8_t>(text[i]));
}

void Buffer::WriteBytes(const std::uint8_t* bytes, int count)
{
    for (int i = 0; i < count; ++i)
        WriteByte(bytes[i]);
}

void Buffer::SetData(const std::uint8_t* bytes, int count)
{
    if (count < 0 || (count > 0 && !bytes))
        count = 0;
    // Keeps count * 8 within a 32-bit position.
    count = std::min(count, kMaxBits / 8);
    m_data.assign(bytes, bytes + count);
    m_dataBitSize = count * 8;
}

std::uint8_t Buffer::ReadByte()
{
    std::size_t byte = static_cast<std::size_t>(m_readBitPos) / 8;
    int offset = m_readBitPos % 8;
    // Rounding up tests the last byte needed: with 2 bytes of data, position 8 gives 1 and is
    // read, while position 9 gives 2 and is refused.
    if ((static_cast<std::size_t>(m_readBitPos) + 7) / 8 >= m_data.size())
        return 0;
    std::uint8_t value;
    if (offset == 0)
        value = m_data[byte];
    else
        value = static_cast<std::uint8_t>((m_data[byte] >> offset) | (m_data[byte + 1] << (8 - offset)));
    m_readBitPos += 8;
    return value;
}

std::int32_t Buffer::ReadNumBits(int count, bool signExtend)
{
    std::uint32_t value = 0;
    bool lastBit = false;
    for (int i = 0; i < count; ++i) {
        std::size_t byte = static_cast<std::size_t>(m_readBitPos) / 8;
        if (byte >= m_data.size())
            break;
        lastBit = (m_data[byte] >> (m_readBitPos % 8)) & 1u;
        if (lastBit && i < 32)
            value |= 1u << i;
        ++m_readBitPos;
    }
    // Four bits read as 0, 1, 0, 1 give 10, and filling from bit 4 up makes it -6. A count of 32
    // leaves no higher bits to fill, and shifting by it would be undefined.
    if (signExtend && lastBit && count < 32)
        value |= ~0u << count;
    return static_cast<std::int32_t>(value);
}

bool Buffer::ReadBoolean() { return ReadByte() != 0; }

std::int32_t Buffer::ReadLong()
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(ReadByte()) << (8 * i);
    return static_cast<std::int32_t>(value);
}

std::string Buffer::ReadString()
{
    std::uint16_t low = ReadByte();
    std::uint16_t high = ReadByte();
    // A stored 0xFFFF becomes -1 here and gives an empty string, with just the two length bytes
    // consumed.
    auto length = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
    std::string text;
    if (length <= 0)
        return text;
    // The result keeps the stored length even when the data ends early; the missing characters are
    // 0.
    text.resize(static_cast<std::size_t>(length));
    for (char& ch : text)
        ch = static_cast<char>(ReadByte());
    return text;
}

void Buffer::ReadBytes(std::uint8_t* bytes, int count)
{
    for (int i = 0; i < count; ++i)
        bytes[i] = ReadByte();
}

// Rewinds both positions too, which SetData does not, so writing starts again at bit 0.
void Buffer::Clear()
{
    m_data.clear();
    m_dataBitSize = 0;
    m_readBitPos = 0;
    m_writeBitPos = 0;
}

} // namespace Vivra
