// Screens over the widget tree: the root control, the shade under modal
// screens, the push transition, and the screen system's hooks that attach
// them to the widget manager when a screen is pushed and detach them when it
// is popped.
#include "nelvo/brisko/basic_screen.h"

#include "nelvo/brisko/push_screen_effect.h"
#include "nelvo/brisko/screen_system.h"
#include "nelvo/profiler.h"
#include "nelvo/report.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/ImageServices.h"
#include "engine/images/MemoryImage.h"
#include "engine/widgets/WidgetManager.h"

#include <map>
#include <memory>
#include <mutex>
#include <tuple>

namespace nelvo::brisko {

namespace {

math::Dimensions2<int> design_screen_size(800, 600);

// Subtree flags of a screen's root: tick, redraw, paint, clip, pointer, focus.
constexpr std::uint32_t screen_flags = 0x3F;

// A shade's picture: the size and black's alpha, and the services the
// picture registers with.
struct ShadeKey {
    Vivra::ImageServices* services;
    int width;
    int height;
    int alpha;
    bool operator<(const ShadeKey& other) const
    {
        return std::tie(services, width, height, alpha) <
               std::tie(other.services, other.width, other.height, other.alpha);
    }
};

// Never destroyed: a screen that outlives the statics at exit still finds
// them when it lets go of its picture.
std::mutex& shade_pictures_mutex()
{
    static std::mutex* const mutex = new std::mutex;
    return *mutex;
}

std::map<ShadeKey, std::weak_ptr<Vivra::MemoryImage>>& shade_pictures()
{
    static auto* const pictures = new std::map<ShadeKey, std::weak_ptr<Vivra::MemoryImage>>;
    return *pictures;
}

// Screens at the same level share one picture, never changed once made: a
// stack of dialogs, or one dialog after another, makes and uploads it once.
// The last screen to let go of a picture deletes it and its entry.
std::shared_ptr<Vivra::MemoryImage> shade_picture(const ShadeKey& key)
{
    {
        std::lock_guard<std::mutex> lock(shade_pictures_mutex());
        auto found = shade_pictures().find(key);
        if (found != shade_pictures().end())
            if (std::shared_ptr<Vivra::MemoryImage> shared = found->second.lock())
                return shared;
    }
    // Made without the lock, which the deleter takes.
    std::shared_ptr<Vivra::MemoryImage> image(new Vivra::MemoryImage(*key.services), [key](Vivra::MemoryImage* done) {
        {
            std::lock_guard<std::mutex> lock(shade_pictures_mutex());
            auto found = shade_pictures().find(key);
            // A picture made for the key since this one expired keeps it.
            if (found != shade_pictures().end() && found->second.expired())
                shade_pictures().erase(found);
        }
        delete done;
    });
    image->Allocate(key.width, key.height);
    image->ClearPixels();
    if (key.alpha > 0)
        image->FillRect(Vivra::IntRect(0, 0, key.width, key.height), Vivra::Color(0, 0, 0, key.alpha), 0);
    // Only ever drawn: the display's form (the blitters' table, or the
    // textures once made) holds it alone, not a second full-screen copy.
    // Black at any alpha comes back exactly from the table.
    image->PurgeSoftwarePixels();
    // Released before a picture another thread made first lets go of this one.
    std::lock_guard<std::mutex> lock(shade_pictures_mutex());
    std::weak_ptr<Vivra::MemoryImage>& slot = shade_pictures()[key];
    if (std::shared_ptr<Vivra::MemoryImage> shared = slot.lock())
        return shared;
    slot = image;
    return image;
}

// The darkening under a modal screen: a full-screen picture of one colour,
// black at the shade's alpha. Most screens are never pushed modally and
// never draw it, so the picture (two megabytes, and a texture once drawn) is
// taken at the first draw after the level was set.
class Shade {
public:
    Shade(math::Dimensions2<int> size, int alpha)
        : m_services(&Vivra::ImageServices::Current()), m_size(size), m_alpha(alpha)
    {
    }

    void set_alpha(int alpha)
    {
        m_alpha = alpha;
        m_image.reset();
    }

