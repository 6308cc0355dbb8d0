// The JPEG-2000 codec module: its stand-in's calls, the codec turned off for
// the run when it proves unusable, the application loading and freeing it,
// and every format read from a pak archive built by mkpak.
#include "engine/imagelib/ImageLib.h"
#include "engine/pak/pak.h"
#include "image_fixture_set.h"
#include "platform/j2k_codec.h"
#include "platform/module.h"
#include "support/files.h"
#include "support/memory_pak_layer.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace jpeg2000_test {

namespace {

using ImageLib::Image;
using testing_support::TempDir;

// Declared first in a test and so destroyed last, after an application or a module table of that
// test is gone. It loads nothing itself, because these tests decide when loading happens.
class CodecReset {
public:
    ~CodecReset() { ImageLib::ResetJpeg2000CodecForTesting(); }
};

std::vector<uint8_t> Samples(int width, int height, int components)
{
    std::vector<uint8_t> out;
    // The byte wraps at 256: the samples run 11, 48, 85 and so on, and 270 becomes 14. As 37 is
    // odd, 256 samples pass before a value returns, so swapped channels or pixels show up.
    for (int i = 0; i < width * height * components; ++i)
        out.push_back(uint8_t(i * 37 + 11));
    return out;
}

std::unique_ptr<Image> ReadJ2k(const std::string& bytes)
{
    testing_support::MemoryPakLayer layer;
    layer.Add("p.j2k", bytes);
    testing_support::ScopedPakLayer scoped(layer);
    // Calls the JPEG-2000 reader directly, so a null result does not depend on the choice of
    // decoder by name.
    return std::unique_ptr<Image>(ImageLib::ReadJpeg2000Image("p.j2k"));
}

int OldVersion()
{
    return 0x110000;
}

platform::ModuleExports Without(const char* name)
{
    platform::ModuleExports exports = platform::J2kCodecExports();
    for (auto it = exports.begin(); it != exports.end(); ++it)
        if (it->name == name) {
            // Erasing invalidates the iterator, so the loop has to be left at once. A name that
            // isn't in the table leaves it complete.
            exports.erase(it);
            break;
        }
    return exports;
}

TEST(Jpeg2000Codec, UnusableCodecTurnsJpeg2000OffForTheRun)
{
    const std::string file = testing_support::j2k_file(3, 2, 3, Samples(3, 2, 3), false);
    platform::ModuleExports old = platform::J2kCodecExports();
    old[0] = platform::Export("_J2K_getVersion@0", &OldVersion);
    ASSERT_EQ(old[0].name, "_J2K_getVersion@0");
    // Four ways to be unusable: no functions at all, no decode function, no error text function,
    // and a complete table with too old a version.
    const std::vector<platform::ModuleExports> unusable = {
        {}, Without("_J2K_Decode@20"), Without("_J2K_getErrorStr@4"), old};
    for (const platform::ModuleExports& exports : unusable) {
        // Reset at the end of each round. Otherwise the first table would leave the codec off, and
        // the later ones would pass without having been tried.
        CodecReset reset;
        {
            // The faulty table is in force only inside this block, so the load after it meets the
            // real codec again.
            platform::ScopedModule table("j2k-codec.dll", exports);
            ImageLib::LoadJpeg2000Codec();
            EXPECT_EQ(ReadJ2k(file), nullptr);
        }
        // The real codec is back, but loading stays off.
        ImageLib::LoadJpeg2000Codec();
        EXPECT_EQ(ReadJ2k(file), nullptr);
    }
    CodecReset reset;
    EXPECT_EQ(ReadJ2k(file), nullptr);  // never loaded
    // After the reset a normal load works, which shows that the nulls above came from the codec's
    // state and not from the file.
    ImageLib::LoadJpeg2000Codec();
    EXPECT_NE(ReadJ2k(file), nullptr);
    ImageLib::FreeJpeg2000Codec();
    EXPECT_EQ(ReadJ2k(file), nullptr);
    {
        // Here the module itself is absent, where the loop's first case had one without functions.
        // The name is also spelt in another letter case than in the loop.
        platform::ScopedModule missing("J2K-Codec.DLL", std::nullopt);
        ImageLib::LoadJpeg2000Codec();
        EXPECT_EQ(ReadJ2k(file), nullptr);
    }
}

TEST(Jpeg2000Codec, GreyAndSubsampledPictures)
{
    CodecReset reset;
    ImageLib::LoadJpeg2000Codec();
    std::unique_ptr<Image> grey = ReadJ2k(testing_support::j2k_file(4, 3, 1, Samples(4, 3, 1), true));
    ASSERT_NE(grey, nullptr);
    const std::vector<uint8_t> samples = Samples(4, 3, 1);
    // A single grey sample fills all three channels: the first, 11, gives 0xFF0B0B0B and the
    // second, 48, gives 0xFF303030.
    for (size_t i = 0; i < grey->PixelCount(); ++i)
        EXPECT_EQ(grey->bits[i], 0xFF000000 | uint32_t(samples[i]) * 0x010101) << i;
    EXPECT_EQ(ReadJ2k(testing_support::j2k_file(4, 4, 3, Samples(4, 4, 3), false, 2)), nullptr);
}

// The stand-in called through the module table, as the engine does.
struct Stream {
    std::string bytes;
    // Never past bytes.size(): SeekStream refuses such offsets and ReadStream advances by no more
    // than what is left. The subtraction in ReadStream relies on this.
    size_t at = 0;
};

int SeekStream(void* stream, long offset)
{
    auto* s = static_cast<Stream*>(stream);
    // An offset equal to the size is accepted: it is the end of the stream, where a read gives 0
    // bytes.
    if (offset < 0 || size_t(offset) > s->bytes.size())
        return -1;
    s->at = size_t(offset);
    return 0;
}

int ReadStream(void* buffer, int count, void* stream)
{
    auto* s = static_cast<Stream*>(stream);
    const size_t n = std::min(size_t(count), s->bytes.size() - s->at);
    std::memcpy(buffer, s->bytes.data() + s->at, n);
    s->at += n;
    return int(n);
}

// Nothing to release, as the streams are local variables of the test.
void CloseStream(void*) {}

template <typename F>
F Lookup(platform::Module* module, const char* name)
{
    auto function = reinterpret_cast<F>(platform::FindModuleFunction(module, name));
    // A function that returns a value cannot use ASSERT_NE, so a missing name is only recorded
    // here and a null pointer is returned.
    EXPECT_NE(function, nullptr) << name;
    return function;
}

TEST(Jpeg2000Codec, StandInReportsWhatItRefuses)
{
    // The functions looked up below belong to this module, so it is held until the test ends and
    // then freed by FreeModule.
    std::unique_ptr<platform::Module, void (*)(platform::Module*)> module(platform::LoadModule("C:\\Game\\J2K-Codec.dll"),
                                                                          &platform::FreeModule);
    ASSERT_NE(module, nullptr);
    auto getVersion = Lookup<platform::J2kGetVersion>(module.get(), "_J2K_getVersion@0");
    auto openCustom = Lookup<platform::J2kOpenCustom>(module.get(), "_J2K_OpenCustom@8");
    auto openFile = Lookup<platform::J2kOpenFile>(module.get(), "_J2K_OpenFile@4");
    auto close = Lookup<platform::J2kClose>(module.get(), "_J2K_Close@4");
    auto getInfo = Lookup<platform::J2kGetInfo>(module.get(), "_J2K_GetInfo@16");
    auto dimensions = Lookup<platform::J2kGetResolutionDimensions>(module.get(), "_J2K_GetResolutionDimensions@16");
    auto decode = Lookup<platform::J2kDecode>(module.get(), "_J2K_Decode@20");
    auto lastError = Lookup<platform::J2kGetLastError>(module.get(), "_J2K_getLastError@0");
    auto errorText = Lookup<platform::J2kGetErrorStr>(module.get(), "_J2K_getErrorStr@4");
    // Stops before the first call if a lookup failed, since one of the pointers would then be
    // null.
    ASSERT_FALSE(::testing::Test::HasFailure());
    EXPECT_GE(getVersion(), 0x120000);

    platform::J2kStreamCallbacks callbacks{&SeekStream, &ReadStream, &CloseStream};
    Stream notJ2k{"GIF89a and more bytes", 0};
    EXPECT_EQ(openCustom(&notJ2k, &callbacks), nullptr);
    EXPECT_EQ(lastError(), platform::J2K_ERR_FORMAT);

    // 17 × 9 with three resolution levels: level 1 is ceil(17/2) × ceil(9/2).
    Stream subsampled{testing_support::j2k_file(17, 9, 3, Samples(17, 9, 3), true, 2), 0};
    void* image = openCustom(&subsampled, &callbacks);
    ASSERT_NE(image, nullptr);
    int width = 0, height = 0, components = 0;
    EXPECT_EQ(getInfo(image, &width, &height, &components), 0);
    EXPECT_EQ(width, 17);
    EXPECT_EQ(height, 9);
    EXPECT_EQ(components, 3);
    EXPECT_EQ(dimensions(image, 1, &width, &height), 0);
    EXPECT_EQ(width, 9);
    EXPECT_EQ(height, 5);
    // Level 40 lies far beyond the three levels the picture has.
    EXPECT_EQ(dimensions(image, 40, &width, &height), platform::J2K_ERR_RESOLUTION);
    std::vector<unsigned char> pixels(17 * 9 * 4);
    unsigned char* buffer = pixels.data();
    int size = int(pixels.size()), pitch = 17 * 4;
    // A bad option is reported before the subsampling is: the same picture gives
    // J2K_ERR_UNSUPPORTED once bpp is 4.
    EXPECT_EQ(decode(image, &buffer, &size, "bpp=3,rl=0", &pitch), platform::J2K_ERR_OPTIONS);
    EXPECT_EQ(decode(image, &buffer, &size, "bpp=4,rl=0", &pitch), platform::J2K_ERR_UNSUPPORTED);
    EXPECT_EQ(lastError(), platform::J2K_ERR_UNSUPPORTED);
    EXPECT_NE(std::string(errorText(lastError())).find("subsampling"), std::string::npos);
    close(image);

    TempDir dir;
    testing_support::write_bytes(dir / "a.jp2", testing_support::j2k_file(2, 2, 3, Samples(2, 2, 3), true));
    image = openFile((dir / "a.jp2").c_str());
    ASSERT_NE(image, nullptr);
    // 15 bytes where 2 × 2 × 4 = 16 are needed. The buffer really holds 612, so only the stated
    // size is too small, and the same open picture decodes once it is corrected.
    size = 2 * 2 * 4 - 1;
    pitch = 8;
    EXPECT_EQ(decode(image, &buffer, &size, "bpp=4,rl=0", &pitch), platform::J2K_ERR_BUFFER);
    size = 2 * 2 * 4;
    EXPECT_EQ(decode(image, &buffer, &size, "bpp=4,rl=0", &pitch), 0);
    const std::vector<uint8_t> samples = Samples(2, 2, 3);
    // The first three samples are 11, 48 and 85 for red, green and blue, so the bytes in memory
    // are 85, 48, 11, 255.
    EXPECT_EQ(pixels[0], samples[2]);  // blue, green, red, alpha
    EXPECT_EQ(pixels[1], samples[1]);
    EXPECT_EQ(pixels[2], samples[0]);
    EXPECT_EQ(pixels[3], 0xFF);
    close(image);
    EXPECT_EQ(openFile((dir / "missing.jp2").c_str()), nullptr);
}

TEST(Jpeg2000Codec, ApplicationLoadsTheCodecAndTerminateFreesIt)
{
    CodecReset reset;
    TempDir dir;
    const std::string path = dir / "a.j2k";
    testing_support::write_bytes(path, testing_support::j2k_file(3, 2, 3, Samples(3, 2, 3), false));
    testing_support::Trace trace;
    testing_support::TestApp app(trace);
    // The test never loads the codec itself, so a picture here means that the application did.
    std::unique_ptr<Vivra::MemoryImage> image(app.GetImage(path, false));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Width(), 3);
    app.Terminate();
    // The file is still on disk, so null means the codec is gone. The unique_ptr frees the picture
    // should one come back after all.
    EXPECT_EQ(std::unique_ptr<Image>(ImageLib::ReadJpeg2000Image(path)), nullptr);
}

