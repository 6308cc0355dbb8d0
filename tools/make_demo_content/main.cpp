// make_demo_content <folder>: writes the demo content set (start-up files,
// skins and texts, resources, fonts, pictures, sounds and the logic data)
// into the folder, the same bytes on every run. The tables it writes from
// are in tables.cpp and logic_data.cpp, the mini-games' and the scene's
// parts in the files beside them.
#include "nelvo/brisko/config.h"
#include "tools/make_demo_content/content.h"
#include "tools/make_demo_content/output.h"
#include "tools/make_demo_content/scene_effects.h"

#include <cstdio>
#include <exception>
#include <sys/stat.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: make_demo_content <folder>\n", stderr);
        return 2;
    }
    try {
        mkdir(argv[1], 0755);
        demo::Output out(argv[1]);
        demo::write_startup_files(out);
        demo::write_interface(out);
        demo::write_logic_data(out);
        demo::write_scene_effect_pictures(out);
        std::printf("make_demo_content: %zu files in %s\n", out.written().size(), argv[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_demo_content: %s\n", error.what());
        return 1;
    }
    return 0;
}
