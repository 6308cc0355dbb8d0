// make_toolkit_skin <folder>: paints the toolkit demo's images into
// <folder>/images: an 800 x 600 background and the button, one solid colour
// each (toolkit_colors.h).
#include "engine/imagelib/ImageLib.h"
#include "tests/toolkit/toolkit_colors.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// False when the image has no pixel buffer or the PNG writer reports failure; main turns either
// into exit code 1.
bool paint(const std::string& file, int width, int height, std::uint32_t rgb)
{
    ImageLib::Image image(width, height);
    if (!image.bits)
        return false;
    // The colours come as 0xRRGGBB with a zero top byte; the OR fills it, so 0xD8A020 is stored as
    // 0xFFD8A020.
    for (int i = 0; i < width * height; ++i)
        image.bits.get()[i] = 0xFF000000u | rgb;
    return ImageLib::WritePngImage(file, &image);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_toolkit_skin <folder>\n");
        return 2;
    }
    const std::string images = std::string(argv[1]) + "/images";
    std::error_code error;
    // With an error_code this does not throw on failure, so the result of paint decides the exit
    // code.
    std::filesystem::create_directories(images, error);
    // The background goes first; if it fails, the button is not tried.
    if (!paint(images + "/background.png", 800, 600, toolkit_demo::kBackground) ||
        !paint(images + "/button.png", toolkit_demo::kButtonWidth, toolkit_demo::kButtonHeight,
               toolkit_demo::kButton)) {
        std::fprintf(stderr, "make_toolkit_skin: cannot write the images into %s\n", images.c_str());
        return 1;
    }
    return 0;
}
