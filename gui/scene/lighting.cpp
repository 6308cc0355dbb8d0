/*
 * Darkens a level with a full-screen picture in which the lights open bright places. The darkening
 * is rebuilt from an unlit source picture whenever a light changes, moves or the drawing mode
 * switches, and is otherwise reused from frame to frame. With 3D acceleration, lights are added to
 * the level's own picture, which is multiplied over the scene; in software, lights clear the alpha
 * of a common picture, which is drawn plainly. The torch at the cursor goes onto a second picture,
 * so it never marks the kept one.
 */
#include "gui/scene/lighting.h"

#include "Core/image_file_loader.h"
#include "Core/obj_images_cache.h"
#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"
#include "gui/config_keys.h"
#include "logic/Game.h"
#include "logic/material_obj.h"
#include "nelvo/brisko/config.h"
#include "nelvo/log.h"
#include "nelvo/profiler.h"

#include <algorithm>
#include <cmath>

namespace nelvo::brannoc::gui {

// The lowest mean of red, green and blue, from 0 to 255, at which a light's pixel opens the
// software darkening.
nelvo::brisko::ConfigValueReadOnly<int> g_software_lighting_color_threshold(
    "Lighting/@software_lighting_color_threshold", 30);

namespace {

const char* const software_darkening_file = "data//Gui//Images//darkening_software";
const char* const point_light_file = "gui//images//LightSource";
constexpr int multiply_mode = 2;
constexpr int additive_mode = 1;

bool acceleration_on()
{
    // Read anew on each call, which lets draw notice a setting changed during a level. A missing
    // setting means software drawing.
    return nelvo::brisko::user_config().get("screen/@acceleration_3d", false);
}

std::shared_ptr<Vivra::MemoryImage> as_memory_image(std::shared_ptr<Vivra::Image> image)
{
    // Gives null for a null image and for one that is not a memory image, so callers test the
    // result.
    return std::dynamic_pointer_cast<Vivra::MemoryImage>(std::move(image));
}

// A separate picture holding the same pixels.
std::shared_ptr<Vivra::MemoryImage> copy_of(Vivra::MemoryImage& source)
{
    auto copy = std::make_shared<Vivra::MemoryImage>();
    copy->SetPixels(source.Pixels(), source.Width(), source.Height(), false);
    copy->SetTransparencyHints(true, true);
    return copy;
}

// The part of a w × h picture at (x, y) that lies on the screen.
struct VisiblePart {
    // Measured from the picture's own corner, while x and y are on the screen.
    Vivra::IntRect source;
    int x = 0;
    int y = 0;
};

VisiblePart visible_part(int x, int y, int w, int h)
{
    const int lx = logic::screen_lx.value();
    const int ly = logic::screen_ly.value();
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    // The inner max keeps the width from going negative when the picture is wholly outside. On a
    // screen 800 wide, a picture 200 wide at x = -50 gives source x 50 and width 150; one 100 wide
    // at x = 900 gives width 0.
    const int width = std::max(std::min(lx, x + w), left) - left;
    const int height = std::max(std::min(ly, y + h), top) - top;
    return {{left - x, top - y, width, height}, left, top};
}

// A screen coordinate from a float that data made: truncated toward zero,
// and kept far inside the int range (a damaged description can give any
// number, or none).
int screen_coordinate(float value)
{
    constexpr float limit = 1e8f;
    // Clamping does not turn NaN into a number, and casting it to int is undefined. Infinities do
    // end at the limit, which leaves room for subtracting half a picture's size afterwards.
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(value, -limit, limit));
}

bool same_object(const std::weak_ptr<logic::MaterialObj>& a, const std::weak_ptr<logic::MaterialObj>& b)
{
    // Compares ownership instead of locking, so it also works for objects that are already gone.
    return !a.owner_before(b) && !b.owner_before(a);
}

} // namespace

