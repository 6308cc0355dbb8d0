#pragma once
// Shared objects in object streams: counted pointers (nelvo::Ptr), standard
// shared and weak pointers.
//
// A counted pointer is written as the object's record followed by a raw
// record of its count block (type "long", 4 bytes of zero), so an object is
// written once per stream and every later pointer to it is two tags. Reading
// gives each object one owner group per stream however many pointers name
// it; an object named only by weak pointers lives as long as the stream.
//
//     out << std::shared_ptr<Mission>(mission);      // write
//     std::shared_ptr<Mission> mission; in >> mission;  // read
//
// T must derive from nelvo::io::Object and have a factory (nelvo::Factory)
// when it is read. A record of a class that is not a T is a read failure; a
// record of a class without a factory is skipped (the stream's incomplete
// bit) and, unless that bit is masked, reads as the empty pointer.
#include "nelvo/demangle.h"
#include "nelvo/io/factory.h"
#include "nelvo/io/identity_table.h"
#include "nelvo/io/stream.h"
#include "nelvo/log.h"
#include "nelvo/ptr.h"

#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace nelvo::io::stream {
class BoostRegistry;
}

namespace nelvo {

// The factory of the count blocks of one object, used while reading it. It
// is never registered. Given the stream's table of shared objects, it makes
// the block in the object's record there when it can (see
// BoostRegistry::record_block).
template <class T>
class RefsIoFactory : public AbstractFactory {
public:
    using Block = PtrRefsImpl<T*, CheckedDeleter<T>>;

    explicit RefsIoFactory(T* object, io::stream::BoostRegistry* table = nullptr)
        : AbstractFactory(nullptr), m_object(object), m_table(table) {}

    void* allocate() override { return ::operator new(sizeof(Block)); }

    // Releases one reference of the block whose counts are given. The block
    // this factory made and nobody took yet is only freed: its object is not
    // its own until a pointer takes it.
    void destroy(void* counts) override;

    // A block over the object with both counts 0; answers its counts.
    void* create() override;

    void* uninitialized_copy(void*, const void*) override { throw_factory_exception(no_copy_text); }

    // The block made last and not yet freed, or null.
    PtrRefs* created() const { return m_created; }
    // Whether that block is the object's record in the table.
    bool created_in_table() const { return m_created && m_in_table; }

private:
    T* m_object;
    io::stream::BoostRegistry* m_table;
    PtrRefs* m_created = nullptr;
    bool m_in_table = false;
};

} // namespace nelvo

namespace nelvo::io {

namespace stream {

// The stream's table of shared objects: object → the shared pointer that owns
// it and its counted pointer. The table keeps one strong reference to each
// block that it never gives back, so a block never deletes an object that a
// shared pointer owns; destroyed, it drops only its weak references.
//
// One record per object, made in the stream's pool and found through an
// index by address; a shared object being written has its counts in its
// record, which is the block its counted pointer is written with.
class BoostRegistry : public SharedTable {
public:
    BoostRegistry() = default;
    ~BoostRegistry() override;

    // The counted pointer stored under object, or an empty one.
    Ptr<Object> get_refs(const void* object);
    // The shared pointer stored under object, or an empty one.
    std::shared_ptr<Object> get_shared(const void* object) const;
    // Stores both under the object's address, replacing an earlier entry.
    void insert(std::shared_ptr<Object> shared, const Ptr<Object>& refs);

    // The count block an object was read with (counted pointers of any kind).
    PtrRefs* block_of(const void* object) const;
    void set_block(const void* object, PtrRefs* block);

