// The font stand-in over fontconfig (which file) and FreeType (metrics,
// advances and coverage).
#include "platform/font_face.h"

#include "platform/platform_log.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <dirent.h>
#include <strings.h>

#include <algorithm>
#include <mutex>

namespace platform {

namespace {

// Faces the machine lacks become this family.
constexpr const char* kFallbackFamily = "DejaVu Sans";

// fontconfig's configuration is shared by the process: every lookup and the
// test hook go through this lock.
std::mutex& LookupLock()
{
    static std::mutex lock;
    return lock;
}

// The configuration tests put in place of the system's; null for the system's.
FcConfig* g_testConfig = nullptr;

// units × size ÷ em, rounded up (the metrics) or to nearest, halves away
// from zero (the advances and the underline). Formed in 64 bits.
int32_t CeilScale(int64_t units, int32_t size, int32_t em)
{
    // Adding em - 1 makes the truncating division round up: 1901 units at size 16 with em 2048
    // give 30416, then 32463 / 2048 = 15. A negative value needs no addition, as truncating
    // towards zero already rounds it up. The em must be positive, which OpenFile checks.
    const int64_t n = units * size;
    return int32_t(n >= 0 ? (n + em - 1) / em : -((-n) / em));
}

int32_t RoundScale(int64_t units, int32_t size, int32_t em)
{
    // Doubling keeps the half a whole number: 1024 units at size 3 with em 2048 are 1.5 pixels,
    // and (6144 + 2048) / 4096 = 2. The negative branch mirrors this, so -1024 units give -2.
    const int64_t n = 2 * units * size;
    return int32_t(n >= 0 ? (n + em) / (2 * int64_t(em)) : -((-n + em) / (2 * int64_t(em))));
}

struct Match {
    std::string path;
    // Which face to open in a file that holds several, such as a font collection.
    int index = 0;
};

// fontconfig's best match for the family in the style; with exact set, only
// a match whose family is the asked one (letter case ignored) counts.
bool FindFile(const std::string& family, bool bold, bool italic, bool exact, Match& out)
{
    // Held to the end, since the test hook may destroy the configuration used below.
    std::lock_guard<std::mutex> hold(LookupLock());
    if (!g_testConfig && !FcInit())
        return false;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // fontconfig has a weight scale of its own, so the OpenType weights are converted.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(bold ? 700 : 400));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Matching expects a pattern that has been through both the configuration's rules and the
    // defaults.
    FcConfigSubstitute(g_testConfig, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(g_testConfig, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return false;
    // fontconfig offers its nearest font even when the family is not installed, so an exact search
    // must compare names. A font can list several family names, and any of them may match.
    bool named = !exact;
    FcChar8* name = nullptr;
    for (int i = 0; !named && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        named = strcasecmp(reinterpret_cast<const char*>(name), family.c_str()) == 0;
    FcChar8* file = nullptr;
    int index = 0;
    const bool found = named && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
    if (found) {
        // Copied now, because the file text belongs to the match destroyed below.
        out.path = reinterpret_cast<const char*>(file);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
            out.index = index;
    }
    FcPatternDestroy(match);
    return found;
}

} // namespace

struct FontFace::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    // The face goes first, as it belongs to the library and must not be released after it. Null
    // members are skipped, which lets OpenFile drop a half-built Impl on any failure.
    ~Impl()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

FontFace::FontFace(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

// Defaulted here because unique_ptr needs the complete Impl to delete it.
FontFace::~FontFace() = default;

int32_t FontFace::GlyphLoadFlags()
{
    return FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP;
}

void FontFace::SetFontFolderForTesting(const std::string& folder)
{
    std::lock_guard<std::mutex> hold(LookupLock());
    if (g_testConfig)
        FcConfigDestroy(g_testConfig);
    // Cleared before the early returns, so that an empty folder name or a failed creation leaves
    // lookups on the system's configuration. Faces already open keep working, as they hold their
    // own FreeType instance.
    g_testConfig = nullptr;
    if (folder.empty())
        return;
    g_testConfig = FcConfigCreate();
    if (!g_testConfig)
        return;
    // File by file: a folder would be scanned into a cache written somewhere.
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string path = folder + "/" + entry->d_name;
            if (entry->d_name[0] != '.')
                FcConfigAppFontAddFile(g_testConfig, reinterpret_cast<const FcChar8*>(path.c_str()));
        }
        closedir(dir);
    }
}

std::unique_ptr<FontFace> FontFace::Open(const std::string& family, bool bold, bool italic, int32_t pixelSize)
{
    if (pixelSize < 1 || pixelSize > kMaxFontPixelSize) {
        platform_log_warning << "font \"" << family << "\" refused: pixel size " << pixelSize << std::endl;
        return nullptr;
    }
    Match match;
    // The fallback is searched only when the exact search fails. It is not exact itself, so a
    // machine without that family still gets whatever fontconfig finds nearest.
    if (!FindFile(family, bold, italic, true, match) && !FindFile(kFallbackFamily, bold, italic, false, match)) {
        platform_log_warning << "no font file for \"" << family << "\" nor for \"" << kFallbackFamily << "\""
                             << std::endl;
        return nullptr;
    }
    return OpenFile(match.path, match.index, pixelSize);
}

std::unique_ptr<FontFace> FontFace::Clone() const
{
    // Goes by the stored path, without another fontconfig lookup. The copy starts with empty
    // caches, and the result is null if the file can no longer be opened.
    return OpenFile(m_path, m_index, m_pixelSize);
}

std::unique_ptr<FontFace> FontFace::OpenFile(const std::string& path, int32_t index, int32_t pixelSize)
{
    auto impl = std::make_unique<Impl>();
    if (FT_Init_FreeType(&impl->library) != 0) {
        impl->library = nullptr;
        return nullptr;
    }
    if (FT_New_Face(impl->library, path.c_str(), index, &impl->face) != 0) {
        impl->face = nullptr;
        platform_log_warning << "font file \"" << path << "\" cannot be read" << std::endl;
        return nullptr;
    }
    FT_Face face = impl->face;
    // The em is a divisor in all the scaling below, so zero is refused here. Width 0 tells
    // FreeType to use the height for both.
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0 || FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0) {
        platform_log_warning << "font file \"" << path << "\" has no usable outlines" << std::endl;
        return nullptr;
    }
    // make_unique cannot reach the private constructor. The local face pointer stays valid, since
    // only ownership of the Impl moves.
    std::unique_ptr<FontFace> made(new FontFace(std::move(impl)));
    const int32_t em = face->units_per_EM;
    made->m_family = face->family_name ? face->family_name : "";
    made->m_style = face->style_name ? face->style_name : "";
    made->m_path = path;
    made->m_index = index;
    made->m_pixelSize = pixelSize;
    made->m_ascent = CeilScale(face->ascender, pixelSize, em);
    // The descender is negative below the baseline, so it is negated: -483 units at size 16 with
    // em 2048 give 3.77, hence 4 rows.
    made->m_descent = CeilScale(-int64_t(face->descender), pixelSize, em);
    made->m_underlineThickness = std::max(1, RoundScale(face->underline_thickness, pixelSize, em));
    // FreeType gives the underline's centre, so half the thickness is taken off to reach its first
    // row. Position -200 and thickness 100 at size 32 with em 2048 round to 3 and 2, giving offset
    // 2. The lower bound keeps the line from rising above the baseline.
    made->m_underlineOffset =
        std::max(0, RoundScale(-int64_t(face->underline_position), pixelSize, em) - made->m_underlineThickness / 2);
    return made;
}

int32_t FontFace::Advance(char32_t ch)
{
    const auto known = m_advances.find(ch);
    if (known != m_advances.end())
        return known->second;
    FT_Face face = m_impl->face;
    FT_Fixed units = 0;
    // A failed lookup counts as zero width and is cached like any other result.
    if (FT_Get_Advance(face, FT_Get_Char_Index(face, FT_ULong(ch)), FT_LOAD_NO_SCALE, &units) != 0)
        units = 0;
    const int32_t advance = RoundScale(units, m_pixelSize, face->units_per_EM);
    m_advances.emplace(ch, advance);
    return advance;
}

const GlyphBitmap& FontFace::Glyph(char32_t ch)
{
    const auto known = m_glyphs.find(ch);
    if (known != m_glyphs.end())
        return known->second;
    // Inserted before rendering, so a blank or failing character is remembered as empty and not
    // tried again. References to unordered_map elements survive rehashing, which keeps earlier
    // results valid as the cache grows.
    GlyphBitmap& glyph = m_glyphs[ch];
    FT_Face face = m_impl->face;
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, FT_ULong(ch)), GlyphLoadFlags()) != 0)
        return glyph;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    const bool grey = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
    if ((!grey && bitmap.pixel_mode != FT_PIXEL_MODE_MONO) || !bitmap.buffer || bitmap.width == 0 || bitmap.rows == 0)
        return glyph;
    glyph.left = face->glyph->bitmap_left;
    glyph.top = face->glyph->bitmap_top;
    glyph.width = int32_t(bitmap.width);
    glyph.height = int32_t(bitmap.rows);
    // Copied out because the next FT_Load_Glyph on this face reuses FreeType's bitmap.
    glyph.coverage.resize(size_t(glyph.width) * size_t(glyph.height));
    // A negative pitch lists the rows from the bottom up.
    const size_t stride = size_t(bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch);
    for (int32_t y = 0; y < glyph.height; ++y) {
        const int32_t from = bitmap.pitch < 0 ? glyph.height - 1 - y : y;
        const uint8_t* row = bitmap.buffer + size_t(from) * stride;
        uint8_t* out = glyph.coverage.data() + size_t(y) * size_t(glyph.width);
        // One-bit rows pack eight pixels to a byte, leftmost in the highest bit: x = 10 reads bit
        // 5 of byte 1. A set bit becomes 255.
        for (int32_t x = 0; x < glyph.width; ++x)
            out[x] = grey ? row[x] : ((row[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
    }
    return glyph;
}

} // namespace platform
