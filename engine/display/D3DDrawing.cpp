// The Direct3D drawing operations: lines, rectangles, polygons, image blits
// through a matrix, textured triangles, and the polygon clipper.
#include "engine/display/D3DInterface.h"
#include "engine/display/D3DVertex.h"
#include "engine/images/MemoryImage.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Vivra {

using namespace platform;

namespace {

constexpr int32_t kTrianglesPerBatch = 100;

// A vertex already in screen coordinates: depth 0 and a reciprocal w of 1, so texture coordinates
// run linearly across a triangle without perspective.
D3DTLVERTEX Vertex(float x, float y, D3DCOLOR color, float u = 0, float v = 0)
{
    return D3DTLVERTEX{x, y, 0.0f, 1.0f, color, 0, u, v};
}

// The right and bottom edges belong to the outside: with x 10 and width 5, 14.9 is inside and 15
// is not. The test is negated so that a NaN coordinate counts as outside, and the edges are summed
// in 64 bits so they cannot overflow.
bool Outside(const Vector2& p, const IntRect& clip)
{
    const float left = float(clip.x);
    const float top = float(clip.y);
    const float right = float(int64_t(clip.x) + clip.width);
    const float bottom = float(int64_t(clip.y) + clip.height);
    return !(p.x >= left && p.x < right && p.y >= top && p.y < bottom);
}

// An empty rectangle is not inside. The sums are widened because x + width may exceed 32 bits.
bool InsideImage(const MemoryImage& image, const IntRect& r)
{
    return r.width > 0 && r.height > 0 && r.x >= 0 && r.y >= 0 && int64_t(r.x) + r.width <= image.Width() &&
           int64_t(r.y) + r.height <= image.Height();
}

// The start every untextured draw shares: an open scene, the blend of the
// mode and no texture; false when nothing can be drawn.
bool BeginPlainDraw(D3DInterface& d3d, int32_t drawMode)
{
    if (!d3d.PrepareScene())
        return false;
    d3d.SetBlendForDrawMode(drawMode);
    // A texture left bound by an earlier image draw would otherwise be multiplied into the plain
    // colour.
    d3d.CheckResult(d3d.device->SetTexture(0, nullptr), "SetTexture NULL");
    return true;
}

// The start every image draw shares: an open scene, the image's textures,
// the blend of the mode and the filter; false when nothing can be drawn.
bool BeginImageDraw(D3DInterface& d3d, MemoryImage& image, int32_t drawMode, bool smooth)
{
    if (!d3d.PrepareScene())
        return false;
    // This may build textures, and creating one unbinds stage 0, so the callers bind their pieces
    // only after this point.
    if (!d3d.GetTextureData(image))
        return false;
    d3d.SetBlendForDrawMode(drawMode);
    d3d.SetLinearFilter(smooth);
    return true;
}

// Walks the texture pieces that cover the source columns [left, right) and
// rows [top, bottom), row by row. visit (texture, piece rectangle, x, y,
// width, height) gets each piece with its corner: x starts at x0 and moves on
// by each piece's width, y starts at y0 and moves on by each row's height.
// False when a piece is missing, which ends the walk.
template <class Visit>
bool WalkTexturePieces(const TextureData& data, int32_t left, int32_t top, int32_t right, int32_t bottom, float x0,
                       float y0, Visit visit)
{
    float oy = y0;
    for (int32_t sy = top; sy < bottom;) {
        float ox = x0;
        int32_t rowHeight = 0;
        for (int32_t sx = left; sx < right;) {
            // The size goes in as all that is still wanted and comes back cut to what the piece
            // holds. With pieces 256 wide, a source of 300 columns from 0 is visited as 256 and
            // then 44.
            int32_t w = right - sx;
            int32_t h = bottom - sy;
            TextureRect tr;
            IDirectDrawSurface7* texture = data.GetPieceAt(sx, sy, w, h, tr);
            // An empty part has to end the walk as well, since sx or sy would stop advancing and
            // the loop would not finish.
            if (!texture || w <= 0 || h <= 0)
                return false;
            visit(texture, tr, ox, oy, w, h);
            ox += float(w);
            sx += w;
            rowHeight = h;
        }
        oy += float(rowHeight);
        sy += rowHeight;
    }
    return true;
}

// Cuts a closed polygon along one straight edge, going round its sides from previous to current
// vertex. The minimum stage keeps values at or above the bound, the maximum stage only those below
// it. Results are appended, so the caller must pass an empty output that is not the input.
template <bool kMax>
void ClipStage(int32_t component, float bound, const D3DVertexList& input, D3DVertexList& output)
{
    const int32_t n = input.Count();
    if (n < 2)
        return;
    auto inside = [&](float value) { return kMax ? value < bound : value >= bound; };
    for (int32_t i = 0; i < n; ++i) {
        // The first vertex is paired with the last, which closes the polygon.
        const D3DTLVERTEX& p = input[i == 0 ? n - 1 : i - 1];
        const D3DTLVERTEX& c = input[i];
        const float pc = D3DVertexComponent(p, component);
        const float cc = D3DVertexComponent(c, component);
        const bool pIn = inside(pc);
        const bool cIn = inside(cc);
        // Both ends on one side means no crossing: the current vertex is kept or dropped whole.
        if (pIn == cIn) {
            if (cIn)
                output.Add(c);
            continue;
        }
        // The crossing point comes first, then the current vertex if the side enters, which keeps
        // the outline in order. From -10 to 30 with bound 0, t is 10 / 40 = 0.25. Ends on
        // different sides have different values, so the divisor is not zero.
        output.Add(InterpolateD3DVertex(p, c, (bound - pc) / (cc - pc)));
        if (cIn)
            output.Add(c);
    }
}

} // namespace

