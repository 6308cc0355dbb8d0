#pragma once
// A control that shows an image (an ImageSpot covering the control): the
// image file named by "path" at the control's skin path, else the image
// resource of that id, or one the owner gives.
//
//     nelvo::brisko::StaticImage logo(root, "menu/main/logo");
//     nelvo::brisko::StaticImage shade("");   // the owner calls set_image
//
// The control keeps its skin size for a skin image; an image given by code
// resizes it to the image.
#include "nelvo/brisko/basic_static.h"

#include <memory>
#include <string>

namespace Vivra {
class Image;
}

namespace nelvo::brisko {

class StaticImage : public BasicStatic {
public:
    StaticImage(Control* parent, const std::string& name);
    explicit StaticImage(const std::string& name);
    ~StaticImage() override;

    // The image of the skin path (none for an empty path).
    void load_image();
    // Shown as given (not owned); a non-null image sizes the control.
    void set_image(Vivra::Image* image);
    // (0, 0) without an image.
    Size image_size() const;

    void draw(Vivra::Graphics* g) override;
    void on_resized() override;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace nelvo::brisko
