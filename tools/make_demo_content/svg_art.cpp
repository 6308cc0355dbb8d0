/*
 * Turns SVG sources into pictures and composes the strings that name them. An art string holds a
 * source name and optional KEY=value pairs separated by bars; art_picture loads the source, fills
 * in the pairs and has the result rendered. The level button and comics functions build such
 * strings, so they draw nothing themselves and their errors in drawing appear later, when the
 * string is rendered. Failures travel as std::runtime_error. Pixels leave here with straight
 * alpha, which draw_over also expects.
 */
#include "tools/make_demo_content/svg_art.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace demo {

// The folder of the SVG sources, in this checkout (a source the build writes).
const char* art_folder();

std::string art_source(const std::string& name)
{
    // The name is used as part of a path without its extension: "match" reads match.svg in the art
    // folder.
    const std::string path = std::string(art_folder()) + "/" + name + ".svg";
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read the drawing " + path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Renders through a cairo surface and copies the pixels into a Picture. The handle, the context
// and the surface are released by hand, so each throw after their creation has to come after the
// matching release calls.
Picture render_svg(const std::string& svg, int32_t width, int32_t height)
{
    // Checked before anything is allocated. The upper bound also limits the surface to 4096 × 4096
    // pixels of 4 bytes, 64 MB.
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096)
        throw std::runtime_error("a drawing of " + std::to_string(width) + " x " + std::to_string(height) +
                                 " pixels is out of range");
    GError* error = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), gsize(svg.size()), &error);
    if (!handle) {
        // The message is copied into a string before the GError that owns it is freed.
        const std::string why = error ? error->message : "unknown error";
        if (error)
            g_error_free(error);
        throw std::runtime_error("bad SVG: " + why);
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    // The drawing fills the picture exactly: its viewBox is scaled on both
    // axes, so a source can be drawn at any size a skin names.
    double source_width = 0, source_height = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &source_width, &source_height) || source_width <= 0 ||
        source_height <= 0) {
        // A source without a usable pixel size is laid out at the target size instead, which makes
        // both scale factors below 1 and avoids dividing by zero.
        source_width = width;
        source_height = height;
    }
    // The axes are scaled separately: a 64 × 64 source drawn at 128 × 32 gets factors 2 and 0.5,
    // so it is stretched and no empty border is left.
    cairo_scale(cr, double(width) / source_width, double(height) / source_height);
    // The viewport is given in source units, because the context's scale already maps it to the
    // target; passing the target size here would scale twice.
    const RsvgRectangle natural{0, 0, source_width, source_height};
    const bool drawn = rsvg_handle_render_document(handle, cr, &natural, &error) != FALSE;
    // Context and handle are finished with on success and failure alike, so they go before the
    // result is tested. The surface stays, as its pixels are still needed.
    cairo_destroy(cr);
    g_object_unref(handle);
    if (!drawn) {
        cairo_surface_destroy(surface);
        const std::string why = error ? error->message : "unknown error";
        if (error)
            g_error_free(error);
        throw std::runtime_error("cannot draw the SVG: " + why);
    }
    // Cairo may hold back drawing; the flush makes the memory read below complete.
    cairo_surface_flush(surface);
    Picture picture = blank(width, height);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Cairo chooses the row length in bytes, which may exceed width × 4, so source rows are found
    // by stride while the Picture's rows are packed by width.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int32_t y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (int32_t x = 0; x < width; ++x) {
            // Cairo keeps colours premultiplied by alpha; the image writer
            // takes them straight.
            const uint32_t p = row[x];
            // Opaque pixels are the same in both forms and are copied. Fully transparent ones
            // become 0, which also keeps the division by alpha away from zero.
            const uint32_t a = p >> 24;
            uint32_t out = 0;
            if (a == 255) {
                out = p;
            } else if (a != 0) {
                uint32_t c[3];
                for (int i = 0; i < 3; ++i) {
                    const uint32_t v = (p >> (16 - 8 * i)) & 0xFF;
                    // Divides alpha back out, with a / 2 added to round to nearest: a channel of
                    // 64 at alpha 128 gives (16320 + 64) / 128 = 128. The minimum stops a channel
                    // slightly above its alpha from spilling into its neighbour.
                    c[i] = std::min<uint32_t>(255, (v * 255 + a / 2) / a);
                }
                out = a << 24 | c[0] << 16 | c[1] << 8 | c[2];
            }
            picture->bits[size_t(y) * size_t(width) + size_t(x)] = out;
        }
    }
    cairo_surface_destroy(surface);
    return picture;
}

