/*
 * Runs the game on one list of pieces: create() fills and scatters it, and the other calls walk
 * it. The order of the list decides both what is drawn on top and what a press catches. Presses,
 * releases and updates are passed on to the pieces, which hold their own dragging, flight and
 * arrival state. Before create() and after destroy() the settings are null and the list is empty.
 */
#include "puzzle/puzzle.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/Image.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/profiler.h"
#include "nelvo/report.h"
#include "puzzle/piece.h"
#include "puzzle/piece_cutter.h"
#include "puzzle/puzzle_settings.h"
#include "puzzle/zone.h"

namespace nelvo::puzzle {

class Puzzle::Impl_ {
public:
    explicit Impl_(Puzzle* owner) : m_owner(owner) {}

    // The screen around the picture's frame, as four boxes: above, below,
    // left and right of it.
    ZoneCompound scatter_zone() const;
    void scatter(const ZoneCompound& zone);

    Puzzle* m_owner;
    std::shared_ptr<PuzzleSettings> m_settings;
    std::shared_ptr<Vivra::Image> m_background;
    std::vector<std::shared_ptr<Piece>> m_pieces;
};

namespace {

std::shared_ptr<ZoneBox> make_box(float x1, float y1, float x2, float y2)
{
    auto box = std::make_shared<ZoneBox>();
    box->set_rect(x1, y1, x2, y2);
    return box;
}

// The box a piece goes to. When rounding leaves the draw above every box,
// the last box with room is taken; with none, nothing.
const ZoneBox* box_for_piece(const ZoneCompound& zone)
{
    // The zone keeps the box alive after chosen is gone, so the bare pointer holds as long as the
    // zone does. The cast relies on scatter_zone() adding nothing but ZoneBox children.
    if (std::shared_ptr<Zone> chosen = zone.choose())
        return static_cast<const ZoneBox*>(chosen.get());
    const auto& boxes = zone.children();
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it)
        if ((*it)->area() > 0)
            return static_cast<const ZoneBox*>(it->get());
    return nullptr;
}

} // namespace

// With a screen of 800 by 600, the picture at (200, 150) and a background of 400 by 300, the boxes
// are 800 by 150 above and below and 200 by 300 on either side. The upper and lower ones span the
// full width, so the screen's corners belong to them and are not counted twice.
ZoneCompound Puzzle::Impl_::scatter_zone() const
{
    const auto screen = m_settings->screen_size();
    const auto picture = m_settings->image_pos();
    const float sw = static_cast<float>(screen.x);
    const float sh = static_cast<float>(screen.y);
    const float ix = static_cast<float>(picture.x);
    const float iy = static_cast<float>(picture.y);
    // The background is the frame; without one the frame has no size.
    const float bw = m_background ? static_cast<float>(m_background->Width()) : 0.0f;
    const float bh = m_background ? static_cast<float>(m_background->Height()) : 0.0f;
    ZoneCompound zone;
    zone.add(make_box(0, 0, sw, iy));
    zone.add(make_box(0, iy + bh, sw, sh));
    zone.add(make_box(0, iy, ix, iy + bh));
    zone.add(make_box(ix + bw, iy, sw, iy + bh));
    return zone;
}

void Puzzle::Impl_::scatter(const ZoneCompound& zone)
{
    for (const auto& piece : m_pieces) {
        const ZoneBox* box = box_for_piece(zone);
        if (!box) {
            const math::Point2<float> centre = zone.center();
            piece->set_position({truncate_to_int(centre.x), truncate_to_int(centre.y)});
            continue;
        }
        // Narrowed so that the whole piece lies in the box, as far as it fits.
        float x2 = box->x2() - static_cast<float>(piece->width());
        // In a box from 600 to 800 a piece 50 wide draws its left edge from 600 to 750; one 250
        // wide would get 550, left of the box, and is held at 600.
        if (!(x2 > box->x1()))
            x2 = box->x1();
        float y2 = box->y2() - static_cast<float>(piece->height());
        if (!(y2 > box->y1()))
            y2 = box->y1();
        ZoneBox room;
        room.set_rect(box->x1(), box->y1(), x2, y2);
        const math::Point2<float> at = room.random_point();
        piece->set_position({truncate_to_int(at.x), truncate_to_int(at.y)});
    }
}

