// The demo file: its header (signature, version, seed, product version,
// markers, total updates) and body, read and checked whole before playback,
// and written atomically at the end of a recording.
//
// The file is outside input: every count and length in it is checked against
// what remains before anything is allocated or copied.
#include "engine/app/DemoRecords.h"
#include "engine/app/VivraAppBase.h"

#include "engine/util/MersenneRandom.h"
#include "nelvo/folders.h"
#include "nelvo/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Vivra {

using namespace demo;

namespace {

// Turns a demo file into playback state and a finished recording back into a file. Opening loads
// all bytes, walks the header in stored order and leaves the remaining bytes in demoBuffer,
// rewound for the record reader. Writing lays the same fields down in the same order, so a change
// to the layout has to be made on both sides.
nelvo::Logger demo_log_error("demo", nelvo::level_error);

// The whole file, at most limit bytes; false when it cannot be opened.
bool ReadWholeFile(const std::string& path, std::string* bytes, bool* tooLarge)
{
    *tooLarge = false;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    // Checked on the open descriptor, so the answer is about the very file that is read next.
    // Directories and devices are refused.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return false;
    }
    char chunk[65536];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0) {
            close(fd);
            return false;
        }
        if (got == 0)
            break;
        // Tested before the append, so bytes stays within the limit: the body's maximum plus 64
        // KiB for the header. The result is still true, which lets the caller report an invalid
        // file instead of a missing one.
        if (int64_t(bytes->size()) + got > kMaxBodyBytes + 65536) {
            *tooLarge = true;
            break;
        }
        bytes->append(chunk, size_t(got));
    }
    close(fd);
    return true;
}

// Little-endian fields of the file header, each checked against the end.
class HeaderReader {
public:
    explicit HeaderReader(const std::string& bytes) : m_bytes(bytes) {}
    // Cannot wrap below zero: m_position moves only after a count was checked against what is
    // left. A failed read leaves it where it was.
    size_t Left() const { return m_bytes.size() - m_position; }
    bool U16(uint32_t* value) { return Number(2, value); }
    bool U32(uint32_t* value) { return Number(4, value); }
    bool Take(size_t count, std::string* out)
    {
        if (count > Left())
            return false;
        // A null out skips the bytes.
        if (out)
            out->assign(m_bytes, m_position, count);
        m_position += count;
        return true;
    }

private:
    bool Number(size_t size, uint32_t* value)
    {
        if (size > Left())
            return false;
        uint32_t result = 0;
        // The uint8_t cast keeps a byte of 0x80 or more from spreading its sign into the higher
        // bits. Bytes 34 12 read as 0x1234.
        for (size_t i = 0; i < size; ++i)
            result |= uint32_t(uint8_t(m_bytes[m_position + i])) << (8 * i);
        m_position += size;
        *value = result;
        return true;
    }
    const std::string& m_bytes;
    size_t m_position = 0;
};

void AppendU32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += char(uint8_t(value >> (8 * i)));
}

// The demo's version text as the file stores it.
std::string VersionText(const std::string& version) { return version.substr(0, kMaxVersionText); }

} // namespace

