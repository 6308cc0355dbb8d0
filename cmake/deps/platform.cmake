# SDL2 for the window, message boxes and clipboard; the platform layer is the
# only code that includes it.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
target_link_libraries(platform PUBLIC PkgConfig::SDL2)
# OpenJPEG behind the stand-in of the JPEG-2000 codec library.
pkg_check_modules(OPENJP2 REQUIRED IMPORTED_TARGET libopenjp2)
target_link_libraries(platform PRIVATE PkgConfig::OPENJP2)
