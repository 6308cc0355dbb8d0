// Static texts and images: the reveal, fitting a text, the skin set-up, and
// images from the skin or from code. Texts are checked by the fake font's
// recorded paints (10 px a character, height 25, ascent 20, line-spacing
// offset -1), images by their pixels.
#include "nelvo/brisko/static_image.h"
#include "nelvo/brisko/static_text.h"
#include "nelvo/brisko/text_spot.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"
#include "support/drawn_pixels.h"
#include "support/fake_font.h"
#include "support/toolkit_skin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace static_controls_test {

namespace {

using nelvo::brisko::StaticImage;
using nelvo::brisko::StaticText;
using nelvo::math::Dimensions2;
using testing_support::FakeFont;
using testing_support::PaintCall;

// What one draw of the control painted: text and alpha of each call.
struct Painted {
    std::u16string text;
    int alpha;
    int x;
    friend bool operator==(const Painted& a, const Painted& b)
    {
        return a.text == b.text && a.alpha == b.alpha && a.x == b.x;
    }
    friend std::ostream& operator<<(std::ostream& out, const Painted& p)
    {
        return out << std::string(p.text.begin(), p.text.end()) << " alpha " << p.alpha << " at " << p.x;
    }
};

std::vector<Painted> draw_text(StaticText& text, FakeFont& font)
{
    font.paints.clear();
    Vivra::MemoryImage canvas;
    canvas.Allocate(400, 200);
    Vivra::Graphics g(&canvas);
    text.draw(&g);
    std::vector<Painted> painted;
    for (const PaintCall& call : font.paints)
        painted.push_back({call.text, call.color.a, call.x});
    return painted;
}

class StaticTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_text.set_font(&m_font);
        m_text.set_color(Vivra::Color(10, 20, 30, 255));
        m_text.set_dimensions({300, 100});
        m_text.set_text(u"abcdefghijkl");
    }
    FakeFont m_font;
    StaticText m_text;
};

TEST_F(StaticTextTest, ARevealShowsAStepEachPeriodWithTheNextFadingIn)
{
    m_text.start_reveal(3, 0.1f);
    m_text.update_reveal(0.25f);
    // Two whole periods: 6 characters; the third half run: "ghi" at half
    // alpha, starting where it would in the unbroken line.
    EXPECT_EQ(draw_text(m_text, m_font), (std::vector<Painted>{{u"abcdef", 255, 0}, {u"ghi", 127, 60}}));

    // Exactly one period is not past it: nothing full, the step at full alpha.
    m_text.start_reveal(3, 0.1f);
    m_text.update_reveal(0.1f);
    EXPECT_EQ(draw_text(m_text, m_font), (std::vector<Painted>{{u"abc", 255, 0}}));

    // A new text starts the reveal again from nothing.
    m_text.update_reveal(0.15f);
    m_text.set_text(u"xyz");
    EXPECT_EQ(draw_text(m_text, m_font), (std::vector<Painted>{{u"xyz", 0, 0}}));
}

TEST_F(StaticTextTest, APeriodAtOrBelowZeroLeavesTheWholeTextShown)
{
    for (float period : {0.0f, -1.0f}) {
        SCOPED_TRACE(period);
        m_text.start_reveal(3, period);
        m_text.update_reveal(1.0f);  // returns: there is no reveal to run
        EXPECT_EQ(draw_text(m_text, m_font), (std::vector<Painted>{{u"abcdefghijkl", 255, 0}}));
    }
    // Turned off after running, a new text shows whole at once.
    m_text.start_reveal(3, 0.1f);
    m_text.start_reveal(3, -1.0f);
    m_text.set_text(u"new");
    EXPECT_EQ(draw_text(m_text, m_font), (std::vector<Painted>{{u"new", 255, 0}}));
}

TEST_F(StaticTextTest, FitTextKeepsTheWidthForWrappingThenTakesTheTextsSize)
{
    // Three words of 24 characters at 300 px: three lines of 240 px.
    m_text.set_text(std::u16string(24, u'a') + u" " + std::u16string(24, u'b') + u" " + std::u16string(24, u'c'));
    m_text.fit_text();
    // Three line advances of 25 - 1, less one line-spacing offset: 73.
    EXPECT_EQ(m_text.dimensions(), Dimensions2<int>(240, 73));
    EXPECT_EQ(m_text.text_spot().dimensions(), Dimensions2<int>(240, 73));
    EXPECT_EQ(draw_text(m_text, m_font).size(), 3u);
}

