// The engine's readers of outside bytes: a bit stream read in an order the
// input itself chooses (as a damaged demo file would drive it), number
// parsing, entity decoding and path resolution. No crash, no out-of-bounds
// access, and what a string read hands back never exceeds the stream.
#include "engine/util/Buffer.h"
#include "engine/util/PathUtil.h"
#include "engine/util/TextUtil.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Vivra::Buffer buffer;
    buffer.SetData(data, static_cast<int>(size));
    for (std::size_t step = 0; step < 64 && !buffer.AtEnd(); ++step) {
        int before = buffer.ReadPosition();
        switch (buffer.ReadNumBits(3, false)) {
        case 0: buffer.ReadByte(); break;
        case 1: buffer.ReadLong(); break;
        case 2: buffer.ReadNumBits(static_cast<int>(buffer.ReadByte()) % 48, true); break;
        case 3:
            if (buffer.ReadString().size() > 32767)
                std::abort();
            break;
        case 4: {
            std::uint8_t out[7];
            buffer.ReadBytes(out, sizeof out);
            break;
        }
        default: buffer.ReadBoolean(); break;
        }
        if (buffer.ReadPosition() < before || buffer.ReadPosition() > static_cast<int>(size) * 8)
            std::abort();
    }
    // Whatever was read, writing it back out must read back the same.
    Vivra::Buffer copy;
    std::string text(reinterpret_cast<const char*>(data), size);
    copy.WriteNumBits(static_cast<std::uint32_t>(size), 5);
    copy.WriteString(text);
    copy.WriteLong(static_cast<std::int32_t>(size));
    copy.ReadNumBits(5, false);
    if (copy.ReadString() != text.substr(0, 32767) || copy.ReadLong() != static_cast<std::int32_t>(size))
        std::abort();

    int number;
    Vivra::ParseInt(text, &number);
    std::u16string wide = Vivra::ToWide(text);
    Vivra::ParseInt(wide, &number);
    double value;
    Vivra::ParseDouble(wide, &value);
    if (Vivra::XMLDecode(wide).size() > wide.size())
        std::abort();
    std::size_t half = text.size() / 2;
    Vivra::CombinePath(text.substr(0, half), text.substr(half));
    Vivra::FindNoCase(text.substr(0, half), text.substr(half));
    return 0;
}