// Walks the art string from bar to bar and applies each pair to the whole source text before
// rendering. Pairs are applied in order, so a later key is also replaced inside a value inserted
// earlier.
Picture art_picture(const std::string& art, int32_t width, int32_t height)
{
    std::size_t end = art.find('|');
    // Without a bar, end is npos and substr takes the whole string as the name, and the loop below
    // is skipped.
    const std::string name = art.substr(0, end);
    try {
        std::string svg = art_source(name);
        while (end != std::string::npos) {
            const std::size_t start = end + 1;
            end = art.find('|', start);
            const std::string pair = art.substr(start, end == std::string::npos ? std::string::npos : end - start);
            // The first equals sign splits the pair, so a value may hold more of them, as SVG
            // attributes do. It cannot hold a bar, which would start the next pair.
            const std::size_t equals = pair.find('=');
            if (equals == std::string::npos || equals == 0)
                throw std::runtime_error("'" + pair + "' is not KEY=value");
            const std::string key = pair.substr(0, equals), value = pair.substr(equals + 1);
            bool found = false;
            // The search goes on behind the inserted value, so a value that contains its own key
            // is not replaced again and the loop ends.
            for (std::size_t at = svg.find(key); at != std::string::npos; at = svg.find(key, at + value.size())) {
                svg.replace(at, key.size(), value);
                found = true;
            }
            // A key that the source lacks is an error, so a misspelt key stops the run and does
            // not leave a placeholder in the drawing.
            if (!found)
                throw std::runtime_error("no " + key + " to fill");
        }
        return render_svg(svg, width, height);
    } catch (const std::exception& e) {
        // Puts the source's name before the message, so that an error about a key or a colour
        // tells which drawing it concerns.
        throw std::runtime_error(name + ".svg: " + e.what());
    }
}

