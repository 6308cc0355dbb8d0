/*
 * Sends debug text to stderr or an installed sink, and builds GUIDs from 16 random bytes. The sink
 * and the replaceable random source share one mutex, which is held only while they are swapped or
 * copied, not while they run.
 */
#include "platform/debug.h"

#include "nelvo/exception.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

std::mutex g_debug_lock;
DebugOutputSink g_debug_sink;
RandomSource g_guid_source;

bool system_random(void* buffer, std::size_t size)
{
    unsigned char* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
        // continues from done until the buffer is full.
        ssize_t got = ::getrandom(out + done, size - done, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace

DebugOutputSink SetDebugOutputSink(DebugOutputSink sink)
{
    std::lock_guard<std::mutex> hold(g_debug_lock);
    DebugOutputSink previous = std::move(g_debug_sink);
    g_debug_sink = std::move(sink);
    return previous;
}

void OutputDebugStringA(const char* text)
{
    if (!text)
        return;
    DebugOutputSink sink;
    {
        std::lock_guard<std::mutex> hold(g_debug_lock);
        // Calling a copy outside the lock lets a sink print or replace itself without deadlocking.
        sink = g_debug_sink;
    }
    if (sink) {
        sink(text);
        return;
    }
    std::fwrite(text, 1, std::strlen(text), stderr);
    std::fflush(stderr);
}

RandomSource SetGuidSourceForTesting(RandomSource source)
{
    std::lock_guard<std::mutex> hold(g_debug_lock);
    RandomSource previous = std::move(g_guid_source);
    g_guid_source = std::move(source);
    return previous;
}

GUID CreateGuid()
{
    RandomSource source;
    {
        std::lock_guard<std::mutex> hold(g_debug_lock);
        source = g_guid_source;
    }
    unsigned char bytes[16];
    // An installed source replaces the system's entirely; its failure throws instead of falling
    // back.
    bool good = source ? source(bytes, sizeof bytes) : system_random(bytes, sizeof bytes);
    if (!good)
        throw nelvo::Exception(nelvo::SystemErrorInfo(0, "CreateGuid: the random source failed"));
    GUID guid;
    std::memcpy(&guid, bytes, sizeof guid);
    return guid;
}

} // namespace platform
