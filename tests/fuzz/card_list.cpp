// The 3D test's card lists ("vhw.dat", "vhwb.dat" beside the program) on
// arbitrary bytes: lines of any length, bytes of any value. The first byte
// gives the length of the card's description that follows it (at most 63),
// the rest is the list, written to disk as the test reads it. No line piece
// is read past its end, and a card without a description is never listed.
#include "engine/display/D3DTester.h"
#include "fuzz_files.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const std::string& folder = fuzz_files::private_folder("card-list-fuzz");
    const std::size_t length = std::min<std::size_t>(data[0] % 64, size - 1);
    const std::string description(reinterpret_cast<const char*>(data + 1), length);
    const std::string path = folder + "/vhw.dat";
    fuzz_files::write_file(path, data + 1 + length, size - 1 - length);
    std::FILE* list = std::fopen(path.c_str(), "rb");
    if (!list)
        std::abort();
    const bool listed = Vivra::D3DTester::IsListed(list, description);
    std::fclose(list);
    if (listed && description.empty())
        std::abort();
    return 0;
}
