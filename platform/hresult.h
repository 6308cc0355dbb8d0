#pragma once
// The result code of the display, 3D device and sound stand-ins: a signed
// 32-bit word whose bit 31 marks a failure, the bits above 15 name the facility
// and the low 16 bits the code.
#include <cstdint>

typedef std::int32_t HRESULT;

// Builds a result code from its three fields.
constexpr HRESULT MakeHResult(unsigned severity, unsigned facility, unsigned code)
{
    return static_cast<HRESULT>(((severity & 1u) << 31) | ((facility & 0x7FFFu) << 16) | (code & 0xFFFFu));
}

constexpr bool Succeeded(HRESULT result) { return result >= 0; }
constexpr bool Failed(HRESULT result) { return result < 0; }
