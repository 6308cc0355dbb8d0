/*
 * Checks that XML files are read into a tree of nodes and that paths and attributes are looked up
 * in it correctly. The tests write small documents into a temporary folder and load them from
 * there, so file access and parsing are exercised together. Missing and malformed files are
 * covered too, with the logged warning compared word for word. A last test loads a deeply nested
 * document on a thread with little stack.
 */
#include "nelvo/brisko/xml_node.h"

#include "support/files.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <string>

namespace xml_node_test {

namespace {

using nelvo::brisko::xml::attr_int;
using nelvo::brisko::xml::find_node;
using nelvo::brisko::xml::get_attribute;
using nelvo::brisko::xml::Node;
using nelvo::brisko::xml::NodeList;
using nelvo::brisko::xml::NodePtr;
using testing_support::LogCapture;
using testing_support::TempDir;
using testing_support::write_bytes;

// Each call overwrites doc.xml in the given folder. The expectation on load() also holds for the
// malformed document used below: a parse error still counts as loaded, unlike a file that cannot
// be opened.
NodeList load(const TempDir& dir, const std::string& text)
{
    write_bytes(dir / "doc.xml", text);
    NodeList nodes;
    EXPECT_TRUE(nodes.load(dir / "doc.xml"));
    return nodes;
}

TEST(XmlNodes, BuildsTheTree)
{
    TempDir dir;
    NodeList nodes = load(dir,
                          "<?xml version=\"1.0\"?>\nstray top-level text\n"
                          "<dialog id=\"7\" title=\"Hello\">one<page n=\"1\"/>two</dialog>\n"
                          "<dialog id=\"8\"><page n=\"2\"><line>hi</line></page><page n=\"3\"/>"
                          "</dialog>\n");
    // The stray text outside the elements makes no node, and more than one top-level element is
    // accepted.
    ASSERT_EQ(nodes.size(), 2u);
    const Node& first = *nodes[0];
    EXPECT_EQ(first.m_name, "dialog");
    EXPECT_EQ(first.m_text, u"two");  // the last piece, not joined
    ASSERT_EQ(first.m_attributes.size(), 2u);
    EXPECT_EQ(first.m_attributes.begin()->first, "id");  // by name
    EXPECT_EQ(first.m_attributes.at("title"), u"Hello");
    ASSERT_EQ(first.m_children.size(), 1u);
    EXPECT_TRUE(first.m_children[0]->m_children.empty());

    const Node& second = *nodes[1];
    ASSERT_EQ(second.m_children.size(), 2u);
    EXPECT_EQ(second.m_children[0]->m_children.at(0)->m_text, u"hi");
    EXPECT_EQ(second.m_children[1]->m_attributes.at("n"), u"3");
    // The "hi" belongs to the nested line node, so an ancestor's text does not include it.
    EXPECT_EQ(second.m_text, u"");
}

TEST(XmlNodes, FindsNodesByPath)
{
    TempDir dir;
    NodeList nodes = load(dir,
                          "<a><b k=\"first\"><c v=\"deep\"/></b><b k=\"second\"/></a>"
                          "<a><b k=\"other root\"/></a>");
    NodePtr b = find_node(nodes, "a/b");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->m_attributes.at("k"), u"first");  // the first of two
    // Backslash and slash both separate names, even mixed in one path, and the result is the same
    // node, not a copy.
    EXPECT_EQ(find_node(nodes, "a\\b"), b);
    EXPECT_EQ(find_node(nodes, "a"), nodes[0]);
    EXPECT_EQ(find_node(nodes, "a\\b/c"), b->m_children[0]);
    // Doubled, leading and trailing separators are not skipped, names are case-sensitive, and the
    // search starts at the top level, so "b" alone finds nothing.
    for (const char* path : {"a//b", "a/b/", "/a/b", "", "a/x", "A/b", "b"})
        EXPECT_FALSE(find_node(nodes, path)) << path;