// The loading thread decodes while the main thread frees and loads the codec,
// as termination does: each decode gives the whole picture or none.
TEST(Jpeg2000CodecThreads, FreeAndLoadWhileAnotherThreadDecodes)
{
    CodecReset reset;
    ImageLib::LoadJpeg2000Codec();
    const std::vector<uint8_t> samples = Samples(16, 16, 3);
    testing_support::MemoryPakLayer layer;
    layer.Add("p.j2k", testing_support::j2k_file(16, 16, 3, samples, false));
    testing_support::ScopedPakLayer scoped(layer);
    // The loader thread counts in these and the main thread reads them after the join.
    std::atomic<int> whole{0}, none{0}, wrong{0};
    std::thread loader([&] {
        for (int i = 0; i < 60; ++i) {
            std::unique_ptr<Image> image(ImageLib::ReadJpeg2000Image("p.j2k"));
            // Null is a valid outcome, when the codec happens to be freed at that moment. A whole
            // picture is recognised by its size and its first pixel, samples 11, 48, 85, which
            // make 0xFF0B3055.
            if (!image)
                ++none;
            else if (image->width == 16 && image->height == 16 && image->bits[0] == (0xFF000000 | uint32_t(samples[0]) << 16 | uint32_t(samples[1]) << 8 | samples[2]))
                ++whole;
            else
                ++wrong;
        }
    });
    for (int i = 0; i < 60; ++i) {
        ImageLib::FreeJpeg2000Codec();
        ImageLib::LoadJpeg2000Codec();
    }
    // The join has to come before the layer and its scope are destroyed, because the loader reads
    // from them.
    loader.join();
    EXPECT_EQ(wrong.load(), 0);
    // Only the sum is fixed: how many of the 60 decodes find the codec loaded depends on the
    // scheduling of the threads.
    EXPECT_EQ(whole.load() + none.load(), 60);
}

