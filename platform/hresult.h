/*
 * Packs severity, facility and code into one signed word, so that a failure is a negative number
 * and one sign test tells it from success. The macro list is the single source of the failure
 * names: expanded here it declares a constant for each entry, and other code can expand it again
 * with an X of its own to get the same names and values. The word type, the packing function and
 * the two tests are global, while the constants live in platform.
 */
#pragma once
// The result code of the display, 3D device and sound stand-ins: a signed
// 32-bit word whose bit 31 marks a failure, the bits above 15 name the facility
// and the low 16 bits the code.
#include <cstdint>

// The sign tests below need a signed type of exactly 32 bits: in a wider one 0x80004005 would be a
// large positive number and count as success.
typedef std::int32_t HRESULT;

// Builds a result code from its three fields.
constexpr HRESULT MakeHResult(unsigned severity, unsigned facility, unsigned code)
{
    // The fields are packed in unsigned arithmetic, and the cast keeps the bit pattern, so a set
    // bit 31 makes the result negative. Each field is masked first: an oversized argument loses
    // its upper bits instead of spilling into its neighbour. MakeHResult(1, 7, 0x57) gives
    // 0x80000000 | 0x00070000 | 0x57 = 0x80070057.
    return static_cast<HRESULT>(((severity & 1u) << 31) | ((facility & 0x7FFFu) << 16) | (code & 0xFFFFu));
}

// True for S_FALSE and every other value from 0 up, so this is a wider test than result == S_OK.
constexpr bool Succeeded(HRESULT result) { return result >= 0; }
constexpr bool Failed(HRESULT result) { return result < 0; }

