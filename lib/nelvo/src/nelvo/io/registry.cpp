/*
 * Turns object addresses into tags and type names into ids for one stream, and reads both back. A
 * writer sends the tag, then on an identity's first record the factory reference, and is told
 * whether a body must follow. A reader gets either the object already known under the tag or the
 * factory to make it with, and must then remember the new object under the same context. Ids are
 * never sent along with a new name: both sides count names in order of first appearance, so each
 * must add every new name exactly once. The two encodings share this code and differ only in the
 * order of the words around a name.
 */
#include "nelvo/io/registry.h"

#include "nelvo/io/factory.h"
#include "nelvo/io/stream.h"
#include "nelvo/log.h"
#include "nelvo/report.h"

#include <atomic>
#include <cstdio>
#include <initializer_list>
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
    // snprintf answers the length it wanted, which may exceed the buffer: 40 wanted in 16 bytes
    // gives 15, the index of the terminator. The size must not be 0 here, or size - 1 would wrap;
    // both callers check that first.
    return static_cast<std::size_t>(wanted) < size ? static_cast<std::size_t>(wanted) : size - 1;
}

// The places named in the report of an empty name, one for each encoding, instead of the position
// in this file.
const SourceLocation legacy_empty_name_site{"lib/nelvo/src/nelvo/io/registry1.cpp", 43,
                                            "nelvo::io::Registry1::write_factory"};
const SourceLocation current_empty_name_site{"lib/nelvo/src/nelvo/io/registry2.cpp", 45,
                                             "nelvo::io::Registry2::write_factory"};

// Reports an empty name at site and throws Error.
template <class Error>
[[noreturn]] void reject_empty_name(const SourceLocation& site)
{
    Error error("Invalid attempt to store empty factory name.");
    if (report_exception(site, error))
        break_into_debugger();
    throw error;
}

// The first word is written whatever the stream's state, each later one only
// while the stream has not failed.
void write_words(OStream& stream, std::initializer_list<std::uint32_t> words)
{
    bool first = true;
    for (std::uint32_t word : words) {
        if (first || !(stream.state() & Stream::fail))
            stream.write_u32(word);
        first = false;
    }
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
    // The base text starts on the terminator of the first part. At least one byte is left there,
    // because format_into answers less than size.
    return length + ErrorInfo::text(buffer + length, size - length);
}

std::size_t InvalidFactoryNameLengthError::text(char* buffer, std::size_t size) const
{
    if (!buffer || size == 0)
        return 0;
    // The local length counts characters written and hides the field of the same name, hence the
    // this-> below.
    std::size_t length = format_into(buffer, size, "Invalid factory name length (%u).",
                                     static_cast<unsigned>(this->length));
    return length + ErrorInfo::text(buffer + length, size - length);
}

std::uint32_t BasicRegistry::new_epoch()
{
    // Never 0, which a held tag not yet given has, and below the held tag's
    // recorded bit.
    static std::atomic<std::uint32_t> last{0};
    // The counter is shared by all registries, so a held tag from one is not mistaken for
    // another's. At 0x80000000 the mask leaves 0, and the loop takes the next value.
    for (;;) {
        const std::uint32_t epoch = ++last & ~HeldTag::recorded_bit;
        if (epoch)
            return epoch;
    }
}

void BasicRegistry::clear_objects()
{
    m_written.clear();
    m_next_tag = 2;
    // The new epoch makes every held tag given so far stale without visiting its holder. It has to
    // change together with the counter's restart, or an old held tag 2 would pass for the new tag
    // 2.
    m_epoch = new_epoch();
    m_loaded.clear();
    m_loaded_sparse.clear();
}

void BasicRegistry::clear_factories()
{
    m_factories_read.clear();
    // The keys here and the recent names are views into m_name_texts, so all three are emptied
    // together; a view left behind would point at a freed text.
    m_names.clear();
    m_name_texts.clear();
    m_recent[0] = m_recent[1] = RecentName();
}

