#pragma once
// The JPEG-2000 codec library ("j2k-codec.dll"), stood in by OpenJPEG and
// served through the module table (platform/module.h). Callers look its
// functions up by name and cast them to the types below:
//
//   "_J2K_getVersion@0"                 J2kGetVersion
//   "_J2K_OpenCustom@8"                 J2kOpenCustom
//   "_J2K_OpenFile@4"                   J2kOpenFile
//   "_J2K_Close@4"                      J2kClose
//   "_J2K_GetInfo@16"                   J2kGetInfo
//   "_J2K_GetResolutionDimensions@16"   J2kGetResolutionDimensions
//   "_J2K_Decode@20"                    J2kDecode
//   "_J2K_getLastError@0"               J2kGetLastError
//   "_J2K_getErrorStr@4"                J2kGetErrorStr
//
// An image is an opaque handle. Calls that can fail answer an error code
// (0 for success) and keep it as the calling thread's last error.
#include "platform/module.h"

namespace platform {

// The stream a custom image reads: seek to an offset from the start (0 on
// success), read up to count bytes (the count read, 0 at the end), close.
struct J2kStreamCallbacks {
    int (*seek)(void* stream, long offset);
    int (*read)(void* buffer, int count, void* stream);
    void (*close)(void* stream);
};

enum J2kError : int {
    J2K_OK = 0,
    J2K_ERR_ARGUMENT = 1,       // a null or invalid argument
    J2K_ERR_FORMAT = 2,         // not a JPEG-2000 file, or a damaged one
    J2K_ERR_UNSUPPORTED = 3,    // a picture the codec does not convert
    J2K_ERR_OPTIONS = 4,        // options other than "bpp=4,rl=0"
    J2K_ERR_BUFFER = 5,         // the output buffer is too small
    J2K_ERR_DECODE = 6,         // the data could not be decoded
    J2K_ERR_RESOLUTION = 7,     // no such resolution level
};

// 0x120000 and above: the calls and options below.
using J2kGetVersion = int (*)();
// The image on a caller's stream (JP2 file or raw codestream, told apart by
// its signature), or null. The stream stays the caller's.
using J2kOpenCustom = void* (*)(void* stream, J2kStreamCallbacks* callbacks);
using J2kOpenFile = void* (*)(const char* fileName);
using J2kClose = void (*)(void* image);
using J2kGetInfo = int (*)(void* image, int* width, int* height, int* components);
using J2kGetResolutionDimensions = int (*)(void* image, int level, int* width, int* height);
// Decodes the whole image at full resolution into *buffer (*size bytes,
// rows *pitch bytes apart), 4 bytes per pixel in blue, green, red, alpha
// order, with options "bpp=4,rl=0". Grey, RGB and RGBA images of any
// precision are scaled to 8 bits; alpha is 255 without an alpha component.
using J2kDecode = int (*)(void* image, unsigned char** buffer, int* size, const char* options, int* pitch);
using J2kGetLastError = int (*)();
using J2kGetErrorStr = const char* (*)(int error);

// The stand-in's table, for the built-in module list.
ModuleExports J2kCodecExports();

} // namespace platform
