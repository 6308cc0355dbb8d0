/*
 * Builds the lamps, the owl and the spider from skin values and cached pictures, then advances
 * them by the seconds given to their updates. The lamps are scaled and faded once at construction
 * and afterwards only play. The owl and the spider each add up their own clock and compare it with
 * a randomly drawn next moment. The spider's steps share one state: the pointer sets it, the pose
 * shows it and the movement follows it, so they must run in that order.
 */
#include "gui/shell/menu_scenery.h"

#include "Core/obj_images_cache.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/report.h"

#include "engine/images/MemoryImage.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace nelvo::brannoc::gui {

namespace {

const char lamps_path[] = "menu/main/effects/lamps";
const char owl_path[] = "menu/main/effects/owl";
const char spider_path[] = "menu/main/effects/spider/spider";
const char web_path[] = "menu/main/effects/spider/spider_web";

// A glow wider or higher than this is a broken skin, not a lamp.
constexpr double max_glow_side = 4096;

nelvo::brisko::Skin& scenery_main_skin() { return *nelvo::brisko::skin(); }

// Scales every pixel's opacity by alpha / 255. The software stretch does not
// modulate by a colour, so the glow's opacity is applied here, once.
void fade(Vivra::MemoryImage& image, int alpha)
{
    std::uint32_t* pixels = image.Pixels();
    if (!pixels)
        return;
    const std::size_t count = std::size_t(image.Width()) * std::size_t(image.Height());
    for (std::size_t i = 0; i < count; ++i) {
        // The colour bits stay as they are and only the top byte is scaled, rounding down. A lamp
        // of scale 0.5 passes alpha 127, so a pixel of opacity 200 becomes 200 * 127 / 255 = 99.
        // Alpha must stay within 0 to 255, or the result would no longer fit the byte.
        const std::uint32_t a = (pixels[i] >> 24) * std::uint32_t(alpha) / 255u;
        pixels[i] = (pixels[i] & 0x00FFFFFFu) | (a << 24);
    }
    image.NotifyBitsChanged();
}

} // namespace

std::shared_ptr<Vivra::Image> scenery_image(core::ObjImagesCache* images, const char* name)
{
    std::shared_ptr<Vivra::Image> image = images->image(name);
    if (!image)
        nelvo::report_expectation(name);
    return image;
}

Lamps::Lamps(core::ObjImagesCache* images)
{
    const std::shared_ptr<Vivra::Image> cels = scenery_image(images, "data\\Gui\\Effects\\MainMenu\\lamp_lighting");
    if (!cels)
        return;
    const std::string animation = std::string(lamps_path) + "/animation";
    // The row count has to be set before CelHeight is read below, because the glow is sized from
    // one cel and not from the whole strip.
    cels->SetCelLayout(scenery_main_skin().int_value(animation, "rows"), cels->NumCols());
    const float time = scenery_main_skin().float_value(animation, "time");
    for (int i = 0;; ++i) {
        const std::string key = std::string(lamps_path) + "/lamp" + std::to_string(i);
        if (!scenery_main_skin().value_exist(key, "position"))
            break;
        const float scale = scenery_main_skin().float_value(key, "scale");
        const double width = std::trunc(double(cels->CelWidth()) * scale);
        const double height = std::trunc(double(cels->CelHeight()) * scale);
        // Written as a negated condition so that a scale that is no number fails it too, before
        // the casts to int32_t. Only this lamp is skipped; the loop goes on with the next key.
        if (!(width >= 1 && height >= 1 && width <= max_glow_side && height <= max_glow_side)) {
            const std::string warning = "a lamp's glow between 1 and 4096 pixels: " + key;
            nelvo::report_expectation(warning.c_str());
            continue;
        }
        auto glow = std::make_shared<Vivra::MemoryImage>();
        glow->Allocate(int32_t(width), int32_t(height));
        const Vivra::IntRect whole = glow->CelRect(0);
        glow->StretchBlit(cels.get(), whole, cels->CelRect(0), whole, Vivra::Color::White, 0, false);
        // Smaller glows are fainter; from the cel's own size up, wholly opaque.
        fade(*glow, int(std::min(scale, 1.0f) * 255));
        auto spot = std::make_shared<nelvo::brisko::AnimationSpot>();
        spot->set_image(glow.get());
        spot->set_duration(time);
        spot->set_looped(true);
        spot->set_additive();
        const nelvo::math::Point2<int> centre = scenery_main_skin().position(key);
        // The skin gives the lamp's centre, while a spot is placed by its top left corner: a glow
        // 41 wide centred on x = 100 starts at 80.
        spot->set_position({centre.x - glow->CelWidth() / 2, centre.y - glow->CelHeight() / 2});
        spot->play();
        m_lamps.push_back({std::move(spot), std::move(glow)});
    }
}

