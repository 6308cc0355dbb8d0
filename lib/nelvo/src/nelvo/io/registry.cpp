#include "nelvo/io/registry.h"

#include "nelvo/io/factory.h"
#include "nelvo/io/stream.h"
#include "nelvo/log.h"

#include <cstdio>
#include <vector>

namespace nelvo::io {

namespace {

// Appends a formatted text after the used part of buffer.
template <class... Args>
std::size_t format_into(char* buffer, std::size_t size, const char* format, Args... args)
{
    int wanted = std::snprintf(buffer, size, format, args...);
    if (wanted < 0) {
        buffer[0] = '\0';
        return 0;
    }
    return static_cast<std::size_t>(wanted) < size ? static_cast<std::size_t>(wanted) : size - 1;
}

} // namespace

std::size_t InvalidFactoryIdError::text(char* buffer, std::size_t size) const
{
    if (!buffer || size == 0)
        return 0;
    std::size_t length = format_into(
        buffer, size,
        "Invalid factory id (%u) while loading object. There are %u factories loaded at this time.",
        static_cast<unsigned>(id), static_cast<unsigned>(count));
    return length + ErrorInfo::text(buffer + length, size - length);
}

std::size_t InvalidFactoryNameLengthError::text(char* buffer, std::size_t size) const
{
    if (!buffer || size == 0)
        return 0;
    std::size_t length = format_into(buffer, size, "Invalid factory name length (%u).",
                                     static_cast<unsigned>(this->length));
    return length + ErrorInfo::text(buffer + length, size - length);
}

void BasicRegistry::clear_objects()
{
    m_loaded.clear();
    m_raw.clear();
    m_written.clear();
    m_tags.clear();
    m_next_tag = 2;
}

void BasicRegistry::clear_factories()
{
    m_factories_read.clear();
    m_names.clear();
}

std::uint32_t BasicRegistry::tag_of(const void* identity)
{
    auto found = m_tags.find(identity);
    if (found != m_tags.end())
        return found->second;
    std::uint32_t tag = m_next_tag++;
    m_tags.emplace(identity, tag);
    return tag;
}

bool BasicRegistry::begin_write(OStream& stream, const void* identity,
                                const std::string& type_name, bool without_identity)
{
    std::uint32_t tag = without_identity ? 1 : (identity ? tag_of(identity) : 0);
    if (!stream.write(&tag, 4) || (stream.state() & Stream::fail))
        return false;
    if (!without_identity) {
        if (!identity || m_written.count(identity))
            return false;
    }
    if (!write_factory(stream, type_name))
        return false;
    if (!without_identity)
        m_written.insert(identity);
    return true;
}

bool BasicRegistry::begin_read(IStream& stream, ObjectPair& pair, ReadContext& context)
{
    context.tag = 0;
    std::uint32_t tag = 0;
    stream.read_u32(tag);
    if ((stream.state() & Stream::fail) || tag == 0)
        return false;
    context.tag = tag;
    if (tag != 1) {
        auto found = m_loaded.find(tag);
        if (found != m_loaded.end()) {
            pair.object = found->second;
            return false;
        }
    }
    bool need = pair.factory == nullptr;
    AbstractFactory* factory = read_factory(stream, need);
    if (need)
        pair.factory = factory;
    return true;
}

void BasicRegistry::remember(void* object, const ReadContext& context)
{
    if (context.tag == 1)
        return;
    auto found = m_loaded.find(context.tag);
    if (found != m_loaded.end() && found->second)
        m_raw.erase(found->second);
    m_loaded[context.tag] = object;
}

void BasicRegistry::remember_raw(void* block, const ReadContext& context)
{
    remember(block, context);
    if (context.tag != 1 && block)
        m_raw.insert(block);
}

bool BasicRegistry::is_raw(const void* remembered) const
{
    return remembered && m_raw.count(remembered) != 0;
}

void BasicRegistry::forget(const ReadContext& context)
{
    if (context.tag == 1)
        return;
    auto found = m_loaded.find(context.tag);
    if (found == m_loaded.end())
        return;
    if (found->second)
        m_raw.erase(found->second);
    m_loaded.erase(found);
}

bool BasicRegistry::skip_reference(IStream& stream)
{
    std::uint32_t tag = 0;
    stream.read_u32(tag);
    if ((stream.state() & Stream::fail) || tag == 0)
        return false;
    if (tag != 1 && m_loaded.count(tag))
        return true;
    read_factory(stream, false);
    return true;
}

std::uint32_t BasicRegistry::name_id(const std::string& type_name, bool& known) const
{
    auto found = m_names.find(type_name);
    known = found != m_names.end();
    return known ? found->second : static_cast<std::uint32_t>(m_names.size() + 1);
}

AbstractFactory* BasicRegistry::read_name(IStream& stream, std::uint32_t length, bool need)
{
    if (length == 0 || length > max_name_length) {
        io_log_error << "Invalid factory name length (" << length << ")." << std::endl;
        InvalidFactoryNameLengthError detail(length);
        stream.set_failure(&detail);
        return nullptr;
    }
    std::vector<char> name(length + 1, '\0');
    if (!stream.read(name.data(), length)) {
        io_log_error << "Reading factory name failed." << std::endl;
        return nullptr;
    }
    std::string type_name(name.data(), length);
    AbstractFactory* factory = find_factory(type_name);
    m_factories_read.push_back(factory);
    if (!factory && need)
        io_log_warning << "`" << type_name << "' factory not found." << std::endl;
    return factory;
}

AbstractFactory* BasicRegistry::factory_by_id(IStream& stream, std::uint32_t id)
{
    std::uint32_t count = static_cast<std::uint32_t>(m_factories_read.size());
    if (id >= 1 && id <= count)
        return m_factories_read[id - 1];
    io_log_error << "Invalid factory id (" << id << ") while loading object. There are " << count
                 << " factories loaded at the time." << std::endl;
    InvalidFactoryIdError detail(id, count);
    stream.set_failure(&detail);
    return nullptr;
}

} // namespace nelvo::io