namespace platform {

// Failure codes of the display and 3D device (facility 0x876) and of the sound
// device (facility 0x878).
constexpr HRESULT MakeDisplayFailure(unsigned code) { return MakeHResult(1, 0x876, code); }
// MakeSoundFailure(150) is 0x88780096. Not every DSERR name is built here: some repeat an E_ value
// and DSERR_NOAGGREGATION has facility 4, so the facility field alone does not tell that a code
// came from the sound device.
constexpr HRESULT MakeSoundFailure(unsigned code) { return MakeHResult(1, 0x878, code); }

// Success
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
// The display, 3D and sound names for success equal S_OK, so a result can pass between the
// interfaces without translation.
constexpr HRESULT DD_OK = 0;
constexpr HRESULT D3D_OK = 0;
constexpr HRESULT DS_OK = 0;

// The failure codes that the stand-ins return, as X(name, value). Several
// names share one generic value (E_NOTIMPL is also DDERR_UNSUPPORTED and
// DSERR_UNSUPPORTED); the error-name table reports one name for each value.
#define PLATFORM_HRESULT_FAILURES(X)                                         \
    X(E_NOTIMPL, MakeHResult(1, 0, 0x4001))                                  \
    X(E_NOINTERFACE, MakeHResult(1, 0, 0x4002))                              \
    X(E_FAIL, MakeHResult(1, 0, 0x4005))                                     \
    X(E_OUTOFMEMORY, MakeHResult(1, 7, 0x000E))                              \
    X(E_INVALIDARG, MakeHResult(1, 7, 0x0057))                               \
    X(DDERR_UNSUPPORTED, E_NOTIMPL)                                          \
    X(DDERR_GENERIC, E_FAIL)                                                 \
    X(DDERR_OUTOFMEMORY, E_OUTOFMEMORY)                                      \
    X(DDERR_INVALIDPARAMS, E_INVALIDARG)                                     \
    X(DDERR_NOTINITIALIZED, MakeHResult(1, 4, 0x01F0))                       \
    X(DDERR_ALREADYINITIALIZED, MakeDisplayFailure(5))                       \
    X(DDERR_CURRENTLYNOTAVAIL, MakeDisplayFailure(40))                       \
    X(DDERR_EXCEPTION, MakeDisplayFailure(55))                               \
    X(DDERR_INVALIDCAPS, MakeDisplayFailure(100))                            \
    X(DDERR_INVALIDMODE, MakeDisplayFailure(120))                            \
    X(DDERR_INVALIDOBJECT, MakeDisplayFailure(130))                          \
    X(DDERR_INVALIDPIXELFORMAT, MakeDisplayFailure(145))                     \
    X(DDERR_INVALIDRECT, MakeDisplayFailure(150))                            \
    X(DDERR_NOCOLORKEY, MakeDisplayFailure(215))                             \
    X(DDERR_NOEXCLUSIVEMODE, MakeDisplayFailure(225))                        \
    X(DDERR_NOFLIPHW, MakeDisplayFailure(230))                               \
    X(DDERR_NOTFOUND, MakeDisplayFailure(255))                               \
    X(DDERR_OUTOFVIDEOMEMORY, MakeDisplayFailure(380))                       \
    X(DDERR_SURFACEBUSY, MakeDisplayFailure(430))                            \
    X(DDERR_CANTLOCKSURFACE, MakeDisplayFailure(435))                        \
    X(DDERR_SURFACELOST, MakeDisplayFailure(450))                            \
    X(DDERR_TOOBIGSIZE, MakeDisplayFailure(480))                             \
    X(DDERR_UNSUPPORTEDFORMAT, MakeDisplayFailure(510))                      \
    X(DDERR_VERTICALBLANKINPROGRESS, MakeDisplayFailure(537))                \
    X(DDERR_WASSTILLDRAWING, MakeDisplayFailure(540))                        \
    X(DDERR_NOHWND, MakeDisplayFailure(569))                                 \
    X(DDERR_EXCLUSIVEMODEALREADYSET, MakeDisplayFailure(581))                \
    X(DDERR_NOTFLIPPABLE, MakeDisplayFailure(582))                           \
    X(DDERR_NOTLOCKED, MakeDisplayFailure(584))                              \
    X(DDERR_WRONGMODE, MakeDisplayFailure(587))                              \
    X(DDERR_UNSUPPORTEDMODE, MakeDisplayFailure(590))                        \
    X(DDERR_NOTLOADED, MakeDisplayFailure(601))                              \
    X(D3DERR_INITFAILED, MakeDisplayFailure(706))                            \
    X(D3DERR_TEXTURE_CREATE_FAILED, MakeDisplayFailure(721))                 \
    X(D3DERR_INVALIDPRIMITIVETYPE, MakeDisplayFailure(736))                  \
    X(D3DERR_INVALIDVERTEXTYPE, MakeDisplayFailure(737))                     \
    X(D3DERR_TEXTURE_BADSIZE, MakeDisplayFailure(738))                       \
    X(D3DERR_SCENE_IN_SCENE, MakeDisplayFailure(760))                        \
    X(D3DERR_SCENE_NOT_IN_SCENE, MakeDisplayFailure(761))                    \
    X(D3DERR_SCENE_BEGIN_FAILED, MakeDisplayFailure(762))                    \
    X(D3DERR_SCENE_END_FAILED, MakeDisplayFailure(763))                      \
    X(D3DERR_INVALIDVERTEXFORMAT, MakeDisplayFailure(2048))                  \
    X(D3DERR_WRONGTEXTUREFORMAT, MakeDisplayFailure(2072))                   \
    X(D3DERR_UNSUPPORTEDCOLOROPERATION, MakeDisplayFailure(2073))            \
    X(D3DERR_UNSUPPORTEDTEXTUREFILTER, MakeDisplayFailure(2082))             \
    X(D3DERR_TOOMANYOPERATIONS, MakeDisplayFailure(2077))                    \
    X(DSERR_ALLOCATED, MakeSoundFailure(10))                                 \
    X(DSERR_CONTROLUNAVAIL, MakeSoundFailure(30))                            \
    X(DSERR_INVALIDPARAM, E_INVALIDARG)                                      \
    X(DSERR_INVALIDCALL, MakeSoundFailure(50))                               \
    X(DSERR_GENERIC, E_FAIL)                                                 \
    X(DSERR_PRIOLEVELNEEDED, MakeSoundFailure(70))                           \
    X(DSERR_OUTOFMEMORY, E_OUTOFMEMORY)                                      \
    X(DSERR_BADFORMAT, MakeSoundFailure(100))                                \
    X(DSERR_UNSUPPORTED, E_NOTIMPL)                                          \
    X(DSERR_NODRIVER, MakeSoundFailure(120))                                 \
    X(DSERR_ALREADYINITIALIZED, MakeSoundFailure(130))                       \
    X(DSERR_NOAGGREGATION, MakeHResult(1, 4, 0x0110))                        \
    X(DSERR_BUFFERLOST, MakeSoundFailure(150))                               \
    X(DSERR_OTHERAPPHASPRIO, MakeSoundFailure(160))                          \
    X(DSERR_UNINITIALIZED, MakeSoundFailure(170))                            \
    X(DSERR_NOINTERFACE, E_NOINTERFACE)

// A constexpr at namespace scope has internal linkage, so several source files can include this
// header without duplicate symbols. The semicolon belongs to the macro because the list puts
// nothing between its entries.
#define PLATFORM_DECLARE_HRESULT(name, value) constexpr HRESULT name = value;
// An entry may use a name declared by an earlier one, as DDERR_GENERIC uses E_FAIL, so an alias
// must stay below the name it repeats. Aliases are equal numbers: a switch with both of these as
// case labels does not compile.
PLATFORM_HRESULT_FAILURES(PLATFORM_DECLARE_HRESULT)
#undef PLATFORM_DECLARE_HRESULT

} // namespace platform
