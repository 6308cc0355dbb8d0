#pragma once
// Reads one document with the parser and with the plain reference reading of
// its rules, and tells the first difference: a record (kind, section, value,
// instruction, attributes), the answer of NextElement, the failed flag, the
// error text or the line number. Reading goes on for a few calls after the
// first false answer, so that what a caller would get by asking again stays
// the same too.
#include "engine/xml/xml_parser.h"
#include "engine/xml/xml_reference_reader.h"
#include "support/memory_pak_layer.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace xml_test {

// Units written as hexadecimal where they are not printable ASCII, so that a
// lone surrogate or a control character shows as what it is.
inline std::string Show(std::u16string_view text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string shown;
    for (char16_t unit : text) {
        if (unit >= 0x20 && unit < 0x7F && unit != u'\\') {
            shown += static_cast<char>(unit);
        } else {
            shown += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                shown += digits[(unit >> shift) & 0xF];
        }
    }
    return shown;
}

inline std::string ShowItem(const Vivra::XMLItem& item)
{
    std::string shown = std::to_string(item.m_kind) + "|" + Show(item.m_section) + "|" + Show(item.m_value) + "|" +
                        Show(item.m_instruction) + "|";
    for (const auto& [name, value] : item.m_attributes)
        shown += Show(name) + "=" + Show(value) + ",";
    return shown;
}

inline bool SameItem(const Vivra::XMLItem& a, const Vivra::XMLItem& b)
{
    return a.m_kind == b.m_kind && a.m_section == b.m_section && a.m_value == b.m_value &&
           a.m_instruction == b.m_instruction && a.m_attributes == b.m_attributes;
}

// An empty answer when both readings agree; else what differs.
inline std::string FirstDifference(const std::string& bytes, std::size_t recordLimit = 1000000)
{
    testing_support::MemoryPakLayer layer;
    layer.Add("doc.xml", bytes);
    testing_support::ScopedPakLayer registered(layer);
    Vivra::XMLParser fast;
    ReferenceReader plain;
    const bool fastOpened = fast.OpenFile("doc.xml");
    const bool plainOpened = plain.OpenFile("doc.xml");
    if (fastOpened != plainOpened)
        return "OpenFile answers differ";

    Vivra::XMLItem fastItem;
    Vivra::XMLItem plainItem;
    int falseAnswers = 0;
    for (std::size_t n = 0; n < recordLimit && falseAnswers < 3; ++n) {
        const bool fastGot = fast.NextElement(fastItem);
        const bool plainGot = plain.NextElement(plainItem);
        const std::string where = "call " + std::to_string(n) + ": ";
        if (fastGot != plainGot)
            return where + "NextElement answers " + (fastGot ? "true" : "false") + ", the reference " +
                   (plainGot ? "true" : "false") + " after " + ShowItem(plainItem);
        if (fastGot && !SameItem(fastItem, plainItem))
            return where + "record " + ShowItem(fastItem) + ", the reference " + ShowItem(plainItem);
        if (fast.HasFailed() != plain.HasFailed())
            return where + "failed flag differs";
        if (fast.GetErrorText() != plain.GetErrorText())
            return where + "error text " + Show(fast.GetErrorText()) + ", the reference " + Show(plain.GetErrorText());
        if (fast.GetLineNumber() != plain.GetLineNumber())
            return where + "line " + std::to_string(fast.GetLineNumber()) + ", the reference " +
                   std::to_string(plain.GetLineNumber());
        if (!fastGot)
            ++falseAnswers;
    }
    return {};
}

} // namespace xml_test
