#pragma once
// Pins the system fonts' lookup to Debian's DejaVu fonts for one scope, so
// that results never depend on the fonts of the machine (fonts-dejavu-core and
// fonts-dejavu-extra, scripts/debian-packages.txt).
#include "platform/font_face.h"

#include <string>

namespace testing_support {

constexpr const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu";

inline std::string DejaVuFile(const char* name)
{
    return std::string(kDejaVuFolder) + "/" + name;
}

class ScopedDejaVuFonts {
public:
    ScopedDejaVuFonts() { platform::FontFace::SetFontFolderForTesting(kDejaVuFolder); }
    ~ScopedDejaVuFonts() { platform::FontFace::SetFontFolderForTesting(""); }
    ScopedDejaVuFonts(const ScopedDejaVuFonts&) = delete;
    ScopedDejaVuFonts& operator=(const ScopedDejaVuFonts&) = delete;
};

} // namespace testing_support