bool BasicRegistry::begin_write(OStream& stream, const void* identity, std::string_view type_name,
                                bool without_identity)
{
    Written* written = nullptr;
    std::uint32_t tag = 0;
    // Tag 1 skips the table: such a record is written in full each time. A null identity keeps tag
    // 0 and no entry, and ends after the tag.
    if (without_identity) {
        tag = 1;
    } else if (identity) {
        auto [entry, added] = m_written.insert(identity);
        // The first identities get 2, 3, 4 and so on. The tag stays with the entry even if writing
        // it fails below, while recorded stays false, so a later attempt still sends the record.
        if (added)
            entry->tag = m_next_tag++;
        tag = entry->tag;
        written = entry;
    }
    if (!stream.write(&tag, 4) || (stream.state() & Stream::fail))
        return false;
    if (!without_identity && (!written || written->recorded))
        return false;
    if (!write_factory(stream, type_name))
        return false;
    // Nothing was added to the table since: the entry has not moved.
    if (written)
        written->recorded = true;
    return true;
}

bool BasicRegistry::begin_write_held(OStream& stream, const void*, HeldTag& held,
                                     std::string_view type_name)
{
    // As begin_write: the tag is given on first sight, even when its words
    // then fail to go out, and the record follows once.
    if ((held.state & ~HeldTag::recorded_bit) != m_epoch) {
        // Storing the epoch alone also clears recorded_bit, so the record goes out again after a
        // clear.
        held.state = m_epoch;
        held.tag = m_next_tag++;
    }
    return write_held(stream, held, type_name);
}

bool BasicRegistry::begin_write_object_held(OStream& stream, const void* identity, HeldTag& held,
                                            std::string_view type_name)
{
    if ((held.state & ~HeldTag::recorded_bit) != m_epoch) {
        held.state = m_epoch;
        // An object written before it had a holder is known by the tag it
        // was given then, from the table, for the rest of the stream.
        if (!m_written.empty() && m_written.find(identity))
            held.tag = 0;
        else
            held.tag = m_next_tag++;
    }
    // The table's entry, not held, then also tells whether the record went out, so each later
    // write of this object comes this way too.
    if (held.tag == 0)
        return begin_write(stream, identity, type_name, false);
    return write_held(stream, held, type_name);
}

bool BasicRegistry::write_held(OStream& stream, HeldTag& held, std::string_view type_name)
{
    const std::uint32_t tag = held.tag;
    if (!stream.write(&tag, 4) || (stream.state() & Stream::fail))
        return false;
    if (held.state & HeldTag::recorded_bit)
        return false;
    if (!write_factory(stream, type_name))
        return false;
    // Set only after the factory reference went out, so a failed attempt does not count as
    // recorded. Under epoch 5 the state goes from 0x00000005 to 0x80000005.
    held.state |= HeldTag::recorded_bit;
    return true;
}

bool BasicRegistry::loaded(std::uint32_t tag, Loaded& found)
{
    // Tag 2 is index 0. Tags 0 and 1 wrap to huge values, which the test for tag >= 2 keeps away
    // from the table.
    const std::uint32_t index = tag - 2;
    if (tag >= 2 && index < m_loaded.size()) {
        const LoadedWord word = m_loaded[index];
        // A word of 0 is a tag not read, or forgotten, and ends the search. Only loaded_elsewhere
        // goes on to the sparse table, as does a tag beyond the dense one.
        if (!(word & loaded_present)) {
            if (word != loaded_elsewhere)
                return false;
        } else {
            found.object = reinterpret_cast<void*>(word & ~loaded_flags);
            found.present = true;
            found.raw = (word & loaded_raw) != 0;
            return true;
        }
    }
    const LoadedEntry* entry = m_loaded_sparse.find(tag);
    if (!entry || !entry->loaded.present)
        return false;
    found = entry->loaded;
    return true;
}

