// Text conversions and path helpers on arbitrary bytes: no crash, no
// out-of-bounds access, and the round trips that must hold do hold.
#include "nelvo/codepage.h"
#include "nelvo/folders.h"
#include "nelvo/path.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);

    std::u16string wide = nelvo::from_utf8(bytes);
    // Starts from the decoded text, not from the input, because malformed UTF-8 need not come back
    // byte for byte.
    if (nelvo::from_utf8(nelvo::to_utf8(wide)) != wide)
        std::abort();
    // Input holding a zero byte skips this round trip altogether.
    if (bytes.find('\0') == std::string::npos && nelvo::narrow(nelvo::widen(bytes)) != bytes)
        std::abort();

    char out[64];
    nelvo::wide_to_multibyte(wide.data(), static_cast<int>(wide.size()), out, sizeof out);
    char16_t back[64];
    // The capacity counts char16_t units, so it is 64 here; sizeof back would give 128. Longer
    // inputs press against the end of both buffers.
    nelvo::multibyte_to_wide(bytes.data(), static_cast<int>(bytes.size()), back, 64, nelvo::code_page_utf8);

    // One input supplies both arguments: 5 bytes split into the first 2 and the last 3.
    std::size_t half = bytes.size() / 2;
    nelvo::wildcard_match(std::string_view(bytes).substr(0, half), std::string_view(bytes).substr(half));
    nelvo::split_path(bytes);
    nelvo::normalize_path(bytes);
    nelvo::PathBuf path;
    nelvo::make_path(path, bytes, bytes, bytes);
    std::string lowered = nelvo::to_lower(std::string_view(bytes));
    // Lowering may change bytes but must keep their number.
    if (lowered.size() != bytes.size())
        std::abort();
    return 0;
}