void Lamps::update(float dt)
{
    for (Lamp& lamp : m_lamps)
        lamp.spot->update(dt);
}

void Lamps::draw(Vivra::Graphics* g)
{
    for (Lamp& lamp : m_lamps)
        lamp.spot->paint(g);
}

Owl::Owl(core::ObjImagesCache* images)
{
    const std::shared_ptr<Vivra::Image> image = scenery_image(images, "data\\Gui\\Effects\\MainMenu\\owl_eyes");
    if (image) {
        image->SetCelLayout(scenery_main_skin().int_value(owl_path, "animation_rows"), image->NumCols());
        eyes.set_image(image.get());
        eyes.set_duration(scenery_main_skin().float_value(owl_path, "animation_time"));
        eyes.set_position(scenery_main_skin().position(owl_path));
    }
    // Read even when the picture is missing, so the blink clock in update has a valid interval
    // either way.
    interval = read_range(scenery_main_skin(), owl_path, "animation_interval");
    next_blink = uniform(interval) + elapsed;
}

void Owl::update(float dt)
{
    elapsed += dt;
    if (elapsed >= next_blink) {
        eyes.play();
        // Counted from the present clock, not from the moment that was due, so one long step
        // causes a single blink and no burst of late ones. An interval of 0 to 0 would restart the
        // eyes on every update.
        next_blink = uniform(interval) + elapsed;
    }
    eyes.update(dt);
}

Spider::Spider(core::ObjImagesCache* images)
{
    const char* const poses[] = {"data\\Gui\\Effects\\MainMenu\\spider_normal",
                                 "data\\Gui\\Effects\\MainMenu\\spider_up",
                                 "data\\Gui\\Effects\\MainMenu\\spider_down"};
    for (int i = 0; i < 3; ++i)
        m_poses[std::size_t(i)] = scenery_image(images, poses[i]);
    m_web_image = scenery_image(images, "data\\Gui\\Effects\\MainMenu\\spider_web");
    // All four pictures or nothing: update and draw return early on this flag, which lets the
    // other methods use the pictures without testing them.
    m_present = m_poses[0] && m_poses[1] && m_poses[2] && m_web_image;
    if (!m_present)
        return;
    body.set_image(m_poses[0].get());
    body.set_position(scenery_main_skin().position(spider_path));
    body.set_looped(true);
    body.play();
    // The resting place is also the lowest point; climbing lowers y from here.
    home = body.position();
    speed = scenery_main_skin().float_value(spider_path, "speed");
    interval = read_range(scenery_main_skin(), spider_path, "animation_interval");
    look_step_time = scenery_main_skin().float_value(spider_path, "animation_dt");
    next_look = uniform(interval) + elapsed;
    web.set_image(m_web_image.get());
    web.set_position(scenery_main_skin().position(web_path));
    web.set_dimensions({m_web_image->Width(), m_web_image->Height()});
}

