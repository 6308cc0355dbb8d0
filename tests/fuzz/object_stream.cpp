// The object stream's readers on arbitrary bytes: the header, strings, string
// lists, ranges and factory references. No crash, no out-of-bounds access,
// no allocation beyond what the input holds; failures are stream failures.
#include "nelvo/io/registry.h"
#include "nelvo/io/stream.h"
#include "nelvo/log.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The readers' warnings would only slow the run down.
    static const bool quiet = (nelvo::log_set_levels(nelvo::level_all, -2147483647), true);
    (void)quiet;
    std::stringbuf buffer(std::string(reinterpret_cast<const char*>(data), size),
                          std::ios_base::in | std::ios_base::binary);
    nelvo::io::IStream in(&buffer, nullptr);
    in.set_exceptions(0);
    try {
        in.read_header();
        for (int round = 0; round < 64 && !(in.state() & nelvo::io::Stream::fail); ++round) {
            std::uint8_t kind = 0;
            in >> kind;
            switch (kind % 4) {
            case 0: {
                std::string text;
                in >> text;
                break;
            }
            case 1: {
                std::vector<std::string> list;
                nelvo::io::read_string_list(in, list);
                break;
            }
            case 2: {
                std::vector<std::uint32_t> values;
                nelvo::io::read_range(in, values);
                break;
            }
            default: {
                nelvo::io::ObjectPair pair;
                nelvo::io::ReadContext context;
                in.ensure_registry().begin_read(in, pair, context);
                break;
            }
            }
        }
    } catch (const nelvo::io::Failure&) {
    }
    return 0;
}
