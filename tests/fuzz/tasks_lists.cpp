// Tasks lists from arbitrary bytes, as a saved game holds them: one shared
// object record of any class. A list read is asked for its tasks, refilled,
// written and read back (the two records must match), then made to take an
// object outside any game. No crash, no leak, no out-of-bounds access;
// failures are stream failures.
#include "logic/tasks_list.h"
#include "logic/tasks_list_kinds.h"
#include "nelvo/io/membuf.h"
#include "nelvo/io/shared.h"
#include "nelvo/io/stream.h"
#include "nelvo/log.h"
#include "support/fixed_obj.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using nelvo::brannoc::logic::TasksList;

std::shared_ptr<TasksList> read_list(const char* data, std::size_t size, std::uint32_t mask)
{
    nelvo::io::MemBuf buffer;
    buffer.sputn(data, static_cast<std::streamsize>(size));
    nelvo::io::IStream in(&buffer, nullptr);
    in.set_exceptions(mask);
    std::shared_ptr<TasksList> list;
    try {
        in >> list;
    } catch (const nelvo::io::Failure&) {
        return nullptr;
    }
    return (in.state() & nelvo::io::Stream::fail) ? nullptr : list;
}

std::string written(const std::shared_ptr<TasksList>& list)
{
    nelvo::io::MemBuf buffer;
    nelvo::io::OStream out(&buffer, nullptr);
    out << list;
    if (out.state() & nelvo::io::Stream::fail)
        std::abort();
    return buffer.str();
}

void exercise(const std::shared_ptr<TasksList>& list)
{
    const std::uint32_t count = list->count();
    for (std::uint32_t index : list->shown_tasks()) {
        if (index >= count || list->contains(index))
            std::abort();
    }
    if (list->remaining_count() > count)
        std::abort();

    const std::string bytes = written(list);
    auto back = read_list(bytes.data(), bytes.size(), 0);
    if (!back || written(back) != bytes)
        std::abort();

    const testing_support::FixedObj obj("cup_a", "cup_a.png");
    for (int i = 0; i < 3; ++i) {
        if (list->accepts(obj))
            list->accept(obj);
        list->take(obj);
        list->invalidate();
        list->shown_tasks();
    }
    (void)list->hint_objects({});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (nelvo::log_set_levels(nelvo::level_all, -2147483647), true);
    (void)quiet;
    for (std::uint32_t mask : {0xdu, 0x0u}) {
        if (auto list = read_list(reinterpret_cast<const char*>(data), size, mask))
            exercise(list);
    }
    return 0;
}
