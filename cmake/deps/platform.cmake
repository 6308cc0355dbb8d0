# SDL2 for the window, message boxes and clipboard; the platform layer is the
# only code that includes it.
brannoc_pkg(SDL2 sdl2)
target_link_libraries(platform PUBLIC PkgConfig::SDL2)
# Xlib for the one thing SDL does not offer: surviving the loss of the X
# server's connection (platform/sdl_video.cpp).
brannoc_pkg(X11 x11)
target_link_libraries(platform PRIVATE PkgConfig::X11)
# FreeType and fontconfig for the system fonts (platform/font_face.*), the only
# code that includes them.
brannoc_pkg(FREETYPE freetype2)
brannoc_pkg(FONTCONFIG fontconfig)
target_link_libraries(platform PRIVATE PkgConfig::FREETYPE PkgConfig::FONTCONFIG)
# OpenJPEG behind the stand-in of the JPEG-2000 codec library.
brannoc_pkg(OPENJP2 libopenjp2)
target_link_libraries(platform PRIVATE PkgConfig::OPENJP2)
# The mixer's decoders: Ogg Vorbis (Tremor), MP3 and tracker modules.
brannoc_pkg(VORBISIDEC vorbisidec)
brannoc_pkg(MPG123 libmpg123)
brannoc_pkg(OPENMPT libopenmpt)
target_link_libraries(platform PUBLIC PkgConfig::VORBISIDEC PkgConfig::MPG123 PkgConfig::OPENMPT)
# OpenSSL for the crash report's upload over TLS (platform/tls_session.*).
find_package(OpenSSL REQUIRED)
target_link_libraries(platform PRIVATE OpenSSL::SSL OpenSSL::Crypto)
