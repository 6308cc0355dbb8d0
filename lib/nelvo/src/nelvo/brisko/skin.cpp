/*
 * Answers look-ups of layout values, colours, images, fonts and texts for the widgets. load
 * flattens XML files into maps of path keys; the typed getters then go through property_text,
 * which prefers a live property over the file's value and registers what it reads. Images come
 * from files through a locked cache, or by id from the resource manager. There are two shared
 * instances, the main skin with selector 0 and the common one with selector 1. They read the file
 * names when they are created, so the setters have to be called before that.
 */
#include "nelvo/brisko/skin.h"

#include "engine/app/VivraAppBase.h"
#include "engine/images/MemoryImage.h"
#include "engine/xml/xml_parser.h"
#include "nelvo/brisko/int_list.h"
#include "nelvo/brisko/path_manager.h"
#include "nelvo/brisko/property_managers.h"
#include "nelvo/brisko/resource_manager.h"
#include "nelvo/brisko/xml_warning.h"
#include "nelvo/codepage.h"
#include "nelvo/log.h"
#include "nelvo/path.h"
#include "nelvo/report.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace nelvo::brisko {

namespace {

// The settings are function-local, so that a global object of another unit
// may read them before this unit's globals are made.
struct Settings {
    std::string skin_file;
    std::string common_skin_file;
    std::string texts_file;
    std::string resources_file = "properties/resources.xml";
    std::string data_folder = "data/";
};

Settings& settings()
{
    static Settings instance;
    return instance;
}

// An empty loader means that images come from the application.
ImageLoader& image_loader()
{
    static ImageLoader loader;
    return loader;
}

std::shared_ptr<Vivra::Image> load_image(const std::string& file)
{
    if (image_loader())
        return image_loader()(file);
    if (!Vivra::gVivraApp)
        return nullptr;
    return std::shared_ptr<Vivra::Image>(Vivra::gVivraApp->GetImage(file, true));
}

std::unique_ptr<Skin>& main_skin()
{
    static std::unique_ptr<Skin> instance;
    return instance;
}

std::unique_ptr<Skin>& shared_common_skin()
{
    static std::unique_ptr<Skin> instance;
    return instance;
}

// The whole text as a float, in the C locale; false for anything else.
bool parse_skin_float(const std::string& text, float& out)
{
    // from_chars does not accept a leading plus, so one is taken off by hand; a plus alone leaves
    // nothing and fails.
    std::string_view view(text);
    if (!view.empty() && view.front() == '+')
        view.remove_prefix(1);
    if (view.empty())
        return false;
    const char* end = view.data() + view.size();
    auto [ptr, error] = std::from_chars(view.data(), end, out, std::chars_format::general);
    // The end test refuses trailing characters, so "12px" is no number; leading blanks fail as
    // well, because from_chars does not skip them.
    return error == std::errc() && ptr == end;
}

bool is_skin_float(const std::string& text)
{
    float value = 0.0f;
    return parse_skin_float(text, value);
}

// A float within the int range, truncated toward zero.
bool parse_skin_int(const std::string& text, int& out)
{
    float value = 0.0f;
    // Written as a negated "less than" so that NaN is refused too; converting a float outside the
    // int range would be undefined. "7.9" gives 7 and "-7.9" gives -7. Whole numbers above
    // 16777216 may be rounded, as they pass through a float.
    if (!parse_skin_float(text, value) || !(std::fabs(value) < 2147483648.0f))
        return false;
    out = static_cast<int>(value);
    return true;
}

bool is_skin_int(const std::string& text)
{
    int value = 0;
    return parse_skin_int(text, value);
}

bool equals_true(const std::string& text)
{
    static const char word[] = "true";
    if (text.size() != 4)
        return false;
    // Compares ASCII letters in either case without the locale: "TrUe" matches, while " true" has
    // already failed on its length.
    for (std::size_t i = 0; i < 4; ++i)
        if (text[i] != word[i] && text[i] != word[i] - 'a' + 'A')
            return false;
    return true;
}

// Flattens an XML file: attributes under section/element/@name, element text
// under its section.
void flatten(const std::string& file, std::map<std::string, std::u16string>& into)
{
    Vivra::XMLParser parser;
    // A file that does not open adds nothing and raises no error here.
    if (!parser.OpenFile(file))
        return;
    Vivra::XMLItem item;
    while (parser.NextElement(item)) {
        if (item.m_kind == Vivra::XMLItem::KindStart) {
            // The section is the path of the enclosing elements: element "thumb" in section "bar"
            // with attribute "dimensions" is stored as "bar/thumb/@dimensions". A repeated key
            // overwrites the earlier value, also across files loaded into the same map.
            std::string element = narrow(item.m_section);
            if (!element.empty())
                element += '/';
            element += narrow(item.m_value);
            for (const auto& [name, value] : item.m_attributes)
                into[element + "/@" + narrow(name)] = value;
        } else if (item.m_kind == Vivra::XMLItem::KindText) {
            into[narrow(item.m_section)] = item.m_value;
        }
    }
    // Entries read before a parse error stay in the map.
    warn_if_parse_failed(parser);
}

// The key split at its last "@" into the path before "/@" and the attribute.
void split_key(const std::string& key, std::string& path, std::string& attribute)
{
    const std::size_t at = key.rfind('@');
    if (at == std::string::npos)
        throw_runtime_error({nullptr, 0, "nelvo::brisko::Skin::value_exist"},
                            "Invalid path at attempt to check up existence of attribute");
    attribute = key.substr(at + 1);
    // The slash before the "@" is optional: "a/b/@c" and "a/b@c" both give path "a/b" and
    // attribute "c". The test for at > 0 keeps a key that starts with "@" from reading before the
    // string.
    path = key.substr(0, at > 0 && key[at - 1] == '/' ? at - 1 : at);
}

std::vector<std::int32_t> int_list(const std::string& text)
{
    std::vector<std::int32_t> list;
    parse_int_list(list, text);
    return list;
}

} // namespace