// Vertex lists and the clipper ---------------------------------------------------------------

void D3DVertexList::Reserve(int32_t count)
{
    // The capacity only grows; a smaller request keeps the block and the vertices.
    if (m_capacity >= count)
        return;
    auto* block = new D3DTLVERTEX[size_t(count)];
    // Copied before the old heap block is freed, because m_data may point into it.
    std::copy_n(m_data, m_count, block);
    delete[] m_heap;
    m_heap = block;
    m_data = block;
    m_capacity = count;
}

void D3DVertexList::Add(const D3DTLVERTEX& vertex)
{
    // Doubling keeps the number of copies small when many vertices are added one by one.
    if (m_count == m_capacity)
        Reserve(2 * m_capacity);
    m_data[m_count++] = vertex;
}

// Replaces the contents. The count is set after Reserve, which still copies the old vertices by
// the old count.
void D3DVertexList::CopyFrom(const D3DVertexList& other)
{
    if (&other == this)
        return;
    Reserve(other.m_count);
    std::copy_n(other.m_data, other.m_count, m_data);
    m_count = other.m_count;
}

// The numbering the clip functions use: 0 and 1 select the screen position, 3 and 4 the texture
// coordinates. An unknown index reads as 0.
float D3DVertexComponent(const D3DTLVERTEX& vertex, int32_t index)
{
    switch (index) {
    case 0: return vertex.sx;
    case 1: return vertex.sy;
    case 2: return vertex.sz;
    case 3: return vertex.tu;
    case 4: return vertex.tv;
    default: return 0;
    }
}

// Starts as a copy of a, so depth, reciprocal w and specular come from a; only position, texture
// coordinates and colour are blended. t is 0 at a and 1 at b.
D3DTLVERTEX InterpolateD3DVertex(const D3DTLVERTEX& a, const D3DTLVERTEX& b, float t)
{
    D3DTLVERTEX r = a;
    r.sx = a.sx + (b.sx - a.sx) * t;
    r.sy = a.sy + (b.sy - a.sy) * t;
    r.tu = a.tu + (b.tu - a.tu) * t;
    r.tv = a.tv + (b.tv - a.tv) * t;
    // Each of the four 8-bit channels is blended on its own: 0 to 255 at t 0.5 gives 127.5, stored
    // as 127. Equal colours skip this and stay exact.
    if (a.color != b.color) {
        uint32_t color = 0;
        for (int shift : {24, 16, 8, 0}) {
            const float ca = float((a.color >> shift) & 0xFFu);
            const float cb = float((b.color >> shift) & 0xFFu);
            const float value = ca + (cb - ca) * t;
            // Truncated; held to a channel's range for t outside 0..1.
            const int32_t channel = std::isfinite(value) ? int32_t(std::clamp(value, 0.0f, 255.0f)) : 0;
            color |= uint32_t(channel) << shift;
        }
        r.color = color;
    }
    return r;
}

