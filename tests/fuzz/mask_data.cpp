// The binary description caches over arbitrary bytes read from memory: the
// same input as "mask_data.dat" (masks, each attached to the reader) and as
// "scalings.dat". Reading either completes or fails the stream; no crash, no
// out-of-bounds access, no allocation beyond what the input holds, and every
// mask kept has exactly its rectangle's bits.
#include "Core/mask_data.h"
#include "Core/objs_data_reader.h"
#include "nelvo/io/stream.h"
#include "nelvo/log.h"
#include "tests/support/test_image_loader.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

// Each reader gets a fresh stream over the input, failures as state bits.
template <class Read>
void read_from(const uint8_t* data, size_t size, Read read)
{
    std::stringbuf buffer(std::string(reinterpret_cast<const char*>(data), size),
                          std::ios_base::in | std::ios_base::binary);
    nelvo::io::IStream in(&buffer, nullptr);
    in.set_exceptions(0);
    in.read_header();
    read(in);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The readers' warnings would only slow the run down.
    static const bool quiet = (nelvo::log_set_levels(nelvo::level_all, -2147483647), true);
    (void)quiet;

    // Every source picture is 4 × 3, so attached masks shrink, expand and
    // rebuild their pictures against rectangles the input chose.
    static const auto loader = [] {
        auto made = std::make_shared<testing_support::TestImageLoader>();
        made->serve_any([](const std::string&) {
            return testing_support::make_image(4, 3, [](int x, int y) {
                return 0x80000000u | std::uint32_t(x * 50 + y);
            });
        });
        return made;
    }();
    nelvo::brannoc::core::ObjsDataReader reader(loader);
    read_from(data, size, [&](nelvo::io::IStream& in) { reader.read_mask_data(in); });
    for (const auto& [name, mask] : reader.masks()) {
        if (!mask || mask->name() != name ||
            mask->bits().size() != std::uint64_t(mask->rect_width()) * mask->rect_height())
            std::abort();
        mask->expand();
        mask->paint(nelvo::brannoc::logic::ObjsDataManager(reader.data()), {1, 1}, 9,
                    nelvo::brannoc::core::MaskData::raise);
        mask->shrink();
        reader.load_obj_image(name, true);
    }
    read_from(data, size, [&](nelvo::io::IStream& in) { reader.read_scalings(in); });
    return 0;
}