    // A count block for object, which a shared pointer read is about to own:
    // the object's own record, when the table holds nothing for it yet
    // (both counts 0); null otherwise, and the reader makes a block of its
    // own. Reading a shared object then takes no allocation beyond the
    // object and its shared pointer's.
    PtrRefs* record_block(Object* object);
    // Empties the record that record_block gave, for a read that failed.
    static void drop_record_block(PtrRefs* block);
    // The shared pointer that from now on owns the object of a block that
    // record_block gave; the table holds it and the block to its end.
    static void adopt(PtrRefs* block, std::shared_ptr<Object> shared);
    // A block of the same object that may outlive the stream: block itself,
    // unless it is a record of this table (whose storage goes with the
    // table), for which a block of the object's own is made once, holding
    // the object as the record's block did. Counted pointers read take it.
    PtrRefs* lasting_block(PtrRefs* block);

    // The counts that a shared object is written with: those stored under
    // it, else new ones that only give the counts an identity, the object
    // being the shared pointer's (which the table holds from now on).
    // When the counts are the table's own, held is their tag's keeping;
    // object_held is the object's, in the same record, so that writing a
    // shared object looks its address up once.
    template <class T>
    PtrRefs* written_counts(const std::shared_ptr<T>& pointer, HeldTag*& held, HeldTag*& object_held)
    {
        Record& record = record_of(static_cast<const Object*>(pointer.get()));
        if (!record.refs)
            hold_written(record, pointer);
        held = record.refs == &record ? &record.counts_tag : nullptr;
        object_held = &record.object_tag;
        return record.refs;
    }
    // The keeping of object's tag, when the table holds a record of it.
    HeldTag* held_object_tag(const void* object)
    {
        Record* record = m_index.empty() ? nullptr : find(object);
        return record ? &record->object_tag : nullptr;
    }

private:
    // The block of a written object is the record itself: its counts never
    // fall to 0 while the table holds them, and its storage is the pool's.
    // So is the block of an object first read through a shared pointer
    // (block and refs are then the record).
    //
    // A table serves one stream, which either writes or reads: a written
    // object's record keeps the object's tag where a read one keeps the
    // block it was read with, and a record stays 64 bytes.
    class Record final : public PtrRefs {
    public:
        Record() : block(nullptr) {}

        void dispose() override {}
        void destroy() override {}
        const void* identity() const override { return object; }

        std::shared_ptr<Object> shared;
        Object* object = nullptr;
        PtrRefs* refs = nullptr;
        union {
            PtrRefs* block;     // read
            HeldTag object_tag;  // written
        };
        HeldTag counts_tag;
    };
    static_assert(sizeof(void*) != 8 || sizeof(Record) == 64, "a record fills one cache line");
    struct Slot {
        const void* key = nullptr;
        Record* record = nullptr;
    };

    Record* find(const void* object) const;
    Record& record_of(const void* object);
    void hold_written(Record& record, std::shared_ptr<Object> shared);
    // Gives back the table's reference to the record's counted pointer.
    static void drop(Record& record);

    IdentityTable<Slot> m_index;
    Pool<Record> m_records;
};

} // namespace stream

} // namespace nelvo::io

namespace nelvo {

template <class T>
void RefsIoFactory<T>::destroy(void* counts)
{
    if (!counts)
        return;
    PtrRefs* block = PtrRefs::from_counts(static_cast<PtrRefsData*>(counts));
    if (block == m_created) {
        m_created = nullptr;
        if (m_in_table)
            io::stream::BoostRegistry::drop_record_block(block);
        else
            delete block;
        return;
    }
    block->release();
}

template <class T>
void* RefsIoFactory<T>::create()
{
    PtrRefs* block = nullptr;
    m_in_table = false;
    if (m_table && m_object) {
        block = m_table->record_block(static_cast<io::Object*>(m_object));
        m_in_table = block != nullptr;
    }
    if (!block)
        block = new Block(m_object);
    m_created = block;
    return block->counts();
}

} // namespace nelvo

