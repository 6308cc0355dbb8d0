// The primitives that take part in demos on both sides: data records
// (SyncDemoData), file reads and the results of HTTP transfers. Recording,
// each writes what the live source gave; playing, each reads it back at the
// same point of the run in place of the live source.
#include "engine/app/DemoRecords.h"
#include "engine/app/VivraAppBase.h"

#include "engine/pak/pak_base.h"

#include <utility>
#include <vector>

namespace Vivra {

using namespace demo;

// Handles raw bytes for both sides of a demo, with the payload a 32-bit length followed by that
// many bytes. Recording copies the buffer and leaves it as it was, while playback replaces its
// content with the recorded bytes. Outside a demo, or when TakePrimitiveRecord refuses, the
// caller's buffer stays unchanged.
void VivraAppBase::SyncDemoData(Buffer& buffer)
{
    if (recordingDemo && !shutDown.load()) {
        WriteRecordHeader();
        WriteLongType(demoBuffer, kData);
        const int length = buffer.GetDataLen();
        demoBuffer.WriteLong(length);
        if (length > 0)
            demoBuffer.WriteBytes(buffer.GetDataPtr(), length);
        return;
    }
    if (!playingDemo || !TakePrimitiveRecord(kData))
        return;
    if (!DemoBitsLeft(32))
        return InvalidDemo();
    const int32_t length = demoBuffer.ReadLong();
    // Checked before the allocation, since a negative length would turn into a huge size_t. The
    // product is taken in 64 bits: 300,000,000 bytes are 2,400,000,000 bits, more than an int32_t
    // holds.
    if (length < 0 || !DemoBitsLeft(int64_t(length) * 8))
        return InvalidDemo();
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    demoBuffer.ReadBytes(bytes.data(), length);
    // Cleared only once the whole payload has been read, so an invalid demo leaves the caller's
    // data intact.
    buffer.Clear();
    buffer.WriteBytes(bytes.data(), length);
}

void VivraAppBase::SyncDemoBool(bool& value)
{
    Buffer buffer;
    buffer.WriteBoolean(value);
    SyncDemoData(buffer);
    // Unless playback replaced the content, the buffer still holds the caller's own bit, so
    // reading it back gives the right value in each mode.
    buffer.SeekFront();
    value = buffer.ReadBoolean();
}

// Bypass reads the real file even while a demo plays and keeps the read out of a recording.
// Whenever the result is false, out is left untouched.
bool VivraAppBase::ReadFileThroughDemo(const std::string& fileName, Buffer& out, bool bypass)
{
    if (playingDemo && !bypass) {
        // The first payload bit tells whether the recorded read succeeded. A recorded failure has
        // no length or bytes after it.
        if (!TakePrimitiveRecord(kFileRead) || demoBuffer.ReadNumBits(1, false) == 0)
            return false;
        if (!DemoBitsLeft(32))
            return InvalidDemo(), false;
        const int32_t length = demoBuffer.ReadLong();
        if (length < 0 || !DemoBitsLeft(int64_t(length) * 8))
            return InvalidDemo(), false;
        std::vector<uint8_t> bytes(static_cast<size_t>(length));
        demoBuffer.ReadBytes(bytes.data(), length);
        out.Clear();
        out.WriteBytes(bytes.data(), length);
        return true;
    }

    std::vector<uint8_t> bytes;
    bool ok = false;
    if (PakFile* file = PakOpen(fileName.c_str(), "rb")) {
        ok = true;
        uint8_t chunk[65536];
        for (;;) {
            const int got = PakRead(chunk, 1, sizeof chunk, file);
            if (got <= 0)
                break;
            // Tested before the chunk is added, so bytes never grows past 268,435,455, which is
            // INT32_MAX / 8.
            if (int64_t(bytes.size()) + got > kMaxBodyBytes) {
                // More than a bit stream can hold.
                ok = false;
                break;
            }
            bytes.insert(bytes.end(), chunk, chunk + got);
        }
        PakClose(file);
    }
    // An empty file counts as a success and leaves out empty.
    if (ok) {
        out.Clear();
        if (!bytes.empty())
            out.WriteBytes(bytes.data(), int(bytes.size()));
    }
    if (recordingDemo && !bypass && !shutDown.load()) {
        WriteRecordHeader();
        WriteLongType(demoBuffer, kFileRead);
        demoBuffer.WriteNumBits(ok ? 1 : 0, 1);
        if (ok) {
            demoBuffer.WriteLong(int32_t(bytes.size()));
            if (!bytes.empty())
                demoBuffer.WriteBytes(bytes.data(), int(bytes.size()));
        }
    }
    return ok;
}

void VivraAppBase::RecordHttpResult(int32_t transferId, uint8_t status, const std::string& text)
{
    if (!recordingDemo || shutDown.load())
        return;
    WriteRecordHeader();
    WriteLongType(demoBuffer, kHttpResult);
    demoBuffer.WriteLong(transferId);
    demoBuffer.WriteByte(status);
    demoBuffer.WriteString(status == 2 ? std::string() : text);
}

bool VivraAppBase::ReadHttpResult(int32_t transferId, uint8_t* status, std::string* text)
{
    if (!playingDemo || demoClosedByUser || demoInvalid || shutDown.load())
        return false;
    // The transfer asks on every poll: a record that is not due, or belongs
    // to another primitive, is left where it is.
    if (!ReadRecordHeader() || shortRecord || recordType != kHttpResult)
        return false;
    // The id is taken from the stream once per record. If transfer 7 polls while the record
    // belongs to transfer 9, the 9 stays in m_pendingTransferId until transfer 9 asks.
    if (!m_pendingTransferIdRead) {
        if (!DemoBitsLeft(32))
            return InvalidDemo(), false;
        m_pendingTransferId = demoBuffer.ReadLong();
        m_pendingTransferIdRead = true;
    }
    if (m_pendingTransferId != transferId)
        return false;
    // Eight bits of status and sixteen of text length.
    if (!DemoBitsLeft(24))
        return InvalidDemo(), false;
    const uint8_t readStatus = demoBuffer.ReadByte();
    // Read in a statement of its own because C++ does not fix the order in which the operands of |
    // are evaluated. Low byte 0x2C and then high byte 0x01 give 0x012C, a length of 300.
    const int32_t low = demoBuffer.ReadByte();
    const int32_t length = int16_t(uint16_t(low | demoBuffer.ReadByte() << 8));
    std::string readText;
    if (length > 0) {
        if (!DemoBitsLeft(int64_t(length) * 8))
            return InvalidDemo(), false;
        readText.resize(size_t(length));
        demoBuffer.ReadBytes(reinterpret_cast<uint8_t*>(readText.data()), length);
    }
    // Reached after the full text was read: the record is used up, and the next HTTP result must
    // read its own id.
    recordHeaderNeeded = true;
    m_pendingTransferIdRead = false;
    *status = readStatus;
    *text = std::move(readText);
    return true;
}

} // namespace Vivra
