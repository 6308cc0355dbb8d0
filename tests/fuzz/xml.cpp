// The XML parser over arbitrary bytes served from memory: it must stop, never
// read out of bounds, answer only the four record kinds, and report a failure
// exactly when it has a text for it.
#include "engine/xml/xml_parser.h"
#include "tests/support/memory_pak_layer.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    testing_support::MemoryPakLayer layer;
    layer.Add("fuzz.xml", std::string(reinterpret_cast<const char*>(data), size));
    testing_support::ScopedPakLayer registered(layer);
    {
        Vivra::XMLParser parser;
        if (!parser.OpenFile("fuzz.xml"))
            std::abort();
        Vivra::XMLItem item;
        while (parser.NextElement(item)) {
            if (item.m_kind < Vivra::XMLItem::KindStart || item.m_kind > Vivra::XMLItem::KindInstruction)
                std::abort();
        }
        if (parser.HasFailed() == parser.GetErrorText().empty())
            std::abort();
        if (parser.GetLineNumber() < 1)
            std::abort();
    }
    if (layer.openFiles() != 0)
        std::abort();
    return 0;
}