void BasicRegistry::set_loaded(std::uint32_t tag, void* object, bool raw)
{
    // Tags 0 (null) and 1 (no identity) are never looked up.
    if (tag < 2)
        return;
    const std::uint32_t index = tag - 2;
    // The dense table grows by one at a time and has no gaps: holding tags 2 to 4 it has size 3,
    // so tag 9 (index 7) goes to the sparse table and tag 5 (index 3) is appended.
    if (index > m_loaded.size()) {
        m_loaded_sparse.insert(tag).first->loaded = Loaded{object, true, raw};
        return;
    }
    if (index == m_loaded.size()) {
        // The next tag in a writer's order: the dense table takes it over
        // from the sparse one.
        m_loaded_sparse.erase(tag);
        m_loaded.push_back(0);
    }
    const auto address = reinterpret_cast<LoadedWord>(object);
    // Packing needs the two low bits of the address to be free. 0x1002 has one of them set and
    // would come back as another address, so it is kept whole.
    if (address & loaded_flags) {
        m_loaded[index] = loaded_elsewhere;
        m_loaded_sparse.insert(tag).first->loaded = Loaded{object, true, raw};
        return;
    }
    // The tag had an unpackable address before; its sparse entry is dropped now that the dense
    // word holds the new one.
    if (m_loaded[index] == loaded_elsewhere)
        m_loaded_sparse.erase(tag);
    // A raw block at 0x1000 becomes 0x1003. A null object becomes 1, which is present and so
    // differs from the 0 of an unread tag.
    m_loaded[index] = address | loaded_present | (raw ? loaded_raw : 0);
}

bool BasicRegistry::begin_read(IStream& stream, ObjectPair& pair, ReadContext& context)
{
    // Set before the read so that after a failure or a null the context holds 0, for which
    // remembering and forgetting do nothing.
    context.tag = 0;
    std::uint32_t tag = 0;
    stream.read_u32(tag);
    if ((stream.state() & Stream::fail) || tag == 0)
        return false;
    context.tag = tag;
    Loaded found;
    // Tag 1 is shared by all records without identity, so it never finds an object and a body
    // always follows.
    if (tag != 1 && loaded(tag, found)) {
        pair.object = found.object;
        pair.raw = found.raw;
        return false;
    }
    // The reference is read even when the caller brought a factory: its words must be consumed,
    // and a new name must take its id.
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
    set_loaded(context.tag, object, false);
}

void BasicRegistry::remember_raw(void* block, const ReadContext& context)
{
    if (context.tag == 1)
        return;
    // A null block is stored as not raw, so it reads as null for object and raw readers alike.
    set_loaded(context.tag, block, block != nullptr);
}

void BasicRegistry::forget(const ReadContext& context)
{
    if (context.tag < 2)
        return;
    const std::uint32_t index = context.tag - 2;
    // The word is zeroed, not removed, because the position of every later word stands for its
    // tag.
    if (index < m_loaded.size())
        m_loaded[index] = 0;
    m_loaded_sparse.erase(context.tag);
}

// False only for a null tag or a failed tag read. A known tag and a new one both answer true, and
// a new one is not remembered, so it still counts as unread.
bool BasicRegistry::skip_reference(IStream& stream)
{
    std::uint32_t tag = 0;
    stream.read_u32(tag);
    if ((stream.state() & Stream::fail) || tag == 0)
        return false;
    Loaded found;
    if (tag != 1 && loaded(tag, found))
        return true;
    read_factory(stream, false);
    return true;
}

std::uint32_t BasicRegistry::name_id(std::string_view type_name, bool& known)
{
    for (const RecentName& recent : m_recent) {
        // An unused slot has an empty name and id 0; without the first test an empty type name
        // would match it and pass for known.
        if (!recent.name.empty() && recent.name == type_name) {
            known = true;
            return recent.id;
        }
    }
    auto found = m_names.find(type_name);
    known = found != m_names.end();
    // Ids start at 1, as 0 is the mark that introduces the other form of a reference. With three
    // names known, the next gets 4.
    if (!known)
        return static_cast<std::uint32_t>(m_names.size() + 1);
    m_recent[1] = m_recent[0];
    m_recent[0] = RecentName{found->first, found->second};
    return found->second;
}

