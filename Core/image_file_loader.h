#pragma once
// Where the object pictures come from. The descriptions reader and the image
// caches load every picture file through one loader, given to them when they
// are made or later through a setter. The game's loader is the skin's (the
// view wires it in); tests serve pictures made in memory.
//
//     class SkinLoader : public ImageFileLoader {
//         std::shared_ptr<Vivra::Image> image_file(const std::string& name, bool no_cache) override;
//     };
//     ObjsDataReader reader(std::make_shared<SkinLoader>());
#include <memory>
#include <mutex>
#include <string>

namespace Vivra {
class Image;
}

namespace nelvo::brannoc::core {

class ImageFileLoader {
public:
    virtual ~ImageFileLoader() = default;

    // The picture of that file, or an empty pointer (never an exception)
    // when it cannot be loaded. Unless no_cache is set the loader keeps the
    // picture and answers the same one next time.
    //
    // The level-loading worker calls this while the main thread may too: a
    // loader guards its cache with image_cache_mutex(), held only around
    // look-ups and inserts, never while a file is decoded.
    virtual std::shared_ptr<Vivra::Image> image_file(const std::string& name, bool no_cache) = 0;
};

// The one lock of the picture caches that two threads share: the loader's
// cache and the reader's generated contours.
std::mutex& image_cache_mutex();

// Whether name may be joined below a data folder: not absolute ("/" or "\"
// first) and without a ".." component. A name that is not
// gets a warning that names it and loads nothing.
bool is_contained_image_name(const std::string& name);

} // namespace nelvo::brannoc::core