void apply_torch_to_alpha(Vivra::MemoryImage& target, Vivra::MemoryImage& light,
                          const nelvo::math::Point2<int>& top_left)
{
    nelvo::ProfileScope scope("apply_torch_to_alpha", false, false);
    const int left = std::max(top_left.x, 0);
    const int top = std::max(top_left.y, 0);
    // Added as long long because a far-off corner plus the light's size could overflow int; the
    // smaller value fits again. For a target 800 wide and a light 200 wide at x = -50, columns 0
    // to 149 are touched and the light is read from its column 50.
    const int right = static_cast<int>(std::min<long long>(target.CelWidth(),
                                                           static_cast<long long>(top_left.x) + light.CelWidth()));
    const int bottom = static_cast<int>(std::min<long long>(target.CelHeight(),
                                                            static_cast<long long>(top_left.y) + light.CelHeight()));
    if (right <= left || bottom <= top)
        return;
    std::uint32_t* out = target.Pixels();
    const std::uint32_t* in = light.Pixels();
    const int threshold = g_software_lighting_color_threshold.value();
    // Rows advance by the full picture width, while the bounds above come from the cel size.
    const std::size_t out_row = static_cast<std::size_t>(target.Width());
    const std::size_t in_row = static_cast<std::size_t>(light.Width());
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const std::uint32_t l = in[static_cast<std::size_t>(y - top_left.y) * in_row +
                                       static_cast<std::size_t>(x - top_left.x)];
            const int mean = static_cast<int>(((l >> 16) & 0xFF) + ((l >> 8) & 0xFF) + (l & 0xFF)) / 3;
            // Only the alpha is cleared, and it is never set back, so overlapping lights open the
            // union of their areas in whatever order they come. With the default threshold, a
            // light pixel of 40, 30, 20 has a mean of 30 and just counts; the light's own alpha
            // plays no part.
            if (mean >= threshold)
                out[static_cast<std::size_t>(y) * out_row + static_cast<std::size_t>(x)] &= 0x00FFFFFFu;
        }
    }
    // The pixels were written through the raw pointer, so the picture has to be told that they
    // changed.
    target.NotifyBitsChanged();
}

// Needs m_images declared before m_loader: members are initialised in declaration order, and the
// loader is moved from in the last initialiser.
Lighting::Lighting(Scene& scene, std::shared_ptr<core::ImageFileLoader> loader)
    : m_scene(&scene), m_software(!acceleration_on()), m_images(std::make_unique<core::ObjImagesCache>(loader)),
      m_loader(std::move(loader))
{
    // The software picture is the same for every level, so it is loaded once and
    // set_darkening_image leaves it alone.
    if (m_loader)
        m_sources[1] = as_memory_image(m_loader->image_file(software_darkening_file, true));
}

Lighting::~Lighting() = default;

void Lighting::set_darkening_image(const std::string& file_name)
{
    // Everything is dropped before the name is examined, so an empty, refused or unloadable name
    // leaves no darkening from the previous level. m_drawn goes too, as it points into one of the
    // pictures released here.
    m_sources[0].reset();
    m_darkening.reset();
    m_torch_darkening.reset();
    m_darkening_built = false;
    m_drawn = nullptr;
    if (file_name.empty() || !m_loader || !core::is_contained_image_name(file_name))
        return;
    m_sources[0] = as_memory_image(m_loader->image_file(file_name, true));
    if (!m_sources[0])
        return;
    // Both working pictures are created here, and later rebuilds only replace their pixels. They
    // hold the level's unlit picture until update_darkening runs.
    m_darkening = copy_of(*m_sources[0]);
    m_torch_darkening = copy_of(*m_sources[0]);
    m_darkening_built = true;
}

bool Lighting::known_light(const logic::MaterialObj& obj) const
{
    // Also the guard for light_image and light_position, which use the game and its data without
    // testing them.
    logic::Game* game = m_scene->game();
    if (!game || !game->objs_data())
        return false;
    return logic::ObjsDataManager(game->objs_data()).presentation_data(obj.current_presentation()) != nullptr;
}

void Lighting::on_init_game_objs()
{
    if (!is_dark())
        return;
    nelvo::ProfileScope scope("Lighting::on_init_game_objs()", false, false);
    m_lights.clear();
    if (logic::Game* game = m_scene->game(); game && game->objs_data()) {
        const logic::ObjsDataManager data(game->objs_data());
        for (const auto& obj : game->objects()) {
            auto material = std::dynamic_pointer_cast<logic::MaterialObj>(obj);
            if (!material)
                continue;
            const auto presentation = data.presentation_data(material->current_presentation());
            // Unlit sources are recorded too, since update_darkening checks lit() at each rebuild.
            // The zero position is a placeholder that the rebuild fills in.
            if (presentation && presentation->light_source)
                m_lights.push_back({material, 0, 0});
        }
    }
    update_darkening();
}

