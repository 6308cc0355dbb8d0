# zlib: the stream layer's compression error texts (nelvo::io::ZipError).
find_package(ZLIB REQUIRED)
target_link_libraries(nelvo PUBLIC ZLIB::ZLIB)
