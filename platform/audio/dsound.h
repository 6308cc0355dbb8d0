#pragma once
// The DirectSound stand-in: a device and its buffers over the software mixer
// (platform/audio/mixer.h), reached by name through the module table as
// "DirectSoundCreate" in "dsound.dll".
//
// What the calls do here:
// - DirectSoundCreate succeeds whenever the mixer exists: it asks the current
//   mixer for its device, and a machine without one plays into nothing.
// - A static buffer holds 1 or 2 channels of 8-bit (unsigned) or 16-bit
//   (signed) PCM at 1,000 to 192,000 samples per second; any other format
//   answers DSERR_BADFORMAT. Its size is 4 to 0x0FFFFFFF bytes. Each buffer,
//   and each duplicate, is one mixer voice; a duplicate shares the PCM bytes
//   and has its own position, volume and pan.
// - Volume is in hundredths of a decibel (-10000 to 0), pan from -10000
//   (left) to 10000 (right); outside those ranges DSERR_INVALIDPARAM, and the
//   old value stays. The gains are the mixer's LevelsToGains.
// - The primary buffer takes any valid format (with the priority level) and
//   reports it back; the mixer's output stays 44,100 Hz stereo 16-bit.
// - Lock hands out the buffer's own bytes (no second part); a voice reads
//   them as it plays, so callers fill a buffer before playing it.
#include "platform/hresult.h"
#include "platform/module.h"
#include "platform/win32.h"

namespace platform {

typedef std::uint32_t ULONG;

#pragma pack(push, 2)
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18, "WAVEFORMATEX is 18 bytes");

constexpr WORD WAVE_FORMAT_PCM = 1;

struct DSBUFFERDESC {
    DWORD dwSize;  // sizeof(DSBUFFERDESC)
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    WAVEFORMATEX* lpwfxFormat;
};

constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x00000001;
constexpr DWORD DSBCAPS_STATIC = 0x00000002;
constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x00000008;
constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x00000020;
constexpr DWORD DSBCAPS_CTRLPAN = 0x00000040;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x00000080;
constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x00008000;

constexpr DWORD DSSCL_NORMAL = 1;
constexpr DWORD DSSCL_PRIORITY = 2;

constexpr DWORD DSBPLAY_LOOPING = 1;
constexpr DWORD DSBSTATUS_PLAYING = 1;
constexpr DWORD DSBSTATUS_LOOPING = 4;

constexpr LONG DSBVOLUME_MIN = -10000;
constexpr LONG DSBVOLUME_MAX = 0;
constexpr LONG DSBPAN_LEFT = -10000;
constexpr LONG DSBPAN_RIGHT = 10000;
constexpr DWORD DSBSIZE_MIN = 4;
constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

// Counted objects: the last Release deletes them.
class IDirectSoundBuffer {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // With a null format only *written (the size needed) is filled.
    virtual HRESULT GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written) = 0;
    virtual HRESULT SetFormat(const WAVEFORMATEX* format) = 0;
    virtual HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
                         DWORD flags) = 0;
    virtual HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) = 0;
    virtual HRESULT SetVolume(LONG volume) = 0;
    virtual HRESULT GetVolume(LONG* volume) = 0;
    virtual HRESULT SetPan(LONG pan) = 0;
    virtual HRESULT GetPan(LONG* pan) = 0;
    virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
    virtual HRESULT Stop() = 0;
    // A byte offset into the buffer.
    virtual HRESULT SetCurrentPosition(DWORD position) = 0;
    virtual HRESULT GetStatus(DWORD* status) = 0;

protected:
    virtual ~IDirectSoundBuffer() = default;
};

class IDirectSound {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // DSSCL_NORMAL or DSSCL_PRIORITY (the exclusive levels are refused) for a
    // window; a null window is DSERR_INVALIDPARAM.
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
    virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* description, IDirectSoundBuffer** buffer,
                                      void* outer) = 0;
    virtual HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** duplicate) = 0;

protected:
    virtual ~IDirectSound() = default;
};

HRESULT DirectSoundCreate(const GUID* device, IDirectSound** sound, void* outer);
using DirectSoundCreateFunction = HRESULT (*)(const GUID* device, IDirectSound** sound, void* outer);

// The table under "dsound.dll".
ModuleExports DSoundExports();

} // namespace platform
