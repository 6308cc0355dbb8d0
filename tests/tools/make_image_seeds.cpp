// make_image_seeds <folder>: writes the image fuzz target's seeds, one per
// fixture of the decoder tests: a byte choosing the decoder, then the file.
#include "engine/imagelib/image_fixture_set.h"
#include "support/image_fixtures.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

// A JPEG the decoder tests have no fixture for: colour (YCbCr), progressive
// and four-component (CMYK) files take branches of the reader the grey
// fixture never reaches. Quality 75 is the library's own default.
std::string jpeg_seed(int components, J_COLOR_SPACE space, bool progressive)
{
    const int width = 8, height = 8;
    std::vector<uint8_t> samples(size_t(width * height * components));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = uint8_t((i * 37) & 0xFF);
    return testing_support::jpeg_file(width, height, components, samples, 75, progressive, space);
}

bool write_seed(const std::string& path, char selector, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << selector << bytes;
    if (!out)
        std::fprintf(stderr, "make_image_seeds: cannot write %s\n", path.c_str());
    return bool(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_image_seeds <folder>\n");
        return 2;
    }
    // The fuzz target's order: TGA, GIF, PNG, JPEG, JPEG-2000.
    const std::string order[] = {".tga", ".gif", ".png", ".jpg", ".j2k"};
    for (const imagelib_test::Fixture& fixture : imagelib_test::Fixtures()) {
        std::string extension = fixture.name.substr(fixture.name.rfind('.'));
        if (extension == ".jp2")
            extension = ".j2k";
        char selector = 0;
        for (char i = 0; i < 5; ++i)
            if (order[int(i)] == extension)
                selector = i;
        if (!write_seed(std::string(argv[1]) + "/" + fixture.name, selector, fixture.bytes))
            return 1;
    }
    const char jpeg = 3;
    const std::string folder = argv[1];
    if (!write_seed(folder + "/colour.jpg", jpeg, jpeg_seed(3, JCS_RGB, false)) ||
        !write_seed(folder + "/progressive.jpg", jpeg, jpeg_seed(3, JCS_RGB, true)) ||
        !write_seed(folder + "/cmyk.jpg", jpeg, jpeg_seed(4, JCS_CMYK, false)))
        return 1;
    return 0;
}