Puzzle::Puzzle() : m_impl(std::make_unique<Impl_>(this)) {}

// Defaulted here because unique_ptr needs the complete Impl_ to delete it.
Puzzle::~Puzzle() = default;

void Puzzle::create(const std::shared_ptr<nelvo::brisko::MiniGameSettingsBase>& settings)
{
    // Clears the former game first, so a failed cast below leaves an empty puzzle rather than the
    // old one.
    destroy();
    m_impl->m_settings = std::dynamic_pointer_cast<PuzzleSettings>(settings);
    if (!m_impl->m_settings)
        nelvo::throw_runtime_error(NELVO_HERE, "The puzzle needs puzzle settings");
    if (nelvo::brisko::Skin* skin = nelvo::brisko::skin())
        m_impl->m_background = skin->image_file(m_impl->m_settings->back_file(), true);
    // The frame's size comes from the background, so the zone is measured after that is loaded.
    // The cutter reads the settings through this object, so they must be in place before it runs.
    const ZoneCompound zone = m_impl->scatter_zone();
    m_impl->m_pieces = PieceCutter(this).cut();
    m_impl->scatter(zone);
}

void Puzzle::destroy()
{
    m_impl->m_settings.reset();
    m_impl->m_background.reset();
    m_impl->m_pieces.clear();
}

void Puzzle::draw(Vivra::Graphics* graphics)
{
    if (m_impl->m_background) {
        const auto at = image_pos();
        graphics->DrawImage(m_impl->m_background.get(), at.x, at.y);
    }
    // Loose pieces above the placed ones.
    for (const auto& piece : m_impl->m_pieces)
        if (piece->is_placed())
            piece->draw(graphics);
    for (const auto& piece : m_impl->m_pieces)
        if (!piece->is_placed())
            piece->draw(graphics);
}

void Puzzle::on_select_press()
{
    if (std::shared_ptr<Piece> piece = top_piece_under_mouse())
        piece->catch_piece();
}

void Puzzle::on_select_release()
{
    // Which piece was caught is not recorded here, and the pointer may lie over another one by
    // now, so all of them are told.
    for (const auto& piece : m_impl->m_pieces)
        piece->release();
}

void Puzzle::on_context_press() {}

void Puzzle::on_context_release() {}

bool Puzzle::is_complete()
{
    // Being placed is not enough: a piece still flying home holds completion back until it
    // arrives.
    for (const auto& piece : m_impl->m_pieces)
        if (!piece->is_arrived())
            return false;
    return true;
}

void Puzzle::on_update(float dt)
{
    nelvo::ProfileScope scope("Puzzle::on_update()", false, false);
    for (const auto& piece : m_impl->m_pieces)
        piece->update(dt);
}

math::Point2<int> Puzzle::image_pos() const
{
    return m_impl->m_settings ? m_impl->m_settings->image_pos() : math::Point2<int>();
}

math::Point2<int> Puzzle::mouse_position() const
{
    return m_impl->m_settings ? m_impl->m_settings->mouse_position() : math::Point2<int>();
}

const std::shared_ptr<PuzzleSettings>& Puzzle::settings() const { return m_impl->m_settings; }

std::shared_ptr<Piece> Puzzle::top_piece_under_mouse() const
{
    const math::Point2<int> cursor = mouse_position();
    const auto& pieces = m_impl->m_pieces;
    // Runs against the drawing order, so of overlapping loose pieces the one seen on top is found.
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it)
        if (!(*it)->is_placed() && (*it)->hit_test(cursor))
            return *it;
    return nullptr;
}

const std::vector<std::shared_ptr<Piece>>& Puzzle::pieces() const { return m_impl->m_pieces; }

} // namespace nelvo::puzzle
