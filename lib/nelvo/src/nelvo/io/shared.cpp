#include "nelvo/io/shared.h"

namespace nelvo::io {

namespace stream {

BoostRegistry::~BoostRegistry()
{
    for (auto& [key, entry] : m_entries)
        drop(entry);
}

void BoostRegistry::drop(Entry& entry)
{
    // Only the weak reference: the strong one is never given back, so the
    // block cannot delete what the shared pointer owns.
    if (entry.refs && --entry.refs->weak < 1)
        entry.refs->destroy();
    entry.refs = nullptr;
}

Ptr<Object> BoostRegistry::get_refs(const void* object) const
{
    auto found = m_entries.find(object);
    if (found == m_entries.end() || !found->second.refs)
        return Ptr<Object>();
    return Ptr<Object>(found->second.object, found->second.refs);
}

std::shared_ptr<Object> BoostRegistry::get_shared(const void* object) const
{
    auto found = m_entries.find(object);
    return found == m_entries.end() ? std::shared_ptr<Object>() : found->second.shared;
}

void BoostRegistry::insert(std::shared_ptr<Object> shared, const Ptr<Object>& refs)
{
    const void* key = shared ? static_cast<const void*>(shared.get())
                             : static_cast<const void*>(refs.get());
    if (!key)
        return;
    Entry entry;
    entry.object = refs.get() ? refs.get() : shared.get();
    entry.refs = refs.refs();
    entry.shared = std::move(shared);
    if (entry.refs)
        entry.refs->add_ref();
    auto found = m_entries.find(key);
    if (found != m_entries.end()) {
        Entry old = std::move(found->second);
        found->second = std::move(entry);
        drop(old);
    } else {
        m_entries.emplace(key, std::move(entry));
    }
}

PtrRefs* BoostRegistry::block_of(const void* object) const
{
    auto found = m_blocks.find(object);
    return found == m_blocks.end() ? nullptr : found->second;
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

void write_counted(OStream& stream, const Object* object, const char* type_name, PtrRefs* refs)
{
    if (object && !type_name) {
        std::string text = "No type name for " + class_caption(typeid(*object)) + ".";
        io_log_error << text << std::endl;
        TextualErrorInfo detail(text.c_str());
        if (stream.write_check())
            stream.set_failure(&detail);
        return;
    }
    stream.write_object(object, type_name ? type_name : "", false);
    if (!refs) {
        stream.write_refs(nullptr, 4, "long", false);
        return;
    }
    // The count is stored as 0: the reader counts the pointers it reads.
    const std::int32_t use = refs->use;
    refs->use = 0;
    try {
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
