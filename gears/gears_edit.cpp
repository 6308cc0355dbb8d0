// The designer's edit mode: points follow the gears put down, the tooth
// outlines can be shown, and the layout is written as a fragment of the
// mini-games list.
#include "gears/Gears.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"
#include "nelvo/file_replacement.h"
#include "nelvo/folders.h"
#include "nelvo/log.h"
#include "nelvo/product.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace nelvo::gears {

// Every free point but the two ends goes; the last point moves into each
// gap, and the ends' numbers follow it.
void Gears::remove_free_points()
{
    std::vector<AxisPoint>& pts = points();
    GearsSettings& s = settings();
    std::size_t i = 0;
    while (i < pts.size()) {
        const int index = static_cast<int>(i);
        // The ends stay even without a gear, because the settings refer to them by number.
        if (pts[i].occupied() || index == s.m_start_point || index == s.m_finish_point) {
            ++i;
            continue;
        }
        const int last = static_cast<int>(pts.size()) - 1;
        // An end that is the last point is renumbered before that point is copied down. With five
        // points, start 4 and point 1 free, point 4 moves to 1, the start becomes 1 and four
        // points are left. i stays, so the moved point is examined next.
        if (s.m_start_point == last) {
            s.m_start_point = index;
            set_start_point(index);
        }
        if (s.m_finish_point == last)
            s.m_finish_point = index;
        pts[i] = pts[last];
        pts.pop_back();
    }
}

// A gear let go where no point would take it gets one under it.
void Gears::add_point_for_held_gear()
{
    // Needs m_held still set on the gear, and handles only the first one found. The new point goes
    // to the end, so the existing numbers keep their meaning.
    for (const auto& gear : gears()) {
        if (!gear->m_held)
            continue;
        if (find_attach_point(*gear) < 0) {
            AxisPoint point;
            point.position = gear->m_position;
            points().push_back(point);
        }
        return;
    }
}

void Gears::write_points(const std::string& file_name) const
{
    const GearsSettings& s = settings();
    std::ostringstream out;
    // A stream starts with the global locale, which could write a decimal comma or group the
    // digits; the classic locale writes 1200.5 as it is.
    out.imbue(std::locale::classic());
    out << "<points\n";
    // The number in the name is the index, which the start and finish below refer to.
    for (std::size_t k = 0; k < points().size(); ++k) {
        const math::Point2<float>& p = points()[k].position;
        out << "  point" << k << " = \"" << p.x << "; " << p.y << "\"\n";
    }
    out << "/>\n\n<ends>\n";
    out << "  <start point=\"" << s.m_start_point << "\" gear=\"" << s.m_start_gear << "\" speed = \""
        << s.m_start_speed << "\"/>\n";
    out << "  <finish point=\"" << s.m_finish_point << "\" gear=\"" << s.m_finish_gear << "\"/>\n";
    out << "</ends>\n";

    // The designer's file goes with the player's data, never the program's.
    std::string path = file_name;
    // An absolute name is used as it stands. Mode 0700 keeps the folders to their owner.
    if (!path.empty() && path[0] != '/') {
        path = product_data_folder() + "/" + file_name;
        // Makes the folders the file lies in.
        create_directories(path, 0700);
    }
    // Each step runs only if the one before succeeded, so a failed write is never committed. The
    // caller learns of a failure only through the log.
    FileReplacement file;
    if (!(file.begin(path) && file.write(out.str()) && file.commit()))
        log_warning << "Could not write the gears points file " << path << std::endl;
}

void Gear::build_outline()
{
    const GearsSettings& s = m_owner.settings();
    const float tip = s.tip_radius(m_type);
    // Leaves room for the tips on both sides: a tip radius of 36.56 gives 74 pixels with the
    // centre at 37, so a tip at 73.56 still falls inside.
    const int size = 2 * static_cast<int>(tip) + 2;
    auto outline = std::make_shared<Vivra::MemoryImage>();
    outline->Allocate(size, size);
    outline->ClearPixels();
    Vivra::Graphics g(outline.get());
    g.SetColor(Vivra::Color(255, 255, 255));
    const int w = outline->Width();
    const int h = outline->Height();
    g.DrawRect(static_cast<int>(w * 0.5f) - 1, static_cast<int>(h * 0.5f) - 1, 3, 3);
    const std::uint32_t n = s.m_types[m_type].teeth;
    // Without teeth the root radius is zero and the angles below would divide by it, so only the
    // centre mark is drawn.
    if (n > 0) {
        const float cx = w * 0.5f;
        const float cy = h * 0.5f;
        const float r = s.root_radius(m_type);
        const float w0 = s.m_tooth_l0 / r;
        const float wd = s.m_gap_d / r;
        const float pitch = w0 + wd;
        const float th = s.m_tooth_h;
        const float l1 = s.m_tooth_l1;
        for (std::uint32_t j = 0; j < n; ++j) {
            // The outline is drawn for a gear angle of zero, with tooth j starting at j × pitch,
            // the same layout gap_phase counts on.
            const float a0 = static_cast<float>(j) * pitch;
            const float a1 = a0 + w0;
            const float a2 = a1 + wd;
            const float p0x = cx + r * std::cos(a0), p0y = cy + r * std::sin(a0);
            const float p1x = cx + r * std::cos(a1), p1y = cy + r * std::sin(a1);
            const float p2x = cx + r * std::cos(a2), p2y = cy + r * std::sin(a2);
            const float mx = (p0x + p1x) / 2.0f, my = (p0y + p1y) / 2.0f;
            float nx = mx - cx, ny = my - cy;
            const float nl = std::sqrt(nx * nx + ny * ny);
            if (nl > 0.0f) {
                nx /= nl;
                ny /= nl;
            }
            float ux = p1x - p0x, uy = p1y - p0y;
            const float ul = std::sqrt(ux * ux + uy * uy);
            if (ul > 0.0f) {
                ux /= ul;
                uy /= ul;
            }
            // The top edge is centred over the base, h further out: with l1 = 4 its corners lie 2
            // to each side along the base direction.
            const float t0x = mx + th * nx - (l1 / 2.0f) * ux, t0y = my + th * ny - (l1 / 2.0f) * uy;
            const float t1x = mx + th * nx + (l1 / 2.0f) * ux, t1y = my + th * ny + (l1 / 2.0f) * uy;
            auto line = [&](float x1, float y1, float x2, float y2) {
                g.DrawLine(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2), static_cast<int>(y2));
            };
            line(p0x, p0y, t0x, t0y);
            line(t0x, t0y, t1x, t1y);
            line(t1x, t1y, p1x, p1y);
            line(p1x, p1y, p2x, p2y);
        }
    }
    m_outline = outline;
}

} // namespace nelvo::gears
