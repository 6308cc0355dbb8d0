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
#include "nelvo/io/identity_table.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nelvo {
class AbstractFactory;
}

namespace nelvo::io {

class IStream;
class OStream;

// What a reader has and gets: the object (when its tag was read before),
// whether that tag names a raw block rather than an object, and the factory
// that makes it (given by the caller, else named in the stream).
struct ObjectPair {
    void* object = nullptr;
    AbstractFactory* factory = nullptr;
    bool raw = false;
};

// The tag of an identity whose owner keeps it beside the identity itself
// instead of in the registry's table of addresses written (a shared object
// and its count block, in the object's record in the stream's table of
// shared objects). It holds only for the registry and the clearing it was
// given under. A held object tag of 0 under the current epoch says that the
// table of addresses written holds the object's tag.
struct HeldTag {
    std::uint32_t tag = 0;
    // The registry's epoch (below recorded_bit; 0: no tag given yet), and
    // recorded_bit once the record went out. Eight bytes, as there is one
    // in every shared object's record.
    std::uint32_t state = 0;
    static constexpr std::uint32_t recorded_bit = 0x80000000u;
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
    virtual bool begin_write(OStream& stream, const void* identity, std::string_view type_name,
                             bool without_identity) = 0;
    // begin_write for an identity whose tag the caller holds: the same words
    // out, the same tags given, without looking the identity up.
    virtual bool begin_write_held(OStream& stream, const void* identity, HeldTag& held,
                                  std::string_view type_name)
    {
        (void)held;
        return begin_write(stream, identity, type_name, false);
    }
    // begin_write for an object whose tag its holder keeps (a shared object,
    // in the stream's table of them), which may also be written without it:
    // an address the table of addresses written already knows keeps its tag
    // there.
    virtual bool begin_write_object_held(OStream& stream, const void* identity, HeldTag& held,
                                         std::string_view type_name)
    {
        (void)held;
        return begin_write(stream, identity, type_name, false);
    }
    // Reads the tag and, on its first occurrence, the factory reference;
    // true when a body follows. A tag read before gives its object in pair,
    // and whether it was remembered as a raw block.
    virtual bool begin_read(IStream& stream, ObjectPair& pair, ReadContext& context) = 0;
    // The object read under the context's tag.
    virtual void remember(void* object, const ReadContext& context) = 0;
    // The block of a raw record read under the context's tag. A tag names
    // either an object or a raw block, and readers check which.
    virtual void remember_raw(void* block, const ReadContext& context) = 0;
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
    bool begin_write(OStream& stream, const void* identity, std::string_view type_name,
                     bool without_identity) override;
    bool begin_write_held(OStream& stream, const void* identity, HeldTag& held,
                          std::string_view type_name) override;
    bool begin_write_object_held(OStream& stream, const void* identity, HeldTag& held,
                                 std::string_view type_name) override;
    bool begin_read(IStream& stream, ObjectPair& pair, ReadContext& context) override;
    void remember(void* object, const ReadContext& context) override;
    void remember_raw(void* block, const ReadContext& context) override;
    void forget(const ReadContext& context) override;
    bool skip_reference(IStream& stream) override;

    virtual bool write_factory(OStream& stream, std::string_view type_name) = 0;
    virtual AbstractFactory* read_factory(IStream& stream, bool need) = 0;

    std::size_t factories_read_count() const { return m_factories_read.size(); }

protected:
    // The id a name has, or the one it would get.
    std::uint32_t name_id(std::string_view type_name, bool& known);
    void add_name(std::string_view type_name, std::uint32_t id);
    // Reads a name of length bytes and looks its factory up; an impossible
    // length fails the stream.
    AbstractFactory* read_name(IStream& stream, std::uint32_t length, bool need);
    // The factory of id (1-based), or the failure of an invalid id.
    AbstractFactory* factory_by_id(IStream& stream, std::uint32_t id);

    // The two encodings differ only in the words around a name. The legacy
    // one writes a known name as 0 and its id, a new one as its length and
    // bytes; the current one a known name as its id, a new one as 0, its
    // length and bytes. Nothing is written once the stream fails; false,
    // after logging, when it has failed. An empty name is reported and
    // thrown (the legacy encoding throws the stream failure).
    enum class Encoding { legacy, current };
    bool write_reference(OStream& stream, std::string_view type_name, Encoding encoding);
    // The factory a reference names, or null when the stream fails.
    AbstractFactory* read_reference(IStream& stream, bool need, Encoding encoding);

private:
    // An identity written: its tag, and whether its record went out.
    struct Written {
        const void* key = nullptr;
        std::uint32_t tag = 0;
        bool recorded = false;
    };
    // A tag read: the object (null when it reads as null) and whether it is
    // a raw block.
    struct Loaded {
        void* object = nullptr;
        bool present = false;
        bool raw = false;
    };
    struct LoadedEntry {
        std::uint32_t key = 0;
        Loaded loaded;
    };
    // The dense table holds a tag read in one word, half of a Loaded: the
    // address with present in bit 0 and raw in bit 1, which the objects and
    // blocks a reader makes leave free. An address that does not (an odd
    // one from some allocator) is kept whole in the sparse table, its dense
    // word saying so.
    using LoadedWord = std::uintptr_t;
    static constexpr LoadedWord loaded_present = 1;
    static constexpr LoadedWord loaded_raw = 2;
    static constexpr LoadedWord loaded_flags = loaded_present | loaded_raw;
    static constexpr LoadedWord loaded_elsewhere = loaded_raw;  // never a packed tag: those are present

    // The words of a held tag given under the current epoch.
    bool write_held(OStream& stream, HeldTag& held, std::string_view type_name);

    // Whether the tag was read before; found, what it was read as.
    bool loaded(std::uint32_t tag, Loaded& found);
    void set_loaded(std::uint32_t tag, void* object, bool raw);

    stream::IdentityTable<Written> m_written;
    std::uint32_t m_next_tag = 2;
    // Tells held tags of this registry's present objects from any others.
    std::uint32_t m_epoch = new_epoch();
    static std::uint32_t new_epoch();
    // Tags read, 2, 3, 4... as a writer gives them, by their distance from 2;
    // any other tag (legacy streams, damaged files) in the sparse table.
    stream::BlockArray<LoadedWord> m_loaded;
    stream::IdentityTable<LoadedEntry> m_loaded_sparse;
    std::vector<AbstractFactory*> m_factories_read;
    // Names written and their ids; the texts live in m_name_texts.
    std::unordered_map<std::string_view, std::uint32_t> m_names;
    std::deque<std::string> m_name_texts;
    // The last names looked up, most records naming one of a few classes.
    struct RecentName {
        std::string_view name;
        std::uint32_t id = 0;
    };
    RecentName m_recent[2];
};

// The current encoding.
class Registry2 : public BasicRegistry {
public:
    bool write_factory(OStream& stream, std::string_view type_name) override;
    AbstractFactory* read_factory(IStream& stream, bool need) override;
};

// The legacy encoding of streams without a header.
class Registry1 : public BasicRegistry {
public:
    bool write_factory(OStream& stream, std::string_view type_name) override;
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
