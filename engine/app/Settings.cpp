// Registry settings and the command line.
//
// The registry values live under "SOFTWARE\" + the registry key of the
// current user (the platform's per-user store). Every read and write passes
// through the demo recorder, so a played demo sees the recorded run's values
// and leaves the store as it was.
#include "engine/app/VivraAppBase.h"
#include "engine/app/NumberedName.h"

#include "brannoc_version.h"
#include "engine/util/Folders.h"
#include "engine/util/TextUtil.h"
#include "nelvo/codepage.h"
#include "platform/command_line.h"
#include "platform/window.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>

namespace Vivra {

using platform::DWORD;
using platform::HKEY;

namespace {

// "SOFTWARE\<key>[\<sub-key of the name>]" and the value's own name.
void SplitValueName(const std::string& registryKey, const std::string& name, std::string* keyPath,
                    std::string* valueName)
{
    *keyPath = "SOFTWARE\\" + registryKey;
    // The last backslash divides key from value, so "Skins\Dark\Color" gives the key
    // "SOFTWARE\<key>\Skins\Dark" and the value "Color". A name without a backslash lies directly
    // under the application's own key.
    const size_t slash = name.find_last_of('\\');
    if (slash == std::string::npos) {
        *valueName = name;
    } else {
        *keyPath += "\\" + name.substr(0, slash);
        *valueName = name.substr(slash + 1);
    }
}

// A drive prefix such as "C:" counts even with no slash after it; an empty path is not absolute.
bool IsAbsolutePath(const std::string& path)
{
    return (path.size() >= 2 && path[1] == ':') || (path.size() >= 3 && path[2] == '\\') ||
           (!path.empty() && path[0] == '/');
}

// The decimal value of text as atoi reads it, held inside int32.
int32_t IntegerValue(const std::string& text)
{
    errno = 0;
    // strtol skips leading blanks, takes a sign and stops at the first other character: "12abc"
    // gives 12 and "abc" gives 0. Out of range it saturates at the limits of long, so the two
    // tests below bring a huge number to the nearest int32 limit instead of letting the cast cut
    // off its high bits.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int32_t(value);
}

} // namespace

// Registry primitives -------------------------------------------------------------------

bool VivraAppBase::RegistryReadLive(const std::string& name, DWORD* type, uint8_t* data, DWORD* length, HKEY root)
{
    // Other roots fail just as a missing value does, so callers need no separate case.
    if (root != platform::HKEY_CURRENT_USER)
        return false;
    std::string keyPath;
    std::string valueName;
    SplitValueName(registryKey, name, &keyPath, &valueName);
    HKEY key = nullptr;
    if (platform::RegOpenKeyEx(root, keyPath.c_str(), 0, platform::KEY_READ, &key) != platform::ERROR_SUCCESS)
        return false;
    // length goes in as the capacity of data and comes out as the value's size. The result is kept
    // in a variable so that the key is closed whether or not the value was found.
    const bool found = platform::RegQueryValueEx(key, valueName.c_str(), nullptr, type, data, length) ==
                       platform::ERROR_SUCCESS;
    platform::RegCloseKey(key);
    return found;
}

bool VivraAppBase::RegistryWriteLive(const std::string& name, DWORD type, const uint8_t* data, DWORD length)
{
    std::string keyPath;
    std::string valueName;
    SplitValueName(registryKey, name, &keyPath, &valueName);
    HKEY key = nullptr;
    // Opening is tried first and the key is created when that fails; false is returned if both
    // fail. Either call leaves its handle in key, so the code below need not know which one
    // succeeded.
    if (platform::RegOpenKeyEx(platform::HKEY_CURRENT_USER, keyPath.c_str(), 0, platform::KEY_WRITE, &key) !=
            platform::ERROR_SUCCESS &&
        platform::RegCreateKeyEx(platform::HKEY_CURRENT_USER, keyPath.c_str(), 0, "Key",
                                 platform::REG_OPTION_NON_VOLATILE, platform::KEY_ALL_ACCESS, nullptr, &key,
                                 nullptr) != platform::ERROR_SUCCESS)
        return false;
    const bool written =
        platform::RegSetValueEx(key, valueName.c_str(), 0, type, data, length) == platform::ERROR_SUCCESS;
    platform::RegCloseKey(key);
    return written;
}

// Takes the answer from the demo while one plays, else from the store, and while recording writes
// that answer down. A record is the header, a 0 bit, the kind 11 in 5 bits and a found bit; a
// found value adds its type, its size and its bytes. The playing branch must read exactly what the
// recording branch writes, so change the two together.
bool VivraAppBase::RegistryRead(const std::string& name, DWORD* type, uint8_t* data, DWORD* length, HKEY root)
{
    // This comes before the demo branches: without a key, no record is written or consumed.
    if (registryKey.empty())
        return false;
    if (playingDemo) {
        if (!TakePrimitiveRecord(11))
            return false;
        // A recorded miss ends here, since no type, size or bytes follow a found bit of 0.
        if (!demoBuffer.ReadNumBits(1, false))
            return false;
        // Type and size are two 32-bit numbers, hence 64 bits that must still be there before
        // either is read.
        if (!DemoBitsLeft(64))
            return InvalidDemo(), false;
        const DWORD recordedType = DWORD(demoBuffer.ReadLong());
        const DWORD recordedLength = DWORD(demoBuffer.ReadLong());
        // Widened before multiplying: a damaged size of 0x20000000 times 8 would wrap to 0 in 32
        // bits and pass the test.
        if (!DemoBitsLeft(int64_t(recordedLength) * 8))
            return InvalidDemo(), false;
        // Must be read before *length is overwritten with the recorded size below. Without a
        // length the capacity is 0, so no byte is stored.
        const DWORD capacity = length ? *length : 0;
        if (type)
            *type = recordedType;
        if (length)
            *length = recordedLength;
        if (!data) {
            // A size query, as the registry answers it.
            for (DWORD i = 0; i < recordedLength; ++i)
                demoBuffer.ReadByte();
            return true;
        }
        // The recorded value never runs past the caller's buffer: too long a
        // value fails as the registry fails for a short buffer.
        const bool fits = recordedLength <= capacity;
        // The bytes are read even when they do not fit, because the next record starts right after
        // them.
        for (DWORD i = 0; i < recordedLength; ++i) {
            const uint8_t byte = demoBuffer.ReadByte();
            if (fits)
                data[i] = byte;
        }
        return fits;
    }

    // A local type, so that the record has the real one even when the caller passes null for type.
    DWORD readType = 0;
    const bool found = RegistryReadLive(name, &readType, data, length, root);
    if (type)
        *type = readType;
    if (recordingDemo && !shutDown.load()) {
        WriteRecordHeader();
        demoBuffer.WriteNumBits(0, 1);
        demoBuffer.WriteNumBits(11, 5);
        demoBuffer.WriteNumBits(found ? 1 : 0, 1);
        if (found) {
            // After a successful read *length holds the value's size, no longer the buffer's
            // capacity.
            const DWORD size = length ? *length : 0;
            demoBuffer.WriteLong(int32_t(readType));
            demoBuffer.WriteLong(int32_t(size));
            // A size query has no data to record. Zeros stand in for it, so that the number of
            // bytes still agrees with the size written above.
            for (DWORD i = 0; i < size; ++i)
                demoBuffer.WriteByte(data ? data[i] : 0);
        }
    }
    return found;
}

// While a demo plays, returns the recorded outcome without touching the store, so the caller takes
// the same branch as in the recorded run. Otherwise it writes first and records afterwards,
// because the record, kind 12, holds the result of the write.
bool VivraAppBase::RegistryWrite(const std::string& name, DWORD type, const uint8_t* data, DWORD length)
{
    if (registryKey.empty())
        return false;
    if (playingDemo) {
        // Nothing is written; a closed demo reports success.
        if (demoClosedByUser || demoInvalid || (recordHeaderNeeded && demoBuffer.AtEnd()))
            return true;
        if (!TakePrimitiveRecord(12))
            return true;
        return demoBuffer.ReadNumBits(1, false) != 0;
    }
    const bool written = RegistryWriteLive(name, type, data, length);
    if (recordingDemo && !shutDown.load()) {
        WriteRecordHeader();
        demoBuffer.WriteNumBits(0, 1);
        demoBuffer.WriteNumBits(12, 5);
        demoBuffer.WriteNumBits(written ? 1 : 0, 1);
    }
    return written;
}

void VivraAppBase::RegistryErase(const std::u16string& name)
{
    if (registryKey.empty())
        return;
    std::string keyPath;
    std::string valueName;
    SplitValueName(registryKey, nelvo::narrow(name), &keyPath, &valueName);
    HKEY key = nullptr;
    // Opened but never created: if the key does not exist there is nothing to erase.
    if (platform::RegOpenKeyEx(platform::HKEY_CURRENT_USER, keyPath.c_str(), 0, platform::KEY_WRITE, &key) !=
        platform::ERROR_SUCCESS)
        return;
    platform::RegDeleteValue(key, valueName.c_str());
    platform::RegCloseKey(key);
}

// On failure *value is left as it was, so a caller can put its default there first. Any number
// other than 0 reads as true.
bool VivraAppBase::RegistryReadBool(const std::string& name, bool* value)
{
    int32_t number = 0;
    if (!RegistryReadInteger(name, &number))
        return false;
    *value = number != 0;
    return true;
}

bool VivraAppBase::RegistryReadInteger(const std::string& name, int32_t* value)
{
    DWORD type = 0;
    uint8_t bytes[4] = {};
    DWORD length = sizeof bytes;
    // A value of another type or size counts as not found and leaves *value alone. The bytes are
    // joined lowest first, whatever the machine's own order: 2C 01 00 00 gives 0x12C, which is
    // 300.
    if (!RegistryRead(name, &type, bytes, &length, platform::HKEY_CURRENT_USER) || type != platform::REG_DWORD ||
        length != 4)
        return false;
    *value = int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                     uint32_t(bytes[3]) << 24);
    return true;
}

