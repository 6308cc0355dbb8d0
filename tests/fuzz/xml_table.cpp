// The XML table layout over an arbitrary layout file served from memory:
// the reader builds the grid of the table at "layout/table", takes a
// fixed-size spot into every cell name the file gives, and lays them out;
// whatever the rows, spans, paddings and positions, it must neither crash
// nor overflow, and each spot is placed at most once per layout.
#include "nelvo/brisko/basic_spot.h"
#include "nelvo/brisko/xml_node_reader.h"
#include "nelvo/log.h"
#include "tests/support/memory_pak_layer.h"

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>

namespace {

struct Spot : nelvo::brisko::BasicSpot {
    int moves = 0;
    void on_moved() override { ++moves; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (nelvo::log_set_levels(nelvo::level_all, -2147483647), true);
    (void)quiet;
    testing_support::MemoryPakLayer layer;
    layer.Add("layout.xml", std::string(reinterpret_cast<const char*>(data), size));
    testing_support::ScopedPakLayer registered(layer);
    // The file name is the same for every input: read each one afresh.
    nelvo::brisko::xml::clear_cached_node_lists();

    std::deque<Spot> spots;
    {
        nelvo::brisko::xml::XmlNodeReader reader("layout.xml", "layout/table");
        int n = 0;
        for (const auto& row : reader.rows()) {
            for (const auto& cell : row) {
                Spot& spot = spots.emplace_back();
                spot.set_dimensions({17 + 3 * (n % 5), 9 + 2 * (n % 3)});
                ++n;
                reader.set_cell(&spot, cell->name);
            }
        }
        reader.layout();
    }
    for (const Spot& spot : spots)
        if (spot.moves > 1)
            std::abort();
    if (layer.openFiles() != 0)
        std::abort();
    nelvo::brisko::xml::clear_cached_node_lists();
    return 0;
}