void Lighting::on_light_source_changed(const std::weak_ptr<logic::MaterialObj>& obj)
{
    if (!is_dark())
        return;
    const bool recorded = std::any_of(m_lights.begin(), m_lights.end(),
                                      [&](const LightRecord& record) { return same_object(record.obj, obj); });
    // An object that has gone out keeps its record and is passed over while unlit, so lighting it
    // again adds no second one.
    if (!recorded)
        m_lights.push_back({obj, 0, 0});
    update_darkening();
}

void Lighting::add_light_point(const ScreenPoint& point)
{
    // Equal points are kept separately, and remove_light_point erases one of them, so each
    // addition needs its own removal.
    m_light_points.push_back(point);
    update_darkening();
}

void Lighting::remove_light_point(const ScreenPoint& point)
{
    const auto found = std::find(m_light_points.begin(), m_light_points.end(), point);
    if (found != m_light_points.end())
        m_light_points.erase(found);
    update_darkening();
}

std::shared_ptr<Vivra::MemoryImage> Lighting::lighting_picture(const std::string& name)
{
    // The names come from the level and the descriptions: they stay below
    // the program's folder.
    if (!core::is_contained_image_name(name))
        return nullptr;
    return as_memory_image(m_images->image(name));
}

std::shared_ptr<Vivra::MemoryImage> Lighting::light_image(const logic::MaterialObj& obj)
{
    // A picture given by the object's place wins over the one of its presentation; light_position
    // makes the same choice, and the two must stay in step.
    const std::string& place_image = obj.placement().lighting_image();
    if (!place_image.empty())
        return lighting_picture("gui//lightings//" + place_image);
    logic::Game* game = m_scene->game();
    const auto presentation = logic::ObjsDataManager(game->objs_data()).presentation_data(obj.current_presentation());
    if (!presentation || !presentation->light_source)
        return nullptr;
    return lighting_picture("gui//" + presentation->light_source->lighting_image);
}

Lighting::ScreenPoint Lighting::light_position(const logic::MaterialObj& obj)
{
    // A place's own lighting picture covers the screen from its corner.
    if (!obj.placement().lighting_image().empty())
        return {0, 0};
    const logic::ObjsDataManager data(m_scene->game()->objs_data());
    const std::string presentation_name = obj.current_presentation();
    const auto presentation = data.presentation_data(presentation_name);
    if (!presentation || !presentation->light_source)
        return {0, 0};
    const logic::PresentationData::LightSource& source = *presentation->light_source;
    const std::string file = "gui//" + source.lighting_image;
    const auto image = lighting_picture(file);
    if (!image) {
        // Once per presentation: the position is asked every frame.
        if (m_warned_lights.insert(presentation_name).second)
            nelvo::log_warning << "Could not load light_source for presentation name: " << presentation_name
                               << " image_fname = " << file << std::endl;
        return {0, 0};
    }
    // The fire point is taken from image to scene coordinates, then shifted by the scaled distance
    // from the fire's junction to its lighting centre. From (400, 300), with centre (20, 10),
    // junction (10, 30) and scale 2, it moves to (420, 260); a 200 by 100 picture then has its
    // corner at (320, 210).
    logic::Point centre = m_scene->image_to_scene(obj, source.fire_point);
    if (const auto fire = data.presentation_data(source.fire_presentation))
        centre += (fire->lighting_center - fire->junction_point) * obj.placement().object_quad.scale();
    return {screen_coordinate(centre.x) - image->CelWidth() / 2, screen_coordinate(centre.y) - image->CelHeight() / 2};
}

