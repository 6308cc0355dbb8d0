/*
 * Turns a named picture and a set of drawing parameters into an image ready to draw, puts it on
 * the screen, and answers position and hit questions about what was drawn. A draw goes through
 * cache_for, which returns the stored result or has build adjust colours, shrink and warp a new
 * one; draw then records the cache and the top-left position. The bounds, margin, hit and mapping
 * queries read those two records, so they describe the last draw and need one first. ObjShape
 * passes the game model's queries to a drawer that it does not own.
 */
#include "gui/scene/obj_drawer.h"

#include "gui/scene/color_adjust.h"
#include "gui/scene/game_desktop.h"
#include "gui/scene/quad_warp.h"
#include "gui/scene/scene_view_helpers.h"

#include "Core/contour.h"
#include "Core/objs_data_reader.h"
#include "Core/obj_images_cache.h"
#include "Core/session.h"
#include "Core/settings.h"
#include "logic/Game.h"
#include "logic/objs_data_manager.h"
#include "nelvo/brisko/config.h"
#include "nelvo/brisko/config_value.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <deque>
#include <mutex>
#include <unordered_map>

namespace nelvo::brannoc::gui {

namespace {

using nelvo::brisko::ConfigValueReadOnly;

// While set, each draw that has a cache ends with a white outline of visible_box.
ConfigValueReadOnly<bool> g_draw_image_visible_box("debug/@draw_image_visible_box", false);

constexpr int additive_draw_mode = 1;
// Below this share of the picture's size the picture is shrunk before the
// warp: a smaller input, and no aliasing from skipping texels.
constexpr float shrink_below = 0.95f;

// The table of presentation names. The worker that builds caches while a
// level loads looks names up too, so it is locked, only around each look-up
// and insert. A deque keeps every stored text where it is.
struct AtomTable {
    std::mutex mutex;
    // The number stored for a name is also the index of its text in texts, so the two containers
    // must grow together.
    std::unordered_map<std::string, PresentationAtom> atoms;
    std::deque<std::string> texts;
};

AtomTable& atom_table()
{
    // Built at the first call, so a name can be interned even while other static objects are still
    // being set up.
    static AtomTable table;
    return table;
}

bool acceleration_3d_on() { return nelvo::brisko::user_config().get("screen/@acceleration_3d", false); }

// Left, top, right, bottom of the quad's corners.
logic::Box corner_box(const logic::ObjDrawingParams& params)
{
    // Starts from corner 0 because a turned or mirrored quad may have any corner leftmost or
    // topmost. Corners (0,-5), (5,0), (0,5), (-5,0) give the box -5, -5, 5, 5.
    logic::Box box{params.corner(0).x, params.corner(0).y, params.corner(0).x, params.corner(0).y};
    for (unsigned i = 1; i < 4; ++i) {
        box.left = std::min(box.left, params.corner(i).x);
        box.top = std::min(box.top, params.corner(i).y);
        box.right = std::max(box.right, params.corner(i).x);
        box.bottom = std::max(box.bottom, params.corner(i).y);
    }
    return box;
}

float length(const logic::Point& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// The quad is the picture itself, unturned and at its own size: it is drawn
// as it is.
bool drawn_as_is(const logic::ObjDrawingParams& params, const Vivra::MemoryImage& built)
{
    // Sides 0-1 and 1-2 are the quad's width and height. Half a pixel of difference is let
    // through: a side of 100.4 passes for a picture 100 wide, 100.6 does not.
    return is_rectangle(params.corners()) && params.angle() == 0 &&
           std::fabs(length(params.corner(1) - params.corner(0)) - static_cast<float>(built.CelWidth())) <= 0.5f &&
           std::fabs(length(params.corner(2) - params.corner(1)) - static_cast<float>(built.CelHeight())) <= 0.5f;
}

// Rounds to the nearest whole number, halves upwards: 12.4 gives 12, 12.5 gives 13.
std::int32_t whole_pixels(float value) { return static_cast<std::int32_t>(std::floor(value + 0.5f)); }

} // namespace

bool fit_quad_to_picture(logic::ObjDrawingParams& params, const Vivra::Image* picture, const logic::Point& junction)
{
    if (!picture || picture->Width() <= 0 || picture->Height() <= 0)
        return false;
    const auto w = static_cast<float>(picture->Width()), h = static_cast<float>(picture->Height());
    // The anchor is handed over as a share of the size: junction (25, 50) in a 100 by 200 picture
    // becomes (0.25, 0.25).
    params.set_rect(logic::Point(w, h), logic::Point(junction.x / w, junction.y / h));
    return true;
}

PresentationAtom presentation_atom(const std::string& name)
{
    AtomTable& table = atom_table();
    // One lock spans the search and the insert; otherwise two threads could both miss a name and
    // give it two numbers.
    std::lock_guard<std::mutex> lock(table.mutex);
    const auto found = table.atoms.find(name);
    if (found != table.atoms.end())
        return found->second;
    // Numbers follow the order of first use, from 0. The size must be read before the push, so
    // that it is the index of the new text.
    const auto atom = static_cast<PresentationAtom>(table.texts.size());
    table.texts.push_back(name);
    table.atoms.emplace(name, atom);
    return atom;
}

const std::string& atom_text(PresentationAtom atom)
{
    AtomTable& table = atom_table();
    std::lock_guard<std::mutex> lock(table.mutex);
    // The reference stays good after the lock is released, since later insertions at the deque's
    // end move no element. A number that was never handed out makes at() throw.
    return table.texts.at(atom);
}

ObjDrawer::ObjDrawer(GameDesktop* desktop) : m_desktop(desktop) {}

std::shared_ptr<ObjDrawer::PresentationCache> ObjDrawer::presentation_cache(const std::string& name,
                                                                            const logic::ObjDrawingParams& params)
{
    // The null leaves the loading to cache_for, which does it only when it has to rebuild.
    return cache_for(name, params, nullptr);
}

std::shared_ptr<ObjDrawer::PresentationCache> ObjDrawer::fitted_presentation_cache(const std::string& name,
                                                                                   logic::ObjDrawingParams params)
{
    if (!m_desktop)
        return nullptr;
    const logic::ObjsDataManager descriptions(m_desktop->game().objs_data());
    if (!descriptions.presentation_exist(name))
        return nullptr;
    const Picture src = load_picture(name);
    // Works on this function's own copy of params. If the picture is missing the quad stays as the
    // caller gave it, and the cache is still made, without an image.
    fit_quad_to_picture(params, src.get(), descriptions.presentation_data(name)->junction_point);
    return cache_for(name, params, &src);
}

ObjDrawer::Picture ObjDrawer::load_picture(const std::string& name) const
{
    // Needs a desktop, which both callers have checked. Without a session, or when the loaded
    // image is not a MemoryImage, the result is empty.
    core::SingleSession* session = m_desktop->session();
    return std::dynamic_pointer_cast<Vivra::MemoryImage>(session ? session->objs_data().load_obj_image(name, true)
                                                                 : nullptr);
}

std::shared_ptr<ObjDrawer::PresentationCache> ObjDrawer::cache_for(const std::string& name,
                                                                   const logic::ObjDrawingParams& params,
                                                                   const Picture* preloaded)
{
    if (!m_desktop)
        return nullptr;
    const logic::ObjsDataManager descriptions(m_desktop->game().objs_data());
    if (!descriptions.presentation_exist(name))
        return nullptr;
    const std::shared_ptr<logic::PresentationData> pd = descriptions.presentation_data(name);
    const PresentationAtom atom = presentation_atom(name);
    // A reference into the map, so the assignment below fills the slot itself. The name was
    // checked first, so unknown names leave no empty slot behind.
    std::shared_ptr<PresentationCache>& cache = m_caches[atom];
    // Non-empty bounds mean that part of the picture has changed, so equal parameters alone are
    // not enough to reuse the result.
    if (cache && cache->params == params && pd->bounds.empty())
        return cache;
    if (cache && cache->params != params)
        cache->built.reset();  // adjusted afresh from the picture
    if (!cache) {
        cache = std::make_shared<PresentationCache>();
        cache->key = atom;
    }
    // Rebuilds inside the existing object, so m_current and other holders of this cache see the
    // new result without being told. A preloaded picture that is empty counts as tried and is not
    // loaded a second time.
    build(*cache, preloaded ? *preloaded : load_picture(name), params, *pd);
    return cache;
}

void ObjDrawer::build(PresentationCache& c, const Picture& src, const logic::ObjDrawingParams& params,
                      logic::PresentationData& pd)
{
    c.params = params;
    // Since a rebuild keeps the object's address, this count is how measure_margins notices that
    // its numbers are out of date.
    c.generation += 1;
    c.contour.reset();
    // Without a picture (its loader has said why) the cache holds no image,
    // and nothing is sized by a picture of no size.
    if (!src || src->CelWidth() <= 0 || src->CelHeight() <= 0) {
        c.built.reset();
        c.image.reset();
        c.width = c.height = 0;
        // Cleared here too: left set, the bounds would force another load and build at every draw.
        // As it is, the imageless cache is reused until the parameters change or a new region is
        // reported.
        pd.bounds = logic::PresentationData::Bounds{};
        return;
    }

    // Must come before the bounds are cleared, because the adjustment is given the changed region.
    // The size is then taken before any shrinking, as image_to_scene and the warp count in these
    // pixels.
    adjust_image_colors(c.built, pd.bounds, *src, params);
    c.width = static_cast<float>(c.built->CelWidth());
    c.height = static_cast<float>(c.built->CelHeight());
    pd.bounds = logic::PresentationData::Bounds{};

    const logic::Box span = corner_box(params);
    // The smaller ratio shrinks both sides alike, keeping the picture's proportions. A 200 by 100
    // picture in a box of 50 by 50 gives min(0.25, 0.5) = 0.25, so it becomes 50 by 25 and the
    // warp stretches it the rest of the way.
    const float k = std::min(span.width() / c.width, span.height() / c.height);
    if (k < shrink_below) {
        auto shrunk = std::make_shared<Vivra::MemoryImage>();
        const std::int32_t w = whole_pixels(c.width * k), h = whole_pixels(c.height * k);
        shrunk->Allocate(w, h);
        shrunk->ClearPixels();
        const Vivra::IntRect whole(0, 0, w, h);
        shrunk->StretchBlit(c.built.get(), whole, Vivra::IntRect(0, 0, c.built->Width(), c.built->Height()), whole,
                            Vivra::Color(255, 255, 255), 0, false);
        c.built = std::move(shrunk);
    }

    // Tested after the shrinking, so a picture merely scaled down can skip the warp: 200 by 100 in
    // an upright quad of 100 by 50 has been shrunk to just that size.
    if (drawn_as_is(params, *c.built)) {
        c.image = c.built;
        // The junction counts in unshrunk pixels, hence the scale: junction (40, 20) at scale 0.5
        // gives the offset (20, 10).
        c.offset = pd.junction_point * params.scale();
        return;
    }
    // The warp gets the possibly shrunk pixels together with the size before shrinking, which is
    // the size the junction point refers to.
    WarpedImage warped =
        warp_image(WarpSource{params, *c.built, c.width, c.height, pd.junction_point, atom_text(c.key)});
    c.image = std::move(warped.image);
    c.offset = warped.offset;
}

void ObjDrawer::draw(Vivra::Graphics* g, const std::string& name, const logic::Point& pos,
                     const logic::ObjDrawingParams& params, bool highlight)
{
    const std::shared_ptr<PresentationCache> c = presentation_cache(name, params);
    // A plain pointer; the entry in m_caches keeps the object alive. For an unknown name it
    // becomes null, so the queries report nothing instead of answering for the picture drawn
    // before.
    m_current = c.get();
    if (!c)
        return;
    if (c->image) {
        // Until a first picture is drawn m_position means nothing, and the queries check this flag
        // before they use it.
        m_drawn = true;
        m_position = pos - c->offset;
        // Only the accelerated path keeps fractions. The other cuts them off towards zero, so 10.7
        // is drawn at 10, while m_position keeps 10.7 for the queries.
        if (acceleration_3d_on())
            g->DrawImageAt(c->image.get(), m_position.x, m_position.y);
        else
            g->DrawImage(c->image.get(), static_cast<std::int32_t>(m_position.x),
                         static_cast<std::int32_t>(m_position.y));
    }
    if (highlight) {
        // A negative width draws no contour band.
        const std::int32_t width = std::max(core::contour_width.value(), 0);
        // Made at the first highlighted draw and kept until the next build drops it, so drawing
        // without highlight never pays for it.
        if (!c->contour && c->image) {
            const std::array<int, 3> rgb = parse_color_triple(core::contour_color.value());
            c->contour = core::create_contour(*c->image, c->params.alpha, Vivra::Color(rgb[0], rgb[1], rgb[2], 255),
                                              width);
        }
        if (c->contour) {
            const std::int32_t mode = g->GetDrawMode();
            g->SetDrawMode(additive_draw_mode);
            // The contour image reaches width pixels beyond the picture on each side, so it starts
            // that much further up and left: picture at 100, width 3, contour at 97.
            g->DrawImageAt(c->contour.get(), m_position.x - static_cast<float>(width),
                           m_position.y - static_cast<float>(width));
            // The mode belongs to the shared graphics object; left additive, it would affect
            // whatever is drawn next.
            g->SetDrawMode(mode);
        }
    }
    if (g_draw_image_visible_box.value()) {
        const logic::Box r = visible_box();
        g->SetColor(Vivra::Color(255, 255, 255));
        g->DrawRect(static_cast<std::int32_t>(r.left), static_cast<std::int32_t>(r.top),
                    static_cast<std::int32_t>(r.right - r.left), static_cast<std::int32_t>(r.bottom - r.top));
    }
}

void ObjDrawer::draw_shadow(Vivra::Graphics* g, const std::string& name, const logic::Point& pos,
                            const logic::ObjDrawingParams& params)
{
    // The shadow has a single slot, remade when the name or the parameters differ from the last
    // call.
    if (name != m_shadow_name || params != m_shadow_params) {
        m_shadow_image.reset();
        m_shadow_spot.set_image(nullptr);
        const logic::ObjsDataManager descriptions(m_desktop->game().objs_data());
        if (!descriptions.shadow_exist(name)) {
            m_shadow_name.clear();
            m_shadow_params.reset();
            m_shadow_spot.stop();
        } else {
            auto src = std::dynamic_pointer_cast<Vivra::MemoryImage>(m_desktop->images().shadow_image(name));
            // Remembered even when the picture did not load, so a missing shadow is not asked for
            // again at every frame.
            m_shadow_name = name;
            m_shadow_params = params;
            if (src) {
                adjust_image_colors(m_shadow_image, logic::PresentationData::Bounds{}, *src, params);
                // The spot gets a plain pointer while m_shadow_image owns the picture, so whoever
                // drops the picture must also clear the spot, as clear() does.
                m_shadow_spot.set_image(m_shadow_image.get());
                m_shadow_spot.play();
            }
        }
    }
    if (!m_shadow_image)
        return;
    // Set at every call, not only after a rebuild, because the object may have moved while its
    // parameters stayed the same.
    m_shadow_spot.set_angle(params.angle());
    m_shadow_spot.set_scale(params.scale());
    m_shadow_spot.set_position_f(pos.x, pos.y);
    m_shadow_spot.paint(g);
}

std::shared_ptr<Vivra::MemoryImage> ObjDrawer::image() const
{
    return m_current ? m_current->image : nullptr;
}

void ObjDrawer::clear()
{
    m_caches.clear();
    // Points into the caches just dropped, so it has to go with them; the queries are not ready
    // until the next draw.
    m_current = nullptr;
    m_shadow_image.reset();
    m_shadow_spot.set_image(nullptr);
    // Forgotten too, so that the next shadow draw makes the picture again.
    m_shadow_name.clear();
}

bool ObjDrawer::is_ready() const { return m_current && m_current->image && m_current->built && m_drawn; }

logic::Box ObjDrawer::bounds() const
{
    if (!m_current || !m_current->image || !m_drawn)
        return {};
    // The size comes from the quad, not from the image's pixels; the place comes from the last
    // draw.
    const logic::Box span = corner_box(m_current->params);
    return {m_position.x, m_position.y, m_position.x + span.width(), m_position.y + span.height()};
}

// Finds the solid part by walking inwards from each edge until a column or row holds a solid
// pixel. The caller must make sure that there is a current cache with an image.
void ObjDrawer::measure_margins() const
{
    if (m_margins_cache == m_current && m_margins_generation == m_current->generation)
        return;
    Vivra::MemoryImage& image = *m_current->image;
    // Rows are stepped by the full image width, but only the first cell is examined.
    const std::int32_t w = image.CelWidth(), h = image.CelHeight(), row = image.Width();
    const std::uint32_t* pixels = image.Pixels();
    const auto solid = [&](std::int32_t x, std::int32_t y) {
        return (pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(row) + static_cast<std::size_t>(x)] >>
                24) > solid_alpha_above;
    };
    const auto column_clear = [&](std::int32_t x) {
        for (std::int32_t y = 0; y < h; ++y)
            if (solid(x, y))
                return false;
        return true;
    };
    const auto row_clear = [&](std::int32_t y) {
        for (std::int32_t x = 0; x < w; ++x)
            if (solid(x, y))
                return false;
        return true;
    };
    std::int32_t left = 0, top = 0;
    while (left < w && column_clear(left))
        ++left;
    while (top < h && row_clear(top))
        ++top;
    // Right and bottom are one past the last solid pixel: solid columns 10 to 79 of 100 give left
    // 10 and right 80. In a wholly transparent image left has already reached w, so right stays
    // there too and the part is empty.
    std::int32_t right = w, bottom = h;
    while (right > left && column_clear(right - 1))
        --right;
    while (bottom > top && row_clear(bottom - 1))
        --bottom;
    m_margins[0] = left;
    m_margins[1] = top;
    m_margins[2] = right;
    m_margins[3] = bottom;
    m_margins_cache = m_current;
    m_margins_generation = m_current->generation;
}

logic::Box ObjDrawer::visible_box() const
{
    if (!m_current || !m_current->image)
        return {};
    measure_margins();
    const logic::Box b = bounds();
    const auto w = static_cast<float>(m_current->image->CelWidth());
    const auto h = static_cast<float>(m_current->image->CelHeight());
    // Right and bottom margins are taken off the far edges: with w 100 and a solid part ending at
    // 80, the right edge moves in by 20.
    return {b.left + static_cast<float>(m_margins[0]), b.top + static_cast<float>(m_margins[1]),
            b.right - (w - static_cast<float>(m_margins[2])), b.bottom - (h - static_cast<float>(m_margins[3]))};
}

bool ObjDrawer::hit_test(const logic::Point& p) const
{
    if (!m_current || !m_current->image || !m_drawn)
        return false;
    const float fx = p.x - m_position.x, fy = p.y - m_position.y;
    Vivra::MemoryImage& image = *m_current->image;
    // Compared as floats first: a point far outside is no integer to truncate.
    if (!(fx > -1.0f && fy > -1.0f && fx < static_cast<float>(image.CelWidth()) &&
          fy < static_cast<float>(image.CelHeight())))
        return false;
    const auto x = static_cast<std::int32_t>(fx), y = static_cast<std::int32_t>(fy);
    const std::uint32_t pixel =
        image.Pixels()[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.Width()) + static_cast<std::size_t>(x)];
    return (pixel >> 24) > solid_alpha_above;
}

