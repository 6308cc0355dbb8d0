// Reading and writing the layout property file.
#include "nelvo/brisko/property_file.h"

#include "nelvo/brisko/damaged_copy.h"
#include "nelvo/brisko/path_manager.h"
#include "nelvo/brisko/xml_node.h"
#include "nelvo/codepage.h"
#include "nelvo/file_replacement.h"
#include "nelvo/folders.h"
#include "nelvo/log.h"
#include "nelvo/path.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace nelvo::brisko {

namespace {

Logger properties_log("BriskoWrapper.Properties", level_warning);

bool fail_before_rename = false;

const char* const line_end = "\r\n";

// ---------------------------------------------------------------- reading

// The longest set name read: its elements' names joined by '/'. The layout
// nests a few levels of short names; without a bound a damaged file nesting
// element in element would have every level's name, and the call reading it,
// grow with the depth, the whole costing the square of the file's size.
constexpr std::size_t max_set_name = 1024;

// An element whose name would pass max_set_name is left out with everything
// in it, and cut is set.
void read_element(properties::PropertyManager* manager, const xml::Node& node, const std::string& prefix,
                  std::map<std::string, int>& counters,
                  std::vector<std::shared_ptr<properties::Properties>>& out, bool& cut)
{
    if (prefix.size() + 1 + node.m_name.size() > max_set_name) {
        cut = true;
        return;
    }
    std::string full = prefix.empty() ? node.m_name : prefix + "/" + node.m_name;
    if (!full.empty() && full.back() == '.')
        full += std::to_string(++counters[full]);
    if (!node.m_attributes.empty()) {
        auto set = std::make_shared<properties::Properties>(manager, full);
        for (const auto& attribute : node.m_attributes)  // byte-wise order of names
            set->add(std::make_shared<properties::Property>(manager, attribute.first,
                                                            narrow(xml::Node::attr_value(attribute))));
        out.push_back(std::move(set));
    }
    for (const xml::NodePtr& child : node.m_children)
        read_element(manager, *child, full, counters, out, cut);
}

// ---------------------------------------------------------------- writing

// Sibling order: byte-wise, except that names which differ only in the number
// after their first "." go by that number (item.2 before item.10).
struct ComponentOrder {
    struct Key {
        std::string_view prefix;  // up to and including the first "."
        bool numbered;
        std::string_view digits;  // without leading zeros
        std::string_view rest;
    };
    static Key key(std::string_view name)
    {
        std::size_t dot = name.find('.');
        if (dot == std::string_view::npos)
            return {name, false, {}, {}};
        std::string_view prefix = name.substr(0, dot + 1);
        std::string_view rest = name.substr(dot + 1);
        bool numbered = !rest.empty() && rest.find_first_not_of("0123456789") == std::string_view::npos;
        std::string_view digits = rest;
        while (numbered && digits.size() > 1 && digits.front() == '0')
            digits.remove_prefix(1);
        return {prefix, numbered, numbered ? digits : std::string_view(), rest};
    }
    bool operator()(const std::string& a, const std::string& b) const
    {
        Key ka = key(a);
        Key kb = key(b);
        if (ka.prefix != kb.prefix)
            return ka.prefix < kb.prefix;
        // Numbers come before other suffixes, which keeps the order strict.
        if (ka.numbered != kb.numbered)
            return ka.numbered;
        if (ka.numbered && ka.digits != kb.digits) {
            if (ka.digits.size() != kb.digits.size())
                return ka.digits.size() < kb.digits.size();
            return ka.digits < kb.digits;
        }
        return ka.rest < kb.rest;
    }
};

struct TreeNode {
    const properties::Properties* set = nullptr;
    std::map<std::string, TreeNode, ComponentOrder> children;
};

// The reader is lenient and can take an attribute name holding spaces, line
// ends or markup; written as it stands, such a name would change what the
// file says when it is read again, so it is left out of the file.
bool writable_name(const std::string& name)
{
    if (name.empty())
        return false;
    for (char ch : name) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte <= ' ' || std::strchr("<>\"'=/&", ch) != nullptr)
            return false;
    }
    return true;
}

// An element name is written as it stands, so it must be a name the reader
// reads back whole, with nothing that splits it or opens a quote, and must
// not begin the way a comment, declaration or instruction does: "<?x"
// would swallow the elements after it when the file is read again.
bool writable_element(const std::string& component)
{
    return writable_name(component) && component[0] != '!' && component[0] != '?';
}

// False when a component cannot be written as an element name.
bool split_name(const std::string& name, std::vector<std::string>& components)
{
    components.clear();
    std::size_t start = 0;
    while (true) {
        std::size_t slash = name.find('/', start);
        std::string component = name.substr(start, slash == std::string::npos ? slash : slash - start);
        if (!writable_element(component))
            return false;
        components.push_back(std::move(component));
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}

bool writes_something(const TreeNode& node)
{
    if (node.set)
        for (const properties::Property* property : node.set->properties())
            if (writable_name(property->name()))
                return true;
    for (const auto& child : node.children)
        if (writes_something(child.second))
            return true;
    return false;
}

// A numbered element ("item.") that would carry no attribute and hold no
// element gives no set when read back, yet still takes its number, so the
// numbered siblings after it would be read under other names than the ones
// they were saved from, and a second save would move them again. Such an
// element is left out. An empty element of a plain name takes no number and
// is written as before.
bool left_out(const std::string& component, const TreeNode& node)
{
    return component.find('.') != std::string::npos && !writes_something(node);
}

void write_node(std::string& out, const std::string& component, const TreeNode& node, int depth)
{
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    std::size_t dot = component.find('.');
    const std::string tag = dot == std::string::npos ? component : component.substr(0, dot + 1);
    out += indent + "<" + tag;
    if (node.set) {
        out += line_end;
        for (const properties::Property* property : node.set->properties()) {
            if (!writable_name(property->name()))
                continue;
            out += indent + "  " + property->name() + "=\"";
            xml::append_escaped(out, property->value());
            out += "\"";
            out += line_end;
        }
        out += indent;
    }
    bool holds_elements = false;
    for (const auto& child : node.children)
        holds_elements = holds_elements || !left_out(child.first, child.second);
    if (!holds_elements)
        out += "/";
    out += ">";
    for (const auto& child : node.children) {
        if (left_out(child.first, child.second))
            continue;
        out += line_end;
        write_node(out, child.first, child.second, depth + 1);
    }
    if (holds_elements)
        out += line_end + indent + "</" + tag + ">";
}

bool read_whole_file(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    bytes = all.str();
    return !in.bad();
}

} // namespace

