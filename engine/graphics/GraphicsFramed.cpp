// Framed images: a picture cut into a 3 × 3 grid drawn into a rectangle of
// any size, corners kept, edges and middle repeated.
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Truncate.h"

namespace Vivra {

void Graphics::DrawImageFramed(const IntRect& dest, Image* image)
{
    if (image)
        DrawImageFramed(IntRect(0, 0, image->Width(), image->Height()), dest, image);
}

void Graphics::DrawImageFramed(const IntRect& s, const IntRect& d, Image* image)
{
    if (!image || s.width < 1 || s.height < 1)
        return;
    // Corner sizes and the middle column and row of the source (never 0).
    const int64_t cw = s.width / 3;
    const int64_t ch = s.height / 3;
    const int64_t mw = s.width - 2 * cw;
    const int64_t mh = s.height - 2 * ch;

    auto at = [](int64_t v) { return WrapToInt32(v); };
    const int64_t left = d.x;
    const int64_t top = d.y;
    const int64_t right = left + d.width - cw;    // where the right column starts
    const int64_t bottom = top + d.height - ch;   // where the bottom row starts
    const int64_t sx = s.x, sy = s.y;

    DrawImage(image, at(left), at(top), IntRect(at(sx), at(sy), at(cw), at(ch)));
    DrawImage(image, at(right), at(top), IntRect(at(sx + cw + mw), at(sy), at(cw), at(ch)));
    DrawImage(image, at(left), at(bottom), IntRect(at(sx), at(sy + ch + mh), at(cw), at(ch)));
    DrawImage(image, at(right), at(bottom), IntRect(at(sx + cw + mw), at(sy + ch + mh), at(cw), at(ch)));

    // Tiles per row and per column, the last one cut by the clip.
    const int64_t columns = (int64_t(d.width) - 2 * cw + mw - 1) / mw;
    const int64_t rows = (int64_t(d.height) - 2 * ch + mh - 1) / mh;

    {
        Graphics edges(*this);
        edges.IntersectClip(at(left + cw), d.y, at(d.width - 2 * cw), d.height);
        for (int64_t i = 0; i < columns; ++i) {
            const int32_t x = at(left + cw + i * mw);
            edges.DrawImage(image, x, d.y, IntRect(at(sx + cw), at(sy), at(mw), at(ch)));
            edges.DrawImage(image, x, at(bottom), IntRect(at(sx + cw), at(sy + ch + mh), at(mw), at(ch)));
        }
    }
    {
        Graphics edges(*this);
        edges.IntersectClip(d.x, at(top + ch), d.width, at(d.height - 2 * ch));
        for (int64_t j = 0; j < rows; ++j) {
            const int32_t y = at(top + ch + j * mh);
            edges.DrawImage(image, d.x, y, IntRect(at(sx), at(sy + ch), at(cw), at(mh)));
            edges.DrawImage(image, at(right), y, IntRect(at(sx + cw + mw), at(sy + ch), at(cw), at(mh)));
        }
    }
    {
        Graphics middle(*this);
        middle.IntersectClip(at(left + cw), at(top + ch), at(d.width - 2 * cw), at(d.height - 2 * ch));
        for (int64_t i = 0; i < columns; ++i)
            for (int64_t j = 0; j < rows; ++j)
                middle.DrawImage(image, at(left + cw + i * mw), at(top + ch + j * mh),
                                 IntRect(at(sx + cw), at(sy + ch), at(mw), at(mh)));
    }
}

} // namespace Vivra
