#pragma once
// An XML file read into a tree of nodes, for readers that need its structure
// rather than a flat map of keys.
//
//     nelvo::brisko::xml::NodeList nodes("data/dialog.xml");
//     std::u16string title;
//     if (nelvo::brisko::xml::get_attribute(nodes, "dialog/page", "title", title)) ...
//
// Names are 8-bit text in the system code page; attribute values and text
// stay as the reader gave them.
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Vivra {
class XMLParser;
}

namespace nelvo::brisko::xml {

// Appends text with & < > and " written as entities, so that it can stand
// as a quoted attribute value or as element text in a file we write.
void append_escaped(std::string& out, const std::string& text);

class Node;
using NodePtr = std::shared_ptr<Node>;

class Node {
public:
    using Attributes = std::map<std::string, std::u16string>;
    using Attribute = Attributes::value_type;

    Node() = default;
    // Frees the subtree without recursing, however deep it is.
    ~Node();
    Node(const Node&) = default;
    Node& operator=(const Node&) = default;

    // An attribute entry's value.
    static const std::u16string& attr_value(const Attribute& attribute) { return attribute.second; }

    std::string m_name;
    // The last piece of character data read directly inside the element.
    std::u16string m_text;
    Attributes m_attributes;
    // Child elements in document order; a node owns its subtree.
    std::vector<NodePtr> m_children;
};

// The top-level nodes of one file, in document order.
class NodeList {
public:
    NodeList() = default;
    // Loads file_name unless it is empty.
    explicit NodeList(const std::string& file_name);

    // Empties the list and reads the file's top-level nodes. False for an
    // empty name or a file that cannot be opened. A file broken halfway keeps
    // the nodes read before the break, answers true and logs a warning naming
    // the file and the line; broken() then answers true.
    bool load(const std::string& file_name);
    // Whether the last load met a break.
    bool broken() const { return m_broken; }

    const std::vector<NodePtr>& nodes() const { return m_nodes; }
    std::size_t size() const { return m_nodes.size(); }
    bool empty() const { return m_nodes.empty(); }
    const NodePtr& operator[](std::size_t i) const { return m_nodes[i]; }
    std::vector<NodePtr>::const_iterator begin() const { return m_nodes.begin(); }
    std::vector<NodePtr>::const_iterator end() const { return m_nodes.end(); }

private:
    std::vector<NodePtr> m_nodes;
    bool m_broken = false;
};

// Reads the next element with its whole subtree. Character data met before
// it replaces parent's text (and is dropped without a parent). Answers null
// at an end tag (parent is complete) and at the end of the input or a
// failure. However deep the file nests, the reading does not recurse.
NodePtr read_node(Vivra::XMLParser& parser, Node* parent);

// The node at path: element names separated by "/" or "\", each matched
// exactly against the first node of that name in the current list, then in
// its children. Null when a component has no match (an empty one never has).
NodePtr find_node(const NodeList& nodes, const std::string& path);

// Copies the value of the attribute name of the node at path into value and
// answers true; answers false and leaves value alone when either is missing.
bool get_attribute(const NodeList& nodes, const std::string& path, const std::string& name,
                   std::u16string& value);

// The value as a signed integer: leading blanks skipped, an optional sign,
// then decimal digits up to the first other character; 0 without digits.
int attr_int(const Node::Attribute& attribute);

} // namespace nelvo::brisko::xml
