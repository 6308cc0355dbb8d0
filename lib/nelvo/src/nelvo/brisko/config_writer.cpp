// Writing a configuration tree to its XML file: every section as an element
// below the root, a section path of several names as nested elements, the
// file replaced in one step.
#include "nelvo/brisko/config.h"
#include "nelvo/brisko/xml_node.h"

#include "nelvo/file_replacement.h"
#include "nelvo/path.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace nelvo::brisko {

namespace {

std::vector<std::string_view> names_of(std::string_view path)
{
    std::vector<std::string_view> names;
    for (std::size_t start = 0;;) {
        std::size_t slash = path.find('/', start);
        names.push_back(path.substr(start, slash == std::string_view::npos ? slash : slash - start));
        if (slash == std::string_view::npos)
            return names;
        start = slash + 1;
    }
}

struct Section {
    std::vector<std::string_view> names;
    const Config::Attributes* attributes;
};

// "  " per level below the root.
void indent(std::string& out, std::size_t depth)
{
    out.append(2 * depth, ' ');
}

// The sections as nested elements. Sorted by their names, a section comes
// right before the sections below it, so one walk with a stack of open
// elements writes each element once, closing what the next one leaves.
std::string file_text(const Config::Sections& sections)
{
    std::vector<Section> order;
    order.reserve(sections.size());
    for (const auto& [path, attributes] : sections)
        order.push_back({names_of(path), &attributes});
    std::sort(order.begin(), order.end(),
              [](const Section& a, const Section& b) { return a.names < b.names; });

    std::string text = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root>\n";
    std::vector<std::string_view> open;
    auto close_to = [&](std::size_t depth) {
        while (open.size() > depth) {
            indent(text, open.size());
            text += "</";
            text += open.back();
            text += ">\n";
            open.pop_back();
        }
    };
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::vector<std::string_view>& names = order[i].names;
        std::size_t shared = 0;
        while (shared < open.size() && shared + 1 < names.size() && open[shared] == names[shared])
            ++shared;
        close_to(shared);
        for (; open.size() + 1 < names.size(); open.push_back(names[open.size()])) {
            indent(text, open.size() + 1);
            text += "<";
            text += names[open.size()];
            text += ">\n";
        }

        std::size_t depth = names.size();
        indent(text, depth);
        text += "<";
        text += names.back();
        for (const auto& [name, value] : *order[i].attributes) {
            text += "\n";
            indent(text, depth + 1);
            text += name + "=\"";
            xml::append_escaped(text, value.text());
            text += '"';
        }
        const bool has_inner = i + 1 < order.size() && order[i + 1].names.size() > depth &&
                               std::equal(names.begin(), names.end(), order[i + 1].names.begin());
        if (has_inner) {
            text += ">\n";
            open.push_back(names.back());
        } else {
            text += "/>\n";
        }
    }
    close_to(0);
    text += "</root>\n";
    return text;
}

} // namespace

bool Config::save(const std::string& file_name) const
{
    if (file_name.empty())
        return false;
    return write_file_replacing(resolve_path(file_name), file_text(m_sections));
}

} // namespace nelvo::brisko
