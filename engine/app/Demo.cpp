// Demo recording and playback.
//
// A demo holds everything that entered the program from outside during one
// run, each record stamped with the logic update at which it happened.
// Playback hands each record over at the same update in place of the live
// source. The file is outside input: every count and length in it is checked
// against what remains before anything is allocated or copied, and a record
// that does not fit where it is met ends playback as an invalid demo.
#include "engine/app/DemoDialogs.h"
#include "engine/app/VivraAppBase.h"

#include "engine/pak/pak_base.h"
#include "engine/util/MersenneRandom.h"
#include "engine/util/TextUtil.h"
#include "engine/widgets/WidgetManager.h"
#include "nelvo/folders.h"
#include "nelvo/log.h"
#include "platform/debug.h"
#include "platform/message_box.h"
#include "platform/time.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Vivra {

namespace {

nelvo::Logger demo_log_error("demo", nelvo::level_error);

// OpenDemoFile compares the first four bytes of a file with this before it reads any other field.
constexpr uint32_t kDemoSignature = 0x42BEEF78;
// Written by WriteDemoFile. OpenDemoFile expects the marker block from version 2 on, so a change
// to the header's layout needs a new number and a branch there.
constexpr int32_t kDemoVersion = 2;
// Longer version texts are cut to this on writing, and both sides are cut the same way before
// OpenDemoFile compares them.
constexpr size_t kMaxVersionText = 255;
// The body is a bit stream with 32-bit positions.
constexpr int64_t kMaxBodyBytes = INT32_MAX / 8;

// The numbers are stored in the file as five bits, so they must stay within 0 to 31, and
// renumbering one makes existing demos unreadable. A number without a name here ends playback as
// invalid in FeedDemoRecords.
enum LongRecord : int32_t {
    kPointerTo = 0,
    kActivate = 1,
    kMinimize = 2,
    kKeyDown = 3,
    kKeyUp = 4,
    kCharacter = 5,
    kClose = 6,
    kPointerEnter = 7,
    kPointerLeave = 8,
    kLoadingComplete = 9,
    kRegistryRead = 11,
    kRegistryWrite = 12,
    kFileRead = 15,
    kHttpResult = 17,
    kData = 18,
    kWheel = 21,
    kDisplayMode = 23,
    kFiller = 31,
};
// The type of a short record is a single bit, so there is no room for a third kind.
enum ShortRecord : int32_t { kPointerBy = 0, kButton = 1 };

// Bits of a long record's payload, as far as the fixed part goes.
int32_t LongPayloadBits(int32_t type)
{
    // These widths must match what the recording methods write and what FeedDemoRecords reads. A
    // width too small here would let a truncated record read past the end of the stream.
    switch (type) {
    case kPointerTo: return 24;
    case kActivate: return 1;
    case kMinimize:
    case kKeyDown:
    case kKeyUp:
    case kWheel: return 8;
    // Counts just the width flag. FeedDemoRecords checks the 8 or 16 bits of the character itself
    // once the flag has told it which.
    case kCharacter: return 1;
    case kDisplayMode: return 16;
    // Covers records without a payload, and also the data, file, registry and transfer records,
    // which FeedDemoRecords rejects without reading their payload.
    default: return 0;
    }
}

// Null means that no presenter is installed and the headless one answers.
std::atomic<DemoDialogPresenter*> g_presenter{nullptr};

// Answers at once without a user: the list goes to the debug output and nothing is chosen, and
// text editing reports a cancel. ShowMarkerList and ShowJumpToTime then leave fastForwardTarget as
// it was.
class HeadlessDemoDialogs : public DemoDialogPresenter {
public:
    int ChooseListItem(const std::string& title, const std::vector<std::string>& items) override
    {
        std::string text = title + ":\r\n";
        for (const std::string& item : items)
            text += "  " + item + "\r\n";
        platform::OutputDebugStringA(text.c_str());
        return -1;
    }
    bool EditText(const std::string&, const std::string&, std::string*) override { return false; }
};

// The whole file, at most limit bytes; false when it cannot be opened.
bool ReadWholeFile(const std::string& path, std::string* bytes, bool* tooLarge)
{
    *tooLarge = false;
    // O_CLOEXEC keeps the descriptor from being inherited by programs the process starts.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    // A directory or device is refused here, and OpenDemoFile reports it the same way as a missing
    // file.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return false;
    }
    char chunk[65536];
    // The size from fstat is not relied on: the loop reads until the end and counts for itself, so
    // the limit holds even if the file grows meanwhile.
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0) {
            close(fd);
            return false;
        }
        if (got == 0)
            break;
        // The extra 64 KiB leave room for the header in front of the body. Going over the limit
        // still returns true, with tooLarge set, so that OpenDemoFile calls the file invalid and
        // not missing.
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
    // The reader keeps a reference, so the string must outlive it and must not change while it is
    // being read.
    explicit HeaderReader(const std::string& bytes) : m_bytes(bytes) {}
    // Cannot wrap below zero, because Number and Take compare with it before they move the
    // position.
    size_t Left() const { return m_bytes.size() - m_position; }
    bool U16(uint32_t* value) { return Number(2, value); }
    bool U32(uint32_t* value) { return Number(4, value); }
    // A null out skips the bytes. On failure neither the position nor out changes.
    bool Take(size_t count, std::string* out)
    {
        if (count > Left())
            return false;
        if (out)
            out->assign(m_bytes, m_position, count);
        m_position += count;
        return true;
    }