namespace nelvo::io {

// The stream's table of shared objects, made on first use.
stream::BoostRegistry& boost_registry(Stream& stream);
// Whether the stream's shared objects own object.
bool owned_by_stream(Stream& stream, const void* object);

// Adds shared to the keep-alive set unless its owner group is there already.
void stream_map_insert(stream::ObjectMap& map, const std::shared_ptr<void>& shared);

// The type name of object's dynamic class: the name its factory is
// registered under, else fallback when the class is exactly T's; null when
// neither says.
const char* dynamic_type_name(const Object& object, const std::type_info& static_type,
                              const char* fallback);

namespace detail {

// Whether an Object pointer converts to a T one by static_cast (Object is a
// plain, unambiguous base of T).
template <class T, class = void>
struct static_from_object : std::false_type {};
template <class T>
struct static_from_object<T, std::void_t<decltype(static_cast<T*>(std::declval<Object*>()))>>
    : std::true_type {};

// The object as a T, or null when it is none. Most objects read are of the
// very class asked for, which a comparison of type identities tells.
template <class T>
T* object_as(Object* object)
{
    if constexpr (static_from_object<T>::value && std::is_polymorphic_v<T>) {
        if (typeid(*object) == typeid(T))
            return static_cast<T*>(object);
    }
    return dynamic_cast<T*>(object);
}

template <class T, class = void>
struct type_name_of : std::integral_constant<bool, false> {
    static const char* get() { return nullptr; }
};
template <class T>
struct type_name_of<T, std::void_t<decltype(T::type_name)>> : std::integral_constant<bool, true> {
    static const char* get() { return T::type_name; }
};

// Writes the two records of a counted pointer to object with refs.
// held, when given, keeps the tag of refs; object_held that of object.
void write_counted(OStream& stream, const Object* object, const char* type_name, PtrRefs* refs,
                   HeldTag* held = nullptr, HeldTag* object_held = nullptr);

// Fails a typed read: logs text on "nelvo.io" and sets fail (throwing when
// masked) after the reads are undone.
void fail_typed_read(IStream& stream, const std::string& text);

// Reads the two records of a counted pointer; object and block are checked
// to belong together. On success answers the object and its block (not yet
// referenced; both null for the empty pointer); false on failure. Given
// in_record (a shared pointer's read), a new block may be the object's
// record in the stream's table, which *in_record then says; the caller's
// shared pointer must then take the object (BoostRegistry::adopt).
template <class T>
bool read_counted(IStream& stream, T*& typed, PtrRefs*& refs, bool* in_record = nullptr)
{
    typed = nullptr;
    refs = nullptr;
    if (in_record)
        *in_record = false;
    IStream::ObjectRead object = stream.read_object_record(nullptr);
    if (!object.object && (stream.state() & Stream::fail))
        return false;

    T* cast = object.object ? object_as<T>(object.object) : nullptr;
    RefsIoFactory<T> factory(cast, in_record && cast ? &boost_registry(stream) : nullptr);
    IStream::RefsRead counts;
    try {
        counts = stream.read_refs_record(&factory);
    } catch (...) {
        stream.discard_object(object, true);
        throw;
    }

    auto reject = [&](const std::string& text) {
        if (counts.created) {
            stream.ensure_registry().remember(nullptr, counts.context);
            factory.destroy(counts.block);
        }
        stream.discard_object(object, false);
        fail_typed_read(stream, text);
        return false;
    };

    if (!object.object && !counts.block) {
        if (stream.state() & Stream::fail)
            return false;
        return true;  // the empty pointer
    }
    if (object.skipped) {
        // A class this program lacks: the stream said so with its skip bit
        // (thrown when masked); unmasked, the pointer reads as empty.
        if (counts.created) {
            stream.ensure_registry().remember(nullptr, counts.context);
            factory.destroy(counts.block);
        }
        return !(stream.state() & Stream::fail);
    }
    if (object.object && !cast)
        return reject("Object of " + class_caption(typeid(*object.object)) + " where " +
                      class_caption(typeid(T)) + " is expected.");
    if (!object.object || !counts.block)
        return reject("Counted pointer without its object or its count.");

    PtrRefs* block = PtrRefs::from_counts(static_cast<PtrRefsData*>(counts.block));
    if (block->identity() != static_cast<const void*>(object.object))
        return reject("Count block of another object.");
    if (counts.created) {
        // A block made in the object's record is its only one: the record
        // had none.
        if (!factory.created_in_table()) {
            stream::BoostRegistry& table = boost_registry(stream);
            if (PtrRefs* earlier = table.block_of(object.object); earlier && earlier != block)
                return reject("Second count block of one object.");
            table.set_block(object.object, block);
        } else if (in_record) {
            *in_record = true;
        }
        // The stored count says nothing: counts are those of the pointers read.
        block->use = 0;
        block->weak = 0;
    }
    typed = cast;
    refs = block;
    return true;
}

} // namespace detail

// Counted pointers.
template <class T>
OStream& operator<<(OStream& stream, const Ptr<T>& pointer)
{
    static_assert(std::is_base_of_v<Object, T>, "streamed pointers point to io::Object classes");
    const char* name = pointer ? dynamic_type_name(*pointer, typeid(T), detail::type_name_of<T>::get())
                               : detail::type_name_of<T>::get();
    detail::write_counted(stream, pointer.get(), name, pointer.refs());
    return stream;
}

template <class T>
IStream& operator>>(IStream& stream, Ptr<T>& pointer)
{
    static_assert(std::is_base_of_v<Object, T>, "streamed pointers point to io::Object classes");
    pointer.reset();
    T* object = nullptr;
    PtrRefs* refs = nullptr;
    if (detail::read_counted(stream, object, refs) && object)
        pointer = Ptr<T>(object, boost_registry(stream).lasting_block(refs));
    return stream;
}

// Shared pointers.
template <class T>
OStream& operator<<(OStream& stream, const std::shared_ptr<T>& pointer)
{
    static_assert(std::is_base_of_v<Object, T>, "streamed pointers point to io::Object classes");
    if (!pointer)
        return stream << Ptr<T>();
    HeldTag* held = nullptr;
    HeldTag* object_held = nullptr;
    PtrRefs* refs = boost_registry(stream).written_counts(pointer, held, object_held);
    const char* name = dynamic_type_name(*pointer, typeid(T), detail::type_name_of<T>::get());
    detail::write_counted(stream, pointer.get(), name, refs, held, object_held);
    return stream;
}

template <class T>
IStream& operator>>(IStream& stream, std::shared_ptr<T>& pointer)
{
    pointer.reset();
    T* object = nullptr;
    PtrRefs* refs = nullptr;
    bool in_record = false;
    if (!detail::read_counted(stream, object, refs, &in_record) || !object)
        return stream;
    stream::BoostRegistry& table = boost_registry(stream);
    if (in_record) {
        // First read: the new shared pointer owns the object, and its record
        // in the table is its count block.
        pointer = std::shared_ptr<T>(object);
        stream::BoostRegistry::adopt(refs, pointer);
        return stream;
    }
    Ptr<T> counted(object, refs);
    if (std::shared_ptr<Object> owner = table.get_shared(static_cast<Object*>(counted.get()))) {
        pointer = std::shared_ptr<T>(owner, counted.get());
        return stream;
    }
    pointer = std::shared_ptr<T>(counted.get());
    table.insert(pointer, Ptr<Object>(counted));
    return stream;
}

// Weak pointers: written as the shared pointer they lock to; read through
// the stream's keep-alive set.
template <class T>
OStream& operator<<(OStream& stream, const std::weak_ptr<T>& pointer)
{
    return stream << pointer.lock();
}

template <class T>
IStream& operator>>(IStream& stream, std::weak_ptr<T>& pointer)
{
    std::shared_ptr<T> shared;
    stream >> shared;
    if (shared)
        stream_map_insert(stream.object_map(), shared);
    pointer = shared;
    return stream;
}

} // namespace nelvo::io