void report_cast_error(const std::string& path, const std::string& attribute)
{
    const std::string message =
        "Attempt to read incorrect value of parameter '" + attribute + "' on a path '" + path + "'";
    throw_runtime_error({nullptr, 0, "nelvo::brisko::report_cast_error"}, message.c_str());
}

void set_skin_file(const char* file)
{
    // Null counts as empty, and load skips an empty file name.
    settings().skin_file = file ? file : "";
}

void set_common_skin_file(const char* file)
{
    settings().common_skin_file = file ? file : "";
}

void set_skin_texts_file(const char* file)
{
    settings().texts_file = file ? file : "";
}

void set_resources_file(const std::string& file)
{
    settings().resources_file = file;
}

void set_data_folder(const std::string& folder)
{
    settings().data_folder = folder;
}

const std::string& skin_file()
{
    return settings().skin_file;
}

const std::string& common_skin_file()
{
    return settings().common_skin_file;
}

const std::string& skin_texts_file()
{
    return settings().texts_file;
}

const std::string& resources_file()
{
    return settings().resources_file;
}

const std::string& data_folder()
{
    return settings().data_folder;
}

void set_image_loader_for_testing(ImageLoader loader)
{
    image_loader() = std::move(loader);
}

Skin::Skin(std::uint8_t selector, ResourceManager* resources)
    : m_selector(selector), m_resources(resources), m_folder(skin_folder())
{
}

// Adds to what is already there and does not clear the maps first, so a later file overrides equal
// keys of an earlier one.
void Skin::load(const std::string& file, const std::string& texts_file)
{
    if (!file.empty())
        flatten(file, m_values);
    if (!texts_file.empty())
        flatten(texts_file, m_texts);
}

// A live property is returned as it stands, without the usable check, so the getter may still
// throw on it. A missing attribute reads as empty text, and without a check that empty text is
// registered too; ask value_exist before reading when absence matters.
std::string Skin::property_text(const std::string& path, const std::string& attribute,
                                bool (*usable)(const std::string&)) const
{
    BriskoPropertyHolder holder(path, m_selector);
    if (properties::Properties* set = holder.set())
        if (const properties::Property* live = set->find(attribute))
            return live->value();
    std::string text = raw_value(path, attribute);
    // Registered so that the layout editor can show and change it; a text
    // the getter throws on is not, or the saved layout would keep it.
    if (!usable || usable(text))
        holder.property(attribute, text);
    return text;
}

bool Skin::value_exist(const std::string& key) const
{
    std::string path;
    std::string attribute;
    split_key(key, path, attribute);
    // Looked up without making a set, so that asking leaves no empty sets.
    if (properties::PropertyManager* manager = select_property_manager(path, m_selector))
        if (properties::Properties* set = manager->find_properties(path))
            if (set->find(attribute))
                return true;
    if (m_values.count(path + "/@" + attribute) == 0)
        return false;
    // Called for its side effect: the value found in the file becomes a live property. The text
    // itself is not needed.
    property_text(path, attribute);
    return true;
}

bool Skin::value_exist(const std::string& path, const std::string& attribute) const
{
    return value_exist(path + "/@" + attribute);
}

bool Skin::bool_value(const std::string& path, const std::string& attribute) const
{
    // Anything but "true" is false, a missing attribute included.
    return equals_true(property_text(path, attribute));
}

