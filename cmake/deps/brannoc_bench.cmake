# The XML parser's benchmark compares it with pugixml and expat.
find_package(pugixml REQUIRED)
find_package(EXPAT REQUIRED)
target_link_libraries(brannoc_bench PRIVATE pugixml::pugixml EXPAT::EXPAT)
