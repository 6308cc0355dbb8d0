/*
 * Turns letter masks into runs of top-edge points and keeps a moving set of stars over each run.
 * Title owns the runs, the ambient wind and the pointer's gusts; each Fair owns its stars and
 * borrows the winds. A step first makes a gust from the pointer's movement, then ages the gusts,
 * and while accelerated moves the ambient wind and after it the fairs. Drawing gathers the stars
 * of all fairs into one drawer. Mask pixels, star positions and pointer positions share one
 * coordinate system, with y growing downwards.
 */
#include "gui/shell/title.h"

#include "gui/shell/triangles_drawer.h"

#include "Core/obj_images_cache.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/crt_random.h"
#include "nelvo/profiler.h"
#include "nelvo/report.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace nelvo::brannoc::gui {

namespace {

const char wind_path[] = "menu/main/effects/title/wind";
const char fair_path[] = "menu/main/effects/title/fair";
const char star_path[] = "menu/main/effects/title/star";
const char letters_file[] = "data\\Gui\\Effects\\MainMenu\\title_letters_shape";
const char top_shape_file[] = "data\\Gui\\Effects\\MainMenu\\title_fair_top_shape";
const char star_file[] = "data\\Gui\\Effects\\MainMenu\\title_star";

// Far more than any sky of the title shows at once.
constexpr std::size_t max_stars_per_fair = 512;

// The mask's picture as a memory image, or null with the two warnings: the
// first when nothing loaded, the second when it is no memory image.
std::shared_ptr<Vivra::MemoryImage> load_mask(const std::string& file, const char* missing,
                                               const char* unsuitable)
{
    nelvo::brisko::Skin* skin = nelvo::brisko::skin();
    std::shared_ptr<Vivra::Image> image = skin ? skin->image_file(file, true) : nullptr;
    // A null message keeps its warning silent, which lets read_masks probe for a file that may not
    // exist.
    if (!image && missing)
        nelvo::report_expectation(missing);
    // Casting a null image gives null again, so a file that did not load reports both messages.
    auto memory = std::dynamic_pointer_cast<Vivra::MemoryImage>(image);
    if (!memory && unsuitable)
        nelvo::report_expectation(unsuitable);
    return memory;
}

// The first row of column x whose pixel is not wholly transparent; the cel
// height when there is none.
int first_opaque_row(Vivra::MemoryImage& image, int x)
{
    const std::uint32_t* pixels = image.Pixels();
    const int rows = image.CelHeight();
    // A column beyond the picture counts as empty, like one without an opaque pixel. The row
    // stride below is the full picture width, not the cel width.
    if (!pixels || x >= image.Width())
        return rows;
    for (int y = 0; y < rows; ++y)
        if ((pixels[std::size_t(y) * std::size_t(image.Width()) + std::size_t(x)] >> 24) != 0)
            return y;
    return rows;
}

} // namespace

std::vector<float> Fair::m_top_shape;

void Fair::build_top_shape()
{
    const auto mask = load_mask(top_shape_file, "top_shape_", "top_shape");
    // Leaving before the clear keeps whatever profile was there when the mask cannot be had.
    if (!mask)
        return;
    m_top_shape.clear();
    const int height = mask->CelHeight();
    // Heights are measured from the bottom of the mask: in a mask 10 high, a first opaque row of 3
    // gives 7, and an empty column gives 0.
    for (int x = 0; x < mask->CelWidth(); ++x)
        m_top_shape.push_back(float(height - first_opaque_row(*mask, x)));
}

Fair::Fair(core::ObjImagesCache* images, WindCommon* wind, std::vector<Vector> shape)
    : m_images(images), m_wind(wind), m_shape(std::move(shape))
{
    // The profile is shared, so once it is filled later fairs skip this. While it stays empty,
    // each new fair tries at most twice.
    for (int attempt = 0; attempt < 2 && m_top_shape.empty(); ++attempt)
        build_top_shape();
    // As y grows downwards, the base is the largest y, the lowest point of the top edge.
    m_base = -std::numeric_limits<float>::infinity();
    for (const Vector& p : m_shape)
        m_base = std::max(m_base, p.y);
    // The upper contour is the edge minus the profile height. Both are made of straight pieces, so
    // the highest point lies at a corner of one or the other: this loop checks the edge's points,
    // the next one the profile's.
    m_top = std::numeric_limits<float>::infinity();
    for (const Vector& p : m_shape)
        m_top = std::min(m_top, p.y - top_height((p.x - first_x()) / width()));
    // A profile of one column is that one value across the whole fair.
    const std::size_t n = m_top_shape.size();
    for (std::size_t k = 0; k < n; ++k) {
        const float r = n == 1 ? 0.0f : float(k) / float(n - 1);
        m_top = std::min(m_top, point_at(r).y - top_height(r));
    }
}