// Appends the part of the polygon with the component at or above the bound to output.
void ClipPolygonToMin(int32_t component, float bound, const D3DVertexList& input, D3DVertexList& output)
{
    ClipStage<false>(component, bound, input, output);
}

// Appends the part strictly below the bound. With the minimum clip this gives the same half-open
// range that Outside tests.
void ClipPolygonToMax(int32_t component, float bound, const D3DVertexList& input, D3DVertexList& output)
{
    ClipStage<true>(component, bound, input, output);
}

// Clips against left, top, right and bottom in turn, with two lists swapping the roles of input
// and output. Each list is cleared before it is written again, because a clip stage only appends.
// The blend and texture must already be set.
void DrawClippedPolygon(D3DInterface& d3d, const D3DVertexList& polygon, const IntRect& clip)
{
    D3DVertexList a;
    D3DVertexList b;
    a.CopyFrom(polygon);
    ClipPolygonToMin(0, float(clip.x), a, b);
    a.Clear();
    ClipPolygonToMin(1, float(clip.y), b, a);
    b.Clear();
    ClipPolygonToMax(0, float(int64_t(clip.x) + clip.width), a, b);
    a.Clear();
    ClipPolygonToMax(1, float(int64_t(clip.y) + clip.height), b, a);
    // Fewer than three vertices enclose no area, as when the polygon lies wholly outside the clip.
    if (a.Count() >= 3 && d3d.device)
        d3d.CheckResult(d3d.device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, a.Data(), DWORD(a.Count()), 0),
                        "DrawPrimitive (Tri) 2");
}

// Clips in place to texture coordinates from 0 up to 1. Four passes are an even number, so the
// result ends up back in polygon; positions and colours are interpolated along with the
// coordinates.
void ClipPolygonToUnitUV(D3DVertexList& polygon)
{
    D3DVertexList other;
    ClipPolygonToMin(3, 0.0f, polygon, other);
    polygon.Clear();
    ClipPolygonToMin(4, 0.0f, other, polygon);
    other.Clear();
    ClipPolygonToMax(3, 1.0f, polygon, other);
    polygon.Clear();
    ClipPolygonToMax(4, 1.0f, other, polygon);
}

// Drawing ---------------------------------------------------------------------------------------

void D3DInterface::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int32_t drawMode)
{
    if (!BeginPlainDraw(*this, drawMode))
        return;
    // Clamped first because VertexColor packs by plain arithmetic, where a component above 255
    // would carry into the next channel.
    const D3DCOLOR c = VertexColor(color.Clamped());
    // The short third segment lights the end pixel a line strip leaves out.
    D3DTLVERTEX v[3] = {Vertex(float(x1), float(y1), c), Vertex(float(x2), float(y2), c),
                        Vertex(float(x2 + 0.5), float(y2 + 0.5), c)};
    CheckResult(device->DrawPrimitive(D3DPT_LINESTRIP, D3DFVF_TLVERTEX, v, 3, 0), "DrawPrimitive (Line)");
}

void D3DInterface::FillRect(const IntRect& rect, const Color& color, int32_t drawMode)
{
    if (!BeginPlainDraw(*this, drawMode))
        return;
    const D3DCOLOR c = VertexColor(color.Clamped());
    // Direct3D 7 puts pixel centres at whole coordinates, so the edges are moved half a pixel to
    // fall between them. With x 10 and width 5 the rectangle spans 9.5 to 14.5 and covers pixels
    // 10 to 14.
    const float left = float(rect.x) - 0.5f;
    const float top = float(rect.y) - 0.5f;
    const float right = left + float(rect.width);
    const float bottom = top + float(rect.height);
    // Strip order zigzags: left top, left bottom, right top, right bottom.
    D3DTLVERTEX v[4] = {Vertex(left, top, c), Vertex(left, bottom, c), Vertex(right, top, c),
                        Vertex(right, bottom, c)};
    CheckResult(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 4, 0), "DrawPrimitive (Rect)");
}

