// The dialog painted by a widget manager on a surface image of the headless
// display; the picture is also written to the test home's "review" folder.
#include "engine/font/SysFont.h"
#include "engine/graphics/Graphics.h"
#include "engine/imagelib/ImageLib.h"
#include "engine/widgets/Dialog.h"
#include "engine/widgets/DialogButton.h"
#include "support/font_folder.h"
#include "widget_paint_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace dialog_paint_test {

namespace {

using dd_image_test::k888;
using Vivra::Color;

// A white backdrop under everything, so that what the dialog leaves shows.
class Backdrop : public Vivra::Widget {
public:
    Backdrop(int32_t w, int32_t h)
    {
        zOrder = -1;
        width = w;
        height = h;
    }
    void Paint(Vivra::Graphics* g) override
    {
        g->SetColor(Color(255, 255, 255));
        g->FillRect(0, 0, width, height);
    }
};

void KeepForReview(const std::vector<uint32_t>& values, int32_t w, int32_t h, const std::string& name)
{
    const std::string folder = std::string(BRANNOC_TEST_HOME) + "/review";
    mkdir(folder.c_str(), 0700);
    ImageLib::Image picture(w, h);
    for (size_t i = 0; i < values.size() && i < picture.PixelCount(); ++i)
        picture.bits[i] = 0xFF000000u | values[i];
    EXPECT_TRUE(ImageLib::WritePngImage(folder + "/" + name, &picture));
}

class DialogPaint : public widget_paint_test::WidgetPaintTest {};

TEST_F(DialogPaint, PanelShadowAndLabelsLieOnTheirRectangles)
{
    Start(k888);
    testing_support::ScopedDejaVuFonts fonts;
    Vivra::Dialog dialog(3, false, u"Header", u"Body", u"", 2);
    auto font = [&](int32_t points) { return new Vivra::SysFont(&app, "Arial Unicode MS", points, 0, 0, 0, 0); };
    dialog.headerFont = font(14);
    dialog.bodyFont = font(12);
    dialog.firstButton->labelFont = font(10);
    dialog.secondButton->labelFont = font(10);
    const int32_t w = 200;
    const int32_t h = dialog.NeededHeight(w);
    ASSERT_GT(h, 120);
    dialog.SetBounds(0, 0, w, h);
    Backdrop backdrop(w, h);
    const std::vector<uint32_t> values =
        Paint(dialog, [&](Vivra::WidgetManager& root) { root.AttachChild(&backdrop); });
    ASSERT_EQ(values.size(), size_t(w) * size_t(h));
    KeepForReview(values, w, h, "engine-dialog.png");
    auto at = [&](int32_t x, int32_t y) { return values[size_t(y) * size_t(w) + size_t(x)]; };
    auto channel = [&](int32_t x, int32_t y, int shift) { return (at(x, y) >> shift) & 0xFFu; };

    const uint32_t white = widget_paint_test::Pack(Color(255, 255, 255), k888);
    const uint32_t face = widget_paint_test::Pack(Color(80, 80, 80), k888);
    const int32_t right = w - 13;    // the outline (12, 12, w − 25, h − 25)
    const int32_t bottom = h - 13;
    for (auto [x, y] : {std::pair{12, 12}, {right, 12}, {12, bottom}, {right, bottom}, {w / 2, 12}, {12, h / 2}})
        EXPECT_EQ(at(x, y), white) << x << "," << y;
    // The face fills inside it.
    for (auto [x, y] : {std::pair{13, 13}, {right - 1, 13}, {13, bottom - 1}, {right - 1, h / 2}})
        EXPECT_EQ(at(x, y), face) << x << "," << y;
    // Outside the panel and beside the shadows the backdrop shows.
    for (auto [x, y] : {std::pair{0, 0}, {11, h / 2}, {w - 1, 23}, {23, h - 1}})
        EXPECT_EQ(at(x, y), white) << x << "," << y;
    // The half-black shadow: (w − 12, 24, 12, h − 36) and (24, h − 12, w − 24, 12).
    for (auto [x, y] : {std::pair{w - 12, 24}, {w - 1, h / 2}, {w - 1, h - 1}, {24, h - 12}, {w / 2, h - 1}}) {
        EXPECT_GT(channel(x, y, 16), 100u) << x << "," << y;
        EXPECT_LT(channel(x, y, 16), 160u) << x << "," << y;
    }
    // The buttons, (w − 56) / 2 wide and 48 above the bottom, stand on the
    // face with their bevel's light top line.
    const int32_t buttonWidth = (w - 56) / 2;
    const int32_t row = h - 48;
    EXPECT_EQ(at(24, row), white);
    EXPECT_EQ(at(24 + buttonWidth + 8, row), white);
    EXPECT_EQ(at(24 + buttonWidth + 4, row + 5), face);   // the gap between them

    // The labels show: the white header and the yellow body above the
    // buttons, black button labels on the bevel.
    int headerPixels = 0;
    int bodyPixels = 0;
    int labelPixels = 0;
    for (int32_t y = 24; y < row - 8; ++y) {
        for (int32_t x = 13; x < right; ++x) {
            const uint32_t r = channel(x, y, 16), g = channel(x, y, 8), b = channel(x, y, 0);
            headerPixels += (r > 160 && g > 160 && b > 160) ? 1 : 0;
            bodyPixels += (r > 160 && g > 160 && b < 100) ? 1 : 0;
        }
    }
    for (int32_t y = row + 2; y < row + 22; ++y)
        for (int32_t x = 26; x < 22 + buttonWidth; ++x)
            labelPixels += channel(x, y, 16) < 100 ? 1 : 0;
    EXPECT_GT(headerPixels, 10);
    EXPECT_GT(bodyPixels, 10);
    EXPECT_GT(labelPixels, 10);
}

} // namespace

} // namespace dialog_paint_test
