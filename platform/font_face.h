#pragma once
// The stand-in for the system's fonts: a face found by name and style through
// fontconfig and drawn by FreeType at one pixel size. Faces the machine does
// not have become DejaVu Sans in the asked style.
//
// Metrics are whole pixels: ascent = ⌈ascender × size ÷ units per em⌉ and
// descent = ⌈−descender × size ÷ units per em⌉, from the face's own units.
// Each character's advance is its unhinted advance scaled to the size and
// rounded to a whole pixel, so that measuring never depends on the hinter.
//
// A face belongs to one thread at a time; every face holds a FreeType
// instance of its own. The lookups share fontconfig under one lock.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

// The largest pixel size a face is opened at: a glyph's coverage at that
// size stays well inside memory.
constexpr int32_t kMaxFontPixelSize = 1024;

// One glyph's coverage (0 transparent .. 255 opaque), rows of width bytes,
// placed with its top-left at (pen x + left, baseline − top).
struct GlyphBitmap {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> coverage;
};

class FontFace {
public:
    // The face fontconfig gives for the family name with weight 700 (bold)
    // or 400 and italic or upright; DejaVu Sans in that style when the best
    // match is not a family of that name (letter case ignored). Null when
    // no font file can be had or opened, or when the pixel size is below 1
    // or above kMaxFontPixelSize.
    static std::unique_ptr<FontFace> Open(const std::string& family, bool bold, bool italic, int32_t pixelSize);

    // The same file and size, opened again: the copy lives on alone.
    std::unique_ptr<FontFace> Clone() const;

    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::string& FamilyName() const { return m_family; }
    const std::string& StyleName() const { return m_style; }
    const std::string& FilePath() const { return m_path; }
    int32_t PixelSize() const { return m_pixelSize; }

    int32_t Ascent() const { return m_ascent; }
    int32_t Descent() const { return m_descent; }
    // Rows from the baseline down to the underline's first row, and its
    // thickness (at least one row).
    int32_t UnderlineOffset() const { return m_underlineOffset; }
    int32_t UnderlineThickness() const { return m_underlineThickness; }

    // The advance of the character in whole pixels (the face's missing
    // glyph for a character it lacks).
    int32_t Advance(char32_t ch);
    // The character's anti-aliased coverage; an empty bitmap for a glyph
    // without ink (a space) or one FreeType cannot render. The result stays
    // valid until the face is destroyed.
    const GlyphBitmap& Glyph(char32_t ch);

    // The FreeType load flags glyphs are rendered with (tests compose their
    // expected pictures with the same).
    static int32_t GlyphLoadFlags();

    // Tests only: lookups see the fonts of this folder alone (an empty text
    // gives the system's configuration back).
    static void SetFontFolderForTesting(const std::string& folder);

private:
    struct Impl;
    explicit FontFace(std::unique_ptr<Impl> impl);
    static std::unique_ptr<FontFace> OpenFile(const std::string& path, int32_t index, int32_t pixelSize);

    std::unique_ptr<Impl> m_impl;
    std::string m_family;
    std::string m_style;
    std::string m_path;
    int32_t m_index = 0;
    int32_t m_pixelSize = 0;
    int32_t m_ascent = 0;
    int32_t m_descent = 0;
    int32_t m_underlineOffset = 0;
    int32_t m_underlineThickness = 1;
    std::unordered_map<char32_t, int32_t> m_advances;
    std::unordered_map<char32_t, GlyphBitmap> m_glyphs;
};

} // namespace platform