std::string Skin::string_value(const std::string& path, const std::string& attribute) const
{
    return property_text(path, attribute);
}

float Skin::float_value(const std::string& path, const std::string& attribute) const
{
    float value = 0.0f;
    // A missing attribute is empty text, which does not parse, so it ends in the cast error and
    // not in zero.
    if (!parse_skin_float(property_text(path, attribute, &is_skin_float), value))
        report_cast_error(path, attribute);
    return value;
}

int Skin::int_value(const std::string& path, const std::string& attribute) const
{
    // Beyond the int range (or not a number) the value cannot be an int.
    int value = 0;
    if (!parse_skin_int(property_text(path, attribute, &is_skin_int), value))
        report_cast_error(path, attribute);
    return value;
}

math::Point2<int> Skin::position(const std::string& path) const
{
    return parse_point(property_text(path, "position"));
}

math::Point2<int> Skin::offset(const std::string& path) const
{
    return parse_point(property_text(path, "offset"));
}

math::Dimensions2<int> Skin::dimensions(const std::string& path) const
{
    const math::Point2<int> size = parse_point(property_text(path, "dimensions"));
    return math::Dimensions2<int>(size.x, size.y);
}

Vivra::Color Skin::color(const std::string& path) const
{
    const std::vector<std::int32_t> list = int_list(property_text(path, "color"));
    // Fewer than three numbers give opaque black. A fourth number is the alpha; without it the
    // colour is opaque, so 255, 128, 0 becomes (255, 128, 0, 255).
    if (list.size() < 3)
        return Vivra::Color(0, 0, 0, 255);
    return Vivra::Color(list[0], list[1], list[2], list.size() > 3 ? list[3] : 255);
}

std::string Skin::image_path(const std::string& path, std::string* raw) const
{
    // The raw text is handed out before the containment test, so a caller can tell a refused name
    // from an accepted one.
    const std::string text = property_text(path, "path");
    if (raw)
        *raw = text;
    // Names from skin files never leave the data folder.
    if (!is_contained_name(text)) {
        log_warning << "Image '" << text << "' of '" << path
                    << "' is not loaded: it names a place outside the data folder" << std::endl;
        // For a refused name the answer is the bare folder, not an empty string, so the result
        // alone does not show the refusal.
        return data_folder();
    }
    // No separator is added, so the data folder has to end with a slash, as the default "data/"
    // does.
    return data_folder() + text;
}

std::shared_ptr<Vivra::Image> Skin::image_at(const std::string& path, std::string* raw, bool no_cache)
{
    std::string text;
    const std::string file = image_path(path, &text);
    if (raw)
        *raw = text;
    // Repeats the test on the raw text, since image_path answers a refused name with the folder,
    // which must not go on to the loader.
    if (!is_contained_name(text))
        return nullptr;
    return image_file(file, no_cache);
}

// The cache key is the name as asked for, not the resolved variant. no_cache only keeps a new
// image from being stored; one already cached is still returned.
std::shared_ptr<Vivra::Image> Skin::image_file(const std::string& file, bool no_cache)
{
    {
        std::lock_guard<std::mutex> lock(m_image_mutex);
        auto found = m_images.find(file);
        if (found != m_images.end())
            return found->second;
    }
    const std::string resolved = PathManager::resolve_data_path(file);
    // Loaded outside the lock, so a slow file does not block other threads. Two threads may then
    // load the same file at once; emplace keeps the first entry, and the second caller gets its
    // own copy.
    std::shared_ptr<Vivra::Image> image = load_image(resolved);
    // When the skin folder's variant does not load, the plain file is tried.
    if (!image && resolved != file)
        image = load_image(file);
    if (!no_cache) {
        std::lock_guard<std::mutex> lock(m_image_mutex);
        // A failed load is stored as null as well, so the file is not tried again until the cache
        // is cleared.
        m_images.emplace(file, image);
    }
    return image;
}

void Skin::clear_image_cache()
{
    std::lock_guard<std::mutex> lock(m_image_mutex);
    // Images still held by a shared pointer elsewhere live on; the cache gives up just its own
    // references.
    m_images.clear();
}

// For images the caller cannot do without: it throws where find_image answers null.
Vivra::MemoryImage* Skin::image(const std::string& id) const
{
    Vivra::MemoryImage* found = find_image(id);
    if (!found) {
        const std::string message = "Image resource not found: " + id;
        throw_runtime_error({nullptr, 0, "nelvo::brisko::Skin::image"}, message.c_str());
    }
    return found;
}

