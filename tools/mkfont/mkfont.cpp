// mkfont: draws the glyphs of a system face into a PNG strip and writes the
// font descriptor that maps them, so that the game's image fonts are made
// from fonts we are free to ship (DejaVu) instead of drawn by hand.
//
//   mkfont <family> <points> <output stem> [--bold] [--italic] [--chars TEXT]
//          [--cp1251] [--shadow DX,DY]
//
// writes "<stem>.png" and "<stem>.txt", making the stem's folder when it is
// missing. The strip holds the printable ASCII characters, the characters of
// TEXT (UTF-8) and, with --cp1251, the letters of windows-1251 at their
// Unicode code points, white with the face's anti-aliased coverage as alpha,
// each in a cell of the line's full height (ascent + descent) with one clear
// column between cells. The descriptor makes one layer "Main" at the face's
// ascent, with each character's cell, its offset (the glyph's left bearing)
// and its advance; --shadow adds a layer "Shadow" below it, offset by DX, DY
// and drawn in translucent black. A descriptor with characters beyond ASCII is
// written as UTF-16 with its byte-order mark. Both files are replaced whole,
// so a failed run leaves the old ones.
#include "nelvo/codepage.h"
#include "tools/mkfont/font_strip.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

int Usage()
{
    std::fputs("usage: mkfont <family> <points> <output stem> [--bold] [--italic] [--chars TEXT] [--cp1251]"
               " [--shadow DX,DY]\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return Usage();
    fontstrip::Options options;
    options.family = argv[1];
    options.points = std::atoi(argv[2]);
    const std::string stem = argv[3];
    for (int i = 4; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--bold") {
            options.bold = true;
        } else if (option == "--italic") {
            options.italic = true;
        } else if (option == "--cp1251") {
            for (char16_t c : fontstrip::cp1251_letters())
                options.extra.insert(c);
        } else if (option == "--chars" && i + 1 < argc) {
            for (char16_t c : nelvo::from_utf8(argv[++i]))
                options.extra.insert(c);
        } else if (option == "--shadow" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%d,%d", &options.shadow_dx, &options.shadow_dy) != 2)
                return Usage();
        } else {
            return Usage();
        }
    }
    if (options.points < 1 || options.points > 500)
        return Usage();

    // A fresh content folder has no "fonts/" yet.
    const std::filesystem::path folder = std::filesystem::path(stem).parent_path();
    std::error_code made;
    if (!folder.empty() && !std::filesystem::is_directory(folder) &&
        !std::filesystem::create_directories(folder, made)) {
        std::fprintf(stderr, "mkfont: cannot make the folder %s: %s\n", folder.c_str(),
                     made ? made.message().c_str() : "a file is in the way");
        return 1;
    }

    std::string error;
    const auto strip = fontstrip::make_strip(options, &error);
    if (!strip || !fontstrip::write_font(*strip, stem, &error)) {
        std::fprintf(stderr, "mkfont: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
