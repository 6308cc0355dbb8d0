# libpng for the image files the engine reads and writes (screenshots).
find_package(PNG REQUIRED)
target_link_libraries(vivra PUBLIC PNG::PNG)
