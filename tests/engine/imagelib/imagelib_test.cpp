// The image loaders: choice of decoder by name, alpha files, exact pixels of
// every format, the writers, and files that are cut, flipped or too large.
#include "engine/imagelib/ImageLib.h"
#include "image_fixture_set.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/memory_pak_layer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
// jpeglib.h leaves FILE and size_t to its includer.
#include <jpeglib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace imagelib_test {

namespace {

using ImageLib::Image;
using imagelib_test::Fixture;
using imagelib_test::Fixtures;
using testing_support::MemoryPakLayer;
using testing_support::ScopedPakLayer;
using testing_support::TempDir;

// The JPEG-2000 codec loaded for one test, forgotten afterwards.
class CodecLoaded {
public:
    // Without the load a JPEG-2000 picture reads as null, so the tests that walk through all the
    // fixtures keep one of these alive for their whole run.
    CodecLoaded() { ImageLib::LoadJpeg2000Codec(); }
    // The reset also lifts the state in which a codec that proved unusable stays off, so the next
    // test can load it afresh.
    ~CodecLoaded() { ImageLib::ResetJpeg2000CodecForTesting(); }
};

// AlphaOnlyColor put back after a test.
class AlphaColorGuard {
public:
    // The old colour is taken at construction, so the guard has to be declared before the test
    // assigns AlphaOnlyColor; declared later, it would put the test's own colour back.
    AlphaColorGuard() : m_saved(ImageLib::AlphaOnlyColor.load()) {}
    ~AlphaColorGuard() { ImageLib::AlphaOnlyColor = m_saved; }

private:
    uint32_t m_saved;
};

// Copying PixelCount() values into a vector lets one comparison check the number of pixels as well
// as their values.
std::vector<uint32_t> Pixels(const Image& image)
{
    return std::vector<uint32_t>(image.bits.get(), image.bits.get() + image.PixelCount());
}

// Decodes bytes served from memory under name; checks that the file was
// closed and that only whole-element reads were used (the archive layer's
// byte read would drop carriage returns).
std::unique_ptr<Image> DecodeBytes(const std::string& name, const std::string& bytes)
{
    MemoryPakLayer layer;
    layer.Add(name, bytes);
    // Declared after the layer it points the engine at, and so destroyed before it: the scope ends
    // while the layer still exists.
    ScopedPakLayer scoped(layer);
    // With false no alpha file is looked for, so the picture's own alpha reaches the caller.
    std::unique_ptr<Image> image(ImageLib::DecodeImageFile(name, false));
    // These checks run before the result is looked at, so a refused picture has to close its file
    // just as a decoded one does.
    EXPECT_EQ(layer.openFiles(), 0u) << name;
    EXPECT_EQ(layer.calls().readByte, 0) << name;
    EXPECT_EQ(layer.lastMode(), "rb") << name;
    return image;
}

void Write(const std::string& path, const std::string& bytes)
{
    // Creates the folders a name like "images/_logo.png" needs; folders that already exist are no
    // error, so a test may write several files to the same place.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    testing_support::write_bytes(path, bytes);
}

// Builds one row of width pixels, four bytes each in the order red, green, blue, alpha, and
// repeats it height times. SolidPng(2, 1, 0x11, 0x22, 0x33, 0x44) has a single row of 8 bytes and
// decodes to two pixels of 0x44112233: alpha moves to the top byte.
std::string SolidPng(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 0xFF)
{
    testing_support::PngSpec spec;
    spec.width = width;
    spec.height = height;
    std::string row;
    for (int x = 0; x < width; ++x)
        row += std::string{char(r), char(g), char(b), char(a)};
    spec.rows.assign(size_t(height), row);
    return testing_support::png_file(spec);
}

TEST(ImageLibDecode, ExactPixelsOfEveryFormat)
{
    CodecLoaded codec;
    for (const Fixture& fixture : Fixtures()) {
        SCOPED_TRACE(fixture.name);
        std::unique_ptr<Image> image = DecodeBytes(fixture.name, fixture.bytes);
        // A width of 0 marks a fixture that has to be refused; it has no size or pixels to
        // compare.
        if (fixture.width == 0) {
            EXPECT_EQ(image, nullptr);
            continue;
        }
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, fixture.width);
        EXPECT_EQ(image->height, fixture.height);
        // A fixture without listed pixels is checked for its size only.
        if (!fixture.pixels.empty()) {
            EXPECT_EQ(Pixels(*image), fixture.pixels);
        }
    }
}

