#include "nelvo/io/shared.h"

#include <new>
#include <typeinfo>

namespace nelvo::io {

namespace stream {

BoostRegistry::~BoostRegistry()
{
    // In the order the records were made, which is mostly the order their
    // objects lie in memory.
    m_records.for_each([](Record& record) { drop(record); });
}

void BoostRegistry::drop(Record& record)
{
    // Only the weak reference: the strong one is never given back, so the
    // block cannot delete what the shared pointer owns.
    PtrRefs* refs = record.refs;
    record.refs = nullptr;
    if (refs && refs != &record && --refs->weak < 1)
        refs->destroy();
}

BoostRegistry::Record* BoostRegistry::find(const void* object) const
{
    const Slot* slot = m_index.find(object);
    return slot ? slot->record : nullptr;
}

BoostRegistry::Record& BoostRegistry::record_of(const void* object)
{
    auto [slot, added] = m_index.insert(object);
    if (added)
        slot->record = m_records.make();
    return *slot->record;
}

void BoostRegistry::hold_written(Record& record, std::shared_ptr<Object> shared)
{
    // The record's block field is not a written record's: its tag takes
    // that place.
    ::new (static_cast<void*>(&record.object_tag)) HeldTag();
    record.object = shared.get();
    record.shared = std::move(shared);
    record.use = 1;
    record.weak = 1;
    record.refs = &record;
}

PtrRefs* BoostRegistry::record_block(Object* object)
{
    Record& record = record_of(object);
    if (record.block || record.refs || record.shared)
        return nullptr;
    record.object = object;
    record.use = 0;
    record.weak = 0;
    record.block = &record;
    return &record;
}

void BoostRegistry::drop_record_block(PtrRefs* block)
{
    Record& record = static_cast<Record&>(*block);
    record.object = nullptr;
    record.block = nullptr;
    record.use = 0;
    record.weak = 0;
}

void BoostRegistry::adopt(PtrRefs* block, std::shared_ptr<Object> shared)
{
    Record& record = static_cast<Record&>(*block);
    record.shared = std::move(shared);
    record.refs = &record;
    record.use = 1;
    record.weak = 1;
}

PtrRefs* BoostRegistry::lasting_block(PtrRefs* block)
{
    if (!block || typeid(*block) != typeid(Record))
        return block;
    Record& record = static_cast<Record&>(*block);
    if (record.block != &record)
        return block;  // a written object's record, never handed to a reader
    if (!record.refs || record.refs == &record) {
        // The table's reference, whose strong half it never gives back: the
        // block never deletes what the shared pointer owns.
        auto* own = new PtrRefsImpl<Object*, CheckedDeleter<Object>>(record.object);
        own->add_ref();
        record.refs = own;
    }
    return record.refs;
}

Ptr<Object> BoostRegistry::get_refs(const void* object)
{
    Record* record = object ? find(object) : nullptr;
    if (!record || !record->refs)
        return Ptr<Object>();
    return Ptr<Object>(record->object, lasting_block(record->refs));
}

std::shared_ptr<Object> BoostRegistry::get_shared(const void* object) const
{
    const Record* record = object ? find(object) : nullptr;
    return record ? record->shared : std::shared_ptr<Object>();
}

void BoostRegistry::insert(std::shared_ptr<Object> shared, const Ptr<Object>& refs)
{
    const void* key = shared ? static_cast<const void*>(shared.get())
                             : static_cast<const void*>(refs.get());
    if (!key)
        return;
    PtrRefs* block = refs.refs();
    if (block)
        block->add_ref();
    Record& record = record_of(key);
    Object* object = refs.get() ? refs.get() : shared.get();
    // The new block is taken before the old one is let go, which may be the
    // same block.
    drop(record);
    record.object = object;
    record.refs = block;
    record.shared = std::move(shared);
}

PtrRefs* BoostRegistry::block_of(const void* object) const
{
    const Record* record = object ? find(object) : nullptr;
    return record ? record->block : nullptr;
}

void BoostRegistry::set_block(const void* object, PtrRefs* block)
{
    if (object)
        record_of(object).block = block;
}

} // namespace stream

stream::BoostRegistry& boost_registry(Stream& stream)
{
    auto& table = stream.shared_table();
    if (!table)
        table = std::make_unique<stream::BoostRegistry>();
    return static_cast<stream::BoostRegistry&>(*table);
}

bool owned_by_stream(Stream& stream, const void* object)
{
    auto& table = stream.shared_table();
    return table && static_cast<stream::BoostRegistry&>(*table).get_shared(object) != nullptr;
}

void stream_map_insert(stream::ObjectMap& map, const std::shared_ptr<void>& shared)
{
    if (shared)
        map.insert(shared);  // the set is ordered by owner group: one per group
}

const char* dynamic_type_name(const Object& object, const std::type_info& static_type,
                              const char* fallback)
{
    const std::type_info& dynamic = typeid(object);
    if (const char* name = registered_type_name(dynamic))
        return name;
    return dynamic == static_type ? fallback : nullptr;
}

namespace detail {

void write_counted(OStream& stream, const Object* object, const char* type_name, PtrRefs* refs,
                   HeldTag* held, HeldTag* object_held)
{
    if (object && !type_name) {
        std::string text = "No type name for " + class_caption(typeid(*object)) + ".";
        io_log_error << text << std::endl;
        TextualErrorInfo detail(text.c_str());
        if (stream.write_check())
            stream.set_failure(&detail);
        return;
    }
    if (object_held)
        stream.write_object_held(object, type_name ? type_name : "", *object_held);
    else
        stream.write_object(object, type_name ? type_name : "", false);
    if (!refs) {
        stream.write_refs(nullptr, 4, "long", false);
        return;
    }
    // The count is stored as 0: the reader counts the pointers it reads.
    const std::int32_t use = refs->use;
    refs->use = 0;
    try {
        if (held)
            stream.write_refs_held(refs->counts(), 4, "long", *held);
        else
            stream.write_refs(refs->counts(), 4, "long", false);
    } catch (...) {
        refs->use = use;
        throw;
    }
    refs->use = use;
}

void fail_typed_read(IStream& stream, const std::string& text)
{
    io_log_error << text << std::endl;
    TextualErrorInfo detail(text.c_str());
    stream.set_failure(&detail);
}

} // namespace detail

} // namespace nelvo::io