// Controls from the fixture skin (tests/data/controls).
class StaticSkinTest : public ::testing::Test {
protected:
    // The colour of the image resource id.
    std::uint32_t color(const std::string& id) { return m_skin.skin->find_image(id)->Pixels()[0]; }

    testing_support::ToolkitSkin m_skin{"controls"};
    nelvo::brisko::Control m_root;
};

TEST_F(StaticSkinTest, AStaticTextTakesItsSizeTextFontAndColourFromItsSkinPath)
{
    StaticText caption(&m_root, "menu/test/caption", "menu/test/caption");
    EXPECT_EQ(caption.dimensions(), Dimensions2<int>(300, 100));
    EXPECT_EQ(caption.text(), u"Hello");
    EXPECT_EQ(draw_text(caption, m_skin.font("caption_font")), (std::vector<Painted>{{u"Hello", 200, 0}}));
    EXPECT_EQ(m_skin.font("caption_font").paints[0].color, Vivra::Color(10, 20, 30, 200));
    EXPECT_EQ(m_skin.font("caption_font").paints[0].y, 20);

    StaticText bare(&m_root, "menu/test/caption", "");
    EXPECT_EQ(bare.text(), u"");
    EXPECT_TRUE(draw_text(bare, m_skin.font("caption_font")).empty());
}

// The pixel (x, y) of the control drawn alone into a 40 × 40 image that
// starts transparent black.
std::uint32_t drawn_pixel(StaticImage& image, int x, int y)
{
    Vivra::MemoryImage canvas;
    canvas.Allocate(40, 40);
    Vivra::Graphics g(&canvas);
    image.draw(&g);
    return canvas.Pixels()[x + y * 40];
}

TEST_F(StaticSkinTest, AStaticImageShowsTheSkinsImageAtTheSkinsSize)
{
    StaticImage logo(&m_root, "menu/test/logo");
    EXPECT_EQ(logo.dimensions(), Dimensions2<int>(20, 10));
    EXPECT_EQ(logo.image_size(), Dimensions2<int>(16, 8));
    EXPECT_TRUE(testing_support::drawn_as(drawn_pixel(logo, 15, 7), color("menu/test/logo")));
    EXPECT_EQ(drawn_pixel(logo, 16, 7), 0u);

    // Neither a "path" nor a resource: the skin's size, nothing drawn.
    StaticImage picture(&m_root, "menu/test/picture");
    EXPECT_EQ(picture.dimensions(), Dimensions2<int>(50, 20));
    EXPECT_EQ(picture.image_size(), Dimensions2<int>(0, 0));
    EXPECT_EQ(drawn_pixel(picture, 0, 0), 0u);
    picture.set_image(nullptr);
    EXPECT_EQ(picture.dimensions(), Dimensions2<int>(50, 20));

    // An image given by code sizes the control.
    Vivra::MemoryImage other;
    const std::vector<std::uint32_t> green(5 * 6, 0xFF00FF00);
    other.SetPixels(green.data(), 5, 6, true);
    picture.set_image(&other);
    EXPECT_EQ(picture.dimensions(), Dimensions2<int>(5, 6));
    EXPECT_TRUE(testing_support::drawn_as(drawn_pixel(picture, 4, 5), 0xFF00FF00u));
}

TEST_F(StaticSkinTest, TheSkinsImageFileComesBeforeAResourceOfThePath)
{
    std::vector<std::string> loads;
    nelvo::brisko::set_image_loader_for_testing([&](const std::string& file) -> std::shared_ptr<Vivra::Image> {
        loads.push_back(file);
        if (file.find("frame.png") == std::string::npos)
            return nullptr;
        auto image = std::make_shared<Vivra::MemoryImage>();
        image->Allocate(3, 3);
        return image;
    });
    // The resource of the path is 7 × 7.
    {
        StaticImage framed(&m_root, "menu/test/framed");
        EXPECT_EQ(framed.image_size(), Dimensions2<int>(3, 3));
        EXPECT_EQ(framed.dimensions(), Dimensions2<int>(20, 10));
    }
    nelvo::brisko::set_image_loader_for_testing(nullptr);
    EXPECT_FALSE(loads.empty());
}

} // namespace

} // namespace static_controls_test
