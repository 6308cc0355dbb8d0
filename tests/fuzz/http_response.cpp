// The crash report upload's response reader, fed by a fake socket that hands
// the input over in pieces of sizes the input's first bytes choose, and the
// module lookup reading a second copy as a mappings text. No crash, no
// out-of-bounds access, and the body never passes its cap.
#include "engine/crash/HttpResponseReader.h"
#include "platform/process_maps.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    uint32_t state = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8;
    const char* bytes = reinterpret_cast<const char*>(data + 2);
    size_t length = size - 2;

    const size_t cap = 4096;
    Vivra::HttpResponseReader reader(cap, 1024);
    size_t at = 0;
    while (at < length && !reader.Done()) {
        // A small generator for the piece sizes, as recv would split them.
        state = state * 1103515245u + 12345u;
        size_t piece = 1 + (state >> 16) % 300;
        if (piece > length - at)
            piece = length - at;
        reader.Feed(bytes + at, piece);
        at += piece;
    }
    reader.Closed();
    if (reader.Body().size() > cap)
        std::abort();
    if (reader.Status() == Vivra::HttpResponseReader::kInProgress)
        std::abort();

    platform::ModuleLocation where;
    platform::FindModuleInMaps(bytes, length, state, where);
    if (where.path[sizeof where.path - 1] != '\0')
        std::abort();
    return 0;
}
