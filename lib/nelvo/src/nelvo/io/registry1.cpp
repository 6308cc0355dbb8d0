// The legacy encoding of factory references, for streams without a header:
// a known name is 0 and its id, a new one is the length and the bytes.
#include "nelvo/io/registry.h"

#include "nelvo/io/stream.h"

namespace nelvo::io {

bool Registry1::write_factory(OStream& stream, std::string_view type_name)
{
    return write_reference(stream, type_name, Encoding::legacy);
}

AbstractFactory* Registry1::read_factory(IStream& stream, bool need)
{
    return read_reference(stream, need, Encoding::legacy);
}

} // namespace nelvo::io
