// The decoded-picture memo the game's test fixtures share: the same bytes give
// the same picture under any name without decoding again, other bytes are
// decoded, every caller gets a copy of its own, and the decoders ask the memo
// only while it is set and only where the bytes decide the picture.
#include "engine/imagelib/ImageLib.h"
#include "support/decoded_picture_memo.h"
#include "support/image_fixtures.h"
#include "support/memory_pak_layer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace decode_memo_test {

namespace {

using ImageLib::Image;
using testing_support::DecodedPictureMemo;
using testing_support::MemoryPakLayer;
using testing_support::ScopedPakLayer;

int g_reads = 0;

Image* CountingPngRead(const std::string& fileName)
{
    ++g_reads;
    return ImageLib::ReadPngImage(fileName);
}

// A 2 × 1 picture, its left pixel's red given, its right pixel blue.
std::string TwoPixelPng(uint8_t red)
{
    testing_support::PngSpec spec;
    spec.width = 2;
    spec.height = 1;
    spec.rows = {std::string{char(red), 0, 0, char(0xFF), 0, 0, char(0xFF), char(0x80)}};
    return testing_support::png_file(spec);
}

std::vector<uint32_t> Pixels(const Image& image)
{
    return std::vector<uint32_t>(image.bits.get(), image.bits.get() + image.PixelCount());
}

TEST(DecodedPictureMemo, SameBytesAreDecodedOnceAndEveryCallerGetsItsOwnCopy)
{
    MemoryPakLayer layer;
    layer.Add("a.png", TwoPixelPng(0x10));
    layer.Add("folder/b.png", TwoPixelPng(0x10));
    layer.Add("c.png", TwoPixelPng(0x20));
    layer.Add("broken.png", TwoPixelPng(0x10).substr(0, 40));
    ScopedPakLayer scoped(layer);
    DecodedPictureMemo memo;
    g_reads = 0;

    const std::vector<uint32_t> first = {0xFF100000, 0x800000FF};
    std::unique_ptr<Image> a = memo.Decode("a.png", &CountingPngRead);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Pixels(*a), first);
    EXPECT_EQ(g_reads, 1);

    // The same bytes under another name: not decoded again, a picture of its
    // own that the first one's changes do not reach.
    a->bits[0] = 0;
    std::unique_ptr<Image> b = memo.Decode("folder/b.png", &CountingPngRead);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(g_reads, 1);
    EXPECT_EQ(b->width, 2);
    EXPECT_EQ(b->height, 1);
    EXPECT_EQ(Pixels(*b), first);
    EXPECT_NE(a->bits.get(), b->bits.get());

    // Other bytes, and the same name holding other bytes later: decoded.
    std::unique_ptr<Image> c = memo.Decode("c.png", &CountingPngRead);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(g_reads, 2);
    EXPECT_EQ(Pixels(*c), (std::vector<uint32_t>{0xFF200000, 0x800000FF}));
    layer.Add("a.png", TwoPixelPng(0x30));
    std::unique_ptr<Image> changed = memo.Decode("a.png", &CountingPngRead);
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(g_reads, 3);
    EXPECT_EQ(Pixels(*changed), (std::vector<uint32_t>{0xFF300000, 0x800000FF}));

    // A file that gives no picture is decoded (and fails) every time; one
    // that is not there is never handed to the decoder, which could not
    // open it either.
    EXPECT_EQ(memo.Decode("broken.png", &CountingPngRead), nullptr);
    EXPECT_EQ(memo.Decode("broken.png", &CountingPngRead), nullptr);
    EXPECT_EQ(g_reads, 5);
    EXPECT_EQ(memo.Decode("missing.png", &CountingPngRead), nullptr);
    EXPECT_EQ(g_reads, 5);
    EXPECT_EQ(layer.openFiles(), 0u);
}

// Records the names it is asked for and decodes directly.
class RecordingMemo : public ImageLib::DecodeMemo {
public:
    std::unique_ptr<Image> Decode(const std::string& fileName, Reader read) override
    {
        asked.push_back(fileName);
        return std::unique_ptr<Image>(read(fileName));
    }
    std::vector<std::string> asked;
};

class MemoSet {
public:
    explicit MemoSet(ImageLib::DecodeMemo& memo) { ImageLib::SetDecodeMemoForTesting(&memo); }
    ~MemoSet() { ImageLib::SetDecodeMemoForTesting(nullptr); }
};

TEST(DecodedPictureMemo, TheDecodersAskItOnlyWhileSetAndOnlyWhereTheBytesDecide)
{
    MemoryPakLayer layer;
    layer.Add("p.png", TwoPixelPng(0x10));
    ScopedPakLayer scoped(layer);
    RecordingMemo memo;
    {
        MemoSet set(memo);
        std::unique_ptr<Image> image(ImageLib::DecodeImageFile("p.png", false));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(Pixels(*image), (std::vector<uint32_t>{0xFF100000, 0x800000FF}));
        // JPEG-2000 pictures depend on the codec module as well.
        EXPECT_EQ(ImageLib::DecodeImageFile("q.j2k", false), nullptr);
        EXPECT_EQ(memo.asked, (std::vector<std::string>{"p.png"}));
    }
    std::unique_ptr<Image> image(ImageLib::DecodeImageFile("p.png", false));
    EXPECT_NE(image, nullptr);
    EXPECT_EQ(memo.asked.size(), 1u);
}

} // namespace

} // namespace decode_memo_test