// Runs mkpak without a shell; answers its exit code.
int RunMkpak(const std::string& folder, const std::string& archive)
{
    pid_t child = fork();
    if (child == 0) {
        // The path appears twice, as the program to run and as its own argument 0. The list has to
        // end with a null of pointer type.
        execl(BRANNOC_MKPAK, BRANNOC_MKPAK, folder.c_str(), archive.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl failed. _exit leaves out the exit handlers and buffered output
        // copied from the test process, which exit would run a second time.
        _exit(127);
    }
    int status = 0;
    // The failed fork is tested first, as waitpid with -1 would wait for any child. A child ended
    // by a signal has no exit code and also gives -1.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST(ImageLibPak, FilesInAnArchiveDecodeAsOnDisk)
{
    CodecReset reset;
    ImageLib::LoadJpeg2000Codec();
    TempDir dir;
    const auto fixtures = imagelib_test::Fixtures();
    // Carriage returns in the data: the archive layer's byte read drops
    // them, whole-element reads must not.
    testing_support::GifSpec returns;
    // 13 is the carriage return's own value, so it occurs in the size fields, in the palette and
    // as the index of every third pixel.
    returns.width = 13;
    returns.height = 13;
    returns.palette.assign(16, 0x0D0D0D);
    returns.palette[1] = 0x0A0D0A;
    for (int i = 0; i < 13 * 13; ++i)
        returns.indices.push_back(uint8_t(i % 3 == 0 ? 13 : 1));
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& fixture : fixtures)
        files.push_back({fixture.name, fixture.bytes});
    // Added last, so that fromDisk.back() is this picture's result at the end.
    files.push_back({"returns.gif", testing_support::gif_file(returns)});
    std::filesystem::create_directories(dir / "in");
    for (const auto& [name, bytes] : files)
        testing_support::write_bytes(dir / ("in/" + name), bytes);
    ASSERT_EQ(RunMkpak(dir / "in", dir / "images.pak"), 0);

    std::vector<std::unique_ptr<Image>> fromDisk;
    // Decoded before the archive layer is put in place, so these are the results from plain files.
    for (const auto& [name, bytes] : files)
        fromDisk.emplace_back(ImageLib::DecodeImageFile(dir / ("in/" + name), false));
    // With the folder gone, the decodes that follow can only get their bytes from the archive.
    std::filesystem::remove_all(dir / "in");

    PakInterface pak;
    testing_support::ScopedPakLayer scoped(pak);
    ASSERT_TRUE(pak.AddArchive((dir / "images.pak").c_str()));
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].first);
        std::unique_ptr<Image> packed(ImageLib::DecodeImageFile(files[i].first, false));
        // A fixture that is refused on disk has to be refused from the archive too; both being
        // null counts as agreement.
        ASSERT_EQ(packed == nullptr, fromDisk[i] == nullptr);
        if (!packed)
            continue;
        EXPECT_EQ(packed->width, fromDisk[i]->width);
        EXPECT_EQ(packed->height, fromDisk[i]->height);
        EXPECT_TRUE(std::equal(packed->bits.get(), packed->bits.get() + packed->PixelCount(), fromDisk[i]->bits.get()));
    }
    // Two nulls would have passed the loop, so this makes sure that the picture with the carriage
    // returns was really decoded and compared.
    EXPECT_NE(fromDisk.back(), nullptr);
}

} // namespace

} // namespace jpeg2000_test
