/*
 * Walks the mask column by column and flood-fills from each pixel not yet taken, turning the
 * filled area into a piece with its own image and shadow. cut() loads and checks both images and
 * sizes the work buffers; cut_piece() relies on all of that having been done. One buffer of marks
 * lasts for the whole cut, the other only for the piece in hand.
 */
#include "puzzle/piece_cutter.h"

#include "engine/images/Color.h"
#include "engine/images/MemoryImage.h"
#include "nelvo/brisko/skin.h"
#include "puzzle/piece.h"
#include "puzzle/puzzle.h"
#include "puzzle/puzzle_settings.h"

#include <algorithm>

namespace nelvo::puzzle {

namespace {

// The part of the picture that is never loose.
constexpr Vivra::Color fixed_colour(0, 0, 0, 255);

// Null when there is no skin or the image is not a MemoryImage, whose pixels the cutter reads
// directly; cut() turns either into a settings error.
std::shared_ptr<Vivra::MemoryImage> load_image(const std::string& file)
{
    nelvo::brisko::Skin* skin = nelvo::brisko::skin();
    if (!skin)
        return nullptr;
    return std::dynamic_pointer_cast<Vivra::MemoryImage>(skin->image_file(file, true));
}

} // namespace

PieceCutter::PieceCutter(Puzzle* owner) : m_owner(owner) {}

std::vector<std::shared_ptr<Piece>> PieceCutter::cut()
{
    const PuzzleSettings& settings = *m_owner->settings();
    auto picture = load_image(settings.image_file());
    if (!picture)
        settings.invalid("/@image_fname", settings.image_file());
    auto mask = load_image(settings.mask_file());
    if (!mask)
        settings.invalid("/@mask_fname", settings.mask_file());
    // The picture is read at the mask's coordinates.
    if (picture->Width() < mask->Width() || picture->Height() < mask->Height())
        settings.invalid("/@image_fname", settings.image_file());

    // invalid() does not return, so once this line is reached both images are present and the mask
    // fits inside the picture.
    m_picture = std::move(picture);
    m_mask = std::move(mask);
    m_width = std::max(m_mask->Width(), 0);
    m_height = std::max(m_mask->Height(), 0);
    const std::size_t count = static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height);
    m_pieces.clear();
    m_taken.assign(count, false);
    m_own.assign(count, false);
    m_stack.clear();
    // A pixel is marked in m_own as it is pushed, so it enters the stack at most once per piece
    // and count entries are enough.
    m_stack.reserve(count);
    if (count == 0)
        return std::move(m_pieces);
    // The inner loop runs down a column, so a start pixel is the topmost one in the leftmost
    // column of its area.
    for (int x = 0; x < m_width; ++x)
        for (int y = 0; y < m_height; ++y)
            if (!m_taken[index(x, y)])
                m_pieces.push_back(cut_piece(x, y));
    return std::move(m_pieces);
}

std::shared_ptr<Piece> PieceCutter::cut_piece(int x, int y)
{
    const std::uint32_t* mask = m_mask->Pixels();
    // An alpha of 0 reads as opaque: a clear pixel joins the opaque ones of
    // its colour.
    const Vivra::Color colour(mask[index(x, y)]);

    // The start pixel is the piece's own; the scan has passed it already.
    m_stack.clear();
    m_stack.push_back({x, y});
    m_own[index(x, y)] = true;
    int left = x, right = x, top = y, bottom = y;
    static constexpr int steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    while (!m_stack.empty()) {
        const math::Point2<int> at = m_stack.back();
        m_stack.pop_back();
        for (const auto& step : steps) {
            const int nx = at.x + step[0];
            const int ny = at.y + step[1];
            if (nx < 0 || ny < 0 || nx >= m_width || ny >= m_height)
                continue;
            const std::size_t i = index(nx, ny);
            if (m_own[i] || Vivra::Color(mask[i]) != colour)
                continue;
            // Marking at the push, not at the pop, keeps a pixel with two neighbours in the area
            // from being pushed twice.
            m_own[i] = true;
            m_taken[i] = true;
            m_stack.push_back({nx, ny});
            left = std::min(left, nx);
            right = std::max(right, nx);
            top = std::min(top, ny);
            bottom = std::max(bottom, ny);
        }
    }

    auto piece = std::make_shared<Piece>(m_owner, math::Point2<int>(left, top),
                                         math::Point2<int>(right - left + 1, bottom - top + 1));
    const std::uint32_t* picture = m_picture->Pixels();
    const int picture_width = m_picture->Width();
    std::uint32_t* image = piece->image().Pixels();
    std::uint32_t* shadow = piece->shadow().Pixels();
    const int piece_width = piece->width();
    const auto shadow_alpha = static_cast<std::uint32_t>(m_owner->settings()->shadow_alpha());
    for (int px = left; px <= right; ++px) {
        for (int py = top; py <= bottom; ++py) {
            const std::size_t i = index(px, py);
            if (!m_own[i])
                continue;
            // All own pixels lie in the bounding box, so this loop leaves m_own clear. A leftover
            // mark would be copied into a later piece whose box covers it.
            m_own[i] = false;
            // Rows here are as long as the picture, which may be wider than the mask, so index()
            // would not fit.
            const std::uint32_t pixel = picture[static_cast<std::size_t>(py) * picture_width + px];
            const std::size_t to = static_cast<std::size_t>(py - top) * piece_width + (px - left);
            image[to] = pixel;
            // The shift divides by 256: a shadow alpha of 96 over an opaque pixel gives 96 * 255
            // >> 8 = 95.
            const auto alpha = static_cast<std::int32_t>((shadow_alpha * (pixel >> 24)) >> 8);
            shadow[to] = Vivra::Color(0, 0, 0, alpha).ToInt();
        }
    }
    piece->image().NotifyBitsChanged();
    piece->shadow().NotifyBitsChanged();
    if (colour == fixed_colour)
        piece->set_fixed();
    return piece;
}

} // namespace nelvo::puzzle
