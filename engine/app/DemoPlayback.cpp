// Demo playback: reading record headers, handing each due record to the
// program at the update that recorded it, ending playback on a broken file,
// and the playback keys (speed, pause, stepping, fast-forward).
//
// A record that does not fit where it is met ends playback as an invalid demo.
#include "engine/app/DemoRecords.h"
#include "engine/app/VivraAppBase.h"

#include "engine/widgets/WidgetManager.h"
#include "nelvo/log.h"

#include <algorithm>

namespace Vivra {

using namespace demo;

namespace {

// Replays the bit stream in demoBuffer against updateCount. ReadRecordHeader holds one header at a
// time until its update comes; FeedDemoRecords then passes due input records to the widget manager
// and application, while TakePrimitiveRecord lets a caller claim the due record of the type it
// expects. They share recordHeaderNeeded: false means a header is waiting, and whoever consumes
// the record sets it to true. The playback keys stand apart from the stream and change only speed,
// pause, volume and the fast-forward target.
nelvo::Logger playback_log_error("demo", nelvo::level_error);

} // namespace

// Record headers ------------------------------------------------------------------------------

bool VivraAppBase::DemoBitsLeft(int64_t bits) const
{
    return bits >= 0 && int64_t(demoBuffer.DataBitSize()) - demoBuffer.ReadPosition() >= bits;
}

bool VivraAppBase::DemoExhausted() const
{
    // A header already read still waits for its update, even with the buffer at its end, so the
    // demo is not exhausted until that record is taken.
    return m_demoBodyEnded || (recordHeaderNeeded && demoBuffer.AtEnd());
}

// Can be called repeatedly: while a header is waiting nothing is read, and the result only says
// whether its update is the current one.
bool VivraAppBase::ReadRecordHeader()
{
    if (recordHeaderNeeded) {
        if (m_demoBodyEnded || demoInvalid)
            return false;
        // The last byte's unused bits are zeros: never a whole header.
        if (!DemoBitsLeft(6)) {
            m_demoBodyEnded = true;
            return false;
        }
        const int32_t start = demoBuffer.ReadPosition();
        // A header is 4 bits of delta, 1 bit for the short form, then a type of 1 bit (short) or 5
        // bits (long). The 6 bits checked above cover the short form; the long one needs its own
        // check.
        const int32_t delta = demoBuffer.ReadNumBits(4, false);
        const bool isShort = demoBuffer.ReadNumBits(1, false) != 0;
        if (!isShort && !DemoBitsLeft(5)) {
            m_demoBodyEnded = true;
            return false;
        }
        // The shared fields change only from here on, once the header is known to be complete.
        recordStart = start;
        // With the previous record at update 100 and a delta of 3, this one is due at 103. A delta
        // of 0 puts it on the same update.
        nextRecordUpdate += delta;
        shortRecord = isShort;
        recordType = demoBuffer.ReadNumBits(isShort ? 1 : 5, false);
        ++recordCount;
        recordHeaderNeeded = false;
        m_pendingTransferIdRead = false;
    }
    return updateCount == nextRecordUpdate;
}

void VivraAppBase::ReadFirstDemoRecord()
{
    // Any other first record keeps its header waiting, and the next reader finds it untouched.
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
    // Set before the message and the exit, so that FeedDemoRecords and TakePrimitiveRecord refuse
    // to go on if either call leads back to them.
    demoInvalid = true;
    playback_log_error << "Invalid demo file." << std::endl;
    ShowFatalA("Invalid demo file.");
    ExitWithCode(0);
}

// On true only the header is used up: the payload is the next thing in demoBuffer and belongs to
// the caller.
bool VivraAppBase::TakePrimitiveRecord(int32_t type)
{
    if (demoClosedByUser || demoInvalid || shutDown.load())
        return false;
    if (!ReadRecordHeader()) {
        // A recording that ended early leaves the rest of the run live-less.
        if (DemoExhausted())
            return false;
        // Records remain but none is due now, so the program asked at an update where the
        // recording did not.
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

void VivraAppBase::FeedDemoRecords()
{
    // While a playback dialog is open the records wait, or recorded clicks and keys would land in
    // the player's dialog.
    if (!playingDemo || demoInvalid || demoDialogOpen)
        return;
    // Takes every record due at this update. The conditions are tested again each time because a
    // handler may shut the application down or end the demo.
    while (!shutDown.load() && !demoInvalid) {
        if (!ReadRecordHeader())
            return;
        // Marked as used before the handlers run, so that one leading to TakePrimitiveRecord makes
        // it read the next header instead of meeting this one again.
        recordHeaderNeeded = true;
        if (shortRecord) {
            // Two 6-bit steps make 12; a button record is 1 bit for down and 3 for the button.
            if (!DemoBitsLeft(recordType == kPointerBy ? 12 : 4))
                return InvalidDemo();
            if (recordType == kPointerBy) {
                // A signed 6-bit step covers -32 to 31: from x 100, a step of -5 gives 95.
                demoLastX += demoBuffer.ReadNumBits(6, true);
                demoLastY += demoBuffer.ReadNumBits(6, true);
                widgetManager->HandlePointerMove(demoLastX, demoLastY);
            } else {
                const bool down = demoBuffer.ReadNumBits(1, false) != 0;
                const int32_t button = demoBuffer.ReadNumBits(3, true);
                // Button records carry no position; they happen where the last pointer record left
                // off.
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
            // Absolute, 0 to 4095, and the new base for the relative steps that follow.
            demoLastX = demoBuffer.ReadNumBits(12, false);
            demoLastY = demoBuffer.ReadNumBits(12, false);
            widgetManager->HandlePointerMove(demoLastX, demoLastY);
            break;
        case kActivate:
            active = demoBuffer.ReadNumBits(1, false) != 0;
            OnActivationChanged();
            break;
        case kMinimize: {
            const bool nowMinimized = demoBuffer.ReadNumBits(8, false) != 0;
            // Only a change acts, so a repeated state does not mute or unmute a second time.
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
            // The flag selects the width: 0 means 8 bits, 1 means 16. That width is known only
            // now, hence the second check.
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
        // Does nothing itself, but its delta still counts. One header spans at most 15 updates, so
        // a gap of 40 can be bridged as 15 + 15 + 10.
        case kFiller:
            break;
        default:
            // A primitive's record that no primitive took, or no record at all.
            return InvalidDemo();
        }
    }
}

// Playback keys ---------------------------------------------------------------------------------

void VivraAppBase::OnPlaybackChar(platform::WPARAM character)
{
    static const int32_t kSecondsBack[] = {120, 90, 60, 30, 10, 5};
    // Keeps the division below from meeting a zero frameTime.
    const int32_t frame = std::max(frameTime, 1);
    switch (character) {
    case '+': updateMultiplier *= 1.5; break;
    // The inverse of the factor for '+', so one press of each returns to the former speed, apart
    // from rounding.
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
        // A volume of zero counts as muted. Music and sound are tested separately, and each is
        // saved before it is set to zero, or there would be nothing to restore.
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
        // The range check also bounds the table index. '6' is 60 seconds: with frameTime 10 that
        // is 6000 updates, so a demo of 10000 gets the target 4000.
        if (character >= '4' && character <= '9') {
            const int64_t back = int64_t(kSecondsBack[character - '4']) * 1000 / frame;
            fastForwardTarget = ClampToInt32(int64_t(demoTotalUpdates) - back);
        }
        break;
    }
}

} // namespace Vivra