bool VivraAppBase::RegistryWriteBoolean(const std::string& name, bool value)
{
    // Stored as a four-byte number, the form that RegistryReadInteger, and through it
    // RegistryReadBool, accepts.
    const uint8_t bytes[4] = {uint8_t(value ? 1 : 0), 0, 0, 0};
    return RegistryWrite(name, platform::REG_DWORD, bytes, 4);
}

bool VivraAppBase::RegistryWriteString(const std::string& name, const std::string& text)
{
    return RegistryWrite(name, platform::REG_SZ, reinterpret_cast<const uint8_t*>(text.data()), DWORD(text.size()));
}

// Settings -------------------------------------------------------------------------------

namespace {

// The store is a file anything can edit: every value read back is brought
// into the range its writer stores.

// SaveSettings stores a volume of 0.0 to 1.0 as 0 to 100.
double StoredVolume(int32_t value) { return std::clamp(value, 0, 100) * 0.01; }

// SaveSettings stores 1 for a manual mute, else 0; a stored mute counts as one.
int32_t StoredMuteCount(int32_t value) { return value > 0 ? 1 : 0; }

// A stored window position is put onto the desktop (its work area, else the
// screen); -1 stays, since it means "no position yet". Without a known
// desktop it is held to the 16-bit range of window coordinates, so that no
// sum with a window size can overflow.
struct PositionRange {
    // All four bounds are inclusive: right and bottom are the last coordinates a position may
    // have.
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

PositionRange DesktopRange()
{
    platform::RECT work{};
    // An empty or inverted rectangle is treated like a failed call. It would give a low bound
    // above the high one, for which std::clamp is undefined.
    if (!platform::GetWorkArea(&work) || work.right <= work.left || work.bottom <= work.top)
        work = {0, 0, platform::GetSystemMetrics(platform::SM_CXSCREEN),
                platform::GetSystemMetrics(platform::SM_CYSCREEN)};
    if (work.right <= work.left || work.bottom <= work.top)
        return {-32768, -32768, 32767, 32767};
    // The rectangle's right and bottom lie just outside it, so a work area from 0 to 1920 allows
    // positions 0 to 1919.
    return {work.left, work.top, work.right - 1, work.bottom - 1};
}

int32_t StoredPosition(int32_t value, int32_t low, int32_t high)
{
    // With bounds 0 and 1919, 2500 becomes 1919 and -40 becomes 0, while -1 passes through
    // unchanged.
    return value == -1 ? value : std::clamp(value, low, high);
}

bool WriteInteger(VivraAppBase& app, const std::string& name, int32_t value)
{
    // Split as unsigned, lowest byte first, to match RegistryReadInteger: -1 is stored as FF FF FF
    // FF and reads back as -1.
    const uint32_t bits = uint32_t(value);
    const uint8_t bytes[4] = {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
    return app.RegistryWrite(name, platform::REG_DWORD, bytes, 4);
}

} // namespace

void VivraAppBase::LoadSettings()
{
    saveSettingsAtExit = true;
    registryKey = nelvo::narrow(GetString("RegistryKey", nelvo::widen(registryKey)));
    // With no key the members keep the values they already have, and the run is not marked as in
    // progress.
    if (registryKey.empty())
        return;

    // Each member is assigned only after its read succeeds, so a missing value leaves the current
    // setting in place. The order of the reads matters too: a record does not name its value, so
    // playback pairs reads with records by sequence alone, and moving, adding or removing a read
    // puts existing recordings out of step.
    int32_t value = 0;
    if (RegistryReadInteger("MusicVolume", &value))
        musicVolume = StoredVolume(value);
    if (RegistryReadInteger("SfxVolume", &value))
        soundVolume = StoredVolume(value);
    if (RegistryReadInteger("Muted", &value))
        muteCount = StoredMuteCount(value);
    // The stored sense is the reverse of the member's: 0 is windowed, anything else full screen.
    if (RegistryReadInteger("ScreenMode", &value))
        windowed = value == 0;
    const PositionRange desktop = DesktopRange();
    if (RegistryReadInteger("PreferredX", &value))
        preferredX = StoredPosition(value, desktop.left, desktop.right);
    if (RegistryReadInteger("PreferredY", &value))
        preferredY = StoredPosition(value, desktop.top, desktop.bottom);
    if (RegistryReadInteger("CustomCursors", &value)) {
        customCursors = value != 0;
        RefreshCursor();
    }
    if (RegistryReadInteger("WaitForVSync", &value))
        waitForVSync = value != 0;
    // A 1 left behind says the last run did not end normally; nothing acts
    // on it yet.
    RegistryReadInteger("InProgress", &value);
    // Before the command line is known, a run that will play a demo (and so
    // must leave the registry alone) cannot be told apart: Initialize marks
    // the run once it has read the command line.
    if (!commandLineRead)
        m_markInProgressAfterCommandLine = true;
    else if (!screenSaverMode)
        WriteInteger(*this, "InProgress", 1);
}

void VivraAppBase::MarkRunInProgress()
{
    // Does its work at most once per request from LoadSettings. The request is cleared before the
    // tests below, so a run that is skipped here is not marked by a later call either.
    if (!m_markInProgressAfterCommandLine)
        return;
    m_markInProgressAfterCommandLine = false;
    // The empty key is tested here because RegistryWriteLive, unlike RegistryWrite, does not test
    // it.
    if (screenSaverMode || playingDemo || registryKey.empty())
        return;
    // Not part of a recording: the playing run never makes this write.
    const uint8_t one[4] = {1, 0, 0, 0};
    RegistryWriteLive("InProgress", platform::REG_DWORD, one, 4);
}

// Writes the values that LoadSettings reads, in the same encodings. Results are ignored, so one
// failed write does not stop the rest. Since the writes pass through RegistryWrite, a playing demo
// leaves the store unchanged, and their order is part of a recording just as the order of the
// reads is.
void VivraAppBase::SaveSettings()
{
    WriteInteger(*this, "MusicVolume", int32_t(musicVolume * 100));
    WriteInteger(*this, "SfxVolume", int32_t(soundVolume * 100));
    // Automatic mutes are taken out, so that one still in force at exit does not become the
    // player's setting: 2 mutes of which 2 are automatic store 0, and 2 of which 1 is automatic
    // store 1.
    WriteInteger(*this, "Muted", muteCount - automaticMuteCount > 0 ? 1 : 0);
    WriteInteger(*this, "ScreenMode", windowed ? 0 : 1);
    WriteInteger(*this, "PreferredX", preferredX);
    WriteInteger(*this, "PreferredY", preferredY);
    WriteInteger(*this, "CustomCursors", customCursors ? 1 : 0);
    WriteInteger(*this, "InProgress", 0);
    WriteInteger(*this, "WaitForVSync", waitForVSync ? 1 : 0);
}

// The argument is ignored: the version is a constant fixed when the program is built.
std::string VivraAppBase::ReadProductVersion(const std::string&) { return BRANNOC_PRODUCT_VERSION; }

// The command line ---------------------------------------------------------------------------

void VivraAppBase::ReadCommandLine()
{
    // Set before the early returns, so a command line without options counts as read too.
    // LoadSettings relies on this to decide whether it may mark the run itself.
    commandLineRead = true;
    const std::string text = platform::GetCommandLine();
    size_t nameEnd = 0;
    // A quoted program name may contain spaces, so the search for the space that ends it starts at
    // the closing quote. An unquoted name ends at the first space. If the quote is never closed,
    // no options are read.
    if (!text.empty() && text[0] == '"') {
        nameEnd = text.find('"', 1);
        if (nameEnd == std::string::npos)
            return;
    }
    const size_t space = text.find(' ', nameEnd);
    if (space == std::string::npos)
        return;
    SplitCommandLine(text.substr(space + 1));
}

// Cuts the text into name and value pairs and applies each as soon as it ends. In -demofile="my
// run.dmo" -play, the equals sign switches from name to value, the quotes keep the space, and the
// closing quote applies -demofile. The space after it finds an empty name and does nothing, and
// the end of the text applies -play.
void VivraAppBase::SplitCommandLine(const std::string& options)
{
    std::string name;
    std::string value;
    bool inValue = false;
    bool inQuotes = false;
    // The empty-name test makes an extra call harmless, which covers repeated spaces, a space
    // after a closing quote and the call after the loop.
    const auto finish = [&] {
        if (!name.empty())
            ApplyCommandLineOption(name, value);
        name.clear();
        value.clear();
        inValue = false;
    };
    for (const char c : options) {
        if (c == '"') {
            inQuotes = !inQuotes;
            if (!inQuotes)
                finish();
        } else if (c == ' ' && !inQuotes) {
            finish();
        } else if (c == '=') {
            inValue = true;
        } else {
            (inValue ? value : name) += c;
        }
    }
    finish();
}

bool VivraAppBase::ApplyCommandLineOption(const std::string& name, const std::string& value)
{
    const auto inWritableFolder = [](const std::string& file) {
        return IsAbsolutePath(file) ? file : WritableFolder() + file;
    };
    // Playing and recording exclude each other, so each option that sets one clears the other, and
    // the last one given wins.
    if (name == "-play") {
        playingDemo = true;
        recordingDemo = false;
    } else if (name == "-record") {
        recordingDemo = true;
        playingDemo = false;
    } else if (name == "-recnum") {
        // A missing or unreadable value gives 0 and so falls back to keeping 5.
        int32_t keep = IntegerValue(value);
        if (keep < 1)
            keep = 5;
        // With demos 3 to 7 present and 5 to keep, the scan deletes 3 and returns 7. The new
        // recording becomes 8 and five files remain. NumberedName accepts numbers below INT_MAX,
        // so adding 1 cannot overflow.
        const int32_t highest = ScanNumberedDemos(WritableFolder(), demoPrefix, keep, true);
        demoFileName = inWritableFolder(demoPrefix + FormatText("%d.dmo", int(highest + 1)));
        recordingDemo = true;
        playingDemo = false;
    } else if (name == "-playnum") {
        // Counts back from the newest, starting at 1: with 7 as the highest number, 3 plays demo
        // 5, while 1 or no value plays demo 7.
        int32_t back = IntegerValue(value);
        back = back > 1 ? back - 1 : 0;
        const int32_t highest = ScanNumberedDemos(WritableFolder(), demoPrefix, 0, false);
        demoFileName = inWritableFolder(demoPrefix + FormatText("%d.dmo", int(int64_t(highest) - back)));
        recordingDemo = false;
        playingDemo = true;
    } else if (name == "-demofile") {
        // Sets the name alone; whether that file is played or recorded depends on the other
        // options.
        demoFileName = inWritableFolder(value);
    } else if (name == "-crash") {
        crashTestRequested = true;
    } else if (name == "-screensaver") {
        screenSaverMode = true;
    } else if (name == "-changedir") {
        programFolder = value;
    } else {
        ShowFatalW(GetString("INVALID_COMMANDLINE_PARAM", u"Invalid command line parameter: ") + nelvo::widen(name));
        ExitWithCode(0);
    }
    return true;
}

// Returns the highest demo number in the folder, or 0 if there is none or the folder cannot be
// opened, so numbering starts at 1. With deleteOldest it also removes at most one file, making
// room for the recording about to be made.
int32_t VivraAppBase::ScanNumberedDemos(const std::string& folder, const std::string& prefix, int32_t keep,
                                        bool deleteOldest)
{
    // The set keeps the numbers sorted, whatever order the directory lists them in: the first is
    // the oldest demo, the last the newest.
    std::set<int32_t> numbers;
    // opendir needs a name for the current directory; the path for unlink is built from folder
    // itself, where an empty one already means that.
    const std::string where = folder.empty() ? std::string(".") : folder;
    if (DIR* dir = opendir(where.c_str())) {
        while (dirent* entry = readdir(dir)) {
            int32_t number = 0;
            if (NumberedName(entry->d_name, prefix, ".dmo", &number))
                numbers.insert(number);
        }
        closedir(dir);
    }
    // Reaching the limit is enough, since one more file is about to be added. The empty test
    // guards the use of begin() below when keep is 0 or less.
    if (deleteOldest && !numbers.empty() && int64_t(numbers.size()) >= keep) {
        std::string oldest = folder;
        if (!oldest.empty() && oldest.back() != '/')
            oldest += '/';
        oldest += prefix + FormatText("%d.dmo", int(*numbers.begin()));
        unlink(oldest.c_str());
    }
    // The set still holds the number of a demo just deleted. When the only demo, 7, is removed
    // with 1 to keep, the result is still 7 and the next recording is 8, not 1.
    return numbers.empty() ? 0 : *numbers.rbegin();
}

} // namespace Vivra
