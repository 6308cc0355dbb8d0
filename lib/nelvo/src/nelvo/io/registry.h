#pragma once
// The per-stream memory of objects and factories: which objects were already
// written or read under which 32-bit tag, and which factory names were
// already named under which 1-based id.
//
// Tag 0 is no object, tag 1 a record without identity; the writer gives every
// other identity the next value of a counter that starts at 2, so a tag never
// depends on where an object lives in memory.
//
// Factory references: Registry2 (streams with a header, and streams built
// without a registry) writes a known name as its id and a new one as 0, the
// length and the bytes; Registry1 (legacy streams) writes a known name as 0
// and the id and a new one as the length and the bytes.
#include "nelvo/exception.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace nelvo {
class AbstractFactory;
}

namespace nelvo::io {

class IStream;
class OStream;

// What a reader has and gets: the object (when its tag was read before) and
// the factory that makes it (given by the caller, else named in the stream).
struct ObjectPair {
    void* object = nullptr;
    AbstractFactory* factory = nullptr;
};

// What a reader keeps between beginning a record and remembering its object.
struct ReadContext {
    std::uint32_t tag = 0;
};

class Registry {
public:
    Registry() = default;
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;
    virtual ~Registry() = default;

    virtual void clear()
    {
        clear_objects();
        clear_factories();
    }
    virtual void clear_objects() = 0;
    virtual void clear_factories() = 0;
    // Writes the tag and, for a new identity, the factory reference; true
    // when the body must follow.
    virtual bool begin_write(OStream& stream, const void* identity, const std::string& type_name,
                             bool without_identity) = 0;
    // Reads the tag and, on its first occurrence, the factory reference;
    // true when a body follows. A tag read before gives its object in pair.
    virtual bool begin_read(IStream& stream, ObjectPair& pair, ReadContext& context) = 0;
    // The object read under the context's tag.
    virtual void remember(void* object, const ReadContext& context) = 0;
    // The block of a raw record read under the context's tag. A tag names
    // either an object or a raw block, and readers check which.
    virtual void remember_raw(void* block, const ReadContext& context) = 0;
    virtual bool is_raw(const void* remembered) const = 0;
    virtual void forget(const ReadContext& context) = 0;
    // Reads a tag and, for a new one, its factory reference; creates nothing.
    virtual bool skip_reference(IStream& stream) = 0;
};

class BasicRegistry : public Registry {
public:
    // Longest factory name a reader accepts.
    static constexpr std::uint32_t max_name_length = 4096;
    // Bytes a reader keeps for a reading context (the tag last read).
    static constexpr std::uint32_t context_size = 4;

    void clear_objects() override;
    void clear_factories() override;
    bool begin_write(OStream& stream, const void* identity, const std::string& type_name,
                     bool without_identity) override;
    bool begin_read(IStream& stream, ObjectPair& pair, ReadContext& context) override;
    void remember(void* object, const ReadContext& context) override;
    void remember_raw(void* block, const ReadContext& context) override;
    bool is_raw(const void* remembered) const override;
    void forget(const ReadContext& context) override;
    bool skip_reference(IStream& stream) override;

    virtual bool write_factory(OStream& stream, const std::string& type_name) = 0;
    virtual AbstractFactory* read_factory(IStream& stream, bool need) = 0;

    std::size_t factories_read_count() const { return m_factories_read.size(); }

protected:
    // The id a name has, or the one it would get.
    std::uint32_t name_id(const std::string& type_name, bool& known) const;
    void add_name(const std::string& type_name, std::uint32_t id) { m_names[type_name] = id; }
    // Reads a name of length bytes and looks its factory up; an impossible
    // length fails the stream.
    AbstractFactory* read_name(IStream& stream, std::uint32_t length, bool need);
    // The factory of id (1-based), or the failure of an invalid id.
    AbstractFactory* factory_by_id(IStream& stream, std::uint32_t id);

private:
    std::uint32_t tag_of(const void* identity);

    std::map<std::uint32_t, void*> m_loaded;
    std::set<const void*> m_raw;
    std::vector<AbstractFactory*> m_factories_read;
    std::set<const void*> m_written;
    std::unordered_map<const void*, std::uint32_t> m_tags;
    std::uint32_t m_next_tag = 2;
    std::unordered_map<std::string, std::uint32_t> m_names;
};

// The current encoding.
class Registry2 : public BasicRegistry {
public:
    bool write_factory(OStream& stream, const std::string& type_name) override;
    AbstractFactory* read_factory(IStream& stream, bool need) override;
};

// The legacy encoding of streams without a header.
class Registry1 : public BasicRegistry {
public:
    bool write_factory(OStream& stream, const std::string& type_name) override;
    AbstractFactory* read_factory(IStream& stream, bool need) override;
};

// "Invalid factory id (id) while loading object. There are count factories
// loaded at this time." then the base text.
class InvalidFactoryIdError : public ErrorInfo {
public:
    InvalidFactoryIdError(std::uint32_t id, std::uint32_t count, const char* context = nullptr,
                          const ErrorInfo* inner = nullptr)
        : ErrorInfo(context, inner), id(id), count(count) {}
    std::size_t text(char* buffer, std::size_t size) const override;

    std::uint32_t id;
    std::uint32_t count;
};

// "Invalid factory name length (length)." then the base text.
class InvalidFactoryNameLengthError : public ErrorInfo {
public:
    explicit InvalidFactoryNameLengthError(std::uint32_t length, const char* context = nullptr,
                                           const ErrorInfo* inner = nullptr)
        : ErrorInfo(context, inner), length(length) {}
    std::size_t text(char* buffer, std::size_t size) const override;

    std::uint32_t length;
};

} // namespace nelvo::io
