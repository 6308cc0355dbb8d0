#pragma once
// The frame of a tooltip box: one skin image, possibly mirrored so that a
// pointer tip in it faces the object the tooltip describes, cut into nine
// pieces (four edges, four corners, the centre), with the frame's border
// widths and the paddings between the box's edge and its content.
//
//     nelvo::brisko::TooltipFrame frame;
//     frame.skin_path = "tutor/tip";
//     frame.set_borders(10, 8, 12, 6);       // paddings the same
//     nelvo::brisko::CutFramePieces(frame, image);
//     frame.toggle_left_right(image);         // the tip on the other side
//     ... in the tooltip's draw: frame.draw(g, 122, 54);
#include <array>
#include <memory>
#include <string>

namespace Vivra {
class Graphics;
class MemoryImage;
} // namespace Vivra

namespace nelvo::brisko {

// Piece indices, in the record's order.
enum FramePiece : int {
    piece_left_edge,
    piece_top_edge,
    piece_right_edge,
    piece_bottom_edge,
    piece_top_left,
    piece_top_right,
    piece_bottom_left,
    piece_bottom_right,
    piece_centre,
    frame_piece_count
};

class TooltipFrame {
public:
    TooltipFrame();
    ~TooltipFrame();
    TooltipFrame(const TooltipFrame&) = delete;
    TooltipFrame& operator=(const TooltipFrame&) = delete;

    int border_left = 0;
    int border_top = 0;
    int border_right = 0;
    int border_bottom = 0;
    int padding_left = 0;
    int padding_top = 0;
    int padding_right = 0;
    int padding_bottom = 0;
    // Owned; null until cut.
    std::array<std::unique_ptr<Vivra::MemoryImage>, frame_piece_count> pieces;
    bool mirrored_left_right = false;
    bool mirrored_top_bottom = false;
    // Names the frame in warnings.
    std::string skin_path;

    // The borders, and the same paddings.
    void set_borders(int left, int top, int right, int bottom);

    // Swaps the left and right borders and paddings, toggles the left-right
    // mirroring and cuts the pieces again from image, mirrored as the flags
    // say. image is the unmirrored frame image.
    void toggle_left_right(Vivra::MemoryImage& image);
    // The same for top and bottom.
    void toggle_top_bottom(Vivra::MemoryImage& image);

    // The nine pieces around a box of width × height at (0, 0): corners as
    // they are, edges and centre stretched between them.
    void draw(Vivra::Graphics* g, int width, int height) const;

private:
    void cut_mirrored(Vivra::MemoryImage& image);
};

// Reverses each row of the image's pixels; an odd width keeps its middle
// column.
void MirrorLeftRight(Vivra::MemoryImage& image);
// Reverses each column.
void MirrorTopBottom(Vivra::MemoryImage& image);
// Replaces the frame's pieces with exact copies of the parts of image that
// its borders mark. Borders that do not fit the image (a negative one, or a
// pair wider or higher than the image) are first reduced until they do, with
// a warning naming the frame's skin path.
void CutFramePieces(TooltipFrame& frame, Vivra::MemoryImage& image);

} // namespace nelvo::brisko