    Vivra::Image* picture()
    {
        if (!m_image)
            m_image = shade_picture(ShadeKey{m_services, m_size.width, m_size.height, m_alpha});
        return m_image.get();
    }

private:
    // The services current when the screen was made, as an image made then
    // would have registered with.
    Vivra::ImageServices* m_services;
    math::Dimensions2<int> m_size;
    int m_alpha;
    std::shared_ptr<Vivra::MemoryImage> m_image;
};

// Shows the shade's picture at its origin.
class ShadeControl : public Control {
public:
    explicit ShadeControl(Shade* shade) : m_shade(shade) {}
    void draw(Vivra::Graphics* g) override { g->DrawImage(m_shade->picture(), 0, 0); }

private:
    Shade* m_shade;
};

void detach_from_parent(Control& control)
{
    Vivra::Widget* widget = control.widget();
    if (widget->parent)
        widget->parent->DetachChild(widget);
}

} // namespace

void set_screen_size(int width, int height)
{
    design_screen_size = math::Dimensions2<int>(width, height);
}

math::Dimensions2<int> screen_size()
{
    return design_screen_size;
}

class BasicScreen_Impl_ {
public:
    void fill_shade(int alpha)
    {
        shade_picture->set_alpha(alpha);
        shade_level = float(alpha) / 255.0f;
        shade->mark_dirty();
    }

