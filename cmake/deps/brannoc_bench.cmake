# Peers of our own code, for the benchmarks only: the XML parser's benchmark
# compares it with pugixml and expat; the memory image's blitters and the
# rasteriser with pixman, the rasteriser also with SDL2's software renderer
# (SDL2 comes with the platform layer, which the benchmark program links); the
# object streams with cereal's binary archives; the hash ranger with
# Boost.Geometry's R-tree (headers only); the GIF decoder with giflib.
find_package(pugixml REQUIRED)
find_package(EXPAT REQUIRED)
brannoc_pkg(PIXMAN pixman-1)
find_package(cereal REQUIRED)
find_package(Boost REQUIRED)
target_link_libraries(brannoc_bench PRIVATE pugixml::pugixml EXPAT::EXPAT PkgConfig::PIXMAN cereal::cereal Boost::headers)
find_package(GIF REQUIRED)
target_link_libraries(brannoc_bench PRIVATE GIF::GIF)
# The GIF benchmark serves its files through the tests' memory file layer.
target_include_directories(brannoc_bench PRIVATE "${PROJECT_SOURCE_DIR}/tests")
