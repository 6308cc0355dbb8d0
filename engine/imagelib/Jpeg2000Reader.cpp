// JPEG-2000 files through the codec module ("j2k-codec.dll"), whose
// functions are looked up by name on the first JPEG-2000 load.
#include "engine/imagelib/ImageFile.h"

#include "platform/j2k_codec.h"
#include "platform/module.h"

#include <mutex>

namespace ImageLib {

namespace {

struct CodecFunctions {
    platform::J2kGetVersion getVersion;
    platform::J2kOpenCustom openCustom;
    platform::J2kOpenFile openFile;
    platform::J2kClose close;
    platform::J2kGetInfo getInfo;
    platform::J2kGetResolutionDimensions getResolutionDimensions;
    platform::J2kDecode decode;
    platform::J2kGetLastError getLastError;
    platform::J2kGetErrorStr getErrorStr;
};

// The codec's state. One lock covers it and every use of the codec, so the
// module is never freed (at termination) while the loading thread decodes.
struct CodecState {
    std::mutex mutex;
    platform::Module* module = nullptr;
    bool looked = false;
    bool off = false;  // found unusable: off for the rest of the run
    CodecFunctions functions{};
};

CodecState& Codec()
{
    static CodecState state;
    return state;
}

void FreeLocked(CodecState& codec)
{
    platform::FreeModule(codec.module);
    codec.module = nullptr;
    codec.looked = false;
}

template <typename F>
bool Find(platform::Module* module, const char* name, F& function)
{
    function = reinterpret_cast<F>(platform::FindModuleFunction(module, name));
    return function != nullptr;
}

// Looks the functions up on first use; an incomplete or old codec is freed
// and stays off.
bool LookUpLocked(CodecState& codec)
{
    if (codec.looked)
        return true;
    CodecFunctions& f = codec.functions;
    platform::Module* m = codec.module;
    const bool found = Find(m, "_J2K_getVersion@0", f.getVersion) && Find(m, "_J2K_OpenCustom@8", f.openCustom) &&
                       Find(m, "_J2K_OpenFile@4", f.openFile) && Find(m, "_J2K_Close@4", f.close) &&
                       Find(m, "_J2K_GetInfo@16", f.getInfo) &&
                       Find(m, "_J2K_GetResolutionDimensions@16", f.getResolutionDimensions) &&
                       Find(m, "_J2K_Decode@20", f.decode) && Find(m, "_J2K_getLastError@0", f.getLastError) &&
                       Find(m, "_J2K_getErrorStr@4", f.getErrorStr);
    if (!found || f.getVersion() < 0x120000) {
        FreeLocked(codec);
        codec.off = true;
        return false;
    }
    codec.looked = true;
    return true;
}

int SeekFile(void* file, long offset)
{
    return Vivra::PakSeek(static_cast<PakFile*>(file), offset, SEEK_SET);
}

int ReadFile(void* buffer, int count, void* file)
{
    if (count <= 0)
        return 0;
    return Vivra::PakRead(buffer, 1, size_t(count), static_cast<PakFile*>(file));
}

void CloseNothing(void*) {}

} // namespace

void LoadJpeg2000Codec()
{
    CodecState& codec = Codec();
    std::lock_guard<std::mutex> lock(codec.mutex);
    if (!codec.module && !codec.off)
        codec.module = platform::LoadModule("j2k-codec.dll");
}

void FreeJpeg2000Codec()
{
    CodecState& codec = Codec();
    std::lock_guard<std::mutex> lock(codec.mutex);
    FreeLocked(codec);
}

void ResetJpeg2000CodecForTesting()
{
    CodecState& codec = Codec();
    std::lock_guard<std::mutex> lock(codec.mutex);
    FreeLocked(codec);
    codec.off = false;
}

Image* ReadJpeg2000Image(const std::string& fileName)
{
    CodecState& codec = Codec();
    std::lock_guard<std::mutex> lock(codec.mutex);
    if (!codec.module || !LookUpLocked(codec))
        return nullptr;
    const CodecFunctions& f = codec.functions;

    PakFileHandle file(fileName);
    if (!file)
        return nullptr;
    platform::J2kStreamCallbacks callbacks{&SeekFile, &ReadFile, &CloseNothing};
    void* picture = f.openCustom(file.get(), &callbacks);
    if (!picture)
        return nullptr;
    std::unique_ptr<Image> image;
    int width = 0, height = 0, components = 0;
    if (f.getInfo(picture, &width, &height, &components) == 0 &&
        f.getResolutionDimensions(picture, 0, &width, &height) == 0 && (image = NewPicture(width, height))) {
        unsigned char* buffer = reinterpret_cast<unsigned char*>(image->bits.get());
        int pitch = width * 4;
        int size = pitch * height;
        if (f.decode(picture, &buffer, &size, "bpp=4,rl=0", &pitch) != 0)
            image.reset();
    }
    f.close(picture);
    if (!image)
        return nullptr;
    // The codec wrote blue, green, red, alpha bytes; JPEG-2000 pictures are
    // always opaque.
    const size_t count = image->PixelCount();
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(image->bits.get());
    for (size_t i = 0; i < count; ++i, bytes += 4)
        image->bits[i] = 0xFF000000 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[1]) << 8 | bytes[0];
    return image.release();
}

} // namespace ImageLib
