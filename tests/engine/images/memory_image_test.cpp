/*
 * Checks that a MemoryImage keeps its picture while its content moves between forms: an ARGB
 * array, a palette with index bytes, a premultiplied native table, or textures. A test typically
 * sets pixels, asks for a change of form, looks at the public members to see which forms exist,
 * and then decodes through Pixels(), which itself may drop the form it read from. For that reason
 * the order of the checks matters: members are inspected before the picture is decoded. The
 * fixture's services choose the display format and whether purging relies on textures, and the
 * fake textures supply what is read back. The transparency flags and run-length tables derived
 * from the picture are checked alongside.
 */
#include "engine/images/MemoryImage.h"
#include "fake_textures.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <vector>

namespace memory_image_test {

namespace {

using images_test::FakeTextures;
using Vivra::BasicImageServices;
using Vivra::IntRect;
using Vivra::MemoryImage;
using Vivra::PixelFormat;

// The word expected just past the last pixel. It is written out here as a number, so these checks
// do not follow a change of MemoryImage::kGuardWord.
constexpr uint32_t kGuard = 0x4BEEFADE;

using images_test::PixelsOf;

// Copies a bare table so that it can be compared with a vector. The table must hold at least count
// bytes; nothing here can check that.
std::vector<uint8_t> Bytes(const uint8_t* data, size_t count)
{
    return std::vector<uint8_t>(data, data + count);
}

// Every test gets fresh services: a 5-6-5 display, not accelerated until a test calls
// SetAccelerated.
class MemoryImageTest : public ::testing::Test {
protected:
    // Must stay declared before services, which takes its address while being constructed; members
    // are built in this order and destroyed in reverse.
    FakeTextures textures;
    BasicImageServices services{PixelFormat::RGB565, false, &textures};
};

// White, half-transparent red, transparent black, green.
const std::vector<uint32_t> kFour = {0xFFFFFFFF, 0x80FF0000, 0x00000000, 0xFF00FF00};

// One image goes through all the steps, and each step starts from the form the previous one left,
// so steps cannot be moved or removed on their own.
TEST_F(MemoryImageTest, ContentForms)
{
    MemoryImage image(services);
    image.SetPixels(kFour.data(), 2, 2, true);
    EXPECT_TRUE(image.hasTransparent);
    EXPECT_TRUE(image.hasTranslucent);

    // pixels only -> Palettize -> palette form only
    image.NativeAlphaTable(PixelFormat::RGB565);
    ASSERT_TRUE(image.Palettize());
    EXPECT_FALSE(image.pixels);
    // The table built above had one entry per pixel. In palette form the table has one entry per
    // palette colour, so the old one may not outlive the change.
    EXPECT_FALSE(image.nativeAlphaTable);
    ASSERT_TRUE(image.palette);
    ASSERT_TRUE(image.paletteIndices);
    EXPECT_EQ(Bytes(image.paletteIndices.get(), 4), (std::vector<uint8_t>{0, 1, 2, 3}));
    EXPECT_EQ(image.palette[1], 0x80FF0000u);
    EXPECT_TRUE(image.palettizeWanted);

    // palette form -> Pixels -> pixels only (its 256-entry native table goes too)
    const uint32_t* native = image.NativeAlphaTable(PixelFormat::RGB565);
    // Alpha sits in the top byte and the premultiplied native colour in the low bits: opaque white
    // has all 16 bits of 5-6-5 set.
    EXPECT_EQ(native[0], 0xFF00FFFFu);
    EXPECT_EQ(native[2], 0x00000000u);
    // Decoding frees the table that native points to, so native must not be read from here on.
    EXPECT_EQ(PixelsOf(image), kFour);
    EXPECT_EQ(image.pixels[4], kGuard);
    EXPECT_FALSE(image.palette);
    EXPECT_FALSE(image.paletteIndices);
    EXPECT_FALSE(image.nativeAlphaTable);

    // pixels -> purge without acceleration -> native table
    image.PurgeSoftwarePixels();
    // The wish to purge is remembered as a flag beside the actual purge, and Restore can act on it
    // later.
    EXPECT_TRUE(image.purgeWanted);
    EXPECT_FALSE(image.pixels);
    ASSERT_TRUE(image.nativeAlphaTable);
    // Red at alpha 128: 0xFF0000 × 129 >> 8 >> 19 = 16, placed at bit 11.
    EXPECT_EQ(image.nativeAlphaTable[1], 0x80008000u);

    // native table only -> Pixels -> rebuilt up to rounding, table kept
    EXPECT_EQ(PixelsOf(image), (std::vector<uint32_t>{0xFFF8FCF8, 0x80F80000, 0x00000000, 0xFF00FC00}));
    EXPECT_EQ(image.pixels[4], kGuard);
    // Unlike the palette's table, this one has an entry per pixel and still matches the decoded
    // array, so it may stay.
    EXPECT_TRUE(image.nativeAlphaTable);

    // any -> NotifyBitsChanged -> same content, derived tables gone
    image.RunLengthAlphaTable();
    image.RunLengthAdditiveTable(PixelFormat::RGB565);
    const int32_t changes = image.changeCount;
    image.NotifyBitsChanged();
    EXPECT_EQ(image.changeCount, changes + 1);
    // Set until CommitPixels analyses the picture again.
    EXPECT_TRUE(image.bitsChanged);
    EXPECT_TRUE(image.pixels);
    // These three tables describe the pixels as they were before the notice; keeping one would
    // draw the old picture.
    EXPECT_FALSE(image.nativeAlphaTable);
    EXPECT_FALSE(image.runLengthAlphaTable);
    EXPECT_FALSE(image.runLengthAdditiveTable);

    // pixels -> purge, accelerated with current textures -> textures only
    services.SetAccelerated(true);
    // A non-null value is what makes the image count as having a texture.
    image.acceleratedData = FakeTextures::Token();
    // Values unlike the image's own pixels, so that a read-back can be told from an array that was
    // kept.
    textures.content = {1, 2, 3, 4};
    image.PurgeSoftwarePixels();
    EXPECT_FALSE(image.pixels);
    EXPECT_FALSE(image.nativeAlphaTable);

    // textures only -> Pixels -> read back while current
    EXPECT_EQ(PixelsOf(image), (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(image.pixels[4], kGuard);

    // ... and transparent black once they are not
    image.PurgeSoftwarePixels();
    // The array read back above has to be gone first, or the next check would see its 1, 2, 3, 4.
    ASSERT_FALSE(image.pixels);
    // Set only after the purge: with outdated textures the purge would have kept the pixels.
    textures.current = false;
    EXPECT_EQ(PixelsOf(image), (std::vector<uint32_t>{0, 0, 0, 0}));
}

TEST_F(MemoryImageTest, PurgeOfThePaletteFormKeepsItBesideTheNativeTable)
{
    MemoryImage image(services);
    image.SetPixels(kFour.data(), 2, 2, false);
    ASSERT_TRUE(image.Palettize());
    image.PurgeSoftwarePixels();
    EXPECT_TRUE(image.palette);
    EXPECT_TRUE(image.paletteIndices);
    ASSERT_TRUE(image.nativeAlphaTable);
    // Full green is 63 in six bits, placed at bit 5: 63 · 32 = 0x07E0, under alpha 0xFF.
    EXPECT_EQ(image.nativeAlphaTable[3], 0xFF0007E0u);  // palette entry 3, green
    image.Restore();
    EXPECT_TRUE(image.palette);
    // The exact colours come back, not 0xFFF8FCF8 and the like, so Pixels() decoded the palette
    // and not the rounded native table.
    EXPECT_EQ(PixelsOf(image), kFour);
}

TEST_F(MemoryImageTest, TransparencyAnalysisForEveryAlpha)
{
    // One pixel of each alpha among opaque ones, at the start, in the middle
    // and at the end: 0 is transparent, 1 to 254 translucent, 255 neither.
    for (uint32_t alpha = 0; alpha < 256; ++alpha) {
        // Index 17 is row 2, column 1 of the 8 × 5 picture; 39 is its last pixel. An analysis that
        // skips either end, or stops early, fails here.
        for (size_t at : {size_t(0), size_t(17), size_t(39)}) {
            std::vector<uint32_t> px(40, 0xFF102030u);
            px[at] = alpha << 24 | 0x405060u;
            // A new image for each case, so flags from the previous alpha cannot carry over.
            MemoryImage image(services);
            image.SetPixels(px.data(), 8, 5, true);
            // ASSERT ends the test at the first wrong alpha instead of reporting up to 768
            // pictures.
            ASSERT_EQ(image.hasTransparent, alpha == 0) << alpha << " at " << at;
            ASSERT_EQ(image.hasTranslucent, alpha != 0 && alpha != 255) << alpha << " at " << at;
        }
    }
}

TEST_F(MemoryImageTest, AllocateAndSetPixels)
{
    MemoryImage image(services);
    image.Allocate(20, 10);
    // Allocate only sets the size. The zeroed array appears with the first Pixels() call, and
    // until then both flags are set.
    EXPECT_FALSE(image.pixels);
    EXPECT_TRUE(image.hasTransparent);
    EXPECT_TRUE(image.hasTranslucent);
    const uint32_t* px = image.Pixels();
    EXPECT_EQ(std::vector<uint32_t>(px, px + 200), std::vector<uint32_t>(200, 0));
    EXPECT_EQ(px[200], kGuard);

    const int32_t changes = image.changeCount;
    // Handing the image its own array is a no-op, without a notice, even though analysis is asked
    // for.
    image.SetPixels(image.pixels.get(), 20, 10, true);
    EXPECT_EQ(image.changeCount, changes);

    // The same size reuses the array; another size takes the new one.
    const std::vector<uint32_t> two = {0xFF010203, 0x00000000};
    image.SetPixels(two.data(), 2, 1, true);
    EXPECT_EQ(image.Width(), 2);
    EXPECT_EQ(image.Height(), 1);
    EXPECT_EQ(PixelsOf(image), two);
    EXPECT_EQ(image.pixels[2], kGuard);
    EXPECT_TRUE(image.hasTransparent);
    EXPECT_FALSE(image.hasTranslucent);

    // Negative sizes count as empty.
    image.Allocate(-3, 5);
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.PixelCount(), 0u);
    // An empty picture still gets an array, holding just the guard word, so Pixels() does not
    // answer null here.
    EXPECT_EQ(image.Pixels()[0], kGuard);
    // A null source is accepted when the size comes out empty, as with height −1 here, but throws
    // when there are pixels to copy.
    image.SetPixels(nullptr, 4, -1, false);
    EXPECT_EQ(image.PixelCount(), 0u);
    EXPECT_THROW(image.SetPixels(nullptr, 2, 2, false), std::invalid_argument);
}

TEST_F(MemoryImageTest, ClearRectAndClearPixels)
{
    MemoryImage image(services);
    const std::vector<uint32_t> white(12, 0xFFFFFFFF);
    image.SetPixels(white.data(), 4, 3, true);
    // Cut to columns 2 and 3 of rows 1 and 2. Without the cut, columns 4 to 6 would run on into
    // the following row and past the guard.
    image.ClearRect(IntRect(2, 1, 5, 5));  // reaches past the right and bottom edges
    EXPECT_EQ(PixelsOf(image), (std::vector<uint32_t>{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,  //
                                                      0xFFFFFFFF, 0xFFFFFFFF, 0, 0,                      //
                                                      0xFFFFFFFF, 0xFFFFFFFF, 0, 0}));
    EXPECT_EQ(image.pixels[12], kGuard);
    EXPECT_TRUE(image.bitsChanged);
    // Covers columns and rows −10 to −6, which leaves nothing after the cut.
    image.ClearRect(IntRect(-10, -10, 5, 5));
    image.ClearPixels();
    EXPECT_EQ(PixelsOf(image), std::vector<uint32_t>(12, 0));
    EXPECT_EQ(image.pixels[12], kGuard);
}

TEST_F(MemoryImageTest, TransparencyAnalysis)
{
    MemoryImage image(services);
    image.Allocate(3, 3);
    // Analysis must not create the array just to look at it.
    image.CommitPixels();
    // Nothing to look at yet (no pixels, no palette) counts as transparent.
    EXPECT_FALSE(image.pixels);
    EXPECT_TRUE(image.hasTransparent);
    EXPECT_FALSE(image.hasTranslucent);
    EXPECT_FALSE(image.bitsChanged);
    // Pixels() makes nine zeros; one of them gets alpha 127, so both classes occur. The write goes
    // through a bare pointer, which is why NotifyBitsChanged follows.
    image.Pixels()[4] = 0x7F000000;
    image.NotifyBitsChanged();
    image.CommitPixels();
    EXPECT_TRUE(image.hasTransparent);
    EXPECT_TRUE(image.hasTranslucent);
    image.ClearPixels();
    image.Pixels()[0] = 0xFF000000;
    // No explicit notice comes before this call, yet the analysis has to run again: hasTranslucent
    // falls from true to false.
    image.CommitPixels();
    EXPECT_TRUE(image.hasTransparent);
    EXPECT_FALSE(image.hasTranslucent);

    MemoryImage forced(services);
    forced.SetPixels(kFour.data(), 2, 2, false);
    // The picture has both classes, so flags that stay false show that the hints win, before and
    // after a notice.
    forced.SetTransparencyHints(false, false);
    forced.CommitPixels();
    forced.NotifyBitsChanged();
    forced.CommitPixels();
    EXPECT_FALSE(forced.hasTransparent);
    EXPECT_FALSE(forced.hasTranslucent);
    // With forced hints CommitPixels does not analyse, so the mark stays.
    EXPECT_TRUE(forced.bitsChanged);
}

// Each byte of a table says how many pixels, from this one to the right, share its class, at most
// 255. A drawing loop can thus treat that many pixels alike.
TEST_F(MemoryImageTest, RunLengthTables)
{
    MemoryImage row(services);
    // Two transparent, three opaque and one translucent pixel. Only alpha decides: 0x00123456 and
    // 0x00000000 form one run.
    const std::vector<uint32_t> classes = {0x00123456, 0x00000000, 0xFF000000, 0xFFFFFFFF, 0xFF102030, 0x80FFFFFF};
    row.SetPixels(classes.data(), 6, 1, false);
    EXPECT_EQ(Bytes(row.RunLengthAlphaTable(), 6), (std::vector<uint8_t>{2, 1, 3, 2, 1, 1}));

    // Runs stop at the end of each row.
    MemoryImage rows(services);
    // Counting on over the row end would give 6, 5, 4, 3, 2, 1.
    const std::vector<uint32_t> opaque6(6, 0xFF000000);
    rows.SetPixels(opaque6.data(), 3, 2, false);
    EXPECT_EQ(Bytes(rows.RunLengthAlphaTable(), 6), (std::vector<uint8_t>{3, 2, 1, 3, 2, 1}));

    MemoryImage longRow(services);
    const std::vector<uint32_t> opaque300(300, 0xFF808080);
    longRow.SetPixels(opaque300.data(), 300, 1, false);
    // Pixel i has 300 − i pixels left. That is 255 or more for i = 0 to 45, giving 46 capped
    // bytes; the remaining 254 count down to 1.
    std::vector<uint8_t> expected(46, 255);
    for (int v = 254; v >= 1; --v)
        expected.push_back(uint8_t(v));
    EXPECT_EQ(Bytes(longRow.RunLengthAlphaTable(), 300), expected);

    MemoryImage column(services);
    // The first two pixels share a class but lie in different rows, so their runs are 1 and not 2.
    const std::vector<uint32_t> mixed = {0x00000000, 0x00000000, 0xFFFFFFFF};
    column.SetPixels(mixed.data(), 1, 3, false);
    EXPECT_EQ(Bytes(column.RunLengthAlphaTable(), 3), (std::vector<uint8_t>{1, 1, 1}));

    // Additive classes: black after premultiplication, or not. Alpha 1 makes
    // white premultiply to black in 5-6-5.
    MemoryImage additive(services);
    const std::vector<uint32_t> blackish = {0xFF000000, 0x01FFFFFF, 0xFFFFFFFF, 0x00FFFFFF};
    // White at alpha 1 gives 255 · 2 >> 8 = 1 per channel, which is lost in five or six bits. The
    // last pixel is black too, but white stands between it and the first two.
    additive.SetPixels(blackish.data(), 4, 1, false);
    EXPECT_EQ(Bytes(additive.RunLengthAdditiveTable(PixelFormat::RGB565), 4), (std::vector<uint8_t>{2, 1, 1, 1}));
    // The same in palette form, through the index bytes.
    additive.NotifyBitsChanged();
    // The notice above dropped the first table, so the next one is really built from the palette
    // form.
    ASSERT_TRUE(additive.Palettize());
    EXPECT_EQ(Bytes(additive.RunLengthAdditiveTable(PixelFormat::RGB565), 4), (std::vector<uint8_t>{2, 1, 1, 1}));
    // By alpha the neighbours all differ (opaque, translucent, opaque, transparent), where the
    // additive classes joined the first two.
    EXPECT_EQ(Bytes(additive.RunLengthAlphaTable(), 4), (std::vector<uint8_t>{1, 1, 1, 1}));

    MemoryImage none(services);
    none.Allocate(0, 5);
    // There is no byte to read for a 0 × 5 picture; callers still get a usable pointer.
    EXPECT_NE(none.RunLengthAlphaTable(), nullptr);
}

TEST_F(MemoryImageTest, Palettize)
{
    std::vector<uint32_t> colours;
    // 256 different opaque greys, exactly as many as a palette holds; colour i is met at pixel i
    // and so gets index i.
    for (uint32_t i = 0; i < 256; ++i)
        colours.push_back(0xFF000000 | (i * 0x010101));
    MemoryImage fits(services);
    fits.SetPixels(colours.data(), 16, 16, true);
    EXPECT_TRUE(fits.Palettize());
    EXPECT_EQ(fits.palette[255], 0xFFFFFFFFu);
    EXPECT_EQ(fits.paletteIndices[200], 200);

    // Not a grey, so it is colour number 257, found only at the last pixel.
    colours.push_back(0xFF123456);
    MemoryImage tooMany(services);
    tooMany.SetPixels(colours.data(), 257, 1, true);
    // Set by hand, to show that a failed attempt clears the wish and so is not repeated.
    tooMany.palettizeWanted = true;
    EXPECT_FALSE(tooMany.Palettize());
    EXPECT_FALSE(tooMany.palettizeWanted);
    EXPECT_FALSE(tooMany.palette);
    EXPECT_FALSE(tooMany.paletteIndices);
    ASSERT_TRUE(tooMany.pixels);
    // The failure comes after 256 colours were already collected; the pixels must be untouched all
    // the same.
    EXPECT_EQ(PixelsOf(tooMany), colours);

    // Colours keep first-appearance order; unused entries repeat entry 0, so
    // an opaque picture analysed in palette form has no transparent pixel.
    MemoryImage opaque(services);
    const std::vector<uint32_t> three = {0xFF0000FF, 0xFF00FF00, 0xFF0000FF, 0xFFFF0000};
    opaque.SetPixels(three.data(), 2, 2, true);
    ASSERT_TRUE(opaque.Palettize());
    EXPECT_EQ(opaque.palette[0], 0xFF0000FFu);
    EXPECT_EQ(opaque.palette[1], 0xFF00FF00u);
    EXPECT_EQ(opaque.palette[2], 0xFFFF0000u);
    EXPECT_EQ(Bytes(opaque.paletteIndices.get(), 4), (std::vector<uint8_t>{0, 1, 0, 2}));
    for (int i = 3; i < 256; ++i)
        EXPECT_EQ(opaque.palette[i], 0xFF0000FFu);
    // Marks the flags as out of date, so that CommitPixels reads them anew, this time from the
    // palette.
    opaque.NotifyBitsChanged();
    opaque.CommitPixels();
    EXPECT_FALSE(opaque.hasTransparent);
    EXPECT_FALSE(opaque.hasTranslucent);
    EXPECT_TRUE(opaque.Palettize());  // already in palette form
}

TEST_F(MemoryImageTest, PalettizeLeavesTheTransparencyFlagsThePixelsHave)
{
    // Fresh pixels, not analysed yet: whether the palette form is reached
    // or the colours run out, the flags are those of every pixel.
    std::vector<uint32_t> many;  // 257 opaque colours
    for (uint32_t i = 0; i < 256; ++i)
        many.push_back(0xFF000000 | (i * 0x010101));
    many.push_back(0xFF123456);
    // Copies the 257 colours and adds one pixel, 258 in all, so the deciding pixel lies behind the
    // point where the palette is full.
    const auto withLast = [&](uint32_t last) {
        std::vector<uint32_t> pixels = many;
        pixels.push_back(last);
        return pixels;
    };
    // width × height may not exceed the number of pixels given, as SetPixels reads that many from
    // the bare pointer. The last three fields are the expected results.
    struct Row {
        const char* name;
        std::vector<uint32_t> pixels;
        int32_t width, height;
        bool palettized, transparent, translucent;
    };
    // Alpha 0xFE and 0x01 are the two ends of the translucent range, next to opaque and
    // transparent.
    const Row rows[] = {
        {"opaque", {0xFF0000FF, 0xFF00FF00, 0xFF0000FF, 0xFFFF0000}, 2, 2, true, false, false},
        {"transparent", {0xFF0000FF, 0x00123456, 0xFF0000FF, 0xFF0000FF}, 2, 2, true, true, false},
        {"translucent last", {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFE0000FF}, 2, 2, true, false, true},
        {"alpha 1 first", {0x01FFFFFF, 0xFF000000}, 2, 1, true, false, true},
        {"all classes", kFour, 2, 2, true, true, true},
        // 0 × 0: the one value given is not part of the picture.
        {"no pixels", {0x80FFFFFF}, 0, 0, true, false, false},
        // The colours run out at pixel 257; the class that tells comes after.
        {"too many, translucent after", withLast(0x80FFFFFF), 258, 1, false, false, true},
        {"too many, transparent after", withLast(0x00FFFFFF), 129, 2, false, true, false},
        {"too many, opaque", withLast(0xFF000000), 258, 1, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MemoryImage image(services);
        // The last argument is false, so the analysis is still owed when Palettize runs and has to
        // be done there.
        image.SetPixels(row.pixels.data(), row.width, row.height, false);
        // The opposite of the answer, so that a flag left alone shows.
        image.hasTransparent = !row.transparent;
        image.hasTranslucent = !row.translucent;
        EXPECT_EQ(image.Palettize(), row.palettized);
        EXPECT_EQ(bool(image.palette), row.palettized);
        EXPECT_EQ(image.hasTransparent, row.transparent);
        EXPECT_EQ(image.hasTranslucent, row.translucent);
        // Whether or not the palette was reached, the analysis now counts as done.
        EXPECT_FALSE(image.bitsChanged);
    }

    // Forced hints outlast the palette form, and the analysis stays owed.
    MemoryImage forced(services);
    forced.SetPixels(kFour.data(), 2, 2, false);
    forced.SetTransparencyHints(false, false);
    ASSERT_TRUE(forced.Palettize());
    EXPECT_FALSE(forced.hasTransparent);
    EXPECT_FALSE(forced.hasTranslucent);
    EXPECT_TRUE(forced.bitsChanged);

    // Flags already analysed are not read again from the palette.
    MemoryImage analysed(services);
    analysed.SetPixels(kFour.data(), 2, 2, true);
    // Deliberately wrong for this picture. The flag would turn true again if Palettize repeated an
    // analysis that is already settled.
    analysed.hasTranslucent = false;
    ASSERT_TRUE(analysed.Palettize());
    EXPECT_TRUE(analysed.hasTransparent);
    EXPECT_FALSE(analysed.hasTranslucent);
}

TEST_F(MemoryImageTest, NativeFormats)
{
    MemoryImage white(services);
    const uint32_t pixel = 0xFFFFFFFF;
    white.SetPixels(&pixel, 1, 1, true);
    EXPECT_EQ(white.NativeAlphaTable(PixelFormat::RGB565)[0], 0xFF00FFFFu);
    white.PurgeSoftwarePixels();
    // 31 in five bits becomes 31 · 8 = 0xF8 and 63 in six bits becomes 63 · 4 = 0xFC; the lost low
    // bits are not filled in.
    EXPECT_EQ(PixelsOf(white), (std::vector<uint32_t>{0xFFF8FCF8}));

    // The 5-5-5 layout: white at alpha 255 fills the low 15 bits.
    EXPECT_EQ(MemoryImage::NativeEntry(0xFFFFFFFF, PixelFormat::RGB555), 0xFF007FFFu);

    BasicImageServices wide(PixelFormat::XRGB8888);
    MemoryImage exact(wide);
    // At alpha 255 premultiplying is c · 256 >> 8 = c, and the format has eight bits per channel,
    // so opaque colours survive the trip exactly.
    const std::vector<uint32_t> opaque = {0xFF000000, 0xFF123456, 0xFFFFFFFF, 0xFF01FE80, 0xFFABCDEF};
    exact.SetPixels(opaque.data(), 5, 1, true);
    exact.PurgeSoftwarePixels();
    ASSERT_FALSE(exact.pixels);
    EXPECT_EQ(exact.nativeAlphaTable[1], 0xFF123456u);
    EXPECT_EQ(PixelsOf(exact), opaque);
}

TEST_F(MemoryImageTest, NativeTableKeepsTheFormatItWasBuiltWith)
{
    MemoryImage image(services);
    const uint32_t pixel = 0xFF123456;
    image.SetPixels(&pixel, 1, 1, true);
    image.NativeAlphaTable(PixelFormat::XRGB8888);
    // Freed by hand, which leaves the XRGB8888 table as the only content although the services'
    // display is 5-6-5.
    image.pixels.reset();
    EXPECT_EQ(image.NativeFormat(), PixelFormat::XRGB8888);
    // Read as 5-6-5 these bits would give another colour; the exact value shows that the table's
    // own format was used.
    EXPECT_EQ(PixelsOf(image), (std::vector<uint32_t>{0xFF123456}));
}

TEST_F(MemoryImageTest, CopyDecodesWithoutTouchingTheSource)
{
    MemoryImage source(services);
    source.SetPixels(kFour.data(), 2, 2, true);
    source.SetCelLayout(2, 1);
    source.acceleratedHints = MemoryImage::HINT_PREFER_A8R8G8B8;
    source.PurgeSoftwarePixels();
    ASSERT_FALSE(source.pixels);

    // The source holds only its native table here. The copy decodes that into an array of its own,
    // and the checks below make sure the source did not gain one.
    const MemoryImage copy(source);
    ASSERT_TRUE(copy.pixels);
    EXPECT_EQ(std::vector<uint32_t>(copy.pixels.get(), copy.pixels.get() + 4),
              (std::vector<uint32_t>{0xFFF8FCF8, 0x80F80000, 0x00000000, 0xFF00FC00}));
    EXPECT_EQ(copy.pixels[4], kGuard);
    EXPECT_TRUE(copy.nativeAlphaTable);
    EXPECT_EQ(copy.NumRows(), 2);
    EXPECT_EQ(copy.acceleratedHints, 8u);
    // The wish to purge is carried over, although the copy starts out with pixels.
    EXPECT_TRUE(copy.purgeWanted);
    EXPECT_FALSE(source.pixels);
    EXPECT_TRUE(source.nativeAlphaTable);

    // A palette-form source gives a palette-form copy.
    MemoryImage paletted(services);
    paletted.SetPixels(kFour.data(), 2, 2, true);
    ASSERT_TRUE(paletted.Palettize());
    MemoryImage palettedCopy(paletted);
    EXPECT_FALSE(palettedCopy.pixels);
    EXPECT_EQ(PixelsOf(palettedCopy), kFour);

    // Textures are never shared; a current one is read back into the copy.
    MemoryImage textured(services);
    textured.Allocate(2, 2);
    // Allocate made no array, so the texture is the only place this picture's content can come
    // from.
    textured.acceleratedData = FakeTextures::Token();
    textures.content = {5, 6, 7, 8};
    const MemoryImage texturedCopy(textured);
    EXPECT_EQ(texturedCopy.acceleratedData, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(texturedCopy.pixels.get(), texturedCopy.pixels.get() + 4),
              (std::vector<uint32_t>{5, 6, 7, 8}));
    EXPECT_FALSE(textured.pixels);
}

TEST_F(MemoryImageTest, PurgeFreesPixelsOnlyWhenThePictureSurvives)
{
    services.SetAccelerated(true);
    MemoryImage image(services);
    image.SetPixels(kFour.data(), 2, 2, true);

    image.PurgeSoftwarePixels();  // no texture yet
    // Without a texture the array is the only form of the picture, so the purge is just noted in
    // purgeWanted.
    EXPECT_TRUE(image.pixels);
    EXPECT_TRUE(image.purgeWanted);

    image.acceleratedData = FakeTextures::Token();
    textures.current = false;  // built before the last change
    image.PurgeSoftwarePixels();
    EXPECT_TRUE(image.pixels);

    textures.current = true;
    textures.content = kFour;
    // Restore carries out the purge still wanted from above, now that the texture is current. Here
    // it therefore frees the pixels.
    image.Restore();
    EXPECT_FALSE(image.pixels);
    const int before = textures.readBacks;
    EXPECT_EQ(PixelsOf(image), kFour);
    // Exactly one more read-back: the picture came from the texture, and it was fetched once.
    EXPECT_EQ(textures.readBacks, before + 1);

    // Without a display there is no other form: the pixels stay.
    BasicImageServices headless;
    MemoryImage lonely(headless);
    lonely.SetPixels(kFour.data(), 2, 2, true);
    lonely.PurgeSoftwarePixels();
    EXPECT_TRUE(lonely.purgeWanted);
    EXPECT_TRUE(lonely.pixels);
    EXPECT_FALSE(lonely.nativeAlphaTable);
}

TEST_F(MemoryImageTest, DroppingTablesKeepsThePicture)
{
    MemoryImage image(services);
    image.SetPixels(kFour.data(), 2, 2, true);
    image.PurgeSoftwarePixels();
    image.RunLengthAlphaTable();
    // The purge left the native table as the only content, so it has to be decoded into pixels
    // before it is dropped.
    image.DropNativeData();
    EXPECT_TRUE(image.pixels);
    EXPECT_FALSE(image.nativeAlphaTable);
    EXPECT_TRUE(image.runLengthAlphaTable);  // independent of the display format

    // Turns the already rounded pixels into 5-6-5 a second time, which explains the red that
    // differs in the last check.
    image.PurgeSoftwarePixels();
    // Goes further than DropNativeData: the run-length table, which survived there, is dropped
    // here too.
    image.DropAllCaches();
    EXPECT_TRUE(image.pixels);
    EXPECT_FALSE(image.nativeAlphaTable);
    EXPECT_FALSE(image.runLengthAlphaTable);
    // Twice through 5-6-5: red 248 at alpha 128 premultiplies to 15 and
    // comes back as 232.
    EXPECT_EQ(PixelsOf(image), (std::vector<uint32_t>{0xFFF8FCF8, 0x80E80000, 0x00000000, 0xFF00FC00}));
}

} // namespace

} // namespace memory_image_test