float Fair::rect_top() const { return std::min(m_top, m_base); }
float Fair::rect_bottom() const { return std::max(m_top, m_base); }

float Fair::top_height(float r) const
{
    if (m_top_shape.empty()) {
        nelvo::report_expectation("!m_top_shape.empty()");
        return 0;
    }
    // The profile is scaled alike in both directions. With 5 columns, a width of 50 and r = 0.3, s
    // is 1.2; columns 1 and 2 holding 4 and 9 mix to 0.8 * 4 + 0.2 * 9 = 5, and the scale 50 / 5
    // makes that 50.
    const std::size_t n = m_top_shape.size();
    const float s = float(n - 1) * std::clamp(r, 0.0f, 1.0f);
    const std::size_t i = std::min(std::size_t(s), n - 1);
    // At r = 1 the last column is its own neighbour, so nothing is read past the end.
    const std::size_t j = i == n - 1 ? i : i + 1;
    const float f = s - float(i);
    return width() / float(n) * ((1 - f) * m_top_shape[i] + f * m_top_shape[j]);
}

Fair::Vector Fair::point_at(float r) const
{
    const float x = first_x() + width() * r;
    // Halves the range until lo and hi are neighbours around x. With points at x = 10 to 14 and x
    // = 12.5, lo becomes 2 and hi 3. As lo stays below hi, lo + 1 is a valid index even at r = 1,
    // provided the shape has two points.
    std::size_t lo = 0, hi = m_shape.size() - 1;
    while (hi - lo > 1) {
        const std::size_t mid = (lo + hi) / 2;
        if (x < m_shape[mid].x)
            hi = mid;
        else
            lo = mid;
    }
    const Vector& a = m_shape[lo];
    const Vector& b = m_shape[lo + 1];
    return {x, a.y + (x - a.x) / (b.x - a.x) * (b.y - a.y)};
}

