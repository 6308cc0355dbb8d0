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
#include <set>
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

    // Around the level editor. release_images lets go of every picture the
    // cache holds; a released name is loaded again when it is next asked
    // for. restore_images loads every name the cache knows afresh, so that
    // the editor sees the pictures as they are on disk now.
    void release_images();
    void restore_images();

private:
    // Pictures by name; the names released wait to be loaded again.
    struct Shelf {
        std::map<std::string, ImagePtr> images;
        std::set<std::string> released;
    };
    template <class Load>
    static ImagePtr cached(Shelf& shelf, const std::string& name, Load load);
    ImagePtr load_image(const std::string& name);
    ImagePtr load_obj_image(const std::string& name);
    ImagePtr load_shadow_image(const std::string& name);

    Shelf m_images;
    ObjsDataReader* m_reader = nullptr;
    Shelf m_obj_images;
    Shelf m_shadow_images;
    std::shared_ptr<ImageFileLoader> m_loader;
};

} // namespace nelvo::brannoc::core