std::string format_property_file(const properties::PropertyManager::Sets& sets)
{
    TreeNode root;
    std::vector<std::string> components;
    for (const auto& entry : sets) {
        // A screen without a skin path of its own (the logo fader) asks the
        // skin for its layout under the empty name: there is no element to
        // keep it under, and nothing is wrong with that.
        if (entry.first.empty())
            continue;
        if (!split_name(entry.first, components)) {
            properties_log << "Property set '" << entry.first
                           << "' has a name part that cannot be written as an element and is not written"
                           << std::endl;
            continue;
        }
        TreeNode* node = &root;
        for (const std::string& component : components)
            node = &node->children[component];
        node->set = entry.second.get();
    }
    std::string out = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>";
    out += line_end;
    out += line_end;
    for (const auto& top : root.children) {
        if (left_out(top.first, top.second))
            continue;
        write_node(out, top.first, top.second, 0);
        out += line_end;
        out += line_end;
    }
    return out;
}

BriskoPropertyManager::~BriskoPropertyManager()
{
    flush();
}

std::string BriskoPropertyManager::user_file(const std::string& file)
{
    if (PathManager::product_path().empty())
        return std::string();
    std::string relative = normalize_path(file);
    if (!relative.empty() && relative.front() == '/') {
        const std::string program = PathManager::process_path();
        if (!program.empty() && relative.compare(0, program.size(), program) == 0)
            relative = relative.substr(program.size());
        else
            relative = relative.substr(relative.rfind('/') + 1);
    }
    // A name that climbs out of the product folder is kept to its last part.
    if (relative == ".." || relative.compare(0, 3, "../") == 0 ||
        relative.find("/../") != std::string::npos)
        relative = relative.substr(relative.rfind('/') + 1);
    if (relative.empty() || relative == "..")
        return std::string();
    return PathManager::user_path(relative);
}

void BriskoPropertyManager::fail_before_rename_for_testing(bool fail)
{
    fail_before_rename = fail;
}

void BriskoPropertyManager::load(const std::string& file)
{
    m_unkept_damage.clear();
    std::string user = user_file(file);
    const bool own_copy = !user.empty() && file_exists(user);
    std::string source = own_copy ? user : file;
    xml::NodeList nodes;
    const bool loaded = !source.empty() && nodes.load(resolve_path(source));
    if (own_copy && (!loaded || nodes.broken())) {
        // The next save writes over the player's copy, and its backup goes
        // at the save after: what it held is kept where it stays. An empty
        // file holds nothing to keep.
        struct stat info;
        if (::stat(user.c_str(), &info) == 0 && info.st_size > 0 &&
            !keep_damaged_copy(user, properties_log, {}, "Layout properties "))
            m_unkept_damage = user;
    }
    if (!loaded)
        return;
    std::map<std::string, int> counters;
    std::vector<std::shared_ptr<properties::Properties>> sets;
    bool cut = false;
    for (const xml::NodePtr& node : nodes)
        read_element(this, *node, std::string(), counters, sets, cut);
    if (cut)
        properties_log << "Layout properties '" << source << "': elements whose names pass " << max_set_name
                       << " bytes with those inside them are left out" << std::endl;
    // Later elements of the same name replace earlier ones.
    for (auto& set : sets)
        put_properties(std::move(set));
}

void BriskoPropertyManager::save(const std::string& file)
{
    const std::string target = user_file(file);
    if (target.empty()) {
        properties_log << "Layout properties '" << file
                       << "' not saved: there is no per-user folder to write them to" << std::endl;
        return;
    }
    if (!m_unkept_damage.empty() && m_unkept_damage == target) {
        if (!keep_damaged_copy(target, properties_log, {}, "Layout properties "))
            return;
        m_unkept_damage.clear();
    }
    struct stat info;
    bool exists = ::stat(target.c_str(), &info) == 0;
    if (exists && !(info.st_mode & S_IWUSR)) {
        properties_log << "Layout properties '" << target << "' are read-only and are left as they are"
                       << std::endl;
        return;
    }
    create_directories(target, 0700);  // the folders above the file
    FileReplacement next;
    bool ok = next.begin(target) && next.write(format_property_file(sets()));
    if (ok && fail_before_rename) {
        errno = EIO;
        ok = false;
    }
    if (ok && exists) {
        // The previous file stays as .bak, copied: the file itself stays in
        // place until the new one takes it over in one rename.
        std::string previous;
        if (!read_whole_file(target, previous) || !write_file_replacing(target + ".bak", previous))
            properties_log << "Layout properties '" << target << "': no backup made: "
                           << std::strerror(errno) << std::endl;
    }
    if (!ok || !next.commit()) {
        const int reason = errno;
        next.discard();
        properties_log << "Layout properties '" << target << "' not saved: " << std::strerror(reason)
                       << std::endl;
    }
}

} // namespace nelvo::brisko
