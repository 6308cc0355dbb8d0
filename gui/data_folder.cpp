/*
 * Brings folder texts to one lower-case form that ends in a slash, and serves the data folder,
 * publisher folder and language as strings shared by the whole process. Content names are simply
 * appended to the data folder, so set_data_folder has to run before data_path gives a useful path.
 * The other two strings are read from small XML files at first use.
 */
#include "gui/data_folder.h"

#include "nelvo/brisko/xml_path_map.h"
#include "nelvo/log.h"
#include "nelvo/path.h"

#include <string_view>

namespace nelvo::brannoc {

namespace {

std::string g_data_folder;
std::string g_publisher_folder;
std::string g_language_id;

void lower_ascii(std::string& text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
}

// Resolves "segment/.." pairs from the left in a text that ends with '/'.
void resolve_parents(std::string& text)
{
    // Taken once, before any erasing: a text that begins with "./.." has no pair folded anywhere.
    // "../a" behind the current folder "." thus stays "./../a/".
    const bool dot_start = text.compare(0, 4, "./..") == 0;
    std::size_t pos = 0;
    while ((pos = text.find("/..", pos)) != std::string::npos) {
        const std::size_t after = pos + 3;
        // With no earlier slash rfind gives npos, and adding 1 wraps it to 0, the start of the
        // text.
        const std::size_t begin = pos == 0 ? 0 : text.rfind('/', pos - 1) + 1;
        const std::string_view segment = std::string_view(text).substr(begin, pos - begin);
        // Kept are a leading "/..", which has no parent, a ".." after another "..", and names such
        // as "/..x" that merely begin with two dots.
        const bool keep = pos == 0 || dot_start || segment == ".." ||
                          (after < text.size() && text[after] != '/');
        if (keep) {
            pos = after;
            continue;
        }
        // In "a/b/../c/" pos is 3, begin 2 and after 6, so five characters go and "a/c/" remains.
        text.erase(begin, after + 1 - begin);
        // Steps back to the slash before the erased segment, so that a following ".." meets the
        // segment before it: "a/b/../../c/" becomes "a/../c/", then "c/".
        pos = begin > 0 ? begin - 1 : 0;
    }
}

} // namespace

void normalize_folder(std::string& folder, std::string_view current_folder)
{
    if (folder.empty())
        return;
    if (folder[0] == '.')
        folder = std::string(current_folder) + "/" + folder;
    lower_ascii(folder);
    for (char& c : folder)
        if (c == '\\')
            c = '/';
    // resolve_parents needs this slash in place, as it erases one character beyond each "..".
    if (folder.back() != '/')
        folder += '/';
    std::string root;
    // The drive is set aside so that "c:" can't be taken for a segment and cancelled: "c:/../x"
    // ends as "c:/../x/".
    if (folder.size() >= 3 && folder[0] != '/' && folder[1] == ':') {
        root = folder.substr(0, 2);
        folder.erase(0, 2);
    }
    resolve_parents(folder);
    folder = root + folder;
    if (folder.empty())
        folder = ".";
}

void normalize_folder(std::string& folder)
{
    PathBuf current;
    nelvo::current_dir(current);
    normalize_folder(folder, current.view());
}

const std::string& data_folder() { return g_data_folder; }

void set_data_folder(const std::string& folder)
{
    g_data_folder = folder;
    normalize_folder(g_data_folder);
}

std::string data_path(const std::string& name) { return g_data_folder + name; }

std::string read_name_file(const std::string& file, const std::string& key)
{
    brisko::XmlPathMap map;
    if (!map.load(resolve_path(file)) || !map.has(key))
        return std::string();
    std::string value = map.get(key);
    if (is_path_component(value))
        return value;
    nelvo::log_warning << "'" << file << "': " << key << " \"" << value
                       << "\" is not a plain folder name; the empty name is used" << std::endl;
    return std::string();
}

const std::string& publisher_folder()
{
    // Empty doubles as "not read yet", so a failed read opens the file again at the next call.
    if (g_publisher_folder.empty())
        g_publisher_folder = read_name_file("Data/publisher.xml", "path/@folder");
    return g_publisher_folder;
}

const std::string& language_id()
{
    if (g_language_id.empty())
        g_language_id = read_name_file("Data/language_id.xml", "language/@lang");
    return g_language_id;
}

void reset_name_files_for_testing()
{
    g_publisher_folder.clear();
    g_language_id.clear();
}

} // namespace nelvo::brannoc
