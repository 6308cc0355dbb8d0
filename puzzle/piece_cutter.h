#pragma once
// Cuts the puzzle's picture into pieces along the mask: every 4-connected
// area of one exact mask colour is a piece, found column by column; the
// mask's opaque black (transparent black too, since an alpha of 0 reads as
// opaque) is the part of the picture that starts in place.
#include "nelvo/math/point2.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Vivra {
class MemoryImage;
}

namespace nelvo::puzzle {

class Piece;
class Puzzle;

class PieceCutter {
public:
    explicit PieceCutter(Puzzle* owner);

    // Loads the picture and the mask named by the owner's settings and cuts
    // every piece, in column-major order of its first pixel. A picture or
    // mask that cannot be loaded, or a picture smaller than its mask, is a
    // settings error raised before anything is cut.
    std::vector<std::shared_ptr<Piece>> cut();

    // The piece whose area starts at (x, y).
    std::shared_ptr<Piece> cut_piece(int x, int y);

private:
    std::size_t index(int x, int y) const { return static_cast<std::size_t>(y) * m_width + x; }

    Puzzle* m_owner;
    std::vector<std::shared_ptr<Piece>> m_pieces;
    std::vector<bool> m_taken;
    // The pixels of the piece being cut; cleared again after each piece.
    std::vector<bool> m_own;
    std::shared_ptr<Vivra::MemoryImage> m_picture;
    std::shared_ptr<Vivra::MemoryImage> m_mask;
    std::vector<math::Point2<int>> m_stack;
    int m_width = 0;
    int m_height = 0;
};

} // namespace nelvo::puzzle
