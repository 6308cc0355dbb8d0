// A skin file and a music playlist over arbitrary bytes: loading must stop
// and never read out of bounds, and every getter must answer or throw the
// skin's runtime error for whatever the file holds.
#include "nelvo/brisko/music_playlist.h"
#include "nelvo/brisko/skin.h"
#include "tests/fuzz/fuzz_files.h"

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string& folder = fuzz_files::private_folder("skin-values-fuzz");
    const std::string file = folder + "/input.xml";
    fuzz_files::write_file(file, data, size);

    nelvo::brisko::Skin skin;
    skin.load(file, file);
    // Paths and attributes the seeds hold, and empty ones.
    static const char* const paths[] = {"menu", "menu/a", "menu/main/play", "menu/conv/long", "a", ""};
    static const char* const attributes[] = {"position", "color", "x", "flag", "number", ""};
    for (const char* path : paths) {
        skin.position(path);
        skin.offset(path);
        skin.dimensions(path);
        skin.color(path);
        skin.text(path);
        skin.format_text(path, {{u"", u""}, {u"a", u"aa"}, {u"%n%", u"%n%"}});
        for (const char* attribute : attributes) {
            skin.bool_value(path, attribute);
            skin.string_value(path, attribute);
            skin.raw_value(path, attribute);
            try {
                skin.value_exist(std::string(path) + "/@" + attribute);
                skin.value_exist(path);
            } catch (const std::runtime_error&) {
            }
            try {
                skin.int_value(path, attribute);
            } catch (const std::runtime_error&) {
            }
            try {
                skin.float_value(path, attribute);
            } catch (const std::runtime_error&) {
            }
        }
    }

    nelvo::brisko::MusicPlaylist playlist;
    playlist.load(file);
    return 0;
}
