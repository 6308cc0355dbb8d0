// make_image_seeds <folder>: writes the image fuzz target's seeds, one per
// fixture of the decoder tests: a byte choosing the decoder, then the file.
#include "engine/imagelib/image_fixture_set.h"

#include <cstdio>
#include <fstream>
#include <string>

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
        std::ofstream out(std::string(argv[1]) + "/" + fixture.name, std::ios::binary);
        out << selector << fixture.bytes;
        if (!out) {
            std::fprintf(stderr, "make_image_seeds: cannot write %s\n", fixture.name.c_str());
            return 1;
        }
    }
    return 0;
}
