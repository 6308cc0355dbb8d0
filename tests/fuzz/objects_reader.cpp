// The object descriptions reader over arbitrary bytes served from memory: the
// input, cut at each byte 0x01, gives the static, animated, compound and
// shadows files in turn. Reading either completes or throws one of the
// reader's errors, and every query over what was read stays in bounds.
#include "Core/objs_data_reader.h"
#include "Core/settings.h"
#include "nelvo/brisko/config.h"
#include "nelvo/log.h"
#include "tests/support/memory_pak_layer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

bool set_up()
{
    // Every throw is reported to the log first; nothing needs to be written.
    nelvo::log_set_levels(nelvo::level_all, -2147483647);
    auto& config = nelvo::brisko::app_config();
    config.set("data/@objects_folder", std::string("fuzz"));
    config.set("data/@objects_images_folder", std::string("fuzz/images"));
    nelvo::brannoc::core::objects_folder.load();
    nelvo::brannoc::core::objects_images_folder.load();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = set_up();
    (void)ready;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    testing_support::MemoryPakLayer layer;
    std::size_t start = 0;
    for (const char* name : {"fuzz/Static.xml", "fuzz/Animated.xml", "fuzz/Compound.xml",
                             "fuzz/images/shadows/shadows.xml"}) {
        std::string piece;
        std::size_t end = bytes.size();
        if (start <= bytes.size()) {
            end = std::min(bytes.find('\x01', start), bytes.size());
            piece = bytes.substr(start, end - start);
        }
        layer.Add(name, std::move(piece));
        start = end + 1;
    }
    testing_support::ScopedPakLayer registered(layer);

    nelvo::brannoc::core::ObjsDataReader reader;
    try {
        reader.read_all(true);
    } catch (const std::runtime_error&) {
        // A name of two kinds, a wrong limitation word.
    } catch (const std::domain_error&) {
        // An attribute that does not convert.
    }

    nelvo::brannoc::logic::ObjsDataManager descriptions(reader.data());
    for (const auto& [name, obj] : reader.data()->objects) {
        if (!obj || obj->name != name)
            std::abort();
        for (const std::string& presentation : obj->presentations())
            descriptions.presentation_data(presentation);
        const auto picture = descriptions.presentation_data(obj->main_presentation());
        if (picture)
            descriptions.find_by_title(picture->title_key, true, false);
        descriptions.find_by_keys(picture ? picture->keys : nelvo::brannoc::logic::KeySet(), false,
                                  true);
        descriptions.find_by_presentation(obj->main_presentation(), false, false);
    }
    descriptions.groups();
    descriptions.shadow_names();
    if (layer.openFiles() != 0)
        std::abort();
    return 0;
}
