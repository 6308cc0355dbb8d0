// The system font over the DejaVu fonts: metrics from the face's units,
// measuring from its horizontal metrics, and painting compared pixel for
// pixel with a picture composed here from FreeType's own glyph bitmaps.
#include "engine/font/SysFont.h"

#include "engine/app/VivraAppBase.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"
#include "engine/imagelib/ImageLib.h"
#include "engine/images/dd_image_support.h"
#include "support/font_folder.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

namespace sys_font_test {

namespace {

using testing_support::DejaVuFile;
using Vivra::SysFont;

// A face opened straight through FreeType, for the expected values.
class RawFace {
public:
    // Opening is checked with EXPECT because gtest's ASSERT macros cannot return from a
    // constructor. A face that fails to open therefore stays null and the test runs on, so callers
    // that dereference face() must check it first.
    RawFace(const std::string& path, int pixelSize)
    {
        EXPECT_EQ(FT_Init_FreeType(&m_library), 0);
        EXPECT_EQ(FT_New_Face(m_library, path.c_str(), 0, &m_face), 0) << path;
        if (m_face)
            FT_Set_Pixel_Sizes(m_face, 0, FT_UInt(pixelSize));
        m_size = pixelSize;
    }
    // The face goes before the library, since FT_Done_FreeType also destroys the faces still open
    // in it and a later FT_Done_Face would touch freed memory.
    ~RawFace()
    {
        if (m_face)
            FT_Done_Face(m_face);
        FT_Done_FreeType(m_library);
    }
    FT_Face face() const { return m_face; }
    // The unhinted advance in font units, scaled and rounded to nearest.
    int Advance(char32_t ch) const
    {
        // FT_LOAD_NO_SCALE yields the advance in font units, whatever pixel size is set on the
        // face. Adding half an em before the division rounds to nearest: at 13 pixels with 2048
        // units per em, 1100 units give (28600 + 2048) / 4096 = 7, where plain truncation of 6.98
        // would give 6.
        FT_Fixed units = 0;
        FT_Get_Advance(m_face, FT_Get_Char_Index(m_face, ch), FT_LOAD_NO_SCALE, &units);
        const long em = m_face->units_per_EM;
        return int((2 * units * m_size + em) / (2 * em));
    }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
    int m_size = 0;
};

// ⌈a ÷ b⌉ for a ≥ 0.
int CeilDiv(long a, long b) { return int((a + b - 1) / b); }

// The pixel size of a point size at 96 pixels per inch, rounded as MulDiv.
int PixelSizeOf(int points) { return (points * 96 + 36) / 72; }

// gtest builds a new fixture for each test, so the font folder is in place before the body runs
// and outlives the SysFont objects made in it.
class SysFontTest : public ::testing::Test {
protected:
    testing_support::ScopedDejaVuFonts fonts;
};

TEST_F(SysFontTest, FallbackFaceTenPointMetrics)
{
    // The test machine has no Arial Unicode MS: DejaVu Sans, 13 pixels.
    SysFont font("Arial Unicode MS", 10, false, false, false);
    EXPECT_EQ(font.FaceName(), "DejaVu Sans");
    EXPECT_EQ(font.StyleName(), "Book");
    // 10 points give (10 × 96 + 36) / 72 = 996 / 72, which truncates to 13. Height is then ascent
    // plus descent, 13 + 4 = 17, and with no line gap offset the line advance equals it.
    EXPECT_EQ(font.PixelSize(), 13);
    EXPECT_EQ(font.Height(), 17);
    EXPECT_EQ(font.Ascent(), 13);
    EXPECT_EQ(font.Descent(), 4);
    EXPECT_EQ(font.LineAdvance(), 17);
    EXPECT_EQ(font.AscentPadding(), 0);
    EXPECT_EQ(font.LineGapOffset(), 0);
}

TEST_F(SysFontTest, StylesAndFacesFound)
{
    // The first three fields are the request, the last two what the font reports about the face it
    // opened. A name the machine lacks, or an empty one, ends at DejaVu Sans, but the bold and
    // italic wishes still pick the style.
    struct Case {
        const char* face;
        bool bold, italic;
        const char* family;
        const char* style;
    };
    const Case cases[] = {
        {"Arial Unicode MS", true, false, "DejaVu Sans", "Bold"},
        {"Tahoma", false, true, "DejaVu Sans", "Oblique"},
        {"SansSerif", true, true, "DejaVu Sans", "Bold Oblique"},
        {"", false, false, "DejaVu Sans", "Book"},
        // A face the machine has is taken, whatever the letter case.
        {"dejavu serif", false, false, "DejaVu Serif", "Book"},
        {"DejaVu Sans Mono", true, false, "DejaVu Sans Mono", "Bold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        // This constructor takes the application first and the character set after the point size;
        // the last flag is the underline.
        SysFont font(nullptr, c.face, 10, 0, c.bold, c.italic, false);
        EXPECT_EQ(font.FaceName(), c.family);
        EXPECT_EQ(font.StyleName(), c.style);
    }
}

TEST_F(SysFontTest, MetricsFromTheFaceUnits)
{
    // The size passed here has no effect on the test: only the unscaled ascender, descender and
    // units per em are read from this face.
    RawFace raw(DejaVuFile("DejaVuSans.ttf"), 10);
    const FT_Face f = raw.face();
    // The RawFace constructor only records a failed open, so the test has to stop here before the
    // null face is dereferenced.
    ASSERT_NE(f, nullptr);
    for (int points : {8, 12, 14}) {
        SCOPED_TRACE(points);
        // The three sizes come to 11, 16 and 19 pixels. 12 points is the case that shows the
        // rounding constant: (1152 + 36) / 72 = 16.5, truncated to 16.
        const int px = PixelSizeOf(points);
        const int ascent = CeilDiv(long(f->ascender) * px, f->units_per_EM);
        // FreeType gives the descender as a negative number below the baseline. It is negated
        // first because CeilDiv rounds up correctly only from zero upwards.
        const int descent = CeilDiv(-long(f->descender) * px, f->units_per_EM);
        SysFont font(nullptr, "Tahoma", points, 0, false, false, false);
        EXPECT_EQ(font.PixelSize(), px);
        EXPECT_EQ(font.Ascent(), ascent);
        EXPECT_EQ(font.Descent(), descent);
        EXPECT_EQ(font.Height(), ascent + descent);
        EXPECT_EQ(font.LineAdvance(), ascent + descent);
    }
}

// Zero, negative and oversized point sizes must construct without failing and leave a font that
// measures everything as 0. The copy is measured too, so Clone has to cope with a font in this
// state.
TEST_F(SysFontTest, SizesOutsideTheRangeGiveAnEmptyFont)
{
    for (int points : {0, -10, 100000}) {
        SysFont font("Tahoma", points, false, false, false);
        EXPECT_EQ(font.Height(), 0);
        EXPECT_EQ(font.MeasureNarrowText("Hello"), 0);
        auto copy = font.Clone();
        EXPECT_EQ(copy->MeasureText(u"Hello"), 0);
    }
}

TEST_F(SysFontTest, MeasuringSumsTheRoundedAdvances)
{
    SysFont font(nullptr, "Arial Unicode MS", 10, 0, false, false, false);
    // 13 is the pixel size of the 10 point font above; the two must change together.
    RawFace raw(DejaVuFile("DejaVuSans.ttf"), 13);
    EXPECT_EQ(font.MeasureNarrowText(""), 0);
    EXPECT_EQ(font.MeasureText(u""), 0);
    // Each advance is rounded before it is added, which differs from rounding the total: two
    // advances of 6.4 pixels make 12, not 13.
    int hello = 0;
    for (char32_t c : std::u32string(U"Hello"))
        hello += raw.Advance(c);
    EXPECT_EQ(font.MeasureNarrowText("Hello"), hello);
    EXPECT_EQ(font.MeasureText(u"Hello"), hello);
    EXPECT_EQ(font.MeasureChar(u'H'), raw.Advance(U'H'));
    // The second argument is the preceding character. The width is the plain advance of 'o', so no
    // kerning against 'l' enters into it.
    EXPECT_EQ(font.MeasureCharAfter(u'o', u'l'), raw.Advance(U'o'));

    // "Привет" in windows-1251 and as wide text.
    const int narrow = font.MeasureNarrowText("\xCF\xF0\xE8\xE2\xE5\xF2");
    // Without this check two measurements that both came out as 0 would still agree with each
    // other.
    EXPECT_GT(narrow, 0);
    EXPECT_EQ(narrow, font.MeasureText(u"Привет"));
    int privet = 0;
    for (char32_t c : std::u32string(U"Привет"))
        privet += raw.Advance(c);
    EXPECT_EQ(narrow, privet);
}

// Painting on surfaces of the headless display.
class SysFontPaintTest : public dd_image_test::SurfaceImageTest {
protected:
    static constexpr int kWidth = 120;
    static constexpr int kHeight = 24;

    // A white picture held in its surface.
    std::unique_ptr<Vivra::DDImage> WhiteCanvas()
    {
        // The image belongs to the fixture's current display, so a test calls Start with its
        // layout before asking for a canvas.
        auto image = std::make_unique<Vivra::DDImage>(display);
        std::vector<uint32_t> white(size_t(kWidth) * kHeight, 0xFFFFFFFFu);
        image->SetPixels(white.data(), kWidth, kHeight, true);
        EXPECT_TRUE(image->CreateSurface());
        return image;
    }

    static Vivra::Graphics Context(Vivra::Image* image)
    {
        // The fractional offsets show that positions are truncated, not rounded: text at x = 5
        // starts at int(7.7) = 7, where rounding would give 8.
        Vivra::Graphics g(image);
        g.transX = 2.7f;
        g.transY = 3.2f;
        return g;
    }

    // The expected surface values: the text's glyphs as FreeType renders
    // them with the font's load flags, the pen at trunc(x + 2.7) moving by
    // the rounded advances, the baseline at trunc(y − ascent + 1 + 3.2) +
    // ascent, each covered pixel of the clip blended channel by channel in
    // the layout's bit widths.
    static std::vector<uint32_t> Compose(std::vector<uint32_t> values, const dd_image_test::Layout& layout,
                                         const std::u32string& text, int x, int y, const Vivra::IntRect& clip,
                                         const uint32_t colour[3])
    {
        // Face and size are fixed here, so the expected picture holds only for a regular DejaVu
        // Sans font of 10 points.
        RawFace raw(DejaVuFile("DejaVuSans.ttf"), 13);
        const int ascent = 13;
        // The top of the line is truncated before the ascent is added back. For y = 16 that is
        // int(7.2) + 13 = 20. The order matters once the top is negative: y = 8 gives int(-0.8) +
        // 13 = 13, while truncating the whole sum of 12.2 would give 12.
        const int baseline = int(double(y) - ascent + 1 + 3.2f) + ascent;
        int pen = int(double(x) + 2.7f);
        const uint32_t masks[3] = {layout.red, layout.green, layout.blue};
        for (char32_t ch : text) {
            FT_Face f = raw.face();
            // The bitmap is read straight after this call, so the flags must make FreeType render
            // the glyph as well as load it. Sharing them with the font keeps hinting and coverage
            // identical on both sides.
            EXPECT_EQ(FT_Load_Char(f, ch, platform::FontFace::GlyphLoadFlags()), 0);
            const FT_Bitmap& b = f->glyph->bitmap;
            for (int row = 0; row < int(b.rows); ++row) {
                for (int col = 0; col < int(b.width); ++col) {
                    const int px = pen + f->glyph->bitmap_left + col;
                    // bitmap_top counts upwards from the baseline while surface rows count
                    // downwards, hence the subtraction.
                    const int py = baseline - f->glyph->bitmap_top + row;
                    // Rows are pitch bytes apart, which may be more than the bitmap's width. Each
                    // byte is a coverage from 0 to 255.
                    const uint32_t cov = b.buffer[row * b.pitch + col];
                    // The right and bottom edges are exclusive. This test also keeps the index
                    // below within the array, so the clip passed in must lie inside the canvas.
                    if (cov == 0 || px < clip.x || px >= clip.x + clip.width || py < clip.y ||
                        py >= clip.y + clip.height)
                        continue;
                    // The pixel is updated in place, so where two glyphs overlap the second blends
                    // over the result of the first.
                    uint32_t& v = values[size_t(py) * kWidth + size_t(px)];
                    uint32_t out = 0;
                    for (int k = 0; k < 3; ++k) {
                        const int shift = __builtin_ctz(masks[k]);
                        const int bits = __builtin_popcount(masks[k]);
                        // A narrow channel is widened by shifting alone, with zeros in the low
                        // bits: a full five-bit 31 becomes 248, not 255.
                        const uint32_t bg = (((v & masks[k]) >> shift) << (8 - bits)) & 255u;
                        // Adding 127 rounds the weighted mean to nearest. Background 248, colour 0
                        // and coverage 128 give (248 × 127 + 127) / 255 = 124.
                        const uint32_t mixed = (bg * (255 - cov) + colour[k] * cov + 127) / 255;
                        // Multiplying by the mask scales and positions the channel in one step,
                        // and the final AND drops the fraction: 124 in a five-bit channel becomes
                        // 15, from 15.07. The product is taken in 64 bits so that it fits for any
                        // 32-bit mask.
                        out |= uint32_t((uint64_t(mixed) * masks[k]) / 255u) & masks[k];
                    }
                    v = out;
                }
            }
            // The pen moves by the unhinted advance, the one measuring uses, and not by the
            // advance of the glyph just loaded.
            pen += raw.Advance(ch);
        }
        return values;
    }
};

TEST_F(SysFontPaintTest, GoldenPixelsOnBothLayouts)
{
    testing_support::ScopedDejaVuFonts fonts;
    SysFont font(nullptr, "Arial Unicode MS", 10, 0, false, false, false);
    // The clip covers columns 4 to 103 and rows 2 to 20. The baseline falls on 20, so ink from row
    // 21 down is lost.
    const Vivra::IntRect clip(4, 2, 100, 19);  // cuts the descenders
    const uint32_t black[3] = {0, 0, 0};
    const uint32_t teal[3] = {0, 128, 160};
    for (const dd_image_test::Layout& layout : {dd_image_test::k565, dd_image_test::k888}) {
        SCOPED_TRACE(layout.name);
        Start(layout);
        for (const uint32_t* colour : {black, teal}) {
            auto wide = WhiteCanvas();
            auto narrow = WhiteCanvas();
            const std::vector<uint32_t> before = SurfaceValues(*wide);
            // The position, clip and colour must match the PaintText call below, and the offsets
            // built into Compose must match those of Context.
            const std::vector<uint32_t> expected = Compose(before, layout, U"Hello, Мир", 5, 16, clip, colour);
            // The colour's alpha is ignored.
            const Vivra::Color color{int32_t(colour[0]), int32_t(colour[1]), int32_t(colour[2]), 10};
            Vivra::Graphics g = Context(wide.get());
            font.PaintText(&g, 5, 16, u"Hello, Мир", color, clip);
            Vivra::Graphics n = Context(narrow.get());
            font.PaintNarrowText(&n, 5, 16, "Hello, \xCC\xE8\xF0", color, clip);

            bool padding = false;
            // SurfaceValues also reports on the bytes between the rows; true means they were left
            // alone.
            const std::vector<uint32_t> painted = SurfaceValues(*wide, &padding);
            EXPECT_TRUE(padding) << "row padding written";
            ASSERT_EQ(painted.size(), expected.size());
            // This rules out a blank result, which would match an equally blank expectation.
            EXPECT_NE(painted, before);
            for (size_t i = 0; i < painted.size(); ++i)
                ASSERT_EQ(painted[i], expected[i]) << "pixel (" << i % kWidth << ", " << i / kWidth << ")";
            EXPECT_EQ(SurfaceValues(*narrow), painted);
            // Outside the clip nothing moved.
            for (int yy = 0; yy < kHeight; ++yy) {
                for (int xx = 0; xx < kWidth; ++xx) {
                    if (xx < clip.x || xx >= clip.x + clip.width || yy < clip.y || yy >= clip.y + clip.height) {
                        ASSERT_EQ(painted[size_t(yy) * kWidth + size_t(xx)], before[size_t(yy) * kWidth + size_t(xx)]);
                    }
                }
            }

            // The comparison is of array addresses, so it picks the black pass and the picture is
            // written once.
            if (layout.bits == 32 && colour == black) {
                // For review by eye.
                const std::string folder = std::string(BRANNOC_TEST_HOME) + "/output";
                // The result is ignored because the folder may already exist; a folder that really
                // cannot be used shows up as a failed PNG write.
                mkdir(folder.c_str(), 0700);
                ImageLib::Image picture(kWidth, kHeight);
                for (size_t i = 0; i < painted.size(); ++i)
                    picture.bits[i] = 0xFF000000u | painted[i];
                EXPECT_TRUE(ImageLib::WritePngImage(folder + "/sys_font_888.png", &picture));
            }
        }
    }
}

// The graphics has no offset here, so the text's x of 10 is also the first dark column.
TEST_F(SysFontPaintTest, UnderlineCoversTheTextWidth)
{
    testing_support::ScopedDejaVuFonts fonts;
    Start(dd_image_test::k888);
    SysFont font(nullptr, "Tahoma", 10, 0, false, false, true);
    auto image = WhiteCanvas();
    Vivra::Graphics g(image.get());
    // A space has no ink: only the underline shows.
    font.PaintText(&g, 10, 14, u"   ", Vivra::Color::Black, Vivra::IntRect(0, 0, kWidth, kHeight));
    const std::vector<uint32_t> v = SurfaceValues(*image);
    const int width = font.MeasureText(u"   ");
    ASSERT_GT(width, 0);
    // Baseline at 14 − 13 + 1 + 13 = 15; the line lies below it.
    int rows = 0;
    for (int y = 0; y < kHeight; ++y) {
        // Column 10 stands for its whole row: if it is black, the row is taken as part of the
        // underline and must be dark across exactly the measured width and nowhere else.
        const bool dark = (v[size_t(y) * kWidth + 10] & 0xFFFFFFu) == 0;
        if (!dark)
            continue;
        ++rows;
        EXPECT_GE(y, 15);
        for (int x = 0; x < kWidth; ++x)
            EXPECT_EQ((v[size_t(y) * kWidth + size_t(x)] & 0xFFFFFFu) == 0, x >= 10 && x < 10 + width) << x;
    }
    // Without this the test would pass with no underline at all, since the checks in the loop run
    // only for dark rows.
    EXPECT_GE(rows, 1);
}

TEST_F(SysFontPaintTest, LockCountKeptAndMemoryTargetsUntouched)
{
    testing_support::ScopedDejaVuFonts fonts;
    Start(dd_image_test::k565);
    SysFont font(nullptr, "Tahoma", 10, 0, false, false, false);
    auto image = WhiteCanvas();
    const std::vector<uint32_t> before = SurfaceValues(*image);
    // Two locks are held so that painting happens on an already locked surface. PaintText must
    // leave the count at 2, and the two unlocks below then bring it to 0.
    ASSERT_TRUE(image->LockSurface());
    ASSERT_TRUE(image->LockSurface());
    Vivra::Graphics g(image.get());
    font.PaintText(&g, 2, 14, u"Lock", Vivra::Color::Black, Vivra::IntRect(0, 0, kWidth, kHeight));
    EXPECT_EQ(image->lockCount, 2);
    EXPECT_TRUE(image->UnlockSurface());
    EXPECT_TRUE(image->UnlockSurface());
    EXPECT_EQ(image->lockCount, 0);
    EXPECT_NE(SurfaceValues(*image), before);

    // A MemoryImage has no surface to paint on: both text calls must return quietly and leave its
    // pixels white.
    Vivra::MemoryImage memory;
    std::vector<uint32_t> white(64 * 16, 0xFFFFFFFFu);
    memory.SetPixels(white.data(), 64, 16, true);
    Vivra::Graphics m(&memory);
    font.PaintNarrowText(&m, 2, 12, "Memory", Vivra::Color::Black, Vivra::IntRect(0, 0, 64, 16));
    font.PaintText(&m, 2, 12, u"Memory", Vivra::Color::Black, Vivra::IntRect(0, 0, 64, 16));
    EXPECT_EQ(std::vector<uint32_t>(memory.Pixels(), memory.Pixels() + 64 * 16), white);
}

TEST_F(SysFontPaintTest, CloneOutlivesItsSource)
{
    testing_support::ScopedDejaVuFonts fonts;
    Start(dd_image_test::k888);
    // Bold and underline are both set so that a copy that lost either would paint a different
    // picture.
    auto source = std::make_unique<SysFont>(nullptr, "Tahoma", 10, 0, true, false, true);
    auto expected = WhiteCanvas();
    Vivra::Graphics g(expected.get());
    source->PaintText(&g, 3, 15, u"Clone Мир", Vivra::Color(200, 20, 40), Vivra::IntRect(0, 0, kWidth, kHeight));

    std::unique_ptr<Vivra::Font> clone = source->Clone();
    const int32_t height = source->Height(), ascent = source->Ascent();
    // The source is destroyed before the clone is used, so a clone that merely borrowed the
    // source's face would fail from here on.
    source.reset();
    EXPECT_EQ(clone->Height(), height);
    EXPECT_EQ(clone->Ascent(), ascent);
    EXPECT_EQ(clone->AscentPadding(), 0);
    EXPECT_EQ(clone->LineGapOffset(), 0);
    auto painted = WhiteCanvas();
    Vivra::Graphics h(painted.get());
    clone->PaintText(&h, 3, 15, u"Clone Мир", Vivra::Color(200, 20, 40), Vivra::IntRect(0, 0, kWidth, kHeight));
    EXPECT_EQ(SurfaceValues(*painted), SurfaceValues(*expected));
}

} // namespace

namespace {

TEST_F(SysFontPaintTest, EachConstructorKeepsItsApplication)
{
    testing_support::ScopedDejaVuFonts fonts;
    // The shorter constructor is given no application, so the check on it below means something
    // only if the global pointer is the fixture's own.
    ASSERT_EQ(Vivra::gVivraApp, &app);
    SysFont global("Tahoma", 8, false, false, false);
    SysFont given(&app, "Tahoma", 8, 204, false, false, false);
    EXPECT_EQ(global.Application(), &app);
    EXPECT_EQ(given.Application(), &app);
    // The character set changes nothing: narrow text is windows-1251.
    EXPECT_EQ(given.MeasureNarrowText("\xCC\xE8\xF0"), global.MeasureText(u"Мир"));
    auto copy = given.Clone();
    // Clone returns a Font pointer, and Application is asked of the SysFont behind it.
    EXPECT_EQ(static_cast<SysFont&>(*copy).Application(), &app);
}

TEST_F(SysFontPaintTest, AcceleratedTargetPaintsThroughTheDevice)
{
    testing_support::ScopedDejaVuFonts fonts;
    Start(dd_image_test::k888);
    display->is3D = true;
    Vivra::DDImage target(display);
    target.AdoptSurface(display->drawSurface);
    target.SetTransparencyHints(false, false);
    // The test is about the device path, so it stops if the set-up above did not yield an
    // accelerated target.
    ASSERT_TRUE(target.IsAcceleratedTarget());
    SysFont font(nullptr, "Tahoma", 10, 0, false, false, false);
    Vivra::Graphics g(&target);
    // One picture a glyph with ink; the space has none, and the last glyph
    // lies outside the clip.
    font.PaintText(&g, 2, 14, u"Hi yo", Vivra::Color::Black, Vivra::IntRect(0, 0, 2 + font.MeasureText(u"Hi y"), 48));
    // The clip ends where the pen reaches 'o', at 2 plus the width of "Hi y", which leaves 'H',
    // 'i' and 'y' as the three pictures.
    EXPECT_EQ(device.calls.size(), 3u);
    for (const auto& call : device.calls)
        EXPECT_EQ(call.mode, 0);
}

} // namespace

} // namespace sys_font_test