    ScreenSystem* system = nullptr;
    std::string name;
    std::unique_ptr<Shade> shade_picture;
    std::unique_ptr<ShadeControl> shade;
    std::unique_ptr<ScreenControl> root;
    float shade_level = 0.0f;
    PushScreenEffect* effect = nullptr;
    std::unique_ptr<PushScreenEffectControl> effect_control;
};

BasicScreen::BasicScreen(ScreenSystem* system, const std::string& name)
    : screens::Screen(system), m_impl(std::make_unique<BasicScreen_Impl_>())
{
    BasicScreen_Impl_& d = *m_impl;
    d.system = system;
    d.name = name;
    const math::Dimensions2<int> size = screen_size();
    // Each modal screen shown already halves what the next one darkens.
    const int alpha = 128 / (system->modal_count() + 1);
    d.shade_picture = std::make_unique<Shade>(size, alpha);
    d.shade = std::make_unique<ShadeControl>(d.shade_picture.get());
    d.shade->set_dimensions(size);
    d.shade->hide();
    d.fill_shade(alpha);
    d.root = std::make_unique<ScreenControl>(name, this);
    d.effect_control = std::make_unique<PushScreenEffectControl>();
    d.effect_control->set_position(Control::Point(0, 0));
    d.effect_control->set_dimensions(size);
}

BasicScreen::~BasicScreen()
{
    BasicScreen_Impl_& d = *m_impl;
    detach_from_parent(*d.effect_control);
    detach_from_parent(*d.shade);
    d.root.reset();
    d.effect_control.reset();
    d.shade.reset();
    d.shade_picture.reset();
}

const std::string& BasicScreen::name() const
{
    return m_impl->name;
}

ScreenSystem* BasicScreen::screen_system() const
{
    return m_impl->system;
}

ScreenControl* BasicScreen::control() const
{
    if (!m_impl || !m_impl->root)
        throw_logic_error(SourceLocation{__FILE__, __LINE__, "nelvo::brisko::BasicScreen::control"},
                          "There is no control installed.");
    return m_impl->root.get();
}

math::Dimensions2<int> BasicScreen::dimensions() const
{
    return control()->dimensions();
}

void BasicScreen::set_visible(bool visible)
{
    if (is_modal())
        m_impl->shade->set_visible(visible);
    control()->set_visible(visible);
}

float BasicScreen::shade_level() const
{
    return m_impl->shade_level;
}

void BasicScreen::set_shade_level(float level)
{
    m_impl->fill_shade(int(level * 255.0f + 0.5f));
}

Control* BasicScreen::shade_control() const
{
    return m_impl->shade.get();
}

PushScreenEffectControl* BasicScreen::push_effect_control() const
{
    return m_impl->effect_control.get();
}

PushScreenEffect* BasicScreen::push_effect() const
{
    return m_impl->effect;
}

void BasicScreen::on_enabled()
{
    if (is_modal() && !m_impl->effect)
        m_impl->shade->set_visible(true);
    Vivra::Widget* widget = control()->widget();
    if (redraws_every_step()) {
        widget->addedFlags = screen_flags;
        widget->removedFlags = 0;
    } else {
        widget->addedFlags = screen_flags & ~std::uint32_t(Vivra::WIDGETFLAG_FLAG_REDRAW);
        widget->removedFlags = Vivra::WIDGETFLAG_FLAG_REDRAW;
    }
    widget->FlagRedraw();
}

void BasicScreen::on_disabled()
{
    if (m_impl->effect)
        stop_push_effect();
    if (is_modal())
        m_impl->shade->hide();
    Vivra::Widget* widget = control()->widget();
    widget->addedFlags = 0;
    widget->removedFlags = screen_flags;
    widget->FlagRedraw();
}

void BasicScreen::on_activated()
{
    m_impl->system->set_cursor(0);
    control()->set_modal(is_modal());
}

void BasicScreen::on_calculate()
{
    BasicScreen_Impl_& d = *m_impl;
    if (!d.effect)
        return;
    d.effect_control->mark_dirty();
    if (!d.effect_control->was_drawn())
        return;
    d.effect_control->clear_drawn();
    if (d.effect->is_running())
        return;
    stop_push_effect();
    on_push_effect_finished();
}

void BasicScreen::stop_push_effect()
{
    BasicScreen_Impl_& d = *m_impl;
    detach_from_parent(*d.effect_control);
    d.effect->set_active(false);
    d.effect->finish();
    d.effect = nullptr;
    set_visible(true);
}

void BasicScreen::attach_shade()
{
    m_impl->system->root()->AttachChild(m_impl->shade->widget());
}

void BasicScreen::detach_shade()
{
    detach_from_parent(*m_impl->shade);
}

void BasicScreen::start_push_effect()
{
    BasicScreen_Impl_& d = *m_impl;
    PushScreenEffect* effect = create_push_effect();
    if (!effect)
        return;
    // On top of everything attached before.
    d.system->root()->AttachChild(d.effect_control->widget());
    d.effect_control->set_effect(effect);
    d.effect = effect;
    set_visible(false);
    effect->start();
    effect->set_active(true);
}

// The screen system's push and pop hooks ------------------------------------
// A pushed BasicScreen's shade and root control join the widget manager, a
// popped one's leave it.

void ScreenSystem::on_screen_pushed(screens::Screen* screen)
{
    attach_pushed(screen, false);
}

void ScreenSystem::on_modal_screen_pushed(screens::Screen* screen)
{
    attach_pushed(screen, true);
}

void ScreenSystem::attach_pushed(screens::Screen* screen, bool modal)
{
    auto* basic = dynamic_cast<BasicScreen*>(screen);
    if (!basic)
        return;
    basic->attach_shade();
    root()->AttachChild(basic->control()->widget());
    if (modal)
        count_modal(1);
    basic->start_push_effect();
}

void ScreenSystem::on_screen_popping()
{
    auto* basic = dynamic_cast<BasicScreen*>(top_screen());
    if (!basic)
        return;
    root()->DetachChild(basic->control()->widget());
    basic->detach_shade();
    if (basic->is_modal())
        count_modal(-1);
    basic->on_removed();
}

// Push effects ----------------------------------------------------------------

void PushScreenEffectControl::draw(Vivra::Graphics* g)
{
    if (!m_effect)
        return;
    m_drawn = true;
    m_effect->on_draw(g);
}

Vivra::MemoryImage* PushScreenEffect::create_screen_image(BasicScreen* screen)
{
    ProfileScope scope("create_screen_image", false, false);
    const math::Dimensions2<int> size = screen->dimensions();
    auto image = std::make_unique<Vivra::MemoryImage>();
    image->Allocate(size.width, size.height);
    image->ClearPixels();
    ScreenControl* root = screen->control();
    const bool visible = root->is_visible();
    root->set_visible(true);
    Vivra::Graphics g(image.get());
    root->draw_to(&g, 0, 0);
    root->set_visible(visible);
    return image.release();
}

} // namespace nelvo::brisko
