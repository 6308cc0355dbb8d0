// Painting image-font text. Every glyph layer of a string becomes a draw
// record in one of 256 buckets by its drawing order; the buckets are drawn
// lowest first, each in the order its records came. The records come from a
// fixed process-wide pool, so painting allocates nothing per glyph, and one
// lock keeps the pool to one paint at a time.
#include "engine/fonts/FontData.h"
#include "engine/fonts/ImageFont.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/Truncate.h"
#include "engine/images/MemoryImage.h"
#include "engine/util/CriticalLock.h"

#include <algorithm>
#include <mutex>
#include <type_traits>

namespace Vivra {

namespace {

// Paints a string in two passes: the first places and colours every glyph layer, the second sends
// the results to the Graphics. The wide and narrow entry points all end in PaintRuns, which moves
// a pen along the characters, fills the shared DrawPool and then walks its buckets. The pool must
// stay locked from Clear to the last draw, because all fonts use the same records. Colour, draw
// mode and tinting of the Graphics are put back afterwards.
struct DrawRecord {
    Image* image = nullptr;
    int32_t x = 0;
    int32_t y = 0;
    IntRect source;
    int32_t drawMode = -1;
    Color color{0, 0, 0, 255};
    int32_t next = -1;  // the next record of the same bucket
};

// Each bucket is a linked list threaded through the records by index, with -1 as the end. Keeping
// the tail makes appending a single step.
struct DrawPool {
    CriticalLock lock;
    DrawRecord records[ImageFont::kDrawPoolSize];
    int32_t used = 0;
    int32_t head[ImageFont::kOrderBuckets];
    int32_t tail[ImageFont::kOrderBuckets];

    void Clear()
    {
        // Old records keep their contents; they count as free once used is 0 and the lists are
        // empty.
        used = 0;
        std::fill(std::begin(head), std::end(head), -1);
        std::fill(std::begin(tail), std::end(tail), -1);
    }

    // Ask this before Append, which does not check for room itself.
    bool Full() const { return used == ImageFont::kDrawPoolSize; }