void Fair::update(float dt, const std::list<std::weak_ptr<Wind>>& gusts)
{
    for (auto it = m_stars.begin(); it != m_stars.end();) {
        MovableAnimationSpot& star = **it;
        star.update(dt);
        const Vector c = star.centre();
        // The ambient wind works in fractions of the fair: x runs from 0 to 1 across it, y from 0
        // at the base to 1 at the top. Gusts keep pointer coordinates and so take the plain centre
        // below.
        const Vector normalised((c.x - first_x()) / width(), (c.y - m_base) / (m_top - m_base));
        Vector force = m_wind->force(normalised);
        for (const std::weak_ptr<Wind>& reference : gusts) {
            const std::shared_ptr<Wind> gust = reference.lock();
            // Title drops expired references before it updates the fairs, so a dead one here is
            // unexpected; it is reported and adds no force.
            if (!gust) {
                nelvo::report_expectation("!it->expired()");
                continue;
            }
            force += gust->force(c);
        }
        // The star has already moved in this step, so the new force acts from the next one.
        star.set_acceleration(force);
        it = star.is_playing() ? std::next(it) : m_stars.erase(it);
    }

    const nelvo::brisko::Skin* common = nelvo::brisko::common_skin();
    if (!common)
        return;
    // A rate that is no number or not above zero makes no stars.
    const float rate = common->float_value(fair_path, "stars_per_sec_per_pixel");
    // Fractions of a star are saved up between steps. A width of 200 at a rate of 0.05 asks for 10
    // stars a second; a step of 0.25 s adds 2.5, which makes two stars and carries 0.5 over.
    if (std::isfinite(rate) && rate > 0)
        m_accumulator += width() * rate * dt;
    // Written as a negation so that a value that is no number also stops here, before it could be
    // converted to an integer.
    if (!(m_accumulator >= 1))
        return;
    // A fair holds at most max_stars_per_fair: what a broken skin's rate asks
    // beyond that is dropped, not made (nor carried over to the next step).
    const std::size_t room = max_stars_per_fair - std::min(m_stars.size(), max_stars_per_fair);
    int count = 0;
    // The comparison is made in floating point, so a huge or infinite amount goes to the other
    // branch and is never cast to int.
    if (m_accumulator < float(room)) {
        count = int(m_accumulator);
        m_accumulator -= std::floor(m_accumulator);
    } else {
        count = int(room);
        m_accumulator = 0;
    }
    if (count <= 0)
        return;
    // Without its picture the title has no stars (the title warned once).
    const std::shared_ptr<Vivra::Image> image = m_images->image(star_file);
    if (!image)
        return;
    image->SetCelLayout(common->int_value(star_path, "animation_rows"), image->NumCols());
    // A star's pass lasts as long as it takes to rise to the top contour;
    // without a top shape the stars do not rise and last one plain pass.
    float time = common->float_value(star_path, "animation_time");
    // Height and time are both scaled by width / columns, so the rising speed does not depend on
    // the fair's width. With a time of 2, a profile value of 40, 50 columns and a width of 100, a
    // star rises 80 in 4, the same 20 as 40 / 2.
    if (!m_top_shape.empty())
        time = time * width() / float(m_top_shape.size());
    for (int i = 0; i < count; ++i) {
        // The same r serves the start point and the height, so without wind a star heads for the
        // contour straight above it.
        const float r = unit_random();
        const float h = top_height(r);
        auto star = std::make_shared<MovableAnimationSpot>(image.get(), point_at(r), time, false, true, true);
        star->set_velocity({0, -h / time});
        m_stars.push_back(std::move(star));
    }
}

Title::Title(core::ObjImagesCache* images) : m_images(images)
{
    const nelvo::brisko::Skin* common = nelvo::brisko::common_skin();
    struct RangeKey {
        const char* attribute;
        const char* warning;
        FloatRange WindCommon::*range;
    };
    const RangeKey ranges[] = {
        {"speed_x", "common_skin().value_exist(skin_path, \"speed_x\")", &WindCommon::speed_x},
        {"time", "common_skin().value_exist(skin_path, \"time\")", &WindCommon::time},
        {"dtime", "common_skin().value_exist(skin_path, \"dtime\")", &WindCommon::dtime},
        {"impulse_abs", "common_skin().value_exist(skin_path, \"impulse_abs\")", &WindCommon::impulse_abs},
        {"width", "common_skin().value_exist(skin_path, \"width\")", &WindCommon::width_range},
    };
    // A missing attribute is reported and leaves that range as WindCommon set it up; the others
    // are still read.
    for (const RangeKey& key : ranges) {
        if (!common || !common->value_exist(wind_path, key.attribute)) {
            nelvo::report_expectation(key.warning);
            continue;
        }
        m_ambient.*key.range = read_range(*common, wind_path, key.attribute);
    }
    read_masks();
    // Lists and fairs are paired by index, so this must follow read_masks, which decides the
    // number of fairs.
    m_winds_for_fairs.resize(m_fairs.size());
    if (!m_images->image(star_file))
        nelvo::report_expectation(star_file);
}

void Title::read_masks()
{
    // The files are numbered without gaps: the first that fails to load ends the search. Only the
    // unnumbered one is required, so only it warns.
    for (int i = 0;; ++i) {
        const std::string file = i == 0 ? std::string(letters_file) : letters_file + std::to_string(i);
        const auto mask = i == 0 ? load_mask(file, "letters_shape_", "letters_shape") : load_mask(file, nullptr, nullptr);
        if (!mask)
            return;
        std::vector<Fair::Vector> run;
        const int columns = mask->CelWidth();
        // The column past the last one counts as empty, so every run closes.
        for (int x = 0; x <= columns; ++x) {
            // Opaque columns 3, 4, 5 and 7 give one run from 3 to 5; column 6 closes it, and
            // column 7 on its own is dropped.
            const int y = x < columns ? first_opaque_row(*mask, x) : mask->CelHeight();
            if (y < mask->CelHeight()) {
                run.emplace_back(float(x), float(y));
                continue;
            }
            // A run of one column has no width to spread stars over.
            if (run.size() >= 2)
                m_fairs.emplace_back(m_images, &m_ambient, std::move(run));
            // The run may have been moved from, and clearing it makes it empty for certain before
            // it is filled again.
            run.clear();
        }
    }
}