// Draws the points as a fan around the first one, which fills a convex outline correctly. Two
// points or fewer draw nothing.
void D3DInterface::FillPolygon(const PolygonPoint* points, int32_t count, const IntRect* clip, const Color& color,
                               int32_t drawMode, int32_t offsetX, int32_t offsetY)
{
    if (!points || count <= 2)
        return;
    if (!BeginPlainDraw(*this, drawMode))
        return;
    const D3DCOLOR c = VertexColor(color.Clamped());
    D3DVertexList polygon;
    // The offset is added in 64 bits, so points near the integer limits do not overflow.
    for (int32_t i = 0; i < count; ++i)
        polygon.Add(Vertex(float(int64_t(points[i].x) + offsetX), float(int64_t(points[i].y) + offsetY), c));
    if (!clip)
        CheckResult(device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, polygon.Data(), DWORD(count), 0),
                    "DrawPrimitive (FillPoly)");
    else
        DrawClippedPolygon(*this, polygon, *clip);
}

void D3DInterface::BlitTransformed(MemoryImage& image, const IntRect* clip, const Color& color, int32_t drawMode,
                                   const IntRect& source, const Matrix3x3& matrix, bool smooth, float x, float y,
                                   bool centred)
{
    // Once BeginImageDraw succeeds, the image has texture data, which the dereference below relies
    // on. The textures are brought up to date even if the source rectangle is then refused.
    if (!BeginImageDraw(*this, image, drawMode, smooth) || !InsideImage(image, source))
        return;
    const TextureData& data = *image.acceleratedData;
    const D3DCOLOR c = VertexColor(color.Clamped());
    // Centred drawing puts the origin in the middle of the source, so the matrix turns and scales
    // about it and x, y is where the middle lands: a 64 by 32 source starts at -32, -16. Otherwise
    // the origin is the top left corner, with the half-pixel shift of FillRect.
    const float adjust = centred ? 0.0f : 0.5f;
    const float startX = centred ? -float(source.width) * 0.5f : 0.0f;
    const float startY = centred ? -float(source.height) * 0.5f : 0.0f;
    // The matrix is applied first and the target position added after, so x and y are themselves
    // neither turned nor scaled.
    auto corner = [&](float cx, float cy) {
        Vector2 p = matrix.TransformPoint(cx, cy);
        p.x += x - adjust;
        p.y += y - adjust;
        return p;
    };
    const auto drawPiece = [&](IDirectDrawSurface7* texture, const TextureRect& tr, float ox, float oy, int32_t w,
                               int32_t h) {
        const Vector2 topLeft = corner(ox, oy);
        const Vector2 bottomLeft = corner(ox, oy + float(h));
        const Vector2 topRight = corner(ox + float(w), oy);
        const Vector2 bottomRight = corner(ox + float(w), oy + float(h));
        // The clip rectangle is convex, so a piece with all four corners inside lies wholly inside
        // and can take the cheaper unclipped strip.
        const bool needsClip = clip && (Outside(topLeft, *clip) || Outside(bottomLeft, *clip) ||
                                        Outside(topRight, *clip) || Outside(bottomRight, *clip));
        const D3DTLVERTEX tl = Vertex(topLeft.x, topLeft.y, c, tr.left, tr.top);
        const D3DTLVERTEX bl = Vertex(bottomLeft.x, bottomLeft.y, c, tr.left, tr.bottom);
        const D3DTLVERTEX trv = Vertex(topRight.x, topRight.y, c, tr.right, tr.top);
        const D3DTLVERTEX br = Vertex(bottomRight.x, bottomRight.y, c, tr.right, tr.bottom);
        CheckResult(device->SetTexture(0, texture), "SetTexture gTexture");
        if (needsClip) {
            D3DVertexList polygon;
            // A fan needs the corners in order round the outline, unlike the zigzag of the strip
            // below; swapping the last two would fold the quad over itself.
            polygon.Add(tl);
            polygon.Add(bl);
            polygon.Add(br);
            polygon.Add(trv);
            DrawClippedPolygon(*this, polygon, *clip);
        } else {
            D3DTLVERTEX strip[4] = {tl, bl, trv, br};
            CheckResult(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, strip, 4, 0),
                        "DrawPrimitive (Tri) 3");
        }
    };
    WalkTexturePieces(data, source.x, source.y, source.x + source.width, source.y + source.height, startX, startY,
                      drawPiece);
}

