/*
 * Pins down the bit layout of Vivra::Buffer by writing values, comparing the stored bytes and
 * reading the values back. Bits fill a byte from its lowest bit up, so a value written at an odd
 * position straddles two bytes. Reading and writing keep separate positions, which lets a test
 * write first and then read from the start without rewinding. SeekFront takes reading back to bit
 * 0, and reads past the written bits yield zeros or empty text.
 */
#include "engine/util/Buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace buffer_test {

namespace {

using Vivra::Buffer;

// A partly filled last byte is copied too, since GetDataLen rounds the bit count up. The null test
// covers an empty buffer, whose data pointer is null.
std::vector<std::uint8_t> Bytes(const Buffer& buffer)
{
    const std::uint8_t* data = buffer.GetDataPtr();
    return data ? std::vector<std::uint8_t>(data, data + buffer.GetDataLen())
                : std::vector<std::uint8_t>();
}

TEST(Buffer, PacksValuesAcrossByteBoundaries)
{
    Buffer buffer;
    buffer.WriteNumBits(3, 4);
    buffer.WriteByte(0xAB);
    // The 3 takes the low four bits of byte 0. The low half of 0xAB goes above it, giving 0xB3,
    // and the high half 0xA starts byte 1.
    EXPECT_EQ(Bytes(buffer), (std::vector<std::uint8_t>{0xB3, 0x0A}));
    EXPECT_EQ(buffer.DataBitSize(), 12);

    EXPECT_EQ(buffer.ReadNumBits(4, false), 3);
    EXPECT_EQ(buffer.ReadByte(), 0xAB);
    EXPECT_TRUE(buffer.AtEnd());
}

TEST(Buffer, LongsAreLittleEndian)
{
    Buffer buffer;
    buffer.WriteLong(0x01020304);
    buffer.WriteLong(-2);
    // -2 is 0xFFFFFFFE in two's complement, so 0xFE is stored first.
    EXPECT_EQ(Bytes(buffer), (std::vector<std::uint8_t>{4, 3, 2, 1, 0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(buffer.ReadLong(), 0x01020304);
    EXPECT_EQ(buffer.ReadLong(), -2);
}

TEST(Buffer, SmallBitFields)
{
    Buffer buffer;
    buffer.WriteNumBits(5, 3);
    buffer.WriteNumBits(1, 1);
    // 5 fills bits 0 to 2 and the 1 lands in bit 3: 5 + 8 = 0x0D.
    EXPECT_EQ(Bytes(buffer), (std::vector<std::uint8_t>{0x0D}));
    EXPECT_EQ(buffer.DataBitSize(), 4);
    EXPECT_EQ(buffer.GetDataLen(), 1);
}

TEST(Buffer, SignExtension)
{
    Buffer buffer;
    buffer.WriteNumBits(5, 3);  // bits 1, 0, 1
    buffer.WriteNumBits(2, 3);  // bits 0, 1, 0
    // With sign extension the field's top bit counts negative: 101 is 5 - 8 = -3, while 010 has
    // that bit clear and stays 2.
    EXPECT_EQ(buffer.ReadNumBits(3, true), -3);
    EXPECT_EQ(buffer.ReadNumBits(3, true), 2);
    buffer.SeekFront();
    EXPECT_EQ(buffer.ReadNumBits(3, false), 5);
}

TEST(Buffer, WideBitCountsNeverShiftOutOfRange)
{
    Buffer buffer;
    buffer.WriteNumBits(0xFFFFFFFFu, 40);  // bits 32 to 39 write as 0
    EXPECT_EQ(buffer.DataBitSize(), 40);
    EXPECT_EQ(Bytes(buffer), (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0x00}));
    // The low 32 bits are all ones and decide the result, although bit 39, the top of the field,
    // is 0. The eight extra bits are still consumed.
    EXPECT_EQ(buffer.ReadNumBits(40, true), -1);
    EXPECT_TRUE(buffer.AtEnd());

    buffer.SeekFront();
    EXPECT_EQ(buffer.ReadNumBits(32, true), -1);
}

TEST(Buffer, ReadingPastTheEndGivesZeros)
{
    Buffer empty;
    EXPECT_EQ(empty.GetDataPtr(), nullptr);
    EXPECT_EQ(empty.GetDataLen(), 0);
    EXPECT_EQ(empty.ReadByte(), 0);
    EXPECT_EQ(empty.ReadPosition(), 0);
    EXPECT_TRUE(empty.AtEnd());
    EXPECT_EQ(empty.ReadNumBits(8, true), 0);
    EXPECT_EQ(empty.ReadLong(), 0);
    EXPECT_EQ(empty.ReadString(), "");

    // At an odd position a byte needs both bytes it touches.
    Buffer one;
    one.WriteByte(0xFF);
    EXPECT_EQ(one.ReadNumBits(1, false), 1);
    EXPECT_EQ(one.ReadByte(), 0);
    // The failed ReadByte consumed nothing, so the seven remaining ones can still be read as 0x7F.
    EXPECT_EQ(one.ReadPosition(), 1);
    EXPECT_EQ(one.ReadNumBits(16, false), 0x7F);  // stops after the last bit
    EXPECT_EQ(one.ReadPosition(), 8);
}

TEST(Buffer, Strings)
{
    Buffer buffer;
    buffer.WriteString("");
    // A string is a 16-bit length, low byte first, followed by its characters without a
    // terminator.
    EXPECT_EQ(Bytes(buffer), (std::vector<std::uint8_t>{0, 0}));
    buffer.WriteString("hi");
    buffer.WriteBoolean(true);
    EXPECT_EQ(buffer.ReadString(), "");
    EXPECT_EQ(buffer.ReadString(), "hi");
    EXPECT_TRUE(buffer.ReadBoolean());
    EXPECT_TRUE(buffer.AtEnd());
}

TEST(Buffer, LongStringsAreCutToWhatCanBeReadBack)
{
    Buffer buffer;
    std::string text(40000, 'q');
    // Index 32766 is the last character that survives the cut at 32767.
    text[32766] = 'L';
    buffer.WriteString(text);
    // Reads back correctly only if the stored length matches the number of characters written.
    buffer.WriteLong(0x11223344);
    EXPECT_EQ(buffer.GetDataLen(), 2 + 32767 + 4);

    EXPECT_EQ(buffer.ReadByte(), 0xFF);
    EXPECT_EQ(buffer.ReadByte(), 0x7F);
    buffer.SeekFront();
    EXPECT_EQ(buffer.ReadString(), text.substr(0, 32767));
    EXPECT_EQ(buffer.ReadLong(), 0x11223344);
}

TEST(Buffer, StoredLengthsOutsideTheSignedRangeReadAsEmpty)
{
    const std::uint8_t bytes[] = {0x00, 0x80, 'a', 'b'};  // 32768
    Buffer buffer;
    buffer.SetData(bytes, 4);
    EXPECT_EQ(buffer.ReadString(), "");
    // As a signed 16-bit number 0x8000 is negative. The length is consumed, but 'a' and 'b' stay
    // unread.
    EXPECT_EQ(buffer.ReadPosition(), 16);
}

TEST(Buffer, SetDataKeepsThePositions)
{
    Buffer buffer;
    buffer.WriteLong(7);
    EXPECT_EQ(buffer.ReadByte(), 7);

    const std::uint8_t bytes[] = {10, 20, 30};
    buffer.SetData(bytes, 3);
    // The size now follows the new data, 3 * 8 bits, not the 32 bits written before.
    EXPECT_EQ(buffer.DataBitSize(), 24);
    EXPECT_EQ(buffer.GetDataLen(), 3);
    EXPECT_EQ(buffer.ReadByte(), 20);  // still at the second byte
    buffer.SeekFront();
    std::uint8_t out[3] = {};
    buffer.ReadBytes(out, 3);
    EXPECT_EQ(out[0], 10);
    EXPECT_EQ(out[2], 30);
    EXPECT_TRUE(buffer.AtEnd());

    // Unlike SetData, Clear also puts both positions back to 0.
    buffer.Clear();
    EXPECT_EQ(buffer.GetDataPtr(), nullptr);
    EXPECT_EQ(buffer.DataBitSize(), 0);
    EXPECT_EQ(buffer.ReadPosition(), 0);
    EXPECT_EQ(buffer.WritePosition(), 0);
}

TEST(Buffer, BytesRoundTripAtAnOddPosition)
{
    Buffer buffer;
    buffer.WriteNumBits(1, 3);
    const std::uint8_t bytes[] = {0x00, 0xFF, 0x5A, 0xA5};
    // Starting at bit 3, each byte is split 5 + 3 bits over two stored bytes, and 3 + 32 gives the
    // 35 bits expected below.
    buffer.WriteBytes(bytes, 4);
    EXPECT_EQ(buffer.DataBitSize(), 35);
    EXPECT_EQ(buffer.ReadNumBits(3, false), 1);
    std::uint8_t out[4] = {};
    buffer.ReadBytes(out, 4);
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 4), std::vector<std::uint8_t>(bytes, bytes + 4));
}

} // namespace

} // namespace buffer_test
