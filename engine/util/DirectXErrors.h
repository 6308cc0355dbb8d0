#pragma once
// Symbolic names of the display, 3D device and sound result codes, for error
// texts.
#include "platform/hresult.h"

#include <cstddef>
#include <string>

namespace Vivra {

// The name of a known result code, else its value as lower-case hexadecimal
// without a prefix ("%x").
std::string GetDirectXErrorString(HRESULT result);

struct DirectXErrorName {
    HRESULT code;
    const char* name;
};

// Every known name with its code; each code appears once.
extern const DirectXErrorName kDirectXErrorNames[];
extern const std::size_t kDirectXErrorNameCount;

} // namespace Vivra
