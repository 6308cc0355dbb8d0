// Fonts made by the font tool: the committed fixture (DejaVu Sans at 16
// points) and a fresh run with characters beyond ASCII load as image fonts
// and measure what their descriptors say.
#include "engine/fonts/FontData.h"
#include "engine/fonts/ImageFont.h"

#include "engine/graphics/Graphics.h"
#include "font_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

namespace font_tool_test {

namespace {

using font_testing::BoxRecorder;
using testing_support::TempDir;
using testing_support::TestApp;
using testing_support::Trace;

int32_t SumOfWidths(const Vivra::ImageFont& font, const std::u16string& text)
{
    int32_t sum = 0;
    for (char16_t c : text)
        sum += font.Data()->layers.at(0)->FindCharData(c)->width;
    return sum;
}

int RunMkfont(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv{const_cast<char*>(BRANNOC_MKFONT)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = fork();
    if (child == 0) {
        execv(BRANNOC_MKFONT, argv.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST(FontTool, TheDejaVuFixtureLoadsAndMeasuresItsWidths)
{
    Trace trace;
    TestApp app(trace);
    BoxRecorder boxes;
    Vivra::ImageFont font(&app, std::string(BRANNOC_TEST_DATA) + "/fonts/dejavu-sans-16.txt");
    ASSERT_TRUE(font.Data()->loaded) << (boxes.texts.empty() ? "" : boxes.texts[0]);
    EXPECT_EQ(font.PointSize(), 16);
    const int32_t width = SumOfWidths(font, u"Hello");
    EXPECT_GT(width, 30);
    EXPECT_EQ(font.MeasureText(u"Hello"), width);
    EXPECT_EQ(font.MeasureNarrowText("Hello"), width);
    // Cells are the line's full height: ascent + descent.
    EXPECT_GT(font.Height(), font.Ascent());

    // Painted black on white, the ink stays within the measured width and
    // the line.
    Vivra::MemoryImage target(app);
    const int32_t w = width + 20, h = font.Height() + 20;
    std::vector<uint32_t> white(size_t(w) * size_t(h), 0xFFFFFFFFu);
    target.SetPixels(white.data(), w, h, true);
    Vivra::Graphics g(&target);
    font.PaintText(&g, 10, 10 + font.Ascent(), u"Hello", Vivra::Color(0, 0, 0), Vivra::IntRect(0, 0, w, h));
    int inked = 0;
    const uint32_t* pixels = target.Pixels();
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if ((pixels[y * w + x] & 0xFF) < 128) {
                ++inked;
                EXPECT_TRUE(x >= 9 && x < 10 + width + 1 && y >= 10 && y < 10 + font.Height()) << x << "," << y;
            }
    EXPECT_GT(inked, 50);
}

TEST(FontTool, CharactersBeyondAsciiGoToAUtf16Descriptor)
{
    TempDir dir;
    ASSERT_EQ(RunMkfont({"DejaVu Sans", "12", dir / "cyr", "--bold", "--chars", "Привет"}), 0);
    Trace trace;
    TestApp app(trace);
    BoxRecorder boxes;
    Vivra::ImageFont font(&app, dir / "cyr.txt");
    ASSERT_TRUE(font.Data()->loaded) << (boxes.texts.empty() ? "" : boxes.texts[0]);
    const std::u16string hello = u"\u041F\u0440\u0438\u0432\u0435\u0442";
    EXPECT_GT(SumOfWidths(font, hello), 0);
    EXPECT_EQ(font.MeasureText(hello), SumOfWidths(font, hello));
    // The quoted specials came through as characters.
    for (char16_t c : std::u16string(u"\"'\\#;,()"))
        EXPECT_GT(font.MeasureChar(c), 0) << char(c);

    EXPECT_EQ(RunMkfont({"DejaVu Sans", "0", dir / "none"}), 2);
}

// A stem in a folder not made yet ("fonts/body-16" in a fresh content
// folder) gets its folder; one that cannot be made is an error.
TEST(FontTool, TheStemsFolderIsMadeWhenMissing)
{
    TempDir dir;
    ASSERT_EQ(RunMkfont({"DejaVu Sans", "16", dir / "fonts/body/body-16"}), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "fonts/body/body-16.png"));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "fonts/body/body-16.txt"));

    std::ofstream(dir / "taken") << "a file where the folder would be";
    EXPECT_EQ(RunMkfont({"DejaVu Sans", "16", dir / "taken/body-16"}), 1);
}

// The title faces of the content: the letters of windows-1251 and a shadow
// layer that is drawn first, offset and darkened (0.6 × 255 = 153 alpha).
TEST(FontTool, TheCodePageLettersAndAShadowLayer)
{
    TempDir dir;
    ASSERT_EQ(RunMkfont({"DejaVu Sans", "14", dir / "title", "--cp1251", "--shadow", "2,3"}), 0);
    Trace trace;
    TestApp app(trace);
    BoxRecorder boxes;
    Vivra::ImageFont font(&app, dir / "title.txt");
    ASSERT_TRUE(font.Data()->loaded) << (boxes.texts.empty() ? "" : boxes.texts[0]);
    const auto& layers = font.Data()->layers;
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0]->offsetX, 2);
    EXPECT_EQ(layers[0]->offsetY, 3);
    EXPECT_EQ(layers[0]->colorMult.r, 0);
    EXPECT_EQ(layers[0]->colorMult.a, 153);
    EXPECT_EQ(layers[0]->baseOrder, -1);
    EXPECT_EQ(layers[1]->offsetX, 0);
    EXPECT_EQ(layers[1]->colorMult.a, 255);
    // Ё, Ж, я and the euro sign, all of windows-1251.
    for (char16_t c : std::u16string(u"\u0401\u0416\u044F\u20AC"))
        EXPECT_GT(font.MeasureChar(c), 0) << int(c);

    EXPECT_EQ(RunMkfont({"DejaVu Sans", "14", dir / "bad", "--shadow", "2"}), 2);
}

} // namespace

} // namespace font_tool_test