logic::Point ObjDrawer::image_to_scene(const logic::Point& p) const
{
    // The division below needs a positive size, and a cache without an image has zero for both.
    if (!is_ready() || !(m_current->width > 0) || !(m_current->height > 0))
        return {};
    const logic::ObjDrawingParams& params = m_current->params;
    // The pixel becomes a share of the unshrunk size, so shrinking does not disturb it: pixel 50
    // of 200 is 0.25 across, which map_point places in the quad.
    const logic::Point q = params.map_point(logic::Point(p.x / m_current->width, p.y / m_current->height),
                                            m_current->width, m_current->height);
    const logic::Box span = corner_box(params);
    // m_position is the top-left of the quad's box, while q counts from the quad's own origin;
    // taking off the box's corner brings the two together.
    return m_position + q - logic::Point(span.left, span.top);
}

std::shared_ptr<ObjDrawer::PresentationCache> ObjDrawer::cache_of(const std::string& name) const
{
    // Looking up a name not seen before adds it to the name table, but find adds no entry to
    // m_caches.
    const auto found = m_caches.find(presentation_atom(name));
    return found == m_caches.end() ? nullptr : found->second;
}

bool ObjShape::is_ready() const
{
    // The lock also keeps the drawer alive until the answer is given, as in each query below.
    const auto drawer = m_drawer.lock();
    return drawer && drawer->is_ready();
}

logic::Box ObjShape::bounding_box() const
{
    const auto drawer = m_drawer.lock();
    return drawer ? drawer->bounds() : logic::Box{};
}

logic::Box ObjShape::image_box() const
{
    const auto drawer = m_drawer.lock();
    return drawer ? drawer->visible_box() : logic::Box{};
}

bool ObjShape::contains(const logic::Point& point) const
{
    const auto drawer = m_drawer.lock();
    return drawer && drawer->hit_test(point);
}

logic::Point ObjShape::image_to_scene(const logic::Point& p) const
{
    const auto drawer = m_drawer.lock();
    return drawer ? drawer->image_to_scene(p) : logic::Point();
}

void ObjShape::reset_presentation()
{
    // With the drawer gone there is nothing to reset, and the call does nothing.
    if (const auto drawer = m_drawer.lock())
        drawer->reset_presentation();
}

} // namespace nelvo::brannoc::gui
