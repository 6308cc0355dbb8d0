#pragma once
// A growable byte array written and read as a stream of bits: bit n is bit
// (n mod 8) of byte n / 8, least significant first, and multi-byte values are
// little-endian. Values of any width are packed without padding.
//
// Reading past the data never fails: bytes read as 0 without moving, bit
// reads stop early.
#include <cstdint>
#include <string>
#include <vector>

namespace Vivra {

class Buffer {
public:
    // The longest string WriteString stores: ReadString takes the stored
    // length as a signed 16-bit value.
    static constexpr std::size_t kMaxStringLength = 32767;

    Buffer() = default;
    virtual ~Buffer() = default;

    void WriteByte(std::uint8_t value);
    // The low count bits of value, least significant first. Bits past 31
    // write as 0.
    void WriteNumBits(std::uint32_t value, int count);
    void WriteBoolean(bool value);
    void WriteLong(std::int32_t value);
    // A 16-bit length, then the bytes; a longer string is cut to
    // kMaxStringLength bytes.
    void WriteString(const std::string& text);
    void WriteBytes(const std::uint8_t* bytes, int count);
    // The data becomes a copy of bytes; the read and write positions stay.
    void SetData(const std::uint8_t* bytes, int count);

    std::uint8_t ReadByte();
    // count bits, the first into bit 0. With signExtend, a last bit of 1 sets
    // every higher bit of the result.
    std::int32_t ReadNumBits(int count, bool signExtend);
    bool ReadBoolean();
    std::int32_t ReadLong();
    std::string ReadString();
    void ReadBytes(std::uint8_t* bytes, int count);

    void Clear();
    void SeekFront() { m_readBitPos = 0; }
    int GetDataLen() const { return static_cast<int>((static_cast<std::int64_t>(m_dataBitSize) + 7) / 8); }
    bool AtEnd() const { return m_readBitPos >= m_dataBitSize; }
    const std::uint8_t* GetDataPtr() const { return m_data.empty() ? nullptr : m_data.data(); }
    std::uint8_t* GetDataPtr() { return m_data.empty() ? nullptr : m_data.data(); }

    int DataBitSize() const { return m_dataBitSize; }
    int ReadPosition() const { return m_readBitPos; }
    int WritePosition() const { return m_writeBitPos; }

private:
    // Makes room for bits more bits at the write position; false when the
    // stream would pass the largest position a 32-bit count can hold.
    bool Reserve(int bits);
    void Advance(int bits);

    std::vector<std::uint8_t> m_data;
    std::int32_t m_dataBitSize = 0;
    std::int32_t m_readBitPos = 0;
    std::int32_t m_writeBitPos = 0;
};

} // namespace Vivra