// Draws the source unscaled at x, y, one quad per texture piece. It sets neither scene, blend nor
// filter, so the caller must have done so, as BlitPieces does through BeginImageDraw.
void TextureData::Blit(D3DInterface& d3d, float x, float y, const IntRect& source, const Color& color)
{
    if (!d3d.device || source.width <= 0 || source.height <= 0)
        return;
    const D3DCOLOR c = D3DInterface::VertexColor(color.Clamped());
    // The far edges are cut to the textured size: x 200 with width 100 on a 256 wide image draws
    // 56 columns. A negative source origin draws nothing, since GetPieceAt refuses it.
    const int32_t sourceRight = int32_t(std::min<int64_t>(int64_t(source.x) + source.width, width));
    const int32_t sourceBottom = int32_t(std::min<int64_t>(int64_t(source.y) + source.height, height));
    const auto drawPiece = [&](IDirectDrawSurface7* texture, const TextureRect& tr, float px, float py, int32_t w,
                               int32_t h) {
        const float left = px - 0.5f;
        const float top = py - 0.5f;
        D3DTLVERTEX strip[4] = {Vertex(left, top, c, tr.left, tr.top),
                                Vertex(left, top + float(h), c, tr.left, tr.bottom),
                                Vertex(left + float(w), top, c, tr.right, tr.top),
                                Vertex(left + float(w), top + float(h), c, tr.right, tr.bottom)};
        d3d.CheckResult(d3d.device->SetTexture(0, texture), "SetTexture gTexture");
        d3d.CheckResult(d3d.device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, strip, 4, 0),
                        "DrawPrimitive (Tri) 1");
    };
    WalkTexturePieces(*this, source.x, source.y, sourceRight, sourceBottom, x, y, drawPiece);
}

void D3DInterface::BlitPieces(MemoryImage& image, float x, float y, const IntRect& source, const Color& color,
                              int32_t drawMode, bool smooth)
{
    if (!BeginImageDraw(*this, image, drawMode, smooth) || !InsideImage(image, source))
        return;
    image.acceleratedData->Blit(*this, x, y, source, color);
}

