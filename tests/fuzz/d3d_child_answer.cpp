// The 3D test child's answer, as the game reads it from the child's pipe, on
// arbitrary bytes. An answer is taken only whole and in its one form, so an
// accepted one is written back byte for byte the same.
#include "engine/display/D3DTestChild.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Vivra::D3DChildVerdict verdict;
    std::string why;
    if (Vivra::D3DTestChild::Decode(bytes, &verdict, &why)) {
        if (Vivra::D3DTestChild::Encode(verdict) != bytes)
            std::abort();
    } else if (why.empty()) {
        std::abort();
    }
    return 0;
}