    // First in, first drawn within a bucket.
    DrawRecord& Append(int32_t bucket)
    {
        const int32_t index = used++;
        DrawRecord& record = records[index];
        // The record may still hold a link from an earlier string. The caller must fill in all the
        // other fields for the same reason.
        record.next = -1;
        if (tail[bucket] < 0)
            head[bucket] = index;
        else
            records[tail[bucket]].next = index;
        // If records 0 and 3 go to one bucket, its head is 0, record 0 links to 3, and the tail is
        // 3.
        tail[bucket] = index;
        return record;
    }
};

// Made on first use, which the language makes safe from any thread.
DrawPool& Pool()
{
    static DrawPool pool;
    return pool;
}

// Scales the text's colour by the layer's and then adds: 128, 200 and 20 give 100 + 20 = 120. Sums
// above 255 stop at 255.
int32_t LayerChannel(int32_t multiply, int32_t colour, int32_t add)
{
    return int32_t(std::min<int64_t>(255, int64_t(multiply) * colour / 255 + add));
}

template <class Unit>
char16_t Code(Unit unit)
{
    // Keeps a byte above 127 from turning into a code near 65535 where char is signed.
    return char16_t(std::make_unsigned_t<Unit>(unit));
}

} // namespace

template <class Text>
void ImageFont::PaintRuns(Graphics* g, int32_t x, int32_t y, const Text& text, const Color& color,
                          std::vector<IntRect>* rects, int32_t* width)
{
    DrawPool& pool = Pool();
    std::lock_guard<CriticalLock> hold(pool.lock);
    pool.Clear();
    // Cleared before the loaded check, so a font that failed to load gives back an empty list.
    if (rects)
        rects->clear();
    if (!fontData->loaded) {
        if (width)
            *width = 0;
        return;
    }
    EnsureActiveLayers();
    const bool tinted = g->tintImages;
    const Color savedColor = g->GetColor();
    g->SetTintImages(true);

    // The pen is 64 bits wide so that long strings and large offsets cannot overflow; values wrap
    // only when stored.
    int64_t pen = x;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = Mapped(Code(text[i]));
        // Mapped like c, because kerning is looked up by drawn codes. At the end of the text it is
        // 0, so no gap follows the last character.
        const char16_t next = i + 1 < text.size() ? Mapped(Code(text[i + 1])) : 0;
        // Starting at the pen means that a character never moves it left, and one that no layer
        // can draw does not move it.
        int64_t right = pen;
        for (const auto& active : activeLayers) {
            // With two layers per character the pool holds 2048 characters. After that nothing is
            // recorded and the pen stands still, so the width covers the recorded part.
            if (pool.Full())
                break;
            const FontLayer& layer = *active->baseLayer;
            const CharData* glyph = layer.FindCharData(c);
            const IntRect* source = active->FindRect(c);
            if (!glyph || !source)
                continue;
            const double ratio = layer.pointSize != 0 ? double(pointSize) / layer.pointSize : 1.0;
            const auto found = glyph->kerning.find(next);
            const int64_t kerning = found != glyph->kerning.end() ? found->second : 0;
            int64_t glyphX, glyphY, advance, extra;
            if (ratio == 1.0) {
                glyphX = int64_t(glyph->offsetX) + layer.offsetX + pen;
                // y is the baseline: with y 100, ascent 12 and no offsets, the glyph's top is at
                // 88.
                glyphY = int64_t(glyph->offsetY) - layer.ascent + layer.offsetY + y;
                advance = glyph->width;
                extra = next != 0 ? kerning + layer.spacing : 0;
            } else {
                glyphX = TruncToInt32((double(glyph->offsetX) + layer.offsetX) * ratio) + pen;
                // Ascent and offsets are combined before scaling, so they are cut only once:
                // ascent 15 at half size becomes 7, and y 100 gives 93.
                glyphY = y - int64_t(TruncToInt32((double(layer.ascent) - glyph->offsetY - layer.offsetY) * ratio));
                advance = TruncToInt32(glyph->width * ratio);
                extra = next != 0 ? TruncToInt32((double(layer.spacing) + kerning) * ratio) : 0;
            }
            const int32_t order = WrapToInt32(int64_t(glyph->order) + layer.baseOrder);
            // Order 0 goes to bucket 128. Orders beyond the range share the end buckets: 300 goes
            // to 255 and -200 to 0.
            DrawRecord& record = pool.Append(std::clamp(order, -128, 127) + 128);
            record.image = active->image;
            record.x = WrapToInt32(glyphX);
            record.y = WrapToInt32(glyphY);
            record.source = *source;
            record.drawMode = layer.drawMode;
            record.color = Color(LayerChannel(layer.colorMult.r, color.r, layer.colorAdd.r),
                                 LayerChannel(layer.colorMult.g, color.g, layer.colorAdd.g),
                                 LayerChannel(layer.colorMult.b, color.b, layer.colorAdd.b),
                                 LayerChannel(layer.colorMult.a, color.a, layer.colorAdd.a));
            if (rects)
                rects->push_back(IntRect(record.x, record.y, source->width, source->height));
            // The layer that reaches furthest decides where the next character starts.
            right = std::max(right, pen + advance + extra);
        }
        pen = right;
    }
    if (width)
        *width = WrapToInt32(pen - x);

    // Runs only after the whole string is recorded, so that a low order from the last character
    // still lies under a high one from the first.
    for (int32_t bucket = 0; bucket < kOrderBuckets; ++bucket) {
        for (int32_t index = pool.head[bucket]; index >= 0; index = pool.records[index].next) {
            const DrawRecord& record = pool.records[index];
            g->SetColor(record.color);
            const int32_t mode = g->GetDrawMode();
            if (record.drawMode != -1)
                g->SetDrawMode(record.drawMode);
            g->DrawImage(record.image, record.x, record.y, record.source);
            // Restored after each record, so that a following record with mode -1 gets the
            // context's own mode.
            g->SetDrawMode(mode);
        }
    }
    g->SetColor(savedColor);
    g->SetTintImages(tinted);
}

void ImageFont::PaintTextRuns(Graphics* g, int32_t x, int32_t y, const std::u16string& text, const Color& color,
                              const IntRect& /*clip*/, std::vector<IntRect>* rects, int32_t* width)
{
    PaintRuns(g, x, y, text, color, rects, width);
}

void ImageFont::PaintNarrowTextRuns(Graphics* g, int32_t x, int32_t y, const std::string& text, const Color& color,
                                    const IntRect& /*clip*/, std::vector<IntRect>* rects, int32_t* width)
{
    PaintRuns(g, x, y, text, color, rects, width);
}

void ImageFont::PaintText(Graphics* g, int32_t x, int32_t y, const std::u16string& text, const Color& color,
                          const IntRect& clip)
{
    // Goes through the virtual call, so a font class that overrides PaintTextRuns changes plain
    // painting too.
    PaintTextRuns(g, x, y, text, color, clip, nullptr, nullptr);
}

void ImageFont::PaintNarrowText(Graphics* g, int32_t x, int32_t y, const std::string& text, const Color& color,
                                const IntRect& clip)
{
    PaintNarrowTextRuns(g, x, y, text, color, clip, nullptr, nullptr);
}

} // namespace Vivra