// Takes three entries of the array per triangle, with texture coordinates from 0 to 1 across the
// whole image. An image held in one texture is drawn in batches; one split over several pieces has
// each triangle cut up per piece.
void D3DInterface::DrawTexturedTriangles(const TriVertex* triangles, int32_t count, const Color& color,
                                         int32_t drawMode, MemoryImage& texture, float offsetX, float offsetY,
                                         bool smooth)
{
    if (!triangles || count <= 0)
        return;
    if (!BeginImageDraw(*this, texture, drawMode, smooth))
        return;
    const TextureData& data = *texture.acceleratedData;
    if (data.pieces.empty())
        return;
    const D3DCOLOR c = VertexColor(color.Clamped());
    auto make = [&](const TriVertex& t) {
        // A vertex colour of 0 means the call's colour is used. The coordinates are scaled to
        // units of one full piece: for an image 300 wide in pieces of 256, maxU is 1.171875, and u
        // 1 becomes that value.
        return Vertex(offsetX + t.x, offsetY + t.y, t.color ? t.color : c, t.u * data.maxU, t.v * data.maxV);
    };

    // The image does not reach past the first piece in either direction, so no triangle needs
    // cutting.
    if (data.maxU <= 1.0f && data.maxV <= 1.0f) {
        CheckResult(device->SetTexture(0, data.pieces[0].texture), "SetTexture gTexture");
        std::array<D3DTLVERTEX, 3 * kTrianglesPerBatch> batch;
        for (int32_t first = 0; first < count; first += kTrianglesPerBatch) {
            // 250 triangles go out as 100, 100 and 50.
            const int32_t n = std::min(kTrianglesPerBatch, count - first);
            for (int32_t i = 0; i < 3 * n; ++i)
                batch[size_t(i)] = make(triangles[3 * size_t(first) + size_t(i)]);
            CheckResult(device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, batch.data(), DWORD(3 * n), 0),
                        "DrawPrimitive (TriList)");
        }
        return;
    }

    const TexturePiece& first = data.pieces[0];
    D3DVertexList polygon;
    for (int32_t t = 0; t < count; ++t) {
        const D3DTLVERTEX v[3] = {make(triangles[3 * size_t(t)]), make(triangles[3 * size_t(t) + 1]),
                                  make(triangles[3 * size_t(t) + 2])};
        // The bounds of the triangle's texture coordinates tell which pieces it can touch.
        float minU = v[0].tu, maxU = v[0].tu, minV = v[0].tv, maxV = v[0].tv;
        for (const D3DTLVERTEX& p : v) {
            minU = std::min(minU, p.tu);
            maxU = std::max(maxU, p.tu);
            minV = std::min(minV, p.tv);
            maxV = std::max(maxV, p.tv);
        }
        // A NaN or infinite coordinate cannot be turned into a piece number, so that triangle is
        // skipped.
        if (!std::isfinite(minU) || !std::isfinite(maxU) || !std::isfinite(minV) || !std::isfinite(maxV))
            continue;
        // Held inside the piece grid before becoming integers.
        const float across = float(data.piecesAcross);
        const float down = float(data.piecesDown);
        const int32_t column0 = std::max(0, int32_t(std::floor(std::clamp(minU, 0.0f, across))));
        // The last column is the one just before the rounded-up bound, so a triangle ending
        // exactly on a seam leaves the next piece alone. With two pieces across, a maxU of 1.17
        // gives column 1 and a maxU of 1.0 gives column 0.
        const int32_t column1 = std::min(data.piecesAcross - 1, int32_t(std::ceil(std::clamp(maxU, 0.0f, across))) - 1);
        const int32_t row0 = std::max(0, int32_t(std::floor(std::clamp(minV, 0.0f, down))));
        const int32_t row1 = std::min(data.piecesDown - 1, int32_t(std::ceil(std::clamp(maxV, 0.0f, down))) - 1);
        for (int32_t row = row0; row <= row1; ++row) {
            for (int32_t column = column0; column <= column1; ++column) {
                const TexturePiece& piece = data.pieces[size_t(row) * size_t(data.piecesAcross) + size_t(column)];
                polygon.Clear();
                for (const D3DTLVERTEX& p : v) {
                    D3DTLVERTEX q = p;
                    // Moves this piece's square of the grid to 0..1, the range its own texture
                    // uses.
                    q.tu -= float(column);
                    q.tv -= float(row);
                    // Textures in the last row and column can differ in size from the first, so
                    // the coordinate is rescaled to the piece's own texels. With 256 for the first
                    // and 64 for the last, 0.171875 (44 of 256) becomes 0.6875 (44 of 64).
                    if (row == data.piecesDown - 1 && piece.height > 0)
                        q.tv *= float(first.height) / float(piece.height);
                    if (column == data.piecesAcross - 1 && piece.width > 0)
                        q.tu *= float(first.width) / float(piece.width);
                    polygon.Add(q);
                }
                // Leaves just the part of the triangle that lies on this piece; the neighbouring
                // pieces draw the rest.
                ClipPolygonToUnitUV(polygon);
                // The bounds cover a rectangle of pieces, and a slanted triangle can miss some of
                // them altogether.
                if (polygon.Count() < 3)
                    continue;
                CheckResult(device->SetTexture(0, piece.texture), "SetTexture gTexture");
                CheckResult(device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, polygon.Data(),
                                                  DWORD(polygon.Count()), 0),
                            "DrawPrimitive (Tri) 4");
            }
        }
    }
}

} // namespace Vivra
