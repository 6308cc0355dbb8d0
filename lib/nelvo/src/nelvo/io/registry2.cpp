// The current encoding of factory references: a known name is its id, a new
// one is 0, the length and the bytes.
#include "nelvo/io/registry.h"

#include "nelvo/io/stream.h"

namespace nelvo::io {

bool Registry2::write_factory(OStream& stream, std::string_view type_name)
{
    return write_reference(stream, type_name, Encoding::current);
}

AbstractFactory* Registry2::read_factory(IStream& stream, bool need)
{
    return read_reference(stream, need, Encoding::current);
}

} // namespace nelvo::io
