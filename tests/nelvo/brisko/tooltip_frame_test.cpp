/*
 * Checks a frame that is cut from one image into four edges, four corners and a centre, and then
 * drawn around a box of a given size. The borders say where to cut, but the pieces change only
 * when CutFramePieces runs or a toggle cuts them anew. Toggling swaps the borders and paddings of
 * the two sides and mirrors the pieces, without touching the source image. The images are numbered
 * by position, so one pixel is enough to tell which part a piece came from and whether it was
 * turned over.
 */
#include "nelvo/brisko/tooltip_frame.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"
#include "support/log_capture.h"
#include "support/recording_image.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tooltip_frame_test {

namespace {

using nelvo::brisko::TooltipFrame;
using Pixels = std::vector<std::uint32_t>;

// An image whose pixel (x, y) is 0xFF000000 + 100 y + x, so every piece
// shows where it was cut.
void fill_numbered(Vivra::MemoryImage& image, int w, int h)
{
    // Rows are filled from the top with x running fastest, so pixel (x, y) sits at index y × w +
    // x. The numbers stay distinct while w is at most 100.
    Pixels pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels.push_back(0xFF000000u + std::uint32_t(100 * y + x));
    image.SetPixels(pixels.data(), w, h, true);
}

// Returns a copy, so it can be compared with the image after later mirroring or cutting.
Pixels pixels_of(Vivra::MemoryImage& image)
{
    return Pixels(image.Pixels(), image.Pixels() + image.PixelCount());
}

TEST(TooltipFrame, MirroringKeepsTheMiddleAndTwiceRestores)
{
    Vivra::MemoryImage image;
    // As 3 × 2 the rows are 1 2 3 and 4 5 6, and the middle column of 2 and 5 stays put. The same
    // data is used below as 2 × 3, where the middle row of 3 and 4 stays.
    const Pixels start{1, 2, 3, 4, 5, 6};
    image.SetPixels(start.data(), 3, 2, true);
    nelvo::brisko::MirrorLeftRight(image);
    EXPECT_EQ(pixels_of(image), (Pixels{3, 2, 1, 6, 5, 4}));
    nelvo::brisko::MirrorLeftRight(image);
    EXPECT_EQ(pixels_of(image), start);

    image.SetPixels(start.data(), 2, 3, true);
    nelvo::brisko::MirrorTopBottom(image);
    EXPECT_EQ(pixels_of(image), (Pixels{5, 6, 3, 4, 1, 2}));
    nelvo::brisko::MirrorTopBottom(image);
    EXPECT_EQ(pixels_of(image), start);

    // An image with a width but no rows has no pixel to swap, and both functions must return and
    // leave it so.
    Vivra::MemoryImage empty;
    empty.Allocate(4, 0);
    nelvo::brisko::MirrorLeftRight(empty);
    nelvo::brisko::MirrorTopBottom(empty);
    EXPECT_EQ(empty.PixelCount(), 0u);
}

struct PieceExpectation {
    int width;
    int height;
    std::uint32_t first;  // the piece's top-left pixel, when it has one
};

// Compares in the order of the piece indexes: left, top, right and bottom edge, then the corners
// top-left, top-right, bottom-left and bottom-right, then the centre.
void expect_pieces(const TooltipFrame& frame, const PieceExpectation (&expected)[9])
{
    for (int p = 0; p < 9; ++p) {
        SCOPED_TRACE("piece " + std::to_string(p));
        Vivra::MemoryImage& piece = *frame.pieces[std::size_t(p)];
        EXPECT_EQ(piece.Width(), expected[p].width);
        EXPECT_EQ(piece.Height(), expected[p].height);
        // Borders of 0 produce pieces without pixels, which have no first pixel to read.
        if (piece.PixelCount() > 0) {
            EXPECT_EQ(piece.Pixels()[0], 0xFF000000u + expected[p].first);
        }
    }
}

TEST(TooltipFrame, CutsNinePiecesByTheBorders)
{
    Vivra::MemoryImage image;
    fill_numbered(image, 10, 8);
    TooltipFrame frame;
    // The order is left, top, right, bottom. The centre keeps what they leave of the 10 × 8 image:
    // 10 - 2 - 3 = 5 by 8 - 1 - 2 = 5.
    frame.set_borders(2, 1, 3, 2);
    nelvo::brisko::CutFramePieces(frame, image);
    expect_pieces(frame, {
                             {2, 5, 100},  // left edge from (0, 1)
                             {5, 1, 2},    // top edge from (2, 0)
                             {3, 5, 107},  // right edge from (7, 1)
                             {5, 2, 602},  // bottom edge from (2, 6)
                             {2, 1, 0},    // top-left
                             {3, 1, 7},    // top-right from (7, 0)
                             {2, 2, 600},  // bottom-left from (0, 6)
                             {3, 2, 607},  // bottom-right from (7, 6)
                             {5, 5, 102},  // centre from (2, 1)
                         });
    // The last pixel of the bottom-right corner is the image's last.
    EXPECT_EQ(frame.pieces[nelvo::brisko::piece_bottom_right]->Pixels()[5], 0xFF000000u + 709);

    // Borders of 0: empty corners, edges as long as the image, the whole
    // image as the centre.
    frame.set_borders(0, 0, 0, 0);
    // Setting borders doesn't touch the existing pieces, so they have to be cut again.
    nelvo::brisko::CutFramePieces(frame, image);
    expect_pieces(frame, {{0, 8, 0}, {10, 0, 0}, {0, 8, 0}, {10, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
                          {10, 8, 0}});
}

TEST(TooltipFrame, BordersLargerThanTheImageAreReducedWithAWarning)
{
    // Declared before the log capture, so the folder outlives the log file written in it.
    testing_support::TempDir dir;
    testing_support::LogCapture log(dir.path() + "/log.txt");
    Vivra::MemoryImage image;
    fill_numbered(image, 10, 8);
    TooltipFrame frame;
    // The warning quotes this path, which tells a reader of the log whose borders were reduced.
    frame.skin_path = "tips/frame";
    frame.set_borders(8, -3, 6, 12);
    nelvo::brisko::CutFramePieces(frame, image);
    // 8 + 6 over 10: 8 × 10 / 14 = 5 and the other 5; −3 is 0 and 12 is 8.
    EXPECT_EQ(frame.border_left, 5);
    EXPECT_EQ(frame.border_right, 5);
    EXPECT_EQ(frame.border_top, 0);
    EXPECT_EQ(frame.border_bottom, 8);
    // The reduced borders use up the full width, 10 - 5 - 5 = 0, so the centre is empty but never
    // negative.
    EXPECT_EQ(frame.pieces[nelvo::brisko::piece_centre]->Width(), 0);
    EXPECT_EQ(frame.pieces[nelvo::brisko::piece_bottom_right]->Height(), 8);
    EXPECT_NE(log.text().find("'tips/frame'"), std::string::npos) << log.text();
}

TEST(TooltipFrame, TogglingMirrorsTheFrameAndTwiceRestoresIt)
{
    Vivra::MemoryImage image;
    fill_numbered(image, 30, 20);
    TooltipFrame frame;
    frame.set_borders(10, 8, 12, 6);
    // set_borders gives the paddings the same values as the borders, so a different padding has to
    // be set after it. The 3 then shows that paddings are swapped as values of their own and not
    // derived again from the borders.
    frame.padding_top = 3;
    nelvo::brisko::CutFramePieces(frame, image);
    std::vector<Pixels> first;
    for (auto& piece : frame.pieces)
        first.push_back(pixels_of(*piece));

    // The left and right values change places, 10 with 12, while top and bottom keep theirs.
    frame.toggle_left_right(image);
    EXPECT_TRUE(frame.mirrored_left_right);
    EXPECT_FALSE(frame.mirrored_top_bottom);
    EXPECT_EQ((std::vector<int>{frame.border_left, frame.border_top, frame.border_right, frame.border_bottom}),
              (std::vector<int>{12, 8, 10, 6}));
    EXPECT_EQ((std::vector<int>{frame.padding_left, frame.padding_top, frame.padding_right, frame.padding_bottom}),
              (std::vector<int>{12, 3, 10, 6}));
    // The new top-left corner is the old top-right one turned over: its
    // first pixel is the image's top-right pixel.
    Vivra::MemoryImage& corner = *frame.pieces[nelvo::brisko::piece_top_left];
    // The old right border was 12 wide, and its outermost pixel (29, 0) now comes first.
    EXPECT_EQ(corner.Width(), 12);
    EXPECT_EQ(corner.Pixels()[0], 0xFF000000u + 29);
    // The source image is not changed.
    EXPECT_EQ(image.Pixels()[0], 0xFF000000u);

    frame.toggle_left_right(image);
    EXPECT_FALSE(frame.mirrored_left_right);
    for (std::size_t p = 0; p < first.size(); ++p)
        EXPECT_EQ(pixels_of(*frame.pieces[p]), first[p]) << "piece " << p;

    // The top border takes the old bottom value of 6, and the top padding of 3 moves to the
    // bottom.
    frame.toggle_top_bottom(image);
    EXPECT_EQ(frame.border_top, 6);
    EXPECT_EQ(frame.padding_bottom, 3);
    // 1900 is 100 × 19 + 0, the bottom-left pixel of the 30 × 20 image, now at the top.
    EXPECT_EQ(frame.pieces[nelvo::brisko::piece_top_left]->Pixels()[0], 0xFF000000u + 1900);
    frame.toggle_top_bottom(image);
    for (std::size_t p = 0; p < first.size(); ++p)
        EXPECT_EQ(pixels_of(*frame.pieces[p]), first[p]) << "piece " << p;
}

TEST(TooltipFrame, DrawsCornersAndStretchesEdgesAroundTheBox)
{
    Vivra::MemoryImage image;
    fill_numbered(image, 30, 20);
    TooltipFrame frame;
    frame.set_borders(10, 8, 12, 6);
    testing_support::RecordingImage target(800, 600);
    Vivra::Graphics g(&target);
    frame.draw(&g, 122, 54);  // nothing before the pieces are cut
    EXPECT_TRUE(target.calls.empty());
    nelvo::brisko::CutFramePieces(frame, image);
    frame.draw(&g, 122, 54);
    // The part shared by the stretched pieces, starting with the clip, which is the whole 800 ×
    // 600 target.
    const std::string tail = " (0,0,800,600) #255,255,255,255 m0 off";
    // Corners come first and keep their size, with the right ones at x = 122 - 12 = 110 and the
    // lower ones at y = 54 - 6 = 48. Between them lie 122 - 10 - 12 = 100 by 54 - 8 - 6 = 40
    // pixels. The edges are stretched along one direction to fill that gap, and the 8 × 6 centre
    // in both.
    EXPECT_EQ(target.calls, (std::vector<std::string>{
                                "Blit ? @0,0 (0,0,10,8) #255,255,255,255 m0",
                                "Blit ? @110,0 (0,0,12,8) #255,255,255,255 m0",
                                "Blit ? @0,48 (0,0,10,6) #255,255,255,255 m0",
                                "Blit ? @110,48 (0,0,12,6) #255,255,255,255 m0",
                                "StretchBlit ? (0,8,10,40) (0,0,10,6)" + tail,
                                "StretchBlit ? (10,0,100,8) (0,0,8,8)" + tail,
                                "StretchBlit ? (110,8,12,40) (0,0,12,6)" + tail,
                                "StretchBlit ? (10,48,100,6) (0,0,8,6)" + tail,
                                "StretchBlit ? (10,8,100,40) (0,0,8,6)" + tail,
                            }));
}

} // namespace

} // namespace tooltip_frame_test