void BasicRegistry::add_name(std::string_view type_name, std::uint32_t id)
{
    // The caller's text may not last, so a copy is kept. Adding to the end of a deque leaves its
    // other strings where they are, and the views in m_names and m_recent stay valid.
    const std::string& text = m_name_texts.emplace_back(type_name);
    m_names[text] = id;
    m_recent[1] = m_recent[0];
    m_recent[0] = RecentName{text, id};
}

AbstractFactory* BasicRegistry::read_name(IStream& stream, std::uint32_t length, bool need)
{
    // Checked before the buffer is allocated, so a damaged length cannot ask for more than 4097
    // bytes.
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
    // Pushed even when no factory was found: if the first name is unknown here and the second is
    // not, the second must still be id 2, as the writer counted it.
    m_factories_read.push_back(factory);
    if (!factory && need)
        io_log_warning << "`" << type_name << "' factory not found." << std::endl;
    return factory;
}

AbstractFactory* BasicRegistry::factory_by_id(IStream& stream, std::uint32_t id)
{
    std::uint32_t count = static_cast<std::uint32_t>(m_factories_read.size());
    // Id 1 is the first entry, and 0 is refused. The answer may still be null, when the name of
    // that id had no factory.
    if (id >= 1 && id <= count)
        return m_factories_read[id - 1];
    io_log_error << "Invalid factory id (" << id << ") while loading object. There are " << count
                 << " factories loaded at the time." << std::endl;
    InvalidFactoryIdError detail(id, count);
    stream.set_failure(&detail);
    return nullptr;
}

bool BasicRegistry::write_reference(OStream& stream, std::string_view type_name, Encoding encoding)
{
    const bool legacy = encoding == Encoding::legacy;
    bool known = false;
    std::uint32_t id = name_id(type_name, known);
    // For id 3 the legacy encoding writes 0 and 3, the current one just 3.
    if (known) {
        if (legacy)
            write_words(stream, {0, id});
        else
            write_words(stream, {id});
        if (stream.state() & Stream::fail) {
            io_log_error << "Failed to write factory id." << std::endl;
            return false;
        }
        return true;
    }
    // Tested before any word of the reference goes out. An empty name always gets this far, since
    // it is never added and so never known.
    if (type_name.empty()) {
        if (legacy)
            reject_empty_name<Failure>(legacy_empty_name_site);
        reject_empty_name<Exception>(current_empty_name_site);
    }
    std::uint32_t length = static_cast<std::uint32_t>(type_name.size());
    if (legacy)
        write_words(stream, {length});
    else
        write_words(stream, {0, length});
    if (!(stream.state() & Stream::fail))
        stream.write(type_name.data(), type_name.size());
    // The name takes its id whether or not its bytes went out; the failure is reported only after
    // that.
    add_name(type_name, id);
    if (stream.state() & Stream::fail) {
        io_log_error << "Failed to write factory name." << std::endl;
        return false;
    }
    return true;
}

AbstractFactory* BasicRegistry::read_reference(IStream& stream, bool need, Encoding encoding)
{
    const bool legacy = encoding == Encoding::legacy;
    std::uint32_t value = 0;
    stream.read_u32(value);
    if (stream.state() & Stream::fail)
        return nullptr;
    // A first word of 5 is a new name of five bytes in the legacy encoding, but the fifth name
    // read in the current one.
    if (value != 0)
        return legacy ? read_name(stream, value, need) : factory_by_id(stream, value);
    // Legacy: the id of a known name; current: the length of a new one.
    std::uint32_t next = 0;
    stream.read_u32(next);
    if (stream.state() & Stream::fail) {
        io_log_error << (legacy ? "Failed to read factory id." : "Failed to read factory name length.")
                     << std::endl;
        return nullptr;
    }
    // A second 0 is invalid either way: factory_by_id refuses it as an id and read_name as a
    // length, and both fail the stream.
    return legacy ? factory_by_id(stream, next) : read_name(stream, next, need);
}

} // namespace nelvo::io