TEST(ImageLibDecode, GreyJpegHasEqualChannels)
{
    for (const Fixture& fixture : Fixtures()) {
        if (fixture.name != "grey.jpg")
            continue;
        std::unique_ptr<Image> image = DecodeBytes(fixture.name, fixture.bytes);
        ASSERT_NE(image, nullptr);
        for (size_t i = 0; i < image->PixelCount(); ++i) {
            const uint32_t p = image->bits[i];
            ASSERT_EQ(p >> 24, 0xFFu);
            ASSERT_EQ((p >> 16) & 0xFF, p & 0xFF);
            ASSERT_EQ((p >> 8) & 0xFF, p & 0xFF);
            // The picture is a ramp that starts again after 16 pixels: pixel 17 has i % 16 = 1 and
            // should be near 0x40 + 4 = 68. JPEG is lossy, hence the margin of 3, while the
            // equality of the three channels above is exact.
            EXPECT_NEAR(int(p & 0xFF), 0x40 + int(i % 16) * 4, 3);
        }
    }
}

namespace {

// The library's own rows, red, green and blue (or grey), packed as the
// reader packed them before it asked for its pictures' layout: the pixels
// the reader must still give. Warnings (a cut file) are not printed.
std::vector<uint32_t> LibraryRows(const std::string& bytes)
{
    jpeg_decompress_struct info{};
    jpeg_error_mgr error{};
    // The error manager is attached before jpeg_create_decompress, which may already report
    // through it. The standard manager ends the process on a fatal error, so the bytes passed in
    // must at least have a readable header.
    info.err = jpeg_std_error(&error);
    error.output_message = [](j_common_ptr) {};
    jpeg_create_decompress(&info);
    // The library reads straight from this memory without copying it, so bytes has to stay alive
    // and unchanged until the decompressor is destroyed.
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    // The output size and component count are final only once jpeg_start_decompress has run, so
    // the row buffer is sized after it.
    const size_t width = info.output_width;
    const int components = info.output_components;
    std::vector<JSAMPLE> row(width * size_t(components));
    std::vector<uint32_t> pixels;
    // jpeg_read_scanlines advances output_scanline, which ends the loop. When a cut file runs out,
    // the memory source supplies an end marker and rows keep coming up to the full height, so the
    // result has the picture's full pixel count.
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        for (size_t x = 0; x < width; ++x) {
            const JSAMPLE* p = &row[x * size_t(components)];
            // Multiplying a grey sample by 0x010101 copies it into all three channels: 0x80 gives
            // 0xFF808080. Colour rows come as red, green, blue and are shifted into place under an
            // opaque alpha.
            pixels.push_back(components == 1 ? 0xFF000000 | uint32_t(p[0]) * 0x010101
                                             : 0xFF000000 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    }
    // Finishing is allowed only after all rows have been read, which the loop guarantees;
    // destroying then releases the library's memory.
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return pixels;
}

} // namespace

TEST(ImageLibDecode, JpegPixelsAreTheLibrarysRgbRows)
{
    // Grey and colour pictures of odd sizes, two qualities, whole and cut
    // short (the missing end decodes as the library fills it): every pixel
    // as the library's red, green and blue rows give it.
    uint32_t noise = 7;
    for (int components : {1, 3}) {
        for (const auto& [width, height] : {std::pair{1, 1}, {17, 13}, {64, 48}, {333, 7}, {5, 70}}) {
            for (int quality : {50, 95}) {
                std::vector<uint8_t> samples(size_t(width * height * components));
                for (size_t i = 0; i < samples.size(); ++i) {
                    // A fixed generator, its product wrapping at 32 bits, so a run repeats
                    // exactly. The state carries on from picture to picture: reordering the loops
                    // or adding a size changes the samples of the pictures that follow.
                    noise = noise * 1664525u + 1013904223u;
                    // A ramp of 0 to 127 plus noise of 0 to 127, at most 254, so the sum fits a
                    // byte. For grey sample 40 the ramp part is 280 % 256 / 2 = 12.
                    samples[i] = uint8_t((i * 7 / size_t(components)) % 256 / 2 + ((noise >> 24) & 0x7F));
                }
                const std::string whole = testing_support::jpeg_file(width, height, components, samples, quality);
                // Cut inside the scan's data, past its header (0xFF 0xDA).
                const size_t scan = whole.find("\xFF\xDA");
                ASSERT_NE(scan, std::string::npos);
                for (size_t cut : {whole.size(), scan + 20 + (whole.size() - scan - 20) * 3 / 5}) {
                    SCOPED_TRACE(testing::Message() << components << " components " << width << " x " << height
                                                    << " quality " << quality << " bytes " << cut);
                    const std::string bytes = whole.substr(0, cut);
                    std::unique_ptr<Image> image = DecodeBytes("p.jpg", bytes);
                    ASSERT_NE(image, nullptr);
                    // Both sides decode the same bytes, so the loss of JPEG plays no part and the
                    // comparison can be exact, even for a cut file.
                    EXPECT_EQ(Pixels(*image), LibraryRows(bytes));
                }
            }
        }
    }
}

TEST(ImageLibDecode, ExtensionChoosesTheDecoder)
{
    TempDir dir;
    // The TGA and the PNG hold different pixels, so the value that comes back tells which decoder
    // ran.
    Write(dir / "logo.tga", testing_support::tga_file(1, 1, {0x80102030}));
    Write(dir / "logo.png", SolidPng(1, 1, 0x40, 0x50, 0x60));
    // The .bmp file holds a valid PNG and the .jpeg file a valid JPEG. If they give nothing below,
    // it is their extension that was refused and not their content.
    Write(dir / "logo.bmp", SolidPng(1, 1, 0x40, 0x50, 0x60));
    Write(dir / "logo.jpeg", testing_support::jpeg_file(8, 8, 1, std::vector<uint8_t>(64, 0x80)));

    std::unique_ptr<Image> any(ImageLib::DecodeImageFile(dir / "logo", false));
    ASSERT_NE(any, nullptr);
    EXPECT_EQ(any->bits[0], 0x80102030u);  // the TGA comes first
    // The file on disk is logo.png, so this also needs the name to be matched without regard to
    // letter case, both for the extension and for the path.
    std::unique_ptr<Image> png(ImageLib::DecodeImageFile(dir / "logo.PNG", false));
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->bits[0], 0xFF405060u);
    // A TGA's bytes under a PNG name are not a PNG: no other decoder is tried.
    Write(dir / "other.png", testing_support::tga_file(1, 1, {0x80102030}));
    EXPECT_EQ(ImageLib::DecodeImageFile(dir / "other.png", false), nullptr);
    EXPECT_EQ(ImageLib::DecodeImageFile(dir / "logo.bmp", false), nullptr);
    EXPECT_EQ(ImageLib::DecodeImageFile(dir / "logo.jpeg", false), nullptr);
    // Looking for an alpha file must not turn a missing picture into a result when there is no
    // alpha file either.
    EXPECT_EQ(ImageLib::DecodeImageFile(dir / "missing", true), nullptr);
}

