// The font-descriptor reader over arbitrary bytes, served from memory as a
// descriptor file: no crash, no out-of-bounds access, no runaway recursion.
// Each command's values go through every conversion, and "Define" commands
// keep their values so that names resolve.
#include "engine/font/DescParser.h"
#include "support/memory_pak_layer.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class EveryConversion : public Vivra::DescParserW {
public:
    bool HandleCommand(Vivra::ListDataElement& values) override
    {
        const auto& elements = values.elements;
        // The dispatcher hands over only lists that start with a token.
        if (elements.empty() || elements[0]->isList)
            std::abort();
        if (elements.size() == 3 && !elements[1]->isList && defines.size() < 64) {
            const std::u16string& name = static_cast<const Vivra::SingleDataElementW&>(*elements[1]).text;
            if (!IsImmediate(name))
                defines[name] = elements[2]->Duplicate();
        }
        for (const auto& element : elements) {
            std::u16string text;
            std::vector<std::u16string> texts;
            std::vector<int> ints;
            std::vector<double> doubles;
            Vivra::ListDataElement list;
            DataToString(element.get(), text);
            if (!DataToStringVector(element.get(), texts) && !texts.empty())
                std::abort();
            if (!DataToIntVector(element.get(), ints) && !ints.empty())
                std::abort();
            if (!DataToDoubleVector(element.get(), doubles) && !doubles.empty())
                std::abort();
            GetValues(element.get(), list);
            // A copy prints as its source.
            if (DataElementToString(element->Duplicate().get()) != DataElementToString(element.get()))
                std::abort();
        }
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    testing_support::MemoryPakLayer layer;
    layer.Add("font.txt", std::string(reinterpret_cast<const char*>(data), size));
    testing_support::ScopedPakLayer served(layer);
    EveryConversion parser;
    parser.LoadDescriptor("font.txt");
    if (parser.commandLine != 0 || !parser.commandText.empty() || layer.openFiles() != 0)
        std::abort();
    return 0;
}