void Lighting::apply_light(Vivra::MemoryImage& target, Vivra::MemoryImage& light, const ScreenPoint& top_left)
{
    // The software way clips against the target picture by itself; the additive way below needs
    // the part on the screen worked out first.
    if (m_software) {
        apply_torch_to_alpha(target, light, top_left);
        return;
    }
    const VisiblePart part = visible_part(top_left.x, top_left.y, light.CelWidth(), light.CelHeight());
    if (part.source.width <= 0 || part.source.height <= 0)
        return;
    target.Blit(&light, part.x, part.y, part.source, Vivra::Color(255, 255, 255, 255), additive_mode);
}

void Lighting::apply_point_light(Vivra::MemoryImage& target, const ScreenPoint& centre)
{
    const auto light = lighting_picture(point_light_file);
    if (!light)
        return;
    apply_light(target, *light, {centre.x - light->CelWidth() / 2, centre.y - light->CelHeight() / 2});
}

void Lighting::update_darkening()
{
    if (!is_dark())
        return;
    // Each mode has its own source, so m_software must be up to date before this runs.
    Vivra::MemoryImage* source = m_sources[m_software ? 1 : 0].get();
    if (!source) {
        // Without the software picture a dark level is drawn as a light one.
        if (!m_warned_software_source) {
            nelvo::log_warning << "Lighting: could not load " << software_darkening_file
                               << "; the level is drawn without darkening" << std::endl;
            m_warned_software_source = true;
        }
        m_darkening_built = false;
        return;
    }
    // Starting again from the unlit pixels removes lights that moved or went out; adding to the
    // old result would pile them up.
    m_darkening->SetPixels(source->Pixels(), source->Width(), source->Height(), false);
    m_darkening_built = true;
    for (LightRecord& record : m_lights) {
        const auto obj = record.obj.lock();
        if (!obj || !obj->lit() || !known_light(*obj))
            continue;
        const auto light = light_image(*obj);
        const ScreenPoint at = light_position(*obj);
        // Stored even when the picture is missing, or lights_moved could see a difference every
        // frame and force endless rebuilds.
        record.x = at.x;
        record.y = at.y;
        if (light)
            apply_light(*m_darkening, *light, at);
    }
    for (const ScreenPoint& point : m_light_points)
        apply_point_light(*m_darkening, point);
}

bool Lighting::lights_moved()
{
    for (const LightRecord& record : m_lights) {
        const auto obj = record.obj.lock();
        // The same tests as in update_darkening, so only positions stored by a rebuild matter. A
        // light switched on or off without moving is not noticed here and has to come through
        // on_light_source_changed.
        if (!obj || !obj->lit() || !known_light(*obj))
            continue;
        if (light_position(*obj) != ScreenPoint(record.x, record.y))
            return true;
    }
    return false;
}

void Lighting::draw(Vivra::Graphics& g)
{
    if (draw_observer)
        draw_observer();
    m_drawn = nullptr;
    if (!is_dark())
        return;
    nelvo::ProfileScope scope("Lighting::draw", false, false);
    // True just when the setting no longer matches the current mode. The flag is flipped before
    // the rebuild, which picks its source and its way of applying lights by it.
    if (m_software != !acceleration_on()) {
        m_software = !m_software;
        update_darkening();
    }
    if (lights_moved())
        update_darkening();
    if (!m_darkening_built)
        return;

    Vivra::MemoryImage* image = m_darkening.get();
    logic::Game* game = m_scene->game();
    if (game && !game->paused() && game->keys_holder().has_key("torch")) {
        nelvo::ProfileScope torch("apply torch", false, false);
        // Copied afresh each frame, so the light follows the cursor without a trail and the object
        // lights need no rebuild.
        m_torch_darkening->SetPixels(m_darkening->Pixels(), m_darkening->Width(), m_darkening->Height(), false);
        apply_point_light(*m_torch_darkening, m_scene->cursor_position());
        image = m_torch_darkening.get();
    }

    nelvo::ProfileScope drawing("draw lighting", false, false);
    m_drawn = image;
    if (m_software) {
        g.DrawImage(image, 0, 0);
        return;
    }
    // Multiplying leaves the scene unchanged under white and turns it black under black. The
    // former mode is put back so that later drawing is not multiplied as well.
    const int mode = g.GetDrawMode();
    g.SetDrawMode(multiply_mode);
    g.DrawImage(image, 0, 0);
    g.SetDrawMode(mode);
}

} // namespace nelvo::brannoc::gui