    std::u16string value = u"untouched";
    EXPECT_TRUE(get_attribute(nodes, "a/b/c", "v", value));
    EXPECT_EQ(value, u"deep");
    value = u"untouched";
    EXPECT_FALSE(get_attribute(nodes, "a/b/c", "w", value));
    EXPECT_FALSE(get_attribute(nodes, "a/x", "v", value));
    // Neither a missing attribute nor a missing node writes to the output, so a caller's default
    // survives a failed lookup.
    EXPECT_EQ(value, u"untouched");
}

TEST(XmlNodes, AttrInt)
{
    // Leading whitespace and one sign are accepted, then digits up to the first other character:
    // "\t\n 3 4" gives 3. With no digit right after the sign, as in "- 5", the result is 0, and
    // values out of range stop at the limits of int.
    struct Case {
        const char16_t* text;
        int expected;
    } cases[] = {
        {u" 12px", 12}, {u"-5", -5}, {u"px", 0}, {u"", 0}, {u"+7", 7}, {u"\t\n 3 4", 3},
        {u"- 5", 0}, {u"2147483647", 2147483647}, {u"-2147483648", -2147483647 - 1},
        {u"99999999999", 2147483647}, {u"-99999999999", -2147483647 - 1},
    };
    for (const Case& c : cases) {
        Node::Attribute attribute{"n", c.text};
        EXPECT_EQ(attr_int(attribute), c.expected);
        EXPECT_EQ(Node::attr_value(attribute), c.text);
    }
}

TEST(XmlNodes, MissingFileAndEmptyName)
{
    TempDir dir;
    // The constructor reports no failure and just leaves the list empty; load() is the way to
    // learn that the file could not be read.
    NodeList nodes(dir / "missing.xml");
    EXPECT_TRUE(nodes.empty());
    EXPECT_FALSE(nodes.load(dir / "missing.xml"));
    EXPECT_FALSE(nodes.load(""));
    NodeList unnamed("");
    EXPECT_TRUE(unnamed.empty());

    nodes = load(dir, "<a/>");
    ASSERT_EQ(nodes.size(), 1u);
    // The list holds one node at this point, so this shows that a failed load clears the old
    // content instead of keeping it.
    EXPECT_FALSE(nodes.load(dir / "missing.xml"));
    EXPECT_TRUE(nodes.empty());
}

TEST(XmlNodes, BrokenFileKeepsWhatCameBeforeAndWarns)
{
    TempDir dir;
    // Capturing has to start before the load, which is when the warning is written.
    LogCapture log(dir / "test.log");
    NodeList nodes = load(dir, "<a/>\n<b>\n  <c/>\n</d>\n<e/>\n");
    // The error is at </d>, so <a/> and the still open <b> with its child are kept, while <e/>
    // after it is never reached.
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[1]->m_name, "b");
    EXPECT_EQ(nodes[1]->m_children.size(), 1u);
    EXPECT_EQ(log.text(), "[] warning: '" + (dir / "doc.xml") +
                              "' parse error on line 4: End 'd' Doesn't Match Start 'b'\n");
}

// Runs body on a thread with a small stack, so that reading or freeing that
// recursed once per level would overflow it: 32 bytes a level for the
// deepest document. Reading and freeing it one level at a time fit in a
// quarter of this stack.
template <class Body>
void on_small_stack(Body body)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 64 * 1024);
    pthread_t thread;
    auto run = [](void* argument) -> void* {
        (*static_cast<Body*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, &body), 0);
    // The thread uses body through a pointer, and body refers to the caller's locals, so this
    // function must not return before the thread ends.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

TEST(XmlNodesThreads, DeepNestingDoesNotExhaustTheStack)
{
    TempDir dir;
    // As deep as a document of one-letter names may nest: 2048 levels open a
    // section of 2048 + 2047 = 4095 characters, within the parser's bound.
    const int depth = 2048;
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<n>";
    for (int i = 0; i < depth; ++i)
        text += "</n>";
    write_bytes(dir / "deep.xml", text);
    int levels = 0;
    bool loaded = false;
    on_small_stack([&] {
        // The list is local to the body, so freeing the whole tree also happens on the small
        // stack, not just reading it.
        NodeList nodes;
        loaded = nodes.load(dir / "deep.xml");
        // Returning early leaves levels at 0, which fails the depth check after the thread has
        // ended.
        if (nodes.size() != 1)
            return;
        // Walks down the first children in a loop, since a recursive walk would itself use up the
        // stack being tested.
        for (const Node* node = nodes[0].get(); node; ++levels)
            node = node->m_children.empty() ? nullptr : node->m_children[0].get();
    });
    EXPECT_TRUE(loaded);
    EXPECT_EQ(levels, depth);
}

} // namespace

} // namespace xml_node_test
