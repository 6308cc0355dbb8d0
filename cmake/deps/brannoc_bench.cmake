# The XML parser's benchmark compares it with pugixml and expat.
find_package(pugixml REQUIRED)
find_package(EXPAT REQUIRED)
target_link_libraries(brannoc_bench PRIVATE pugixml::pugixml EXPAT::EXPAT)
# The memory image's blitters are measured against pixman.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
target_link_libraries(brannoc_bench PRIVATE PkgConfig::PIXMAN)
# The object-stream benchmark compares the streams with cereal's binary archives.
find_package(cereal REQUIRED)
target_link_libraries(brannoc_bench PRIVATE cereal::cereal)