private:
    // Puts the bytes together from the lowest up, whatever the byte order of the machine: 78 EF BE
    // 42 in the file gives 0x42BEEF78. On failure the position and the value stay as they were.
    bool Number(size_t size, uint32_t* value)
    {
        if (size > Left())
            return false;
        uint32_t result = 0;
        for (size_t i = 0; i < size; ++i)
            result |= uint32_t(uint8_t(m_bytes[m_position + i])) << (8 * i);
        m_position += size;
        *value = result;
        return true;
    }
    const std::string& m_bytes;
    size_t m_position = 0;
};

// The counterpart of HeaderReader::U32: the lowest byte goes first on any machine.
void AppendU32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += char(uint8_t(value >> (8 * i)));
}

// The demo's version text as the file stores it.
std::string VersionText(const std::string& version) { return version.substr(0, kMaxVersionText); }

// Saturates instead of wrapping, so a jump far before the start becomes a large negative target
// and not a positive one.
int32_t ClampToInt32(int64_t value)
{
    return int32_t(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, value)));
}

} // namespace

// Presenter -------------------------------------------------------------------------------

DemoDialogPresenter& CurrentDemoDialogPresenter()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static HeadlessDemoDialogs headless;
    // Loaded once into a local: the null test and the use see the same pointer even if another
    // thread exchanges it in between.
    DemoDialogPresenter* presenter = g_presenter.load();
    return presenter ? *presenter : headless;
}

// Returns the presenter that was installed before, so a caller can put it back; null restores the
// headless one. Nothing here deletes a presenter, so it must live as long as it is installed and
// in use.
DemoDialogPresenter* SetDemoDialogPresenter(DemoDialogPresenter* presenter) { return g_presenter.exchange(presenter); }

// The time shown is what remains from the marker to the end of the demo, not the time since its
// start. With 36000 updates of 10 ms, a marker at update 6000 gives 30000 * 10 / 1000 = 300
// seconds, shown as " (00:05:00)". A marker past the end shows zero.
std::string DemoMarkerText(const std::string& name, int32_t markerUpdate, int32_t totalUpdates, int32_t frameTime)
{
    const int64_t seconds = std::max<int64_t>(0, (int64_t(totalUpdates) - markerUpdate) * frameTime / 1000);
    char clock[64];
    std::snprintf(clock, sizeof clock, " (%02d:%02d:%02d)", int(seconds / 3600), int(seconds / 60 % 60),
                  int(seconds % 60));
    return name + clock;
}

