/*
 * Cuts a skin image into nine pieces and paints them around a box, mirrored when the pointer tip
 * has to face the other way. The borders are set first, then CutFramePieces or a toggle fills the
 * pieces, and until then draw paints nothing. A toggle swaps the borders and paddings of one axis,
 * mirrors a private copy of the caller's unmirrored image as both flags say, and cuts that copy.
 * Borders, flags and pieces have to describe the same picture, so they must change together.
 */
#include "nelvo/brisko/tooltip_frame.h"

#include "nelvo/log.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace nelvo::brisko {

namespace {

std::vector<std::uint32_t> pixels_of(Vivra::MemoryImage& image)
{
    const std::uint32_t* pixels = image.Pixels();
    return std::vector<std::uint32_t>(pixels, pixels + image.PixelCount());
}

// The changed pixels go back through SetPixels, which drops every derived
// form (palette, native tables) that still shows the old picture.
void replace_pixels(Vivra::MemoryImage& image, const std::vector<std::uint32_t>& pixels)
{
    image.SetPixels(pixels.data(), image.Width(), image.Height(), true);
}

// Reduces a pair of borders until both are at least 0 and together fit
// size; true when they had to change. The excess is taken from both in
// proportion, so a frame that was symmetric stays nearly so.
bool fit_border_pair(int& first, int& second, int size)
{
    bool changed = false;
    if (first < 0) {
        first = 0;
        changed = true;
    }
    if (second < 0) {
        second = 0;
        changed = true;
    }
    const std::int64_t sum = std::int64_t(first) + second;
    if (sum > size) {
        // Multiplied in 64 bits, since first * size can pass the int range. Borders 30 and 50 on a
        // size of 40 give 30 * 40 / 80 = 15, and the second takes the remaining 25, so rounding
        // leaves no gap or overlap.
        first = int(std::int64_t(first) * size / sum);
        second = size - first;
        changed = true;
    }
    return changed;
}

// A new image holding an exact copy of the part r of image (which lies
// inside it). A blit through a drawing context would round the colours, and
// a frame mirrored twice must come back as it was.
std::unique_ptr<Vivra::MemoryImage> copy_part(Vivra::MemoryImage& image, const Vivra::IntRect& r)
{
    auto piece = std::make_unique<Vivra::MemoryImage>();
    // Allocated before the early return, so that a part without area, as a zero border gives, is
    // still a piece and not null; one null piece makes draw paint nothing.
    piece->Allocate(r.width, r.height);
    if (r.width <= 0 || r.height <= 0)
        return piece;
    const std::uint32_t* source = image.Pixels();
    std::vector<std::uint32_t> part(std::size_t(r.width) * std::size_t(r.height));
    for (int row = 0; row < r.height; ++row) {
        // Rows lie end to end: in an image 40 wide with r at (28, 8), row 2 starts at pixel (8 +
        // 2) * 40 + 28 = 428.
        const std::uint32_t* from = source + (std::size_t(r.y) + row) * std::size_t(image.Width()) + r.x;
        std::copy_n(from, r.width, part.begin() + std::ptrdiff_t(row) * r.width);
    }
    piece->SetPixels(part.data(), r.width, r.height, true);
    return piece;
}

} // namespace

TooltipFrame::TooltipFrame() = default;

TooltipFrame::~TooltipFrame() = default;

void TooltipFrame::set_borders(int left, int top, int right, int bottom)
{
    padding_left = border_left = left;
    padding_top = border_top = top;
    padding_right = border_right = right;
    padding_bottom = border_bottom = bottom;
}

// The swap and the flag come before the cut, which reads both. Borders 10 and 12 become 12 and 10,
// which is where they lie in the mirrored picture.
void TooltipFrame::toggle_left_right(Vivra::MemoryImage& image)
{
    std::swap(border_left, border_right);
    std::swap(padding_left, padding_right);
    mirrored_left_right = !mirrored_left_right;
    cut_mirrored(image);
}

void TooltipFrame::toggle_top_bottom(Vivra::MemoryImage& image)
{
    std::swap(border_top, border_bottom);
    std::swap(padding_top, padding_bottom);
    mirrored_top_bottom = !mirrored_top_bottom;
    cut_mirrored(image);
}

// Applies both flags from scratch to a copy, which leaves image unmirrored for the next toggle. An
// image that was already mirrored would be turned back here.
void TooltipFrame::cut_mirrored(Vivra::MemoryImage& image)
{
    Vivra::MemoryImage copy;
    copy.SetPixels(pixels_of(image).data(), image.Width(), image.Height(), true);
    if (mirrored_left_right)
        MirrorLeftRight(copy);
    if (mirrored_top_bottom)
        MirrorTopBottom(copy);
    CutFramePieces(*this, copy);
}