// Each false return has set error. The total, demoBuffer and the record state are touched only
// after the whole header has passed.
bool VivraAppBase::OpenDemoFile(std::string& error)
{
    const std::string invalid = "Invalid demo file.";
    std::string bytes;
    bool tooLarge = false;
    if (!ReadWholeFile(demoFileName, &bytes, &tooLarge)) {
        error = "Demo file not found: " + demoFileName;
        return false;
    }
    HeaderReader reader(bytes);
    uint32_t signature = 0;
    uint32_t version = 0;
    uint32_t seed = 0;
    if (tooLarge || !reader.U32(&signature) || signature != kSignature || !reader.U32(&version) ||
        !reader.U32(&seed)) {
        error = invalid;
        return false;
    }
    // Kept as well as used for seeding, since randomSeed is the value WriteDemoFile stores.
    randomSeed = seed;
    SeedRandom(seed);

    uint32_t versionLength = 0;
    std::string stored;
    if (!reader.U16(&versionLength) || versionLength > reader.Left()) {
        error = invalid;
        return false;
    }
    // Only the first kMaxVersionText bytes are kept for comparison; the next Take skips the rest,
    // so the reader stands at the field after the text whatever its length.
    reader.Take(std::min<size_t>(versionLength, kMaxVersionText), &stored);
    reader.Take(versionLength - stored.size(), nullptr);
    if (stored != VersionText(productVersion)) {
        error = "This demo file appears to be for '" + stored + "'";
        return false;
    }

    // Version 1 files have no marker block and go straight on to the total. A version with its top
    // bit set is negative here and is treated the same way.
    if (int32_t(version) >= 2) {
        uint32_t blockLength = 0;
        std::string block;
        // A block that fills all the remaining bytes is refused too, because the total and the
        // body must follow it.
        if (!reader.U32(&blockLength) || blockLength >= reader.Left() || !reader.Take(blockLength, &block)) {
            error = invalid;
            return false;
        }
        // Confined to the block, so a wrong length in a marker cannot reach into the total or the
        // body.
        HeaderReader markers(block);
        uint32_t count = 0;
        if (!markers.U32(&count)) {
            error = invalid;
            return false;
        }
        // Nothing is reserved from count. Each marker takes at least 6 bytes, 2 for the name's
        // length and 4 for the update, so an inflated count fails as soon as the block runs out.
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t nameLength = 0;
            std::string name;
            uint32_t update = 0;
            // A length the 16-bit reader takes as negative is an empty name.
            if (!markers.U16(&nameLength) ||
                (int16_t(nameLength) > 0 && !markers.Take(nameLength, &name)) || !markers.U32(&update)) {
                error = invalid;
                return false;
            }
            demoMarkers.push_back(DemoMarker{name, int32_t(update)});
        }
    }

    uint32_t total = 0;
    if (!reader.U32(&total) || reader.Left() == 0) {
        error = invalid;
        return false;
    }
    demoTotalUpdates = int32_t(total);
    std::string body;
    reader.Take(reader.Left(), &body);
    demoBuffer.Clear();
    demoBuffer.SetData(reinterpret_cast<const uint8_t*>(body.data()), int(body.size()));
    demoBuffer.SeekFront();
    // Deltas add up from update 0, and recordCount starts at -1 so that the first header read
    // makes it 0.
    nextRecordUpdate = 0;
    recordHeaderNeeded = true;
    recordCount = -1;
    m_demoBodyEnded = false;
    demoInvalid = false;
    return true;
}

void VivraAppBase::WriteDemoFile()
{
    if (!recordingDemo)
        return;
    // Built in a buffer of its own because its byte length is written ahead of it.
    Buffer markers;
    markers.WriteLong(int32_t(demoMarkers.size()));
    for (const DemoMarker& marker : demoMarkers) {
        markers.WriteString(marker.name);
        markers.WriteLong(marker.update);
    }
    const std::string version = VersionText(productVersion);

    std::string out;
    AppendU32(out, kSignature);
    AppendU32(out, uint32_t(kVersion));
    AppendU32(out, randomSeed);
    // Low byte first, the form HeaderReader::U16 expects.
    out += char(uint8_t(version.size()));
    out += char(uint8_t(version.size() >> 8));
    out += version;
    AppendU32(out, uint32_t(markers.GetDataLen()));
    if (markers.GetDataLen() > 0)
        out.append(reinterpret_cast<const char*>(markers.GetDataPtr()), size_t(markers.GetDataLen()));
    // Becomes demoTotalUpdates in playback, the end from which marker times and jumps are counted.
    AppendU32(out, uint32_t(updateCount));
    if (demoBuffer.GetDataLen() > 0)
        out.append(reinterpret_cast<const char*>(demoBuffer.GetDataPtr()), size_t(demoBuffer.GetDataLen()));

    // Written beside the target and renamed over it: an old demo of the same
    // name stays whole until the new one is.
    std::string temp = demoFileName + ".tmp-XXXXXX";
    // mkstemp replaces the X's inside temp, which then holds the real name for the rename and the
    // unlink.
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        demo_log_error << "'" << demoFileName << "' could not be written: " << std::strerror(errno) << std::endl;
        return;
    }
    size_t written = 0;
    bool ok = true;
    while (written < out.size()) {
        // One call may take only part of the data; the loop goes on from there.
        const ssize_t got = write(fd, out.data() + written, out.size() - written);
        if (got <= 0) {
            ok = false;
            break;
        }
        written += size_t(got);
    }
    // The data is flushed before the rename, so the target's name does not come to point at
    // contents still waiting to be written.
    ok = ok && fsync(fd) == 0;
    // close stands first so that it runs after a failed write as well.
    ok = close(fd) == 0 && ok;
    if (!ok || !nelvo::replace_file(temp, demoFileName)) {
        demo_log_error << "'" << demoFileName << "' could not be written" << std::endl;
        unlink(temp.c_str());
    }
}

} // namespace Vivra
