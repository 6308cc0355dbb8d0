// Zone streams on arbitrary bytes: a zone read through its shared pointer,
// with and without the header, and a compound's own record, with the masks
// 0xd and 0x5. Whatever is read is measured, asked for points and written
// again. No crash, no endless walk, no out-of-bounds access; failures are
// stream failures.
#include "nelvo/crt_random.h"
#include "nelvo/io/membuf.h"
#include "nelvo/io/shared.h"
#include "nelvo/io/stream.h"
#include "nelvo/log.h"
#include "puzzle/zone.h"

#include <cstdint>
#include <memory>

namespace {

void exercise(const nelvo::puzzle::Zone& zone)
{
    (void)zone.area();
    (void)zone.radius();
    (void)zone.center();
    (void)zone.contains(1.0f, 1.0f);
    (void)zone.random_point();
    nelvo::io::MemBuf out_buffer;
    nelvo::io::OStream out(&out_buffer, nullptr);
    out.set_exceptions(0);
    zone.write(out);
}

void read_shared(const std::uint8_t* data, std::size_t size, bool header, std::uint32_t mask)
{
    nelvo::io::MemBuf buffer;
    buffer.sputn(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    nelvo::io::IStream in(&buffer, nullptr);
    in.set_exceptions(mask);
    std::shared_ptr<nelvo::puzzle::Zone> zone;
    try {
        if (header)
            in.read_header();
        in >> zone;
    } catch (const nelvo::io::Failure&) {
    }
    if (zone)
        exercise(*zone);
}

void read_compound(const std::uint8_t* data, std::size_t size, std::uint32_t mask)
{
    nelvo::io::MemBuf buffer;
    buffer.sputn(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    nelvo::io::IStream in(&buffer, nullptr);
    in.set_exceptions(mask);
    nelvo::puzzle::ZoneCompound zone;
    try {
        zone.read(in);
    } catch (const nelvo::io::Failure&) {
    }
    exercise(zone);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (nelvo::log_set_levels(nelvo::level_all, -2147483647), true);
    (void)quiet;
    nelvo::srand(1);
    for (std::uint32_t mask : {0xdu, 0x5u}) {
        for (bool header : {true, false})
            read_shared(data, size, header, mask);
        read_compound(data, size, mask);
    }
    return 0;
}
