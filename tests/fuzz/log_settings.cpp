// The log settings reader on arbitrary bytes: no crash, no out-of-bounds
// access; "+=" and "-=" stop it with the library's exception only.
#include "nelvo/exception.h"
#include "nelvo/log_settings.h"

#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        nelvo::parse_log_settings(in);
    } catch (const nelvo::Exception&) {
    }
    nelvo::log_settings_value(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
