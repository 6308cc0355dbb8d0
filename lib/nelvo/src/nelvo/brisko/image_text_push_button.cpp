// Text buttons: the type's looks from the skin, centring and drawing.
#include "nelvo/brisko/image_text_push_button.h"

#include "nelvo/brisko/skin.h"
#include "nelvo/log.h"

#include "engine/font/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"

namespace nelvo::brisko {

namespace {

// Image and font are pointers found in the skin; the button does not free them, and several looks
// may share one font.
struct Look {
    Vivra::MemoryImage* image = nullptr;
    Vivra::Font* font = nullptr;
    Vivra::Color color;
};

// In the order of ButtonLook's values, which index the looks.
constexpr const char* look_names[] = {"normal", "active", "selected", "disabled"};

} // namespace

struct ImageTextPushButton::Impl {
    Look looks[4];
    std::u16string text;
    bool centered = false;
    // The fixed point of a centred button, in the same coordinates as its position; not used
    // otherwise.
    Point centre;

    const Look& look(ButtonLook which) const { return looks[static_cast<int>(which)]; }
};

// Without a main skin the button stays without images, fonts or text, and is not centred.
ImageTextPushButton::ImageTextPushButton(Control* parent, const std::string& name)
    : BasicButton(parent, name), m(std::make_unique<Impl>())
{
    Skin* main_skin = skin();
    if (!main_skin)
        return;
    // The looks, size and sound come from base, while the text path is read at the button's own
    // name. With type "wide" base is "menu/buttons/wide"; without a type the button describes
    // itself.
    std::string base = name;
    if (main_skin->value_exist(name, "type"))
        base = "menu/buttons/" + main_skin->string_value(name, "type");
    set_dimensions(main_skin->dimensions(base));
    if (main_skin->value_exist(base, "sound_path"))
        set_sound_path(main_skin->string_value(base, "sound_path"));
    Vivra::Font* shared_font = main_skin->find_font(base + "/font");
    for (int i = 0; i < 4; ++i) {
        Look& look = m->looks[i];
        const std::string path = base + "/" + look_names[i];
        look.image = main_skin->find_image(path);
        look.color = main_skin->color(path);
        look.font = shared_font;
        // A look's own font replaces the shared one. A look left with neither is logged, and the
        // button is still built.
        if (Vivra::Font* own = main_skin->find_font(path + "/font"))
            look.font = own;
        if (!look.font)
            log_error << "No " << look_names[i] << ".font for " << name << std::endl;
    }
    const std::string text_path = main_skin->string_value(name, "text_path");
    if (!text_path.empty())
        m->text = main_skin->text("menu/buttons/" + text_path);
    // Has to follow the looks and the text, because content_size() measures them. Content of 80x20
    // at position (10, 30) gives the centre (50, 40).
    if (dimensions() == Size(0, 0)) {
        m->centered = true;
        const Size content = content_size();
        set_dimensions(content);
        const Point at = position();
        m->centre = Point(at.x + content.width / 2, at.y + content.height / 2);
    }
}

ImageTextPushButton::~ImageTextPushButton() = default;

void ImageTextPushButton::set_text(const std::u16string& text)
{
    m->text = text;
}

const std::u16string& ImageTextPushButton::text() const
{
    return m->text;
}

Vivra::MemoryImage* ImageTextPushButton::look_image(ButtonLook look) const { return m->look(look).image; }

bool ImageTextPushButton::is_layout_editable() const
{
    return !multi_instances();
}

// The image of the current look decides the size, and the text is measured only when that look has
// no image. The result can therefore change with the look.
ImageTextPushButton::Size ImageTextPushButton::content_size() const
{
    const Look& look = m->look(current_look());
    if (look.image)
        return Size(look.image->Width(), look.image->Height());
    if (m->text.empty() || !look.font)
        return Size(0, 0);
    return Size(look.font->MeasureText(m->text), look.font->Height());
}

// Takes p as the new top-left corner and leaves it unchanged. Without the new centre, the next
// draw() would move the button back to its old place.
void ImageTextPushButton::adjust_position(Point& p)
{
    if (!m->centered)
        return;
    const Size content = content_size();
    m->centre = Point(p.x + content.width / 2, p.y + content.height / 2);
}

void ImageTextPushButton::draw(Vivra::Graphics* g)
{
    // Size and position are worked out again at each draw, so a change of look or text grows or
    // shrinks the button around its centre. With the centre at (50, 40), content of 100x30 puts
    // the corner at (0, 25).
    if (m->centered) {
        const Size size = content_size();
        set_dimensions(size);
        set_position(Point(m->centre.x - size.width / 2, m->centre.y - size.height / 2));
    }
    const Size size = dimensions();
    // While disabled, the image and the text colour come from the disabled look, but the font
    // still comes from the current one.
    const Look& current = m->look(current_look());
    const Look& disabled = m->look(ButtonLook::disabled);
    const Look& background = is_enabled() ? current : disabled;
    if (background.image)
        g->DrawImageScaled(background.image, 0, 0, size.width, size.height);
    if (m->text.empty())
        return;
    // Tested after the background is drawn, so a button without a font still shows its image.
    if (!current.font) {
        log_error << "!m->current->font, base = " << name() << std::endl;
        return;
    }
    const int x = (size.width - current.font->MeasureText(m->text)) / 2;
    // The ascent moves y from the top of the centred line down to its baseline: height 40, font
    // height 20 and ascent 15 give 10 + 15 = 25.
    const int y = (size.height - current.font->Height()) / 2 + current.font->Ascent();
    current.font->PaintText(g, x, y, m->text, is_enabled() ? current.color : disabled.color,
                            Vivra::IntRect(0, 0, 0, 0));
}

} // namespace nelvo::brisko
