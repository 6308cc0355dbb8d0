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
# OpenJPEG behind the stand-in of the JPEG-2000 codec library.
pkg_check_modules(OPENJP2 REQUIRED IMPORTED_TARGET libopenjp2)
target_link_libraries(platform PRIVATE PkgConfig::OPENJP2)
# The mixer's decoders: Ogg Vorbis (Tremor), MP3 and tracker modules.
pkg_check_modules(VORBISIDEC REQUIRED IMPORTED_TARGET vorbisidec)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(OPENMPT REQUIRED IMPORTED_TARGET libopenmpt)
target_link_libraries(platform PUBLIC PkgConfig::VORBISIDEC PkgConfig::MPG123 PkgConfig::OPENMPT)
# OpenSSL for the crash report's upload over TLS (platform/tls_session.*).
find_package(OpenSSL REQUIRED)
target_link_libraries(platform PRIVATE OpenSSL::SSL OpenSSL::Crypto)