namespace {

// Pictures of places and of what is played there, in a 64 × 64 field about
// (32, 31), by name.
struct PlacePicture {
    const char* name;
    // Markup pasted in for {PICTURE}. It must not contain a bar, since art_picture would take the
    // rest for another pair.
    const char* svg;
};
const PlacePicture kPlacePictures[] = {
    {"house",
     "<path d='M20 44 V30 L32 20 L44 30 V44 Z' fill='#d8c8a0' stroke='#3a2008'/>"
     "<path d='M17 31 L32 17 L47 31' fill='none' stroke='#8a3a2a' stroke-width='4'/>"
     "<rect x='29' y='35' width='6' height='9' fill='#5a3418'/>"},
    {"tree",
     "<rect x='30' y='32' width='5' height='14' fill='#5a3a1a'/><circle cx='32' cy='27' r='11' fill='#3a8a2a' stroke='#1a3a10'/>"},
    {"candle",
     "<rect x='28' y='26' width='8' height='18' fill='#f6f2e6' stroke='#8a8470'/>"
     "<path d='M32 25 C28 21 30 17 32 13 C34 17 36 21 32 25 Z' fill='#f0a020'/>"},
    {"chest",
     "<rect x='18' y='28' width='28' height='16' fill='#7a5028' stroke='#3a2410'/>"
     "<path d='M18 28 C18 20 46 20 46 28 Z' fill='#5e3c1c' stroke='#3a2410'/><rect x='29' y='30' width='6' height='7' fill='#f0d060'/>"},
    {"key",
     "<circle cx='23' cy='31' r='6' fill='none' stroke='#f0c040' stroke-width='3'/>"
     "<path d='M29 31 H45 M40 31 V37 M44 31 V35' stroke='#f0c040' stroke-width='3'/>"},
    {"bridge",
     "<path d='M14 40 C22 24 42 24 50 40' fill='none' stroke='#a08060' stroke-width='5'/>"
     "<path d='M12 40 H52' stroke='#4a7ab0' stroke-width='4'/>"},
    {"gear",
     "<circle cx='32' cy='31' r='13' fill='none' stroke='#b8b8c0' stroke-width='6' stroke-dasharray='5 4'/>"
     "<circle cx='32' cy='31' r='10' fill='#b8b8c0' stroke='#505058'/><circle cx='32' cy='31' r='4' fill='#2a3a4a'/>"},
    {"puzzle",
     "<path d='M18 20 H28 C28 14 36 14 36 20 H46 V30 C52 30 52 38 46 38 V46 H18 Z' fill='#a040c0' stroke='#401850' "
     "stroke-width='2'/>"},
    {"book",
     "<path d='M16 24 C22 20 28 20 32 24 C36 20 42 20 48 24 V42 C42 38 36 38 32 42 C28 38 22 38 16 42 Z' "
     "fill='#f0ead8' stroke='#5a3418' stroke-width='2'/><path d='M32 24 V42' stroke='#5a3418' stroke-width='2'/>"},
    // What the play modes ask for: a picture, a list of names, two of a
    // kind, two halves that differ (the blue box only on the left).
    {"picture",
     "<rect x='17' y='19' width='30' height='24' fill='#8ac0e8' stroke='#c8a040' stroke-width='3'/>"
     "<path d='M18.5 41.5 L27 31 L33 37 L37 33 L45.5 41.5 Z' fill='#3a8a2a'/><circle cx='39' cy='26' r='3' fill='#fff0b0'/>"},
    {"list",
     "<rect x='21' y='15' width='22' height='32' fill='#f0ead8' stroke='#5a3418' stroke-width='1.5'/>"
     "<path d='M25 22 H39 M25 28 H39 M25 34 H39 M25 40 H34' stroke='#5a3418' stroke-width='2'/>"},
    {"pair",
     "<circle cx='23' cy='34' r='7' fill='#e03060' stroke='#601020'/><circle cx='41' cy='34' r='7' fill='#e03060' stroke='#601020'/>"
     "<path d='M23 27 C23 22 26 20 28 19 M41 27 C41 22 44 20 46 19' fill='none' stroke='#3a8a2a' stroke-width='2'/>"},
    {"halves",
     "<rect x='14' y='21' width='17' height='21' fill='#d8c8a0' stroke='#3a2008'/>"
     "<rect x='33' y='21' width='17' height='21' fill='#d8c8a0' stroke='#3a2008'/>"
     "<circle cx='22.5' cy='28' r='3' fill='#c04040'/><circle cx='41.5' cy='28' r='3' fill='#c04040'/>"
     "<rect x='18' y='34' width='9' height='4' fill='#4a7ab0'/>"},
    {"tower",
     "<rect x='26' y='22' width='12' height='24' fill='#a09080' stroke='#3a3028'/>"
     "<path d='M23 22 L32 11 L41 22 Z' fill='#6a4a5a' stroke='#3a3028'/><rect x='30' y='27' width='4' height='6' fill='#f0e080'/>"},
};

std::string level_button_source(const char* picture, bool lit)
{
    // The lit and the plain button differ in the rim's colour alone. {PICTURE} comes last and
    // carries the markup as it stands, equals signs included.
    return std::string("level_button|{RIM}=") + (lit ? "#ffe080" : "#c0a040") + "|{PICTURE}=" + picture;
}

// Comics panels: a house in the valley, the keeper at the door, the key in
// the old chest.
const char* const kComicsPictures[] = {
    "<path d='M120 150 V90 L170 50 L220 90 V150 Z' fill='#d8c8a0' stroke='#3a2008' stroke-width='3'/>"
    "<path d='M105 95 L170 38 L235 95' fill='none' stroke='#8a3a2a' stroke-width='12'/>"
    "<rect x='158' y='110' width='24' height='40' fill='#5a3418'/><rect x='132' y='100' width='18' height='16' fill='#f0e0a0'/>"
    "<rect x='190' y='100' width='18' height='16' fill='#f0e0a0'/><circle cx='280' cy='50' r='22' fill='#fff0b0'/>",
    "<rect x='40' y='40' width='110' height='150' fill='#5a3418' stroke='#2a1808' stroke-width='4'/>"
    "<circle cx='230' cy='80' r='26' fill='#e8c0a0' stroke='#4a2a10' stroke-width='2'/>"
    "<path d='M190 200 C190 130 270 130 270 200 Z' fill='#3a4a6a' stroke='#101828' stroke-width='2'/>"
    "<path d='M206 70 C210 50 250 50 254 70 Z' fill='#d8d8d8'/><circle cx='222' cy='80' r='3'/><circle cx='238' cy='80' r='3'/>"
    "<path d='M222 96 C228 100 234 100 240 96' stroke='#4a2a10' stroke-width='2' fill='none'/>"
    "<path d='M268 150 L300 110' stroke='#6a4a20' stroke-width='5'/><path d='M292 96 L312 96 L302 120 Z' fill='#f0c040'/>",
    "<rect x='90' y='100' width='160' height='80' fill='#7a5028' stroke='#3a2410' stroke-width='4'/>"
    "<path d='M90 100 C90 60 250 60 250 100 Z' fill='#5e3c1c' stroke='#3a2410' stroke-width='4'/>"
    "<rect x='158' y='112' width='24' height='28' fill='#f0d060' stroke='#202020' stroke-width='2'/>"
    "<circle cx='150' cy='40' r='10' fill='none' stroke='#f0c040' stroke-width='5'/>"
    "<path d='M160 40 H200 M190 40 V52 M198 40 V48' stroke='#f0c040' stroke-width='5'/>",
};

} // namespace