TEST(ImageLibDecode, AlphaFileGivesTheAlphaChannel)
{
    TempDir dir;
    Write(dir / "images/logo.png", SolidPng(2, 1, 0x11, 0x22, 0x33, 0x44));
    // The three channels differ so that the test shows which one becomes alpha: it is the lowest
    // byte, blue, 0x7F. The picture's own 0x44 is replaced, giving 0x7F112233.
    Write(dir / "images/_logo.png", SolidPng(2, 1, 0x99, 0x88, 0x7F));
    std::unique_ptr<Image> merged(ImageLib::DecodeImageFile(dir / "images\\logo.png", true));
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(Pixels(*merged), (std::vector<uint32_t>{0x7F112233, 0x7F112233}));
    // Without looking, the picture keeps its own alpha.
    std::unique_ptr<Image> plain(ImageLib::DecodeImageFile(dir / "images\\logo.png", false));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->bits[0], 0x44112233u);

    // An alpha file of another size is ignored.
    Write(dir / "images/_logo.png", SolidPng(1, 1, 0x99, 0x88, 0x7F));
    std::unique_ptr<Image> ignored(ImageLib::DecodeImageFile(dir / "images\\logo.png", true));
    ASSERT_NE(ignored, nullptr);
    EXPECT_EQ(Pixels(*ignored), (std::vector<uint32_t>{0x44112233, 0x44112233}));

    // The second form, name + "_", for a name without extension.
    TempDir other;
    Write(other / "pic.png", SolidPng(1, 1, 0x11, 0x22, 0x33));
    // Again blue supplies the alpha, so the opaque 0xFF112233 becomes 0x05112233. A separate
    // folder keeps the first form, "_" + name, out of the way.
    Write(other / "pic_.png", SolidPng(1, 1, 0, 0, 0x05));
    std::unique_ptr<Image> second(ImageLib::DecodeImageFile(other / "pic", true));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->bits[0], 0x05112233u);
}

