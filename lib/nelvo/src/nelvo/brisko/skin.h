#pragma once
// The skin: the toolkit's layout and text database, and the module settings
// the game sets before it creates the skins. Code asks it for typed values by
// a slash-separated skin path and an attribute name, and for visible texts by
// key.
//
//     nelvo::brisko::set_skin_file("data/skin.xml");
//     nelvo::brisko::set_skin_texts_file("data/en.xml");
//     nelvo::brisko::Skin& skin = nelvo::brisko::create_skin();
//     nelvo::math::Point2<int> at = skin.position("menu/main/play");
//
// Keys keep the file's root element: <menu><main><play position="10,20"/>
// gives "menu/main/play/@position", and element text is stored under its
// element's path ("menu/window_name").
//
// Every typed read is also a layout property (the language manager for the
// main skin, the common manager for the common skin): a property that exists
// wins over the file, so values changed in the layout editor and saved to a
// property file override the skin on every later read.
#include "nelvo/math/point2.h"

#include "engine/images/Color.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Vivra {
class Font;
class Image;
class MemoryImage;
} // namespace Vivra

namespace nelvo::brisko {

class ResourceManager;

// Module settings (the skin folder is the path manager's). The first three
// setters take C strings (null sets empty).
void set_skin_file(const char* file);
void set_common_skin_file(const char* file);
void set_skin_texts_file(const char* file);
void set_resources_file(const std::string& file);
const std::string& skin_file();
const std::string& common_skin_file();
// The skin's texts file: an XML file of the visible texts, read by the main
// skin and by the quest texts. Empty until set.
const std::string& skin_texts_file();
// "properties/resources.xml" until set.
const std::string& resources_file();
// Prefix of the image files named in skins; "data/" until set.
void set_data_folder(const std::string& folder);
const std::string& data_folder();

// Loads one image file (already resolved); null when it cannot. The
// application's image loading unless a test installs its own (an empty
// function goes back to it).
using ImageLoader = std::function<std::shared_ptr<Vivra::Image>(const std::string& file)>;
void set_image_loader_for_testing(ImageLoader loader);

class Skin {
public:
    // selector 0: the main skin (language properties); 1: the common skin.
    // resources (may be null) hands out the images and fonts by id.
    explicit Skin(std::uint8_t selector = 0, ResourceManager* resources = nullptr);
    Skin(const Skin&) = delete;
    Skin& operator=(const Skin&) = delete;

    std::uint8_t selector() const { return m_selector; }
    // The skin folder (variant) the skin was made with.
    const std::string& folder() const { return m_folder; }

    // Reads file into the values and texts_file into the texts; an empty name
    // is skipped. A missing or broken file leaves the map as far as it was
    // read (a break is logged as a warning).
    void load(const std::string& file, const std::string& texts_file);

    // key is path + "/@" + attribute. True when the property exists; else,
    // when the skin file has the value, it is registered as the property and
    // the answer is true. A key without "@" throws "Invalid path at attempt
    // to check up existence of attribute".
    bool value_exist(const std::string& key) const;
    bool value_exist(const std::string& path, const std::string& attribute) const;

    // Typed getters: the live property when there is one, else the skin
    // file's text, registered as the property's default.
    // True only for "true" in any letter case.
    bool bool_value(const std::string& path, const std::string& attribute) const;
    std::string string_value(const std::string& path, const std::string& attribute) const;
    // A text that is no number (or a missing one) throws "Attempt to read
    // incorrect value of parameter '<attribute>' on a path '<path>'" and
    // registers nothing.
    float float_value(const std::string& path, const std::string& attribute) const;
    // float_value truncated toward zero.
    int int_value(const std::string& path, const std::string& attribute) const;
    // Exactly two integers ("12,34", "12;34", "5; 6"), else (0, 0).
    math::Point2<int> position(const std::string& path) const;
    math::Point2<int> offset(const std::string& path) const;
    math::Dimensions2<int> dimensions(const std::string& path) const;
    // r, g, b (alpha 255) or r, g, b, a; more are ignored, fewer give
    // (0, 0, 0, 255).
    Vivra::Color color(const std::string& path) const;

    // The data folder + the "path" attribute; raw receives the attribute.
    // A text that is absolute or climbs with ".." is refused with a warning
    // (the data folder alone; an empty image).
    std::string image_path(const std::string& path, std::string* raw = nullptr) const;
    std::shared_ptr<Vivra::Image> image_at(const std::string& path, std::string* raw = nullptr,
                                           bool no_cache = false);
    // The image of file: cached unless no_cache (an empty result too); else
    // the skin folder's variant of the file (when it loads), else the file.
    // Never throws: a file that cannot be loaded gives an empty pointer.
    std::shared_ptr<Vivra::Image> image_file(const std::string& file, bool no_cache);
    void clear_image_cache();

    // Resources by id. image and font throw "Image resource not found: <id>"
    // and "Font resource not found: <id>"; the find forms answer null.
    Vivra::MemoryImage* image(const std::string& id) const;
    Vivra::Font* font(const std::string& id) const;
    Vivra::MemoryImage* find_image(const std::string& id) const;
    Vivra::Font* find_font(const std::string& id) const;
    // The font whose id is the "id" attribute at path; null for an empty id.
    Vivra::Font* font_at(const std::string& path) const;
    // Loads the group unless it is loaded; a failure is logged and thrown
    // with the resource manager's error text.
    bool load_resources(const std::string& group);

    // The value's text narrowed to the system code page; empty when missing.
    // No property is involved.
    std::string raw_value(const std::string& path, const std::string& attribute) const;

    // The text stored under key; the key itself (widened) when there is none,
    // so a missing translation shows as its key.
    std::u16string text(const std::string& key) const;
    // text(key) with every occurrence of each placeholder (in the map's key
    // order) replaced by its value; inserted values are not searched again,
    // and an empty placeholder is skipped.
    std::u16string format_text(const std::string& key, const std::map<std::u16string, std::u16string>& arguments) const;

    // Stores a value (key: path + "/@" + attribute) or a text; a later entry
    // with the same key replaces the earlier one.
    void set_value(const std::string& key, std::u16string value);
    void set_text(const std::string& key, std::u16string text);

private:
    // The live property's text, else the skin file's, registered as the
    // property when usable (if given) accepts it.
    std::string property_text(const std::string& path, const std::string& attribute,
                              bool (*usable)(const std::string&) = nullptr) const;

    std::uint8_t m_selector;
    ResourceManager* m_resources;
    std::map<std::string, std::u16string> m_values;
    std::map<std::string, std::u16string> m_texts;
    std::string m_folder;
    // The level loader's worker reads images too; held only around look-ups
    // and inserts, never while a file is decoded.
    std::mutex m_image_mutex;
    std::map<std::string, std::shared_ptr<Vivra::Image>> m_images;
};

// Throws "Attempt to read incorrect value of parameter '<attribute>' on a
// path '<path>'" as a runtime error.
[[noreturn]] void report_cast_error(const std::string& path, const std::string& attribute);

// The main skin and the common skin; null before one is made.
Skin* skin();
Skin* common_skin();
// A new main skin from the settings, in place of the previous one: the
// resources file and its skin-folder variant (resources_F.xml) are read into
// resources (a missing variant is no error), then the skin and texts files.
Skin& create_skin(ResourceManager* resources = nullptr);
// A new common skin from the common skin file (no texts), selector 1.
Skin& create_common_skin(ResourceManager* resources = nullptr);
void destroy_skin();
void destroy_common_skin();

} // namespace nelvo::brisko
