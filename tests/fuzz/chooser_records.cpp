// Chooser records from arbitrary bytes: one shared object record of any
// class, as a stream of the play parameters holds it. A chooser read is
// written and read back (the two records must match) and checked against
// empty descriptions. No crash, no leak, no out-of-bounds access; failures
// are stream failures.
#include "logic/necessary_objects.h"
#include "nelvo/io/membuf.h"
#include "nelvo/io/shared.h"
#include "nelvo/io/stream.h"
#include "nelvo/log.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using nelvo::brannoc::logic::NecessaryObjects;

std::shared_ptr<NecessaryObjects> read_chooser(const char* data, std::size_t size, std::uint32_t mask)
{
    nelvo::io::MemBuf buffer;
    buffer.sputn(data, static_cast<std::streamsize>(size));
    nelvo::io::IStream in(&buffer, nullptr);
    in.set_exceptions(mask);
    std::shared_ptr<NecessaryObjects> chooser;
    try {
        in >> chooser;
    } catch (const nelvo::io::Failure&) {
        return nullptr;
    }
    return (in.state() & nelvo::io::Stream::fail) ? nullptr : chooser;
}

std::string written(const std::shared_ptr<NecessaryObjects>& chooser)
{
    nelvo::io::MemBuf buffer;
    nelvo::io::OStream out(&buffer, nullptr);
    out << chooser;
    if (out.state() & nelvo::io::Stream::fail)
        std::abort();
    return buffer.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (nelvo::log_set_levels(nelvo::level_all, -2147483647), true);
    (void)quiet;
    for (std::uint32_t mask : {0xdu, 0x0u}) {
        auto chooser = read_chooser(reinterpret_cast<const char*>(data), size, mask);
        if (!chooser)
            continue;
        const std::string bytes = written(chooser);
        auto back = read_chooser(bytes.data(), bytes.size(), 0);
        if (!back || written(back) != bytes)
            std::abort();
        (void)chooser->check_objects(nelvo::brannoc::logic::ObjsDataManager::Data());
    }
    return 0;
}