Vivra::Font* Skin::font(const std::string& id) const
{
    Vivra::Font* found = find_font(id);
    if (!found) {
        const std::string message = "Font resource not found: " + id;
        throw_runtime_error({nullptr, 0, "nelvo::brisko::Skin::font"}, message.c_str());
    }
    return found;
}

Vivra::MemoryImage* Skin::find_image(const std::string& id) const
{
    return m_resources ? m_resources->LookupImage(id).Get() : nullptr;
}

Vivra::Font* Skin::find_font(const std::string& id) const
{
    return m_resources ? m_resources->LookupFont(id) : nullptr;
}

Vivra::Font* Skin::font_at(const std::string& path) const
{
    // No id means no font and gives null, but an id that names no font throws.
    const std::string id = property_text(path, "id");
    return id.empty() ? nullptr : font(id);
}

// Has three outcomes: false without a resource manager, true when the group is loaded now or was
// before, and an exception with the manager's error text when loading fails.
bool Skin::load_resources(const std::string& group)
{
    if (!m_resources)
        return false;
    if (m_resources->IsGroupLoaded(group))
        return true;
    if (!m_resources->LoadGroup(group)) {
        const std::string message = m_resources->GetErrorText();
        log_error << message << std::endl;
        throw_runtime_error({nullptr, 0, "nelvo::brisko::Skin::load_resources"}, message.c_str());
    }
    return true;
}

std::string Skin::raw_value(const std::string& path, const std::string& attribute) const
{
    auto found = m_values.find(path + "/@" + attribute);
    return found == m_values.end() ? std::string() : narrow(found->second);
}

std::u16string Skin::text(const std::string& key) const
{
    auto found = m_texts.find(key);
    // An unknown key is answered with the key itself, so a missing text shows up on the screen by
    // its name.
    return found == m_texts.end() ? widen(key) : found->second;
}

std::u16string Skin::format_text(const std::string& key,
                                 const std::map<std::u16string, std::u16string>& arguments) const
{
    std::u16string result = text(key);
    // Placeholders are replaced one after the other in the map's sorted order, so a value put in
    // early is itself searched for later placeholders. "%1 of %2" with 3 and 10 becomes "3 of %2",
    // then "3 of 10".
    for (const auto& [placeholder, value] : arguments) {
        // An empty placeholder would match at every position, and with an
        // empty value the search would never move on.
        if (placeholder.empty())
            continue;
        std::size_t at = 0;
        while ((at = result.find(placeholder, at)) != std::u16string::npos) {
            result.replace(at, placeholder.size(), value);
            // Goes on behind the inserted value; otherwise a value that contains its own
            // placeholder would be replaced without end.
            at += value.size();
        }
    }
    return result;
}

void Skin::set_value(const std::string& key, std::u16string value)
{
    // The key has the stored form, path + "/@" + attribute. A live property of that name still
    // wins over the new value in the getters.
    m_values[key] = std::move(value);
}

void Skin::set_text(const std::string& key, std::u16string text)
{
    m_texts[key] = std::move(text);
}

// Null before create_skin and after destroy_skin.
Skin* skin()
{
    return main_skin().get();
}

Skin* common_skin()
{
    return shared_common_skin().get();
}

Skin& create_skin(ResourceManager* resources)
{
    // The old skin is destroyed before the new one is built, so two do not exist side by side.
    // Pointers and references to the old one become invalid here.
    main_skin().reset();
    main_skin() = std::make_unique<Skin>(0, resources);
    if (resources) {
        // Either list may be missing: the answers are not errors for the skin.
        const std::string& list = resources_file();
        const std::size_t slash = list.find_last_of('/');
        const std::size_t dot = list.rfind('.');
        // A dot counts as an extension only behind the last slash. With skin folder "blue",
        // "properties/resources.xml" gives "properties/resources_blue.xml", and "a.b/list" gives
        // "a.b/list_blue".
        const bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
        const std::string variant = has_extension
                                        ? list.substr(0, dot) + "_" + skin_folder() + list.substr(dot)
                                        : list + "_" + skin_folder();
        resources->ParseResourcesFile(list);
        resources->ParseResourcesFile(variant);
    }
    main_skin()->load(skin_file(), skin_texts_file());
    return *main_skin();
}

Skin& create_common_skin(ResourceManager* resources)
{
    shared_common_skin().reset();
    shared_common_skin() = std::make_unique<Skin>(1, resources);
    // No texts are loaded for the common skin, so its text look-ups answer with the key unless
    // set_text has supplied one.
    shared_common_skin()->load(common_skin_file(), std::string());
    return *shared_common_skin();
}

void destroy_skin()
{
    main_skin().reset();
}

void destroy_common_skin()
{
    shared_common_skin().reset();
}

} // namespace nelvo::brisko
