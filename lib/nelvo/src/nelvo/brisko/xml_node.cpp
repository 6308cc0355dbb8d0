/*
 * Reads an XML file into a tree of shared nodes and looks up nodes and attributes in it by path.
 * NodeList::load opens the file and calls read_node until it gives null or the parser fails, and
 * each call yields one top-level element with its whole subtree. find_node walks that tree one
 * path component at a time, and get_attribute builds on it. Reading and destruction both keep
 * their own lists of open or pending nodes, so deep nesting does not use up the call stack.
 */
#include "nelvo/brisko/xml_node.h"

#include "engine/xml/xml_parser.h"
#include "nelvo/brisko/xml_warning.h"
#include "nelvo/codepage.h"

#include <cstdint>
#include <exception>
#include <limits>

namespace nelvo::brisko::xml {

// Goes through text once, so the ampersands it writes are not escaped again; an "&amp;" already in
// text becomes "&amp;amp;". The apostrophe stays as it is, so a value must stand in double quotes.
void append_escaped(std::string& out, const std::string& text)
{
    for (char ch : text) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += ch; break;
        }
    }
}

namespace {

NodePtr make_node(const Vivra::XMLItem& item)
{
    auto node = std::make_shared<Node>();
    node->m_name = narrow(item.m_value);
    for (const auto& [name, value] : item.m_attributes)
        node->m_attributes.emplace(narrow(name), value);
    return node;
}

bool is_blank(char16_t ch)
{
    return ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\r' || ch == u'\v' || ch == u'\f';
}

} // namespace

Node::~Node()
{
    // Children that only this subtree holds are taken apart here, one level
    // at a time, so that each dies without children of its own.
    std::vector<NodePtr> pending = std::move(m_children);
    while (!pending.empty()) {
        NodePtr node = std::move(pending.back());
        pending.pop_back();
        // A count of 1 means that only this loop still holds the node, so its children can be
        // taken. A node also held elsewhere keeps its subtree.
        if (node.use_count() == 1) {
            for (NodePtr& child : node->m_children)
                pending.push_back(std::move(child));
            node->m_children.clear();
        }
    }
}

NodeList::NodeList(const std::string& file_name)
{
    if (!file_name.empty())
        load(file_name);
}

bool NodeList::load(const std::string& file_name)
{
    m_nodes.clear();
    m_broken = false;
    if (file_name.empty())
        return false;
    Vivra::XMLParser parser;
    try {
        if (!parser.OpenFile(file_name))
            return false;
    } catch (const std::exception&) {
        return false;
    }
    // A failure ends the reading: the parser would otherwise go on after it.
    while (NodePtr node = read_node(parser, nullptr)) {
        m_nodes.push_back(std::move(node));
        if (parser.HasFailed())
            break;
    }
    warn_if_parse_failed(parser);
    m_broken = parser.HasFailed();
    return true;
}

NodePtr read_node(Vivra::XMLParser& parser, Node* parent)
{
    Vivra::XMLItem item;
    NodePtr top;
    // The open elements of the subtree being read, innermost last; an
    // explicit stack, so that nesting depth never becomes call depth.
    std::vector<Node*> open;
    while (parser.NextElement(item)) {
        switch (item.m_kind) {
        case Vivra::XMLItem::KindStart: {
            NodePtr node = make_node(item);
            // Taken before the move below empties node. The raw pointers in open stay valid
            // because top owns everything under it.
            Node* raw = node.get();
            if (open.empty())
                top = std::move(node);
            else
                open.back()->m_children.push_back(std::move(node));
            open.push_back(raw);
            break;
        }
        case Vivra::XMLItem::KindEnd:
            // With nothing open, this end tag closes the caller's element, not one read here.
            if (open.empty())
                return nullptr;
            open.pop_back();
            if (open.empty())
                return top;
            break;
        case Vivra::XMLItem::KindText:
            // Assigned, not appended: for "one<b/>two" inside an element, only "two" remains.
            if (!open.empty())
                open.back()->m_text = item.m_value;
            else if (parent)
                parent->m_text = item.m_value;
            break;
        default:
            break;
        }
    }
    // The input ended or failed. This is null when no element had begun; otherwise it is the
    // unfinished subtree, which is how load keeps the part read before a break.
    return top;
}

NodePtr find_node(const NodeList& nodes, const std::string& path)
{
    std::string spelt = path;
    for (char& ch : spelt)
        if (ch == '\\')
            ch = '/';
    const std::vector<NodePtr>* level = &nodes.nodes();
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = spelt.find('/', start);
        std::string component =
            spelt.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        NodePtr match;
        // Takes the first node of that name and does not go back: if only a second "dialog" has a
        // "page" child, "dialog/page" finds nothing.
        for (const NodePtr& node : *level) {
            if (node->m_name == component) {
                match = node;
                break;
            }
        }
        if (!match || slash == std::string::npos)
            return match;
        // Still valid after match goes out of scope, since the tree in nodes keeps the node alive.
        level = &match->m_children;
        start = slash + 1;
    }
}

bool get_attribute(const NodeList& nodes, const std::string& path, const std::string& name,
                   std::u16string& value)
{
    NodePtr node = find_node(nodes, path);
    if (!node)
        return false;
    auto found = node->m_attributes.find(name);
    if (found == node->m_attributes.end())
        return false;
    value = Node::attr_value(*found);
    return true;
}

int attr_int(const Node::Attribute& attribute)
{
    const std::u16string& text = attribute.second;
    std::size_t i = 0;
    while (i < text.size() && is_blank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Accumulated as a negative number, whose range is the larger; digits
    // past the range keep the limit rather than wrap.
    std::int64_t value = 0;
    const std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 - (text[i] - u'0');
        if (value < lowest)
            value = lowest;
    }
    // "2147483647" is held as -2147483647 and negated. "2147483648" reaches the lowest value,
    // whose negation does not fit, and becomes 2147483647; " -42px" gives -42.
    if (!negative)
        value = value == lowest ? std::numeric_limits<std::int32_t>::max() : -value;
    return static_cast<int>(value);
}

} // namespace nelvo::brisko::xml