// Finds the place by exact, case-sensitive name and returns an art string, not a picture; an
// unknown name throws while the tables are being built.
std::string level_button_art(const std::string& place, bool lit)
{
    for (const PlacePicture& picture : kPlacePictures)
        if (place == picture.name)
            return level_button_source(picture.svg, lit);
    throw std::runtime_error("no level button picture of " + place);
}

std::vector<PictureRow> level_button_pictures(const std::string& id, const std::string& place)
{
    const std::string stem = "gui/buttons/levels/" + id;
    // Both rows have an empty group and id and zero colours: the art string at the end says what
    // is drawn. An id of "a" gives gui/buttons/levels/a-normal.png and a-normal-active.png.
    return {{"", "", stem + "-normal.png", 64, 64, 0, 0, "", 0xFF, level_button_art(place, false)},
            {"", "", stem + "-normal-active.png", 64, 64, 0, 0, "", 0xFF, level_button_art(place, true)}};
}

std::string hex_rgb(uint32_t rgb)
{
    // Holds "#", six digits and the closing zero. The mask below drops alpha, so the number never
    // needs more: 0x1A2B gives "#001A2B".
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", rgb & 0xFFFFFFu);
    return text;
}

std::string comics_art(int index)
{
    // Indexed by the same n as kComicsPictures, whose length sets the range, so a new panel needs
    // a sky here too.
    static const char* const kSkies[] = {"#6a8ab8", "#8a6a58", "#4a5a78"};
    const int count = int(sizeof kComicsPictures / sizeof kComicsPictures[0]);
    // Wraps an index of either sign: 3 gives 0, and -1 gives (-1 + 3) % 3 = 2, where a plain
    // remainder would stay negative.
    const int n = ((index % count) + count) % count;
    return std::string("comics_panel|{SKY}=") + kSkies[n] + "|{PICTURE}=" + kComicsPictures[n];
}

// Changes image in place. The part of top that falls outside is skipped pixel by pixel, so x0 and
// y0 may be negative or lie beyond the edge.
void draw_over(ImageLib::Image& image, const ImageLib::Image& top, int32_t x0, int32_t y0)
{
    for (int32_t y = 0; y < top.height; ++y) {
        const int32_t ty = y0 + y;
        if (ty < 0 || ty >= image.height)
            continue;
        for (int32_t x = 0; x < top.width; ++x) {
            const int32_t tx = x0 + x;
            if (tx < 0 || tx >= image.width)
                continue;
            const uint32_t s = top.bits[size_t(y) * size_t(top.width) + size_t(x)];
            uint32_t& d = image.bits[size_t(ty) * size_t(image.width) + size_t(tx)];
            const uint32_t sa = s >> 24;
            if (sa == 0)
                continue;
            if (sa == 255) {
                d = s;
                continue;
            }
            const uint32_t da = d >> 24;
            // Straight-alpha "over": out_a = sa + da (1 - sa).
            const uint32_t oa = sa + da * (255 - sa) / 255;
            uint32_t out = oa << 24;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
                // Each colour is weighted by its own alpha and the sum divided by the resulting
                // alpha. White at alpha 128 over opaque black gives 255 * 128 * 255 / (255 * 255)
                // = 128. The sum is at most 255 cubed, which fits in 32 bits.
                const uint32_t num = sc * sa * 255 + dc * da * (255 - sa);
                out |= (oa ? std::min<uint32_t>(255, num / (oa * 255)) : 0) << shift;
            }
            d = out;
        }
    }
}

} // namespace demo
