// The XML parser against the plain reading of its rules over arbitrary bytes:
// read as they come, and behind each of the three byte-order marks, every
// record, answer, flag, error text and line number must be the same.
#include "engine/xml/xml_differential.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const char* mark : {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"}) {
        const std::string difference = xml_test::FirstDifference(mark + bytes);
        if (!difference.empty()) {
            std::fprintf(stderr, "%s\n", difference.c_str());
            std::abort();
        }
    }
    return 0;
}
