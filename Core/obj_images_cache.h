#pragma once
// A small cache of pictures by file name, so that each owner loads a picture
// once: plain pictures through the image loader, object and shadow pictures
// through the descriptions reader. The scene view keeps one for its object
// renderers and the editor; other owners keep their own for plain pictures.
// A failed load is remembered as an empty picture and not tried again.
//
//     ObjImagesCache cache(loader);
//     cache.set_objs_data(&reader);
//     auto picture = cache.obj_image("cup.png");
//
// Main thread only.
#include "Core/image_file_loader.h"

#include <map>
#include <memory>
#include <string>

namespace nelvo::brannoc::core {

class ObjsDataReader;

class ObjImagesCache {
public:
    using ImagePtr = std::shared_ptr<Vivra::Image>;

    explicit ObjImagesCache(std::shared_ptr<ImageFileLoader> loader = nullptr)
        : m_loader(std::move(loader)) {}

    void set_image_loader(std::shared_ptr<ImageFileLoader> loader) { m_loader = std::move(loader); }
    // Not owned; it must outlive its use here.
    void set_objs_data(ObjsDataReader* reader) { m_reader = reader; }
    ObjsDataReader* objs_data() const { return m_reader; }

    // The loader's picture of that file (not kept in the loader's cache).
    // Without a loader the answer is empty and nothing is remembered.
    ImagePtr image(const std::string& name);
    // The reader's object and shadow pictures. Without a reader the answer
    // is empty and nothing is remembered.
    ImagePtr obj_image(const std::string& name);
    ImagePtr shadow_image(const std::string& name);

private:
    std::map<std::string, ImagePtr> m_images;
    ObjsDataReader* m_reader = nullptr;
    std::map<std::string, ImagePtr> m_obj_images;
    std::map<std::string, ImagePtr> m_shadow_images;
    std::shared_ptr<ImageFileLoader> m_loader;
};

} // namespace nelvo::brannoc::core