// In a 122 x 54 box with borders 12, 8, 10, 6, the top-right corner starts at x = 112, the bottom
// corners at y = 48, and the centre fills 100 x 40 from (12, 8).
void TooltipFrame::draw(Vivra::Graphics* g, int width, int height) const
{
    const auto piece = [&](FramePiece p) { return pieces[p].get(); };
    for (const auto& p : pieces) {
        if (!p)
            return;
    }
    const int L = border_left;
    const int T = border_top;
    const int R = border_right;
    const int B = border_bottom;
    const int top_right_width = piece(piece_top_right)->Width();
    const int bottom_left_height = piece(piece_bottom_left)->Height();
    g->DrawImage(piece(piece_top_left), 0, 0);
    g->DrawImage(piece(piece_top_right), width - top_right_width, 0);
    g->DrawImage(piece(piece_bottom_left), 0, height - bottom_left_height);
    g->DrawImage(piece(piece_bottom_right), width - top_right_width, height - bottom_left_height);
    g->DrawImageScaled(piece(piece_left_edge), 0, T, L, height - B - T);
    g->DrawImageScaled(piece(piece_top_edge), L, 0, width - R - L, T);
    g->DrawImageScaled(piece(piece_right_edge), width - R, T, R, height - B - T);
    g->DrawImageScaled(piece(piece_bottom_edge), L, height - B, width - R - L, B);
    g->DrawImageScaled(piece(piece_centre), L, T, width - R - L, height - B - T);
}

void MirrorLeftRight(Vivra::MemoryImage& image)
{
    const int w = image.Width();
    const int h = image.Height();
    if (h < 1)
        return;
    std::vector<std::uint32_t> pixels = pixels_of(image);
    for (int y = 0; y < h; ++y) {
        std::uint32_t* row = pixels.data() + std::size_t(y) * std::size_t(w);
        // Stops at the middle, as going on would swap the pairs back. In a row of 5, pixels 0 and
        // 4 change places, then 1 and 3.
        for (int i = 0; i < w / 2; ++i)
            std::swap(row[i], row[w - 1 - i]);
    }
    replace_pixels(image, pixels);
}

void MirrorTopBottom(Vivra::MemoryImage& image)
{
    const int w = image.Width();
    const int h = image.Height();
    if (w < 1)
        return;
    std::vector<std::uint32_t> pixels = pixels_of(image);
    for (int j = 0; j < h / 2; ++j) {
        std::uint32_t* upper = pixels.data() + std::size_t(j) * std::size_t(w);
        std::uint32_t* lower = pixels.data() + std::size_t(h - 1 - j) * std::size_t(w);
        std::swap_ranges(upper, upper + w, lower);
    }
    replace_pixels(image, pixels);
}

void CutFramePieces(TooltipFrame& frame, Vivra::MemoryImage& image)
{
    const int W = image.Width();
    const int H = image.Height();
    int L = frame.border_left;
    int T = frame.border_top;
    int R = frame.border_right;
    int B = frame.border_bottom;
    const bool horizontal = fit_border_pair(L, R, W);
    const bool vertical = fit_border_pair(T, B, H);
    if (horizontal || vertical) {
        log_warning << "Tooltip frame '" << frame.skin_path << "': the borders " << frame.border_left << ", "
                    << frame.border_top << ", " << frame.border_right << ", " << frame.border_bottom
                    << " do not fit its " << W << " x " << H << " image; reduced to " << L << ", " << T << ", "
                    << R << ", " << B << std::endl;
        // Written back so that draw and later toggles use the widths the pieces were really cut
        // with. The paddings keep their values.
        frame.border_left = L;
        frame.border_top = T;
        frame.border_right = R;
        frame.border_bottom = B;
    }

    // The order must match FramePiece, whose values index the pieces. A 40 x 30 image with borders
    // 10, 8, 12, 6 has its right edge at (28, 8), 12 x 16, and its centre at (10, 8), 18 x 16.
    const Vivra::IntRect rects[frame_piece_count] = {
        {0, T, L, H - T - B},          // left edge
        {L, 0, W - L - R, T},          // top edge
        {W - R, T, R, H - T - B},      // right edge
        {L, H - B, W - L - R, B},      // bottom edge
        {0, 0, L, T},                  // top-left
        {W - R, 0, R, T},              // top-right
        {0, H - B, L, B},              // bottom-left
        {W - R, H - B, R, B},          // bottom-right
        {L, T, W - L - R, H - T - B},  // centre
    };
    for (int p = 0; p < frame_piece_count; ++p)
        frame.pieces[std::size_t(p)] = copy_part(image, rects[p]);
}

} // namespace nelvo::brisko