void Spider::follow_pointer(const Point& mouse)
{
    const nelvo::math::Point2<int> at = body.position();
    const nelvo::math::Dimensions2<int> size = body.dimensions();
    const int left = at.x, top = at.y, right = at.x + size.width, bottom = at.y + size.height;
    const float y = body.position_f().y;
    const float web_height = float(m_web_image->CelHeight());
    if (left <= mouse.x && mouse.x < right && top <= mouse.y && mouse.y < bottom) {
        look_step = -1;
        const int half = (bottom - top) / 2;
        // The spider flees from the pointer if it has room to get a full height past it, else it
        // goes the other way. With a height of 40, home at 200 and the spider at 120, a pointer at
        // 130 needs 40 + 10 = 50 pixels downwards; 80 are free, so it descends. At 180 with the
        // pointer at 190 only 20 are free, so it climbs. The lower half mirrors this with the room
        // left above.
        if (bottom - mouse.y > half)
            state = float(bottom - 2 * top + mouse.y) < float(home.y) - y ? descending : climbing;
        else
            state = float(2 * bottom - top - mouse.y) < y - (float(home.y) - 0.75f * web_height) ? climbing
                                                                                                : descending;
    } else if (state != idle) {
        const int cx = (left + right) / 2, cy = (top + bottom) / 2;
        // Leaving the box is not enough to stop: the pointer must be farther from the centre than
        // the spider's height, compared as squares in long long to avoid overflow. For a height of
        // 40, offsets of 30 and 20 (1300 against 1600) keep it moving, 30 and 30 (1800) stop it.
        const long long reach = (long long)(bottom - top) * (bottom - top);
        const long long dx = cx - mouse.x, dy = cy - mouse.y;
        if (reach < dx * dx + dy * dy) {
            state = idle;
            next_look = uniform(interval) + elapsed;
        }
    }
}

void Spider::look_around()
{
    if (elapsed >= next_look) {
        look_step = 0;
        look_step_at = elapsed + look_step_time;
        next_look = uniform(interval) + elapsed;
    }
    // At most one pose is passed per update. With a step time of 0.2 the five poses end about one
    // second after the start, and -1 then means no look-around is running.
    if (look_step != -1 && elapsed >= look_step_at) {
        if (++look_step == int(look_sequence.size()))
            look_step = -1;
        else
            look_step_at = elapsed + look_step_time;
    }
    // The State values double as indices into the poses, so their numbers must match the order of
    // the pictures. A running look-around takes precedence over the state's pose.
    const int pose = look_step == -1 ? state : look_sequence[std::size_t(look_step)];
    body.set_image(m_poses[std::size_t(pose)].get());
}

void Spider::move(float dt)
{
    const nelvo::math::Vector2<float> at = body.position_f();
    const float highest = float(home.y) - 0.75f * float(m_web_image->CelHeight());
    float y = at.y;
    if (state == climbing)
        y = at.y - dt * speed;
    else if (state == descending)
        y = at.y + dt * speed;
    else
        return;
    // On its thread, between the highest point and home, whatever the skin's
    // speed (below zero, or no number at all).
    if (!(y > highest))
        y = highest;
    // A y that is no number has already become highest through the negated test above; a plain y <
    // highest would let it through both limits.
    if (y > float(home.y))
        y = float(home.y);
    body.set_position_f(at.x, y);
}

void Spider::update(float dt, const Point& mouse)
{
    if (!m_present)
        return;
    // The clock goes first because the pointer and look-around steps schedule their next moments
    // from it.
    elapsed += dt;
    follow_pointer(mouse);
    look_around();
    move(dt);
    // The thread shortens as the spider climbs.
    const int climbed = int(float(home.y) - body.position_f().y);
    // Whole pixels only: home at 200 and the body at 150.6 take 49 off the thread. As move limits
    // the climb to three quarters of the web's cel height, the length stays positive.
    web.set_dimensions({m_web_image->Width(), m_web_image->Height() - climbed});
}

void Spider::draw(Vivra::Graphics* g)
{
    if (!m_present)
        return;
    // The thread goes first so that the body covers its end.
    web.paint(g);
    body.paint(g);
}

} // namespace nelvo::brannoc::gui