TEST(ImageLibDecode, AlphaFileAloneTakesTheAlphaOnlyColor)
{
    AlphaColorGuard guard;
    TempDir dir;
    Write(dir / "images/_logo.png", SolidPng(2, 1, 0x99, 0x88, 0x7F));
    // The top byte of the colour is left at zero, because alpha comes from the file: 0x7F from its
    // blue channel and 0x123456 from here make 0x7F123456.
    ImageLib::AlphaOnlyColor = 0x123456;
    std::unique_ptr<Image> image(ImageLib::DecodeImageFile(dir / "images\\logo", true));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Pixels(*image), (std::vector<uint32_t>{0x7F123456, 0x7F123456}));
}

TEST(ImageLibWrite, PngRoundTripKeepsEveryPixel)
{
    TempDir dir;
    Image picture(3, 2);
    // The values cover opaque, half, nearly clear and fully clear pixels. 0x00778899 has colour
    // under zero alpha, which would be lost if the writer or the reader multiplied colour by
    // alpha.
    const std::vector<uint32_t> pixels = {0xFF112233, 0x80445566, 0x00778899, 0x01000000, 0xFFFFFFFF, 0x7FABCDEF};
    std::copy(pixels.begin(), pixels.end(), picture.bits.get());
    std::filesystem::create_directories(dir / "Shots");
    // Written through the path resolver: '\' and another letter case.
    ASSERT_TRUE(ImageLib::WritePngImage(dir / "shots\\a.png", &picture));
    std::unique_ptr<Image> back(ImageLib::ReadPngImage(dir / "Shots/a.png"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width, 3);
    EXPECT_EQ(back->height, 2);
    EXPECT_EQ(Pixels(*back), pixels);
}

TEST(ImageLibWrite, JpegRoundTripStaysClose)
{
    TempDir dir;
    Image picture(32, 24);
    // No channel spills into its neighbour: at x = 31, y = 23 red is 248, green 230 and blue 93 +
    // 92 = 185, which gives 0x80F8E6B9. The slopes are gentle, so compression changes them little.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x)
            picture.bits[size_t(y * 32 + x)] = 0x80000000 | uint32_t(x * 8) << 16 | uint32_t(y * 10) << 8 | uint32_t(x * 3 + y * 4);
    ASSERT_TRUE(ImageLib::WriteJpegImage(dir / "a.jpg", &picture));
    std::unique_ptr<Image> back(ImageLib::ReadJpegImage(dir / "a.jpg"));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->width, 32);
    ASSERT_EQ(back->height, 24);
    for (size_t i = 0; i < back->PixelCount(); ++i) {
        const uint32_t want = picture.bits[i], got = back->bits[i];
        // JPEG stores no alpha, so the 0x80 written above has to come back as 0xFF.
        ASSERT_EQ(got >> 24, 0xFFu) << i;
        for (int shift : {16, 8, 0})
            ASSERT_NEAR(int((got >> shift) & 0xFF), int((want >> shift) & 0xFF), 10) << i << " shift " << shift;
    }
}

TEST(ImageLibWrite, FailuresAnswerFalseAndLeaveTheOldFile)
{
    TempDir dir;
    // A default-made picture has nothing to write; it has to be refused just like the null pointer
    // further down.
    Image empty;
    EXPECT_FALSE(ImageLib::WritePngImage(dir / "e.png", &empty));
    EXPECT_FALSE(ImageLib::WriteJpegImage(dir / "e.jpg", &empty));
    EXPECT_FALSE(ImageLib::WritePngImage(dir / "e.png", nullptr));
    Image picture(1, 1);
    EXPECT_FALSE(ImageLib::WritePngImage(dir / "no/such/folder/a.png", &picture));
    EXPECT_FALSE(ImageLib::WriteJpegImage(dir / "no/such/folder/a.jpg", &picture));
    EXPECT_FALSE(ImageLib::WritePngImage("", &picture));
    EXPECT_FALSE(std::filesystem::exists(dir / "e.png"));
    // Counting the folder's entries catches more than the exists() check above: a partly written
    // file under another name, or a folder made on the way to "no/such/folder", would show here
    // too.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 0);
}

