#include "tools/make_demo_content/svg_art.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#ifndef DEMO_ART_DIR
#error "DEMO_ART_DIR names the folder of the SVG sources"
#endif

namespace demo {

std::string art_source(const std::string& name)
{
    const std::string path = std::string(DEMO_ART_DIR) + "/" + name + ".svg";
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read the drawing " + path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

Picture render_svg(const std::string& svg, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096)
        throw std::runtime_error("a drawing of " + std::to_string(width) + " x " + std::to_string(height) +
                                 " pixels is out of range");
    GError* error = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), gsize(svg.size()), &error);
    if (!handle) {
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
        source_width = width;
        source_height = height;
    }
    cairo_scale(cr, double(width) / source_width, double(height) / source_height);
    const RsvgRectangle natural{0, 0, source_width, source_height};
    const bool drawn = rsvg_handle_render_document(handle, cr, &natural, &error) != FALSE;
    cairo_destroy(cr);
    g_object_unref(handle);
    if (!drawn) {
        cairo_surface_destroy(surface);
        const std::string why = error ? error->message : "unknown error";
        if (error)
            g_error_free(error);
        throw std::runtime_error("cannot draw the SVG: " + why);
    }
    cairo_surface_flush(surface);
    Picture picture = blank(width, height);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int32_t y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (int32_t x = 0; x < width; ++x) {
            // Cairo keeps colours premultiplied by alpha; the image writer
            // takes them straight.
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            uint32_t out = 0;
            if (a == 255) {
                out = p;
            } else if (a != 0) {
                uint32_t c[3];
                for (int i = 0; i < 3; ++i) {
                    const uint32_t v = (p >> (16 - 8 * i)) & 0xFF;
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

Picture art_picture(const std::string& name, int32_t width, int32_t height)
{
    try {
        return render_svg(art_source(name), width, height);
    } catch (const std::exception& e) {
        throw std::runtime_error(name + ".svg: " + e.what());
    }
}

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
                const uint32_t num = sc * sa * 255 + dc * da * (255 - sa);
                out |= (oa ? std::min<uint32_t>(255, num / (oa * 255)) : 0) << shift;
            }
            d = out;
        }
    }
}

} // namespace demo
