// Object records on arbitrary bytes: shared pointers, weak pointers and plain
// object reads of the test hierarchy, with and without the header check,
// with the masks 0xd and 0x5. No crash, no leak, no out-of-bounds access;
// failures are stream failures.
#include "nelvo/io/membuf.h"
#include "nelvo/io/shared.h"
#include "nelvo/io/stream.h"
#include "nelvo/log.h"

#include "tests/support/stream_objects.h"

#include <cstdint>
#include <cstdlib>
#include <set>

namespace {

void read_all(const std::uint8_t* data, std::size_t size, bool header, std::uint32_t mask)
{
    nelvo::io::MemBuf buffer;
    buffer.sputn(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    nelvo::io::IStream in(&buffer, nullptr);
    in.set_exceptions(mask);
    // Objects from plain reads belong to the reader unless shared pointers
    // read later took them over.
    std::set<nelvo::io::Object*> plain;
    std::vector<std::shared_ptr<stream_objects::Node>> nodes;
    std::vector<std::weak_ptr<stream_objects::Node>> weak;
    try {
        if (header)
            in.read_header();
        for (int round = 0; round < 256 && !(in.state() & nelvo::io::Stream::fail); ++round) {
            switch (round % 3) {
            case 0: {
                std::shared_ptr<stream_objects::Node> node;
                in >> node;
                nodes.push_back(node);
                break;
            }
            case 1: {
                std::weak_ptr<stream_objects::Node> node;
                in >> node;
                weak.push_back(node);
                break;
            }
            default:
                if (nelvo::io::Object* object = in.read_object())
                    plain.insert(object);
                break;
            }
        }
    } catch (const nelvo::io::Failure&) {
    }
    for (nelvo::io::Object* object : plain) {
        if (!nelvo::io::owned_by_stream(in, object))
            delete object;
    }
}

void run(const std::uint8_t* data, std::size_t size, bool header, std::uint32_t mask)
{
    using stream_objects::Counts;
    Counts::tracking = true;
    read_all(data, size, header, mask);
    // The input may tie nodes into strong cycles; once they are broken,
    // every object read must be gone.
    stream_objects::break_cycles();
    if (!Counts::living.empty())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (nelvo::log_set_levels(nelvo::level_all, -2147483647), true);
    (void)quiet;
    for (bool header : {true, false}) {
        for (std::uint32_t mask : {0xdu, 0x5u})
            run(data, size, header, mask);
    }
    return 0;
}