void Title::add_gust(float dt, const Point& mouse)
{
    auto gust = std::make_shared<Wind>();
    // The band lies around the pointer's path. A move from (100, 50) to (160, 70) gives a centre
    // of 60 and a width of 50, so the gust covers x 100 to 160 and y 35 to 85.
    const float band_y = float(m_last_mouse.y + mouse.y) * 0.5f;
    const float band_width = float(std::abs(m_last_mouse.y - mouse.y)) + 30.0f;
    // Lasting two steps, the front is halfway when the fairs first feel it, because update_gusts
    // runs in between.
    gust->init(float(m_last_mouse.x), float(mouse.x), band_y, band_width, dt + dt, 200.0f);
    const float left = std::min(gust->start, gust->end), right = std::max(gust->start, gust->end);
    const float top = band_y - band_width * 0.5f, bottom = band_y + band_width * 0.5f;
    NELVO_EXPECT(m_fairs.size() == m_winds_for_fairs.size());
    bool reached = false;
    for (std::size_t i = 0; i < m_fairs.size() && i < m_winds_for_fairs.size(); ++i) {
        const Fair& fair = m_fairs[i];
        if (fair.rect_right() > left && fair.rect_left() < right && fair.rect_bottom() > top &&
            fair.rect_top() < bottom) {
            // The fairs get weak references; m_mouse_winds holds the owning one. A gust that
            // reaches no fair is gone when this method returns.
            m_winds_for_fairs[i].push_back(gust);
            reached = true;
        }
    }
    if (reached)
        m_mouse_winds.push_back(std::move(gust));
}

void Title::update_gusts(float dt)
{
    bool removed = false;
    for (auto it = m_mouse_winds.begin(); it != m_mouse_winds.end();) {
        if (!*it)
            nelvo::report_expectation("wind");
        else
            (*it)->update(dt);
        // An impulse of zero marks a gust as finished. A purely vertical move starts with zero and
        // is removed in the same step.
        if (!*it || (*it)->impulse == 0) {
            it = m_mouse_winds.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (!removed)
        return;
    // This has to come after the erasing above, as the references expire only when the owner lets
    // go.
    for (auto& list : m_winds_for_fairs)
        list.remove_if([](const std::weak_ptr<Wind>& gust) { return gust.expired(); });
}

void Title::update(float dt, const Point& mouse, bool accelerated)
{
    // Without a valid last position no gust is made, so the first step, or a return from beyond
    // the left or top border, does not blow across the title.
    if (m_last_mouse.x < 0 || m_last_mouse.y < 0)
        m_last_mouse = mouse;
    if (mouse != m_last_mouse)
        add_gust(dt, mouse);
    // Runs before the fairs so that they meet only live gusts, and also without acceleration, so
    // that old gusts do not pile up.
    update_gusts(dt);
    m_accelerated = accelerated;
    if (accelerated) {
        m_ambient.update(dt);
        NELVO_EXPECT(m_fairs.size() == m_winds_for_fairs.size());
        for (std::size_t i = 0; i < m_fairs.size() && i < m_winds_for_fairs.size(); ++i)
            m_fairs[i].update(dt, m_winds_for_fairs[i]);
    }
    m_last_mouse = mouse;
}

void Title::draw(Vivra::Graphics* g)
{
    nelvo::ProfileScope scope("Title::draw", false, false);
    if (!m_accelerated)
        return;
    TrianglesDrawer drawer;
    for (const Fair& fair : m_fairs)
        for (const Fair::Star& star : fair.stars())
            drawer.add_item(star.get());
    // The former mode is put back so that whatever is drawn next is not affected.
    const int mode = g->GetDrawMode();
    g->SetDrawMode(1);
    drawer.draw(g);
    g->SetDrawMode(mode);
}

} // namespace nelvo::brannoc::gui
