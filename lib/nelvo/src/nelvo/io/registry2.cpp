// The current encoding of factory references: a known name is its id, a new
// one is 0, the length and the bytes.
#include "nelvo/io/registry.h"

#include "nelvo/io/stream.h"
#include "nelvo/log.h"
#include "nelvo/report.h"

namespace nelvo::io {

namespace {

const SourceLocation current_empty_name_site{"lib/nelvo/src/nelvo/io/registry2.cpp", 45,
                                             "nelvo::io::Registry2::write_factory"};

} // namespace

bool Registry2::write_factory(OStream& stream, std::string_view type_name)
{
    bool known = false;
    std::uint32_t id = name_id(type_name, known);
    if (known) {
        stream.write_u32(id);
        if (stream.state() & Stream::fail) {
            io_log_error << "Failed to write factory id." << std::endl;
            return false;
        }
        return true;
    }
    if (type_name.empty()) {
        Exception error("Invalid attempt to store empty factory name.");
        if (report_exception(current_empty_name_site, error))
            break_into_debugger();
        throw error;
    }
    std::uint32_t length = static_cast<std::uint32_t>(type_name.size());
    stream.write_u32(0);
    if (!(stream.state() & Stream::fail))
        stream.write_u32(length);
    if (!(stream.state() & Stream::fail))
        stream.write(type_name.data(), type_name.size());
    add_name(type_name, id);
    if (stream.state() & Stream::fail) {
        io_log_error << "Failed to write factory name." << std::endl;
        return false;
    }
    return true;
}

AbstractFactory* Registry2::read_factory(IStream& stream, bool need)
{
    std::uint32_t value = 0;
    stream.read_u32(value);
    if (stream.state() & Stream::fail)
        return nullptr;
    if (value != 0)
        return factory_by_id(stream, value);
    std::uint32_t length = 0;
    stream.read_u32(length);
    if (stream.state() & Stream::fail) {
        io_log_error << "Failed to read factory name length." << std::endl;
        return nullptr;
    }
    return read_name(stream, length, need);
}

} // namespace nelvo::io
