// Static images from the skin or from code.
#include "nelvo/brisko/static_image.h"

#include "nelvo/brisko/image_spot.h"
#include "nelvo/brisko/skin.h"

#include "engine/images/MemoryImage.h"

namespace nelvo::brisko {

struct StaticImage::Impl {
    std::string skin_path;
    ImageSpot spot;
    // A skin image file stays alive while shown, even when the skin's cache
    // lets it go.
    std::shared_ptr<Vivra::Image> skin_image;
};

StaticImage::StaticImage(Control* parent, const std::string& name)
    : BasicStatic(parent, name), m(std::make_unique<Impl>())
{
    m->skin_path = name;
    load_image();
}

StaticImage::StaticImage(const std::string& name) : BasicStatic(name), m(std::make_unique<Impl>())
{
    m->skin_path = name;
    load_image();
}

StaticImage::~StaticImage() = default;

void StaticImage::load_image()
{
    Skin* main_skin = skin();
    // Without a path or a skin the spot keeps what it showed before, so an owner's image survives
    // the call.
    if (m->skin_path.empty() || !main_skin)
        return;
    // The shared pointer from image_at is kept in the record because the spot works with a raw
    // pointer. If that lookup gives null, find_image is asked with the same path, and its raw
    // result is not held here.
    m->skin_image = main_skin->image_at(m->skin_path);
    Vivra::Image* image = m->skin_image.get();
    if (!image)
        image = main_skin->find_image(m->skin_path);
    m->spot.set_image(image);
    m->spot.set_dimensions(dimensions());
}

void StaticImage::set_image(Vivra::Image* image)
{
    // The held skin image is released unless it is the very one passed in, since dropping the last
    // reference would leave the spot with a dangling pointer.
    if (image != m->skin_image.get())
        m->skin_image.reset();
    m->spot.set_image(image);
    // A null image clears the spot but leaves the control's size alone.
    if (image)
        set_dimensions(Size(image->Width(), image->Height()));
}

StaticImage::Size StaticImage::image_size() const
{
    return m->spot.image_size();
}

void StaticImage::draw(Vivra::Graphics* g)
{
    m->spot.paint(g);
}

void StaticImage::on_resized()
{
    Control::on_resized();
    m->spot.set_dimensions(dimensions());
}

} // namespace nelvo::brisko