// Every pixel is read, so a picture shorter than its size shows under ASan.
uint32_t TouchAll(const Image& image)
{
    uint32_t sum = 0;
    // The sum may wrap, which is harmless for unsigned values; only the reads matter.
    for (size_t i = 0; i < image.PixelCount(); ++i)
        sum += image.bits[i];
    return sum;
}

TEST(ImageLibRobustness, CutAndFlippedFilesGiveNothingOrAWholePicture)
{
    CodecLoaded codec;
    for (const Fixture& fixture : Fixtures()) {
        if (fixture.width == 0)
            continue;
        SCOPED_TRACE(fixture.name);
        const size_t size = fixture.bytes.size();
        // The cuts fall in and just after the headers, in the middle and at the very end. For a
        // file shorter than two bytes size - 2 wraps to a huge number, which the test below skips.
        for (size_t cut : {size_t(0), size_t(1), size_t(6), size_t(13), size_t(18), size / 2, size - 2, size - 1}) {
            if (cut >= size)
                continue;
            std::unique_ptr<Image> image = DecodeBytes(fixture.name, fixture.bytes.substr(0, cut));
            if (!image)
                continue;
            // Only formats marked keepsPartial may give a picture from a cut file, and then at the
            // full size the header states, not at the size of what arrived.
            EXPECT_TRUE(fixture.keepsPartial) << "cut at " << cut;
            EXPECT_EQ(image->width, fixture.width) << "cut at " << cut;
            EXPECT_EQ(image->height, fixture.height) << "cut at " << cut;
            TouchAll(*image);
        }
        for (size_t at = 0; at < size; ++at) {
            std::string flipped = fixture.bytes;
            // XOR with 0xA5 changes four bits whatever the byte was, so no round repeats the
            // original file.
            flipped[at] = char(flipped[at] ^ 0xA5);
            std::unique_ptr<Image> image = DecodeBytes(fixture.name, flipped);
            if (!image)
                continue;
            // The flipped byte may be part of the width or height, so the fixture's size can't be
            // expected here; what must hold is that the size stays within the caps.
            ASSERT_TRUE(ImageLib::PictureSizeAllowed(image->width, image->height)) << "flipped at " << at;
            TouchAll(*image);
        }
    }
}

// Little-endian 16-bit value at a byte offset.
void Put16(std::string& bytes, size_t at, unsigned value)
{
    // 16385 is 0x4001 and is stored as 0x01, 0x40. The value must fit 16 bits, and at + 1 must lie
    // inside the string.
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char(value >> 8);
}

TEST(ImageLibRobustness, OversizedAndInvalidHeadersGiveNothing)
{
    using namespace testing_support;
    GifSpec gif;
    gif.width = 2;
    gif.height = 2;
    gif.palette = {0x000000, 0xFFFFFF, 0, 0};
    gif.indices = {0, 1, 1, 0};
    const std::string base = gif_file(gif);
    // The first comma is the GIF image separator. Width follows at +5, height at +7 and, with no
    // local palette, the LZW code size at +10; the patches below rely on these offsets.
    const size_t descriptor = base.find(',');
    // The unpatched file decodes, so a refusal further down comes from the one change made to it.
    ASSERT_NE(DecodeBytes("g.gif", base), nullptr);

    std::string codeSize12 = base;
    // GIF codes are at most 12 bits wide, and a minimum size of 12 would need 13 bits for its
    // first codes.
    codeSize12[descriptor + 10] = 12;
    std::string huge = base;
    Put16(huge, descriptor + 5, 32767);
    Put16(huge, descriptor + 7, 32767);
    std::string negative = base;
    // 0x8000 is -32768 when read as a signed 16-bit number.
    Put16(negative, descriptor + 5, 0x8000);
    std::string zero = base;
    Put16(zero, descriptor + 7, 0);
    std::string wideRow = base;
    // One past the cap on a side, with a height of 1, so the pixel count is small and cannot be
    // the reason.
    Put16(wideRow, descriptor + 5, 16385);
    Put16(wideRow, descriptor + 7, 1);

    PngSpec wide;
    wide.width = 20000;
    wide.height = 1;
    // The row is complete, 80000 bytes, so missing data is not what gets this picture refused.
    wide.rows = {std::string(20000 * 4, '\x7F')};
    // Within each dimension's cap but past the pixel cap: 16384 × 4097.
    std::string tall = tga_file(1, 1, {0});
    // Only the 18 header bytes remain; width sits at 12 and height at 14.
    tall.resize(18);
    Put16(tall, 12, 16384);
    Put16(tall, 14, 4097);
    std::string tgaHuge = tga_file(1, 1, {0});
    tgaHuge.resize(18 + 100);
    Put16(tgaHuge, 12, 65535);
    Put16(tgaHuge, 14, 65535);
    std::string tgaZero = tga_file(1, 1, {0});
    Put16(tgaZero, 12, 0);
    std::string tgaShort = tga_file(2, 2, {1, 2, 3, 4});
    tgaShort.pop_back();

    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"codesize12.gif", codeSize12}, {"huge.gif", huge},          {"negative.gif", negative},
        {"zero.gif", zero},             {"widerow.gif", wideRow},    {"wide.png", png_file(wide)},
        {"tall.tga", tall},             {"huge.tga", tgaHuge},       {"zero.tga", tgaZero},
        {"short.tga", tgaShort},        {"empty.png", ""},           {"empty.jpg", ""},
        {"empty.j2k", ""},              {"notgif.gif", "GIF88a-not"},
    };
    // Loaded so that empty.j2k is not refused merely for want of a codec.
    CodecLoaded codec;
    for (const auto& c : cases)
        EXPECT_EQ(DecodeBytes(c.name, c.bytes), nullptr) << c.name;
}

