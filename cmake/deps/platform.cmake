# SDL2 for the window, message boxes and clipboard; the platform layer is the
# only code that includes it.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
target_link_libraries(platform PUBLIC PkgConfig::SDL2)
# FreeType and fontconfig for the system fonts (platform/font_face.*), the only
# code that includes them.
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
target_link_libraries(platform PRIVATE PkgConfig::FREETYPE PkgConfig::FONTCONFIG)
