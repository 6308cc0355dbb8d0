#pragma once
// The wide formatter of FormatTextW and OutputDebugTextW over a va_list (the
// conversions are described beside FormatTextW in TextUtil.h).
#include <cstdarg>
#include <string>

namespace Vivra {

std::u16string FormatWide(const char16_t* format, va_list args);

} // namespace Vivra
