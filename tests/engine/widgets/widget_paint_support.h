#pragma once
// Widgets painted by a widget manager on a surface image of the headless
// display, read back pixel by pixel and compared with grids written by hand.
#include "engine/imagelib/ImageLib.h"
#include "engine/images/surface_draw_support.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetManager.h"

#include <sys/stat.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace widget_paint_test {

using dd_image_test::Layout;

// A colour as an opaque fill stores it in the layout: each channel c with
// mask M becomes ((c + 1) × M >> 8) & M at 16 bits and (c × M >> 8) & M at
// 32 bits, where a channel of 255 is stored as 254.
inline uint32_t Pack(const Vivra::Color& c, const Layout& layout)
{
    const uint64_t channels[3] = {uint64_t(c.r), uint64_t(c.g), uint64_t(c.b)};
    const uint64_t masks[3] = {layout.red, layout.green, layout.blue};
    uint64_t value = 0;
    for (int i = 0; i < 3; ++i) {
        const uint64_t term = layout.bits == 16 ? channels[i] + 1 : channels[i];
        value |= ((term * masks[i]) >> 8) & masks[i];
    }
    return uint32_t(value);
}

// The colours of the grids: W white, K black, F the bevel face (212), G its
// shadow (132); tests add their own letters.
inline std::map<char, Vivra::Color> DefaultLegend()
{
    return {{'W', Vivra::Color(255, 255, 255)},
            {'K', Vivra::Color(0, 0, 0)},
            {'F', Vivra::Color(212, 212, 212)},
            {'G', Vivra::Color(132, 132, 132)}};
}

class WidgetPaintTest : public dd_image_test::SurfaceDrawTest {
protected:
    using Setup = std::function<void(Vivra::WidgetManager&)>;

    // One letter per pixel, separated by blanks, one row per line.
    std::vector<uint32_t> Grid(const char* rows, const Layout& layout,
                               const std::map<char, Vivra::Color>& legend = DefaultLegend())
    {
        std::vector<uint32_t> values;
        for (const char* p = rows; *p; ++p) {
            if (*p == ' ' || *p == '\n')
                continue;
            auto found = legend.find(*p);
            EXPECT_NE(found, legend.end()) << "no colour for '" << *p << "'";
            values.push_back(found == legend.end() ? 0xDEADu : Pack(found->second, layout));
        }
        return values;
    }

    // Paints the widget alone, at (0, 0), through a manager on a black
    // canvas of its size, after the setup ran on the manager, then lets
    // after draw on the canvas; the colour bits of every pixel of the surface.
    std::vector<uint32_t> Paint(Vivra::Widget& widget, const Setup& setup,
                                const std::function<void(Vivra::DDImage&)>& after = nullptr)
    {
        auto canvas = Canvas(widget.width, widget.height);
        Vivra::WidgetManager root(&app);
        const Vivra::IntRect area(0, 0, widget.width, widget.height);
        root.SetPointerMapping(area, area);
        root.drawingImage = canvas.get();
        root.AttachChild(&widget);
        if (setup)
            setup(root);
        root.DrawScreen();
        root.DetachAllChildren(false, true);
        if (after)
            after(*canvas);
        std::vector<uint32_t> values = Values(*canvas);
        const uint32_t mask = layoutMask;
        for (uint32_t& v : values)
            v &= mask;
        return values;
    }

    Vivra::DDInterface& Start(const Layout& layout)
    {
        layoutMask = layout.red | layout.green | layout.blue;
        return SurfaceDrawTest::Start(layout);
    }

    // Keeps 8-8-8 surface values as a PNG under the test home's "output"
    // folder, for review by eye.
    static void SaveForReview(const std::vector<uint32_t>& values, int32_t w, int32_t h, const std::string& name)
    {
        const std::string folder = std::string(BRANNOC_TEST_HOME) + "/output";
        mkdir(folder.c_str(), 0700);
        ImageLib::Image picture(w, h);
        for (size_t i = 0; i < values.size() && i < size_t(w) * size_t(h); ++i)
            picture.bits[i] = 0xFF000000u | values[i];
        EXPECT_TRUE(ImageLib::WritePngImage(folder + "/" + name, &picture));
    }

    uint32_t layoutMask = 0xFFFFFFu;
};

} // namespace widget_paint_test
