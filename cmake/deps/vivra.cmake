# libpng and libjpeg for the image files the engine reads and writes
# (content, screenshots).
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
target_link_libraries(vivra PUBLIC PNG::PNG JPEG::JPEG)

# The product version compiled into the engine (executables carry no version
# resources here).
configure_file("${PROJECT_SOURCE_DIR}/cmake/product_version.h.in"
               "${PROJECT_BINARY_DIR}/generated/brannoc_version.h" @ONLY)
target_include_directories(vivra PUBLIC "${PROJECT_BINARY_DIR}/generated")