// Each colon multiplies what came before by 60, so the same loop reads seconds, minutes and hours:
// "1:02:03" runs through 1, 62 and 3723. A field that is empty or does not start with a number
// counts as 0. The result can be negative.
int64_t ParseDemoJumpSeconds(const std::string& text)
{
    const std::string limited = text.substr(0, 500);
    int64_t seconds = 0;
    size_t start = 0;
    for (;;) {
        const size_t colon = limited.find(':', start);
        const std::string field = limited.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        long value = std::strtol(field.c_str(), nullptr, 10);
        // Keeps one field small enough that the multiplication and addition below stay far within
        // 64 bits.
        value = std::max<long>(-1000000000L, std::min<long>(1000000000L, value));
        seconds = seconds * 60 + value;
        // Far beyond any demo: no further field can matter.
        seconds = std::max<int64_t>(-(int64_t(1) << 40), std::min<int64_t>(int64_t(1) << 40, seconds));
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    return seconds;
}

// The file ----------------------------------------------------------------------------------

bool VivraAppBase::OpenDemoFile(std::string& error)
{
    // On failure the method returns false with the text for the user in error. The seed and the
    // markers read up to that point stay set.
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
    // The tests run from left to right, so the version and the seed are read only after the
    // signature has matched. A file that ends early fails at the first field it lacks.
    if (tooLarge || !reader.U32(&signature) || signature != kDemoSignature || !reader.U32(&version) ||
        !reader.U32(&seed)) {
        error = invalid;
        return false;
    }
    randomSeed = seed;
    // Gives the generator the recorded run's seed, so that code drawing from it gets the same
    // numbers during playback.
    SeedRandom(seed);

    uint32_t versionLength = 0;
    std::string stored;
    // Once the length is known to fit, neither of the two Take calls below can fail, which is why
    // their results are not looked at.
    if (!reader.U16(&versionLength) || versionLength > reader.Left()) {
        error = invalid;
        return false;
    }
    reader.Take(std::min<size_t>(versionLength, kMaxVersionText), &stored);
    // Skips what was cut from an overlong text, so that the reader stands at the next field: of
    // 300 bytes, 255 are kept and 45 skipped here.
    reader.Take(versionLength - stored.size(), nullptr);
    if (stored != VersionText(productVersion)) {
        error = "This demo file appears to be for '" + stored + "'";
        return false;
    }

    // Files of version 1 go straight from the version text to the update count. The version is
    // compared as a signed number.
    if (int32_t(version) >= 2) {
        uint32_t blockLength = 0;
        std::string block;
        // The test is >= because the update count must still follow: a block that takes up all the
        // remaining bytes cannot belong to a good file.
        if (!reader.U32(&blockLength) || blockLength >= reader.Left() || !reader.Take(blockLength, &block)) {
            error = invalid;
            return false;
        }
        // A reader of its own confines the markers to their block: a wrong length inside cannot
        // run on into the fields behind it.
        HeaderReader markers(block);
        uint32_t count = 0;
        if (!markers.U32(&count)) {
            error = invalid;
            return false;
        }
        // The count is not used to reserve memory. Each marker takes at least six bytes, so an
        // exaggerated count soon runs out of block and fails.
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
    // The count must be followed by at least one byte of body; a demo without records is refused.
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
    // The reading state starts here: record times add up from update 0, a header is due first, and
    // recordCount begins at -1 so that the first header makes it 0.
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
    // Built in a buffer of its own because its length in bytes has to stand in front of it in the
    // file.
    Buffer markers;
    markers.WriteLong(int32_t(demoMarkers.size()));
    for (const DemoMarker& marker : demoMarkers) {
        markers.WriteString(marker.name);
        markers.WriteLong(marker.update);
    }
    const std::string version = VersionText(productVersion);

    std::string out;
    AppendU32(out, kDemoSignature);
    AppendU32(out, uint32_t(kDemoVersion));
    AppendU32(out, randomSeed);
    // The length as two bytes, low one first, the way HeaderReader::U16 reads it. The text was cut
    // to 255 bytes, so the second byte is 0.
    out += char(uint8_t(version.size()));
    out += char(uint8_t(version.size() >> 8));
    out += version;
    AppendU32(out, uint32_t(markers.GetDataLen()));
    if (markers.GetDataLen() > 0)
        out.append(reinterpret_cast<const char*>(markers.GetDataPtr()), size_t(markers.GetDataLen()));
    // Becomes demoTotalUpdates in playback, from which the jump keys and the marker times count
    // back. It is the count at the moment of writing, so the file has to be written when the run
    // is over.
    AppendU32(out, uint32_t(updateCount));
    if (demoBuffer.GetDataLen() > 0)
        out.append(reinterpret_cast<const char*>(demoBuffer.GetDataPtr()), size_t(demoBuffer.GetDataLen()));

    // Written beside the target and renamed over it: an old demo of the same
    // name stays whole until the new one is.
    std::string temp = demoFileName + ".tmp-XXXXXX";
    // mkstemp replaces the six X's inside temp itself, so the same string afterwards names the
    // file for the rename and for the clean-up.
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        demo_log_error << "'" << demoFileName << "' could not be written: " << std::strerror(errno) << std::endl;
        return;
    }
    size_t written = 0;
    bool ok = true;
    // write may accept fewer bytes than it was given, so the loop carries on from where the last
    // call stopped. An error or a count of zero gives up.
    while (written < out.size()) {
        const ssize_t got = write(fd, out.data() + written, out.size() - written);
        if (got <= 0) {
            ok = false;
            break;
        }
        written += size_t(got);
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the demo's
    // name pointing at incomplete content.
    ok = ok && fsync(fd) == 0;
    // close stands first in the expression so that it runs even after a failure, and its own error
    // counts as well.
    ok = close(fd) == 0 && ok;
    if (!ok || !nelvo::replace_file(temp, demoFileName)) {
        demo_log_error << "'" << demoFileName << "' could not be written" << std::endl;
        unlink(temp.c_str());
    }
}

// Record headers ------------------------------------------------------------------------------

void VivraAppBase::WriteRecordHeader()
{
    // A header has four bits for the updates since the previous record, so at most 15. Longer gaps
    // are bridged with fillers: 40 updates become two fillers of 15 and a final 10. If updateCount
    // is behind nextRecordUpdate, the distance is written as 0.
    int32_t delta = std::max(0, updateCount - nextRecordUpdate);
    while (delta > 15) {
        demoBuffer.WriteNumBits(15, 4);
        demoBuffer.WriteNumBits(0, 1);
        demoBuffer.WriteNumBits(kFiller, 5);
        // Fillers count as records here just as they do in ReadRecordHeader, so the numbering
        // agrees on both sides.
        ++recordCount;
        delta -= 15;
    }
    // The header is unfinished after these four bits. The caller must write the type next, with
    // WriteLongType or WriteShortType, and then the payload.
    demoBuffer.WriteNumBits(uint32_t(delta), 4);
    nextRecordUpdate = updateCount;
    ++recordCount;
}

bool VivraAppBase::DemoBitsLeft(int64_t bits) const
{
    // Computed in 64 bits, so that callers can pass a length times 8 without overflow. A negative
    // count is refused.
    return bits >= 0 && int64_t(demoBuffer.DataBitSize()) - demoBuffer.ReadPosition() >= bits;
}

bool VivraAppBase::DemoExhausted() const
{
    // A header that has been read but not yet used means there is still a record to take, even
    // with the stream at its end.
    return m_demoBodyEnded || (recordHeaderNeeded && demoBuffer.AtEnd());
}

bool VivraAppBase::ReadRecordHeader()
{
    // A header is read once and then stays pending: further calls just compare its update with the
    // current one. Whoever takes the record sets recordHeaderNeeded again, and must read the whole
    // payload, since the next header is expected right behind it.
    if (recordHeaderNeeded) {
        if (m_demoBodyEnded || demoInvalid)
            return false;
        // The last byte's unused bits are zeros: never a whole header.
        if (!DemoBitsLeft(6)) {
            m_demoBodyEnded = true;
            return false;
        }
        const int32_t start = demoBuffer.ReadPosition();
        const int32_t delta = demoBuffer.ReadNumBits(4, false);
        const bool isShort = demoBuffer.ReadNumBits(1, false) != 0;
        // Up to seven padding zeros can pass the first test and look like the start of a long
        // record. The missing type bits show that they are the end of the body.
        if (!isShort && !DemoBitsLeft(5)) {
            m_demoBodyEnded = true;
            return false;
        }
        // The members change only once the header is known to be complete, so a cut-off one leaves
        // the previous record's values in place.
        recordStart = start;
        nextRecordUpdate += delta;
        shortRecord = isShort;
        recordType = demoBuffer.ReadNumBits(isShort ? 1 : 5, false);
        ++recordCount;
        recordHeaderNeeded = false;
        m_pendingTransferIdRead = false;
    }
    // Tests for equality, not for "reached": a record has to be taken during the very update it is
    // stamped with.
    return updateCount == nextRecordUpdate;
}

void VivraAppBase::ReadFirstDemoRecord()
{
    // Any other first record stays pending, because recordHeaderNeeded is left false, and goes to
    // whoever takes it later.
    if (!ReadRecordHeader() || shortRecord || recordType != kDisplayMode)
        return;
    if (!DemoBitsLeft(16))
        return InvalidDemo();
    recordHeaderNeeded = true;
    windowed = demoBuffer.ReadNumBits(8, false) != 0;
    refreshRate = demoBuffer.ReadNumBits(8, false);
}

void VivraAppBase::InvalidDemo()
{
    // Set before the message and the exit, so that the feeding loop and the primitives take no
    // more records from here on. Callers return right after this method and do not count on
    // ExitWithCode not coming back.
    demoInvalid = true;
    demo_log_error << "Invalid demo file." << std::endl;
    ShowFatalA("Invalid demo file.");
    ExitWithCode(0);
}

// For calls where the program itself asks for recorded input. The recorded run made the same call
// in the same update, so the next record must be due now and of this type; anything else means
// that playback has left the recorded course. After true, the caller must read the payload.
bool VivraAppBase::TakePrimitiveRecord(int32_t type)
{
    if (demoClosedByUser || demoInvalid || shutDown.load())
        return false;
    if (!ReadRecordHeader()) {
        // A recording that ended early leaves the rest of the run live-less.
        if (DemoExhausted())
            return false;
        InvalidDemo();
        return false;
    }
    if (shortRecord || recordType != type) {
        InvalidDemo();
        return false;
    }
    recordHeaderNeeded = true;
    return true;
}

// Playback ------------------------------------------------------------------------------------

void VivraAppBase::FeedDemoRecords()
{
    if (!playingDemo || demoInvalid)
        return;
    // Several records can carry the same update, each after the first with a distance of 0. The
    // loop hands them over in order and stops at the first one that is not due yet.
    while (!shutDown.load() && !demoInvalid) {
        if (!ReadRecordHeader())
            return;
        // Marked as taken before it is handled, because a handler may itself ask for a recorded
        // file or data, which is the next record in the stream. For the same reason every payload
        // below is read in full before a handler is called.
        recordHeaderNeeded = true;
        if (shortRecord) {
            // A move has two signed 6-bit distances, a button one bit for down or up and three for
            // its code.
            if (!DemoBitsLeft(recordType == kPointerBy ? 12 : 4))
                return InvalidDemo();
            if (recordType == kPointerBy) {
                demoLastX += demoBuffer.ReadNumBits(6, true);
                demoLastY += demoBuffer.ReadNumBits(6, true);
                widgetManager->HandlePointerMove(demoLastX, demoLastY);
            } else {
                const bool down = demoBuffer.ReadNumBits(1, false) != 0;
                // Read as signed, since the right button is stored as a negative code: the bits
                // 110 are -2, a double click.
                const int32_t button = demoBuffer.ReadNumBits(3, true);
                if (down)
                    widgetManager->HandlePointerDown(demoLastX, demoLastY, button);
                else
                    widgetManager->HandlePointerUp(demoLastX, demoLastY, button);
            }
            continue;
        }
        if (!DemoBitsLeft(LongPayloadBits(recordType)))
            return InvalidDemo();
        switch (recordType) {
        case kPointerTo:
            demoLastX = demoBuffer.ReadNumBits(12, false);
            demoLastY = demoBuffer.ReadNumBits(12, false);
            widgetManager->HandlePointerMove(demoLastX, demoLastY);
            break;
        case kActivate:
            active = demoBuffer.ReadNumBits(1, false) != 0;
            UpdateFocusState();
            if (active && !displayWindowed)
                widgetManager->FlagTreeRedraw();
            // During playback the recorded loss of activation is what completes a pending browser
            // launch.
            if (browserLaunchPending && !active)
                OnBrowserLaunched(browserUrl);
            break;
        case kMinimize: {
            const bool nowMinimized = demoBuffer.ReadNumBits(8, false) != 0;
            // The recorder writes a record for every size message of the main window, so many
            // repeat the present state. Only a change mutes, unmutes or redraws.
            if (nowMinimized != minimized && !shutDown.load()) {
                minimized = nowMinimized;
                if (minimized) {
                    Mute(true);
                } else {
                    Unmute(true);
                    widgetManager->FlagTreeRedraw();
                }
                UpdateFocusState();
            }
            break;
        }
        case kKeyDown:
            widgetManager->HandleKeyDown(demoBuffer.ReadNumBits(8, false));
            break;
        case kKeyUp:
            widgetManager->HandleKeyUp(demoBuffer.ReadNumBits(8, false));
            break;
        case kCharacter: {
            // The flag chooses the width: 0 gives 8 bits, 1 gives 16. The recorder writes 1, but
            // both forms are read.
            const int32_t bits = (demoBuffer.ReadNumBits(1, false) + 1) * 8;
            if (!DemoBitsLeft(bits))
                return InvalidDemo();
            widgetManager->HandleChar(char16_t(demoBuffer.ReadNumBits(bits, false)));
            break;
        }
        case kClose:
            Terminate();
            break;
        case kPointerEnter:
            // Must be set before RefreshCursor, which shows the arrow as long as pointerInside is
            // false.
            pointerInside = true;
            RefreshCursor();
            break;
        case kPointerLeave:
            widgetManager->HandlePointerExit();
            pointerInside = false;
            RefreshCursor();
            break;
        case kLoadingComplete:
            demoLoadingComplete = true;
            break;
        case kWheel:
            widgetManager->HandleWheel(demoBuffer.ReadNumBits(8, true));
            break;
        case kDisplayMode:
            windowed = demoBuffer.ReadNumBits(8, false) != 0;
            refreshRate = demoBuffer.ReadNumBits(8, false);
            break;
        // There is nothing to do: its distance was already added to nextRecordUpdate when the
        // header was read.
        case kFiller:
            break;
        default:
            // A primitive's record that no primitive took, or no record at all.
            return InvalidDemo();
        }
    }
}

// Recording -------------------------------------------------------------------------------------

namespace {

// Must directly follow WriteRecordHeader. The leading 0 is the bit ReadRecordHeader tests to tell
// long records from short ones.
void WriteLongType(Buffer& buffer, int32_t type)
{
    buffer.WriteNumBits(0, 1);
    buffer.WriteNumBits(uint32_t(type), 5);
}

void WriteShortType(Buffer& buffer, int32_t type)
{
    buffer.WriteNumBits(1, 1);
    buffer.WriteNumBits(uint32_t(type), 1);
}

} // namespace

void VivraAppBase::RecordQueuedMessage(const platform::MSG& message)
{
    using namespace platform;
    if (!recordingDemo || shutDown.load())
        return;
    // Writes everything up to the payload; each case then adds exactly the bits FeedDemoRecords
    // reads for that type.
    const auto longRecord = [this](int32_t type) {
        WriteRecordHeader();
        WriteLongType(demoBuffer, type);
    };
    switch (message.message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK: {
        // Twelve bits a coordinate: a drag beyond the window is stored at its
        // edge, and the next move is taken from there, as playback sees it.
        const int32_t x = std::clamp(GetXLParam(message.lParam), 0, 4095);
        const int32_t y = std::clamp(GetYLParam(message.lParam), 0, 4095);
        const int32_t dx = x - demoLastX;
        const int32_t dy = y - demoLastY;
        // The move is written before any button record, because a button record holds no position
        // and playback presses at the last one it knows.
        if (dx != 0 || dy != 0) {
            WriteRecordHeader();
            // Six signed bits hold -32 to 31. Going from (100, 100) to (110, 95) gives 10 and -5
            // and takes 18 bits with its header, where the long form would take 34.
            if (std::abs(dx) < 32 && std::abs(dy) < 32) {
                WriteShortType(demoBuffer, kPointerBy);
                // The low six bits carry the sign along: -5 is stored as 111011 and read back as
                // -5.
                demoBuffer.WriteNumBits(uint32_t(dx), 6);
                demoBuffer.WriteNumBits(uint32_t(dy), 6);
            } else {
                WriteLongType(demoBuffer, kPointerTo);
                demoBuffer.WriteNumBits(uint32_t(x), 12);
                demoBuffer.WriteNumBits(uint32_t(y), 12);
            }
        }
        // Zero means a move without a button. The codes are 1 for left, -1 for right and 3 for
        // middle, with 2 and -2 for double clicks, so all of them fit into three signed bits.
        int32_t button = 0;
        bool down = true;
        switch (message.message) {
        case WM_LBUTTONDOWN: button = 1; break;
        case WM_LBUTTONDBLCLK: button = 2; break;
        case WM_RBUTTONDOWN: button = -1; break;
        case WM_RBUTTONDBLCLK: button = -2; break;
        case WM_MBUTTONDOWN: button = 3; break;
        case WM_LBUTTONUP: button = 1, down = false; break;
        case WM_RBUTTONUP: button = -1, down = false; break;
        case WM_MBUTTONUP: button = 3, down = false; break;
        default: break;
        }
        if (button != 0) {
            WriteRecordHeader();
            WriteShortType(demoBuffer, kButton);
            demoBuffer.WriteNumBits(down ? 1 : 0, 1);
            demoBuffer.WriteNumBits(uint32_t(button), 3);
        }
        demoLastX = x;
        demoLastY = y;
        break;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        longRecord(kKeyDown);
        demoBuffer.WriteNumBits(uint32_t(message.wParam), 8);
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        longRecord(kKeyUp);
        demoBuffer.WriteNumBits(uint32_t(message.wParam), 8);
        break;
    case WM_CHAR:
        longRecord(kCharacter);
        demoBuffer.WriteNumBits(1, 1);
        demoBuffer.WriteNumBits(uint32_t(message.wParam), 16);
        break;
    case WM_SIZE:
        if (message.hwnd == mainWindow) {
            longRecord(kMinimize);
            demoBuffer.WriteByte(message.wParam == SIZE_MINIMIZED ? 1 : 0);
        }
        break;
    case WM_CLOSE:
        longRecord(kClose);
        break;
    case WM_ACTIVATEAPP:
        if (message.hwnd == mainWindow) {
            longRecord(kActivate);
            demoBuffer.WriteNumBits(message.wParam != 0 ? 1 : 0, 1);
        }
        break;
    case WM_MOUSEWHEEL:
        longRecord(kWheel);
        // Stores whole notches, not the raw delta: 240 becomes 2, -120 becomes -1, and less than
        // one notch becomes 0. Playback reads the eight bits as signed.
        demoBuffer.WriteNumBits(uint32_t(int8_t(GetWheelDeltaWParam(message.wParam) / WHEEL_DELTA)), 8);
        break;
    default:
        break;
    }
}

void VivraAppBase::RecordPointerPresence(bool inside)
{
    if (!recordingDemo || shutDown.load())
        return;
    WriteRecordHeader();
    WriteLongType(demoBuffer, inside ? kPointerEnter : kPointerLeave);
}

void VivraAppBase::RecordDisplayMode()
{
    if (!recordingDemo || shutDown.load())
        return;
    WriteRecordHeader();
    WriteLongType(demoBuffer, kDisplayMode);
    // Two bytes, first the mode and then the refresh rate, as both ReadFirstDemoRecord and
    // FeedDemoRecords read them. The rate is limited to 255 to fit its byte.
    demoBuffer.WriteByte(displayWindowed ? 1 : 0);
    demoBuffer.WriteByte(uint8_t(std::clamp(refreshRate, 0, 255)));
}

// Data, file and transfer records ----------------------------------------------------------------

void VivraAppBase::SyncDemoData(Buffer& buffer)
{
    // Recording copies the buffer into the demo and leaves it alone, while playback replaces its
    // content with the recorded bytes. With neither, or when no record could be taken, the caller
    // keeps its live data.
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
    // Checked before the vector is created, so a damaged length cannot cause a huge allocation.
    if (length < 0 || !DemoBitsLeft(int64_t(length) * 8))
        return InvalidDemo();
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    demoBuffer.ReadBytes(bytes.data(), length);
    buffer.Clear();
    buffer.WriteBytes(bytes.data(), length);
}

void VivraAppBase::SyncDemoBool(bool& value)
{
    Buffer buffer;
    buffer.WriteBoolean(value);
    SyncDemoData(buffer);
    // The buffer was just written to, so reading has to start again at its front. Outside
    // recording and playback this returns the value that was passed in.
    buffer.SeekFront();
    value = buffer.ReadBoolean();
}

bool VivraAppBase::ReadFileThroughDemo(const std::string& fileName, Buffer& out, bool bypass)
{
    // Playback does not open the file at all: the content comes from the demo, and a read that
    // failed while recording fails again here. A call must pass the same bypass in both runs, or
    // the records no longer match the calls.
    if (playingDemo && !bypass) {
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
            if (int64_t(bytes.size()) + got > kMaxBodyBytes) {
                // More than a bit stream can hold.
                ok = false;
                break;
            }
            bytes.insert(bytes.end(), chunk, chunk + got);
        }
        PakClose(file);
    }
    // out is touched only on success. An empty file is a success too and leaves out empty.
    if (ok) {
        out.Clear();
        if (!bytes.empty())
            out.WriteBytes(bytes.data(), int(bytes.size()));
    }
    if (recordingDemo && !bypass && !shutDown.load()) {
        WriteRecordHeader();
        WriteLongType(demoBuffer, kFileRead);
        // Failures are recorded as well, since playback expects a record for every call that does
        // not bypass the demo.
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
    // With status 2 the text is left out, so playback delivers an empty one.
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
    // The id can be read from the stream only once, so it is kept in a member: several transfers
    // may poll while the same record is pending, and each is compared with the stored id.
    if (!m_pendingTransferIdRead) {
        if (!DemoBitsLeft(32))
            return InvalidDemo(), false;
        m_pendingTransferId = demoBuffer.ReadLong();
        m_pendingTransferIdRead = true;
    }
    // The record stays pending, with just its id read, until the transfer it belongs to asks.
    // Until then it also holds back the records behind it.
    if (m_pendingTransferId != transferId)
        return false;
    // Eight bits of status and sixteen of text length.
    if (!DemoBitsLeft(24))
        return InvalidDemo(), false;
    const uint8_t readStatus = demoBuffer.ReadByte();
    // Read in a statement of its own to fix the order of the two reads: the bytes 05 01 make 261.
    // A length that comes out negative is treated as an empty text.
    const int32_t low = demoBuffer.ReadByte();
    const int32_t length = int16_t(uint16_t(low | demoBuffer.ReadByte() << 8));
    std::string readText;
    if (length > 0) {
        if (!DemoBitsLeft(int64_t(length) * 8))
            return InvalidDemo(), false;
        readText.resize(size_t(length));
        demoBuffer.ReadBytes(reinterpret_cast<uint8_t*>(readText.data()), length);
    }
    // Released only after the whole payload has been read, so the next header starts at the right
    // bit.
    recordHeaderNeeded = true;
    m_pendingTransferIdRead = false;
    *status = readStatus;
    *text = std::move(readText);
    return true;
}

// Playback keys and dialogs ---------------------------------------------------------------------

void VivraAppBase::OnPlaybackChar(platform::WPARAM character)
{
    // Indexed by the key minus '4': key 4 goes to 120 seconds before the end of the demo, key 9 to
    // 5 seconds before it.
    static const int32_t kSecondsBack[] = {120, 90, 60, 30, 10, 5};
    // Keeps the division below from dividing by zero.
    const int32_t frame = std::max(frameTime, 1);
    switch (character) {
    case '+': updateMultiplier *= 1.5; break;
    case '-': updateMultiplier *= 2.0 / 3.0; break;
    case '=': updateMultiplier = 1.0; break;
    case 'P':
    case 'p':
        paused = !paused;
        ResetTime();
        break;
    case 'N':
    case 'n':
        fastForwardTarget = updateCount + 1;
        singleStep = true;
        break;
    case 'M':
    case 'm': runToEnd = true; break;
    case 'L':
    case 'l': ShowMarkerList(); break;
    case 'J':
    case 'j': ShowJumpToTime(); break;
    case 'S':
    case 's':
        // Music and sound are judged separately: one that is at zero gets its saved volume back,
        // and one that is not is saved first and then silenced.
        if (GetMusicVolume() == 0.0) {
            SetMusicVolume(savedDemoMusicVolume);
        } else {
            savedDemoMusicVolume = GetMusicVolume();
            SetMusicVolume(0.0);
        }
        if (GetSoundVolume() == 0.0) {
            SetSoundVolume(savedDemoSoundVolume);
        } else {
            savedDemoSoundVolume = GetSoundVolume();
            SetSoundVolume(0.0);
        }
        break;
    case '0': fastForwardTarget = demoTotalUpdates; break;
    default:
        if (character >= '4' && character <= '9') {
            // Turns seconds into updates: at 10 ms an update, 120 seconds are 12000 updates.
            const int64_t back = int64_t(kSecondsBack[character - '4']) * 1000 / frame;
            fastForwardTarget = ClampToInt32(int64_t(demoTotalUpdates) - back);
        }
        break;
    }
}

void VivraAppBase::ShowMarkerList()
{
    // The two lists are filled in step, so the index chosen from the texts also finds the update.
    std::vector<std::string> items;
    std::vector<int32_t> updates;
    for (const DemoMarker& marker : demoMarkers) {
        if (marker.update <= updateCount)
            continue;
        items.push_back(DemoMarkerText(marker.name, marker.update, demoTotalUpdates, frameTime));
        updates.push_back(marker.update);
    }
    const int chosen = CurrentDemoDialogPresenter().ChooseListItem("Marker List", items);
    // The index comes from the presenter and is checked against the list. The update is compared
    // again in case the run moved on while the dialog was open.
    if (chosen >= 0 && size_t(chosen) < updates.size() && updates[size_t(chosen)] > updateCount)
        fastForwardTarget = updates[size_t(chosen)];
    ResetTime();
}

void VivraAppBase::ShowJumpToTime()
{
    // The player's own setting of playback, not part of the recorded run:
    // read and stored in the registry directly, never through the demo.
    std::string initial;
    if (!registryKey.empty()) {
        uint8_t bytes[501] = {};
        platform::DWORD type = 0;
        // One byte less than the array, so the last byte stays zero whatever the registry returns.
        platform::DWORD length = sizeof bytes - 1;
        if (RegistryReadLive("DemoJumpTime", &type, bytes, &length, platform::HKEY_CURRENT_USER) &&
            type == platform::REG_SZ)
            initial.assign(reinterpret_cast<const char*>(bytes), strnlen(reinterpret_cast<const char*>(bytes), length));
    }
    std::string text;
    if (CurrentDemoDialogPresenter().EditText("Jump To Time", initial, &text)) {
        // Cut to what the read above can take back, so the stored text returns whole the next
        // time.
        text = text.substr(0, 500);
        if (!registryKey.empty())
            RegistryWriteLive("DemoJumpTime", platform::REG_SZ, reinterpret_cast<const uint8_t*>(text.data()),
                              platform::DWORD(text.size()));
        const int64_t seconds = ParseDemoJumpSeconds(text);
        // The entered time counts back from the end, and the target lies one second earlier still.
        // With 36000 updates of 10 ms, "1:30" gives 91 * 1000 / 10 = 9100 updates and the target
        // 26900.
        fastForwardTarget =
            ClampToInt32(int64_t(demoTotalUpdates) - (seconds + 1) * 1000 / std::max(frameTime, 1));
    }
    // Runs after a cancel as well, since the dialog held up the run either way.
    ResetTime();
}

} // namespace Vivra
