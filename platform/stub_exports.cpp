#include "platform/stub_exports.h"

#include "platform/platform_log.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace platform {

namespace {

// Every stub is its own function, told its name through a slot; a name keeps
// its slot for the life of the process.
constexpr std::size_t kSlots = 96;
std::array<std::atomic<const char*>, kSlots> g_names{};
std::array<std::atomic<bool>, kSlots> g_reported{};

template <std::size_t Slot>
std::uintptr_t Unsupported()
{
    if (!g_reported[Slot].exchange(true))
        platform_log_warning << g_names[Slot].load() << " is not supported" << std::endl;
    return 0;
}

template <std::size_t... Slots>
constexpr std::array<UnsupportedFunction, kSlots> MakeStubs(std::index_sequence<Slots...>)
{
    return {&Unsupported<Slots>...};
}

constexpr std::array<UnsupportedFunction, kSlots> kStubs = MakeStubs(std::make_index_sequence<kSlots>());

std::size_t SlotFor(const char* name)
{
    static std::mutex mutex;
    static std::map<std::string, std::size_t> slots;
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = slots.find(name);
    if (found != slots.end())
        return found->second;
    const std::size_t slot = slots.size();
    if (slot >= kSlots)
        std::abort();  // more stub names than slots: raise kSlots
    g_names[slot] = name;
    slots.emplace(name, slot);
    return slot;
}

} // namespace

void AddUnsupportedExports(ModuleExports& exports, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        exports.push_back(Export(name, kStubs[SlotFor(name)]));
}

} // namespace platform

namespace platform {

void ResetUnsupportedReportsForTesting()
{
    for (auto& reported : g_reported)
        reported = false;
}

} // namespace platform
