#pragma once
// Reads a whole document from memory and writes its records as short texts:
//   kind|section|value|instruction|name=value,name=value
#include "engine/xml/xml_parser.h"
#include "nelvo/codepage.h"
#include "support/memory_pak_layer.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace xml_test {

struct Parsed {
    bool opened = false;
    std::vector<std::string> records;
    std::vector<Vivra::XMLItem> items;
    bool failed = false;
    std::string error;
    int line = 0;
};

inline std::string Describe(const Vivra::XMLItem& item)
{
    std::string text = std::to_string(item.m_kind) + "|" + nelvo::to_utf8(item.m_section) + "|" +
                       nelvo::to_utf8(item.m_value) + "|" + nelvo::to_utf8(item.m_instruction) + "|";
    bool first = true;
    for (const auto& [name, value] : item.m_attributes) {
        if (!first)
            text += ",";
        first = false;
        text += nelvo::to_utf8(name) + "=" + nelvo::to_utf8(value);
    }
    return text;
}

// Parses the document from memory, hands each record to take (with the
// result being filled) until it answers false, then notes how the parser
// ended. Far more records than any test document holds stop the walk, so a
// parser that never stops fails the test instead of hanging it.
template <class Result, class Take>
Result ParseWith(const std::string& bytes, Take take)
{
    testing_support::MemoryPakLayer layer;
    layer.Add("doc.xml", bytes);
    testing_support::ScopedPakLayer registered(layer);
    Vivra::XMLParser parser;
    Result out;
    out.opened = parser.OpenFile("doc.xml");
    Vivra::XMLItem item;
    while (out.records.size() < 10000 && parser.NextElement(item))
        take(out, item);
    out.failed = parser.HasFailed();
    out.error = nelvo::to_utf8(parser.GetErrorText());
    out.line = parser.GetLineNumber();
    return out;
}

inline Parsed Parse(const std::string& bytes)
{
    return ParseWith<Parsed>(bytes, [](Parsed& out, const Vivra::XMLItem& item) {
        out.records.push_back(Describe(item));
        out.items.push_back(item);
    });
}

// Each record as its kind and the length of its section only, for documents
// whose records would hold thousands of long sections.
struct Shapes {
    bool opened = false;
    std::vector<std::pair<int, std::size_t>> records;
    bool failed = false;
    std::string error;
    int line = 0;
};

inline Shapes ParseShapes(const std::string& bytes)
{
    return ParseWith<Shapes>(bytes, [](Shapes& out, const Vivra::XMLItem& item) {
        out.records.emplace_back(item.m_kind, item.m_section.size());
    });
}

} // namespace xml_test