// CRC-32 of PNG chunks (ISO 3309), for a header changed in place.
uint32_t PngCrc(const std::string& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    // The bytes are taken as unsigned: a negative char would be sign-extended and disturb the
    // upper bits of crc.
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

void PutBe32(std::string& bytes, size_t at, uint32_t value)
{
    // Highest byte first, as PNG stores numbers: 9000 is 0x2328 and becomes 00 00 23 28.
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = char((value >> (24 - 8 * i)) & 0xFF);
}

// A picture that does not load says which file it was and why, the size
// cap's refusal too: the game only tells that the picture is not there.
TEST(ImageLibRobustness, RefusedPngsNameTheirFile)
{
    TempDir dir;
    // 9000 × 8000 is within each dimension's cap but past the pixel cap; the
    // header alone is read before the refusal.
    std::string big = SolidPng(1, 1, 0, 0, 0);
    PutBe32(big, 16, 9000);
    PutBe32(big, 20, 8000);
    // The checksum covers the chunk's type and its 13 data bytes, 12 to 28, and is stored at 29.
    // It has to be computed after both sizes are written, or the header would be refused as
    // damaged before its size was considered.
    PutBe32(big, 29, PngCrc(big.substr(12, 17)));
    Write(dir / "big.png", big);
    Write(dir / "tga.png", testing_support::tga_file(1, 1, {0x80102030}));
    const struct {
        const char* name;
        // A part of the expected log text. For tga.png just the name is required, which leaves the
        // wording of the reason open.
        std::string logged;
    } cases[] = {
        {"big.png", "big.png: 9000 x 8000 pixels is more than a picture may hold"},
        {"tga.png", "tga.png: "},
    };
    for (const auto& c : cases) {
        // The capture starts before the decode, and each case has its own log file, so the first
        // refusal cannot satisfy the second check.
        testing_support::LogCapture log(dir / (std::string(c.name) + ".log"));
        EXPECT_EQ(ImageLib::DecodeImageFile(dir / c.name, false), nullptr) << c.name;
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
    }
}

TEST(ImageLibRobustness, SizeCaps)
{
    // Exactly at the pixel cap: 16384 × 4096 = 67108864. One more row, two lines down, is over it.
    EXPECT_TRUE(ImageLib::PictureSizeAllowed(16384, 4096));
    EXPECT_TRUE(ImageLib::PictureSizeAllowed(1, 16384));
    EXPECT_FALSE(ImageLib::PictureSizeAllowed(16384, 4097));
    EXPECT_FALSE(ImageLib::PictureSizeAllowed(16385, 1));
    EXPECT_FALSE(ImageLib::PictureSizeAllowed(1, 16385));
    EXPECT_FALSE(ImageLib::PictureSizeAllowed(0, 5));
    EXPECT_FALSE(ImageLib::PictureSizeAllowed(5, -1));
    // The product would be 2^64, which does not fit 64 bits and could wrap to 0, so the sides have
    // to be checked before they are multiplied.
    EXPECT_FALSE(ImageLib::PictureSizeAllowed(int64_t(1) << 32, int64_t(1) << 32));
}

} // namespace

} // namespace imagelib_test
