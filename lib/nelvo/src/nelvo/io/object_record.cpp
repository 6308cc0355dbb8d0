// Object records and raw records: writing, reading, skipping, the length
// check and the object trace.
#include "nelvo/allocator.h"
#include "nelvo/io/factory.h"
#include "nelvo/io/membuf.h"
#include "nelvo/io/registry.h"
#include "nelvo/io/shared.h"
#include "nelvo/io/stream.h"
#include "nelvo/log.h"

#include <string>
#include <string_view>
#include <typeinfo>

namespace nelvo::io {

namespace {

// Fills the length field while a body is being written, and stays there when the put position
// cannot be moved back; skip_object refuses a record that still holds it.
constexpr std::uint32_t no_length = 0xFFFFFFFFu;

// Raw blocks without a factory, when the bytes left cannot be told, are
// taken up to this size.
constexpr std::uint32_t unknown_raw_limit = 1u << 20;

std::string escaped(std::string_view text)
{
    std::string out;
    // Only a lower bound: each angle bracket, as template names have them, grows to four
    // characters.
    out.reserve(text.size());
    for (char ch : text) {
        if (ch == '<')
            out += "&lt;";
        else if (ch == '>')
            out += "&gt;";
        else
            out += ch;
    }
    return out;
}

// The trace costs nothing while its stream has no file.
void trace(const char* text)
{
    if (object_trace_has_file())
        object_trace_log.open_record() << text << std::endl;
}

// Opens the element that write_object_body closes after the body. Objects written inside the body
// nest between the two, and a body that throws leaves its element open.
void trace_open(std::string_view type_name)
{
    if (object_trace_has_file())
        object_trace_log.open_record() << "<object tag=\"" << escaped(type_name) << "\">" << std::endl;
}

// Sets fail with a textual detail after logging it on "nelvo.io".
void format_failure(Stream& stream, const char* text)
{
    io_log_error << text << std::endl;
    TextualErrorInfo detail(text);
    stream.set_failure(&detail);
}

} // namespace

// ---------------------------------------------------------------------------
// Writing

void OStream::write_object(const Object* object, std::string_view type_name, bool without_identity)
{
    // A shared object written through a shared pointer holds its tag in the
    // stream's table of them; written otherwise too, it is the same object.
    if (object && !without_identity && shared_table()) {
        // Null when the table holds no tag for this address; the ordinary path below then goes by
        // the registry's own table.
        if (HeldTag* held = boost_registry(*this).held_object_tag(object)) {
            write_object_held(object, type_name, *held);
            return;
        }
    }
    Registry& registry = ensure_registry();
    // False for a null object, for one whose record already went out, and for a stream that failed
    // on the tag or the factory reference. In none of these cases may a body follow.
    if (!registry.begin_write(*this, object, type_name, without_identity)) {
        trace("<reference/>");
        return;
    }
    write_object_body(object, type_name);
}

// Ends like write_object, but the tag comes from held, so the registry looks the address up only
// when held says that its own table has the tag.
void OStream::write_object_held(const Object* object, std::string_view type_name, HeldTag& held)
{
    Registry& registry = ensure_registry();
    if (!registry.begin_write_object_held(*this, object, held, type_name)) {
        trace("<reference/>");
        return;
    }
    write_object_body(object, type_name);
}

void OStream::write_object_body(const Object* object, std::string_view type_name)
{
    trace_open(type_name);
    try {
        if (flags() & lengths) {
            // The position of the length field itself, not of the body: both ways of filling the
            // length in count from here and take the field's four bytes off.
            const StreamPos start = tellp();
            write_u32(no_length);
            if (!(state() & fail)) {
                object->write(*this);
                // False means that nothing was patched, and the length has to go in by seeking.
                if (!patch_length(start)) {
                    const StreamPos end = tellp();
                    // The body is already out and stays. A stream that cannot go back is marked
                    // incomplete rather than failed, and the field keeps no_length.
                    if (seekp(start) == -1) {
                        set_state(incomplete);
                    } else {
                        // With the field at 100 and a body of 20 bytes, end is 124 and the length
                        // 124 - 100 - 4 = 20. The unsigned subtraction wraps, so positions above 4
                        // GiB still give the right difference for a body shorter than that.
                        std::uint32_t length = static_cast<std::uint32_t>(end) -
                                               static_cast<std::uint32_t>(start) - 4;
                        write_u32(length);
                        // Without the way back to the end, the next write would land on this
                        // object's body, so failing here fails the stream.
                        if (!(state() & fail) && seekp(end) == -1)
                            set_state(fail);
                    }
                }
            }
        } else {
            object->write(*this);
        }
    } catch (...) {
        // The body is broken; the stream says so without a throw of its own.
        m_state |= bad | fail;
        throw;
    }
    trace("</object>");
}

bool OStream::patch_length(StreamPos start)
{
    // Into a memory buffer the length goes straight over its place: the
    // bytes a seek there, a write and a seek back would leave, without the
    // seeks.
    std::streambuf* buffer = rdbuf();
    // An incomplete stream may still be patched, any other state may not. The type must be exactly
    // MemBuf, since a class derived from it could seek or write differently; a negative start
    // means that tellp had no position to give.
    if ((state() & ~incomplete) || !buffer || start < 0 || typeid(*buffer) != typeid(MemBuf))
        return false;
    auto& memory = static_cast<MemBuf&>(*buffer);
    const std::size_t end = memory.put_position();
    const auto at = static_cast<std::size_t>(start);
    // The whole field must lie before the put position. The order of the tests matters: with end
    // below at, the unsigned difference would wrap to a huge value and pass.
    if (end < at || end - at < 4)
        return false;
    const std::uint32_t length = static_cast<std::uint32_t>(end) - static_cast<std::uint32_t>(at) - 4;
    return memory.overwrite(at, &length, 4);
}

void OStream::write_refs(const void* pointer, std::uint32_t size, std::string_view type_name,
                         bool without_identity)
{
    // A raw record is the tag, the factory reference, the size and the bytes. The size goes out
    // whatever the lengths flag says, because read_refs_record needs it to check or allocate the
    // block.
    Registry& registry = ensure_registry();
    if (!registry.begin_write(*this, pointer, type_name, without_identity))
        return;
    if (write(&size, 4))
        write(pointer, size);
}

void OStream::write_refs_held(const void* pointer, std::uint32_t size, std::string_view type_name,
                              HeldTag& held)
{
    Registry& registry = ensure_registry();
    // Unlike write_object_held this never falls back on the table of addresses written: the
    // holder's tag is the only one used for the block.
    if (!registry.begin_write_held(*this, pointer, held, type_name))
        return;
    if (write(&size, 4))
        write(pointer, size);
}

// ---------------------------------------------------------------------------
// Reading

namespace {

// What tellg answers; from a memory buffer without the seek that asks it.
StreamPos read_position(IStream& stream)
{
    std::streambuf* buffer = stream.rdbuf();
    // A failed stream goes through tellg, so that the caller gets that call's answer for the
    // failure and not a position that looks valid.
    if (buffer && !(stream.state() & Stream::fail) && typeid(*buffer) == typeid(MemBuf))
        return static_cast<StreamPos>(static_cast<MemBuf&>(*buffer).get_position());
    return stream.tellg();
}

} // namespace

// Takes the start position on construction, so it must be made after the length was read and
// before the body is.
LengthCheck::LengthCheck(IStream& stream, std::uint32_t expected, const std::string& type_name)
    : m_stream(stream), m_start(read_position(stream)), m_expected(expected), m_type_name(type_name)
{
}

bool LengthCheck::check()
{
    if (!(m_stream.flags() & Stream::lengths))
        return m_result = true;
    const StreamPos here = read_position(m_stream);
    // The same wrapping 32-bit difference that the writer stored: from 104 to 124 it is 20.
    const std::uint32_t consumed = static_cast<std::uint32_t>(here) - static_cast<std::uint32_t>(m_start);
    if (consumed == m_expected)
        return m_result = true;
    m_result = false;
    // The wrapped difference cannot tell too much from too little, so the message is chosen in 64
    // bits: with a start of 104 and 20 expected, stopping at 130 is more than 124, stopping at 120
    // is less.
    const std::int64_t must = static_cast<std::int64_t>(m_start) + m_expected;
    const char* text = static_cast<std::int64_t>(here) > must ? "loaded more than must"
                                                              : "loaded less than must";
    log_error << "Object: " << m_type_name << " - " << text << std::endl;
    m_stream.set_state(Stream::bad | Stream::fail);
    return false;
}

// Gives one of four results: an object read earlier (created is false), a new one with its
// factory, a skipped record, or an empty result for null and for failure. Only a created object is
// the caller's to hand to discard_object.
IStream::ObjectRead IStream::read_object_record(AbstractFactory* hint)
{
    ObjectRead result;
    Registry& registry = ensure_registry();
    ObjectPair pair;
    // With a hint the registry still reads the factory reference but does not report its factory
    // back, so the hint decides the class.
    pair.factory = hint;
    if (!registry.begin_read(*this, pair, result.context)) {
        // The tag was remembered for a raw block, whose address must not be cast to Object.
        if (pair.raw) {
            format_failure(*this, "Object reference names a reference count.");
            return ObjectRead{};
        }
        result.object = static_cast<Object*>(pair.object);
        return result;
    }
    // begin_read also answers true when the factory reference failed to read, so the state has to
    // be asked before anything is created.
    if (state() & fail)
        return ObjectRead{};

    AbstractFactory* factory = hint ? hint : pair.factory;
    if (!factory) {
        std::uint32_t length = 0;
        read_u32(length);
        if (!(state() & fail) && skip_object(length)) {
            // The tag is kept with a null object. Later references to it then read as null instead
            // of being taken for a first occurrence with a factory reference behind it.
            registry.remember(nullptr, result.context);
            io_log_warning << "Object skipped." << std::endl;
            set_state(incomplete);
            ObjectRead skipped;
            skipped.skipped = true;
            return skipped;
        }
        return ObjectRead{};
    }

    std::uint32_t length = no_length;
    if (flags() & lengths) {
        read_u32(length);
        if (state() & fail)
            return ObjectRead{};
    }
    LengthCheck check(*this, length, factory->name());
    result.object = static_cast<Object*>(factory->create());
    result.created = true;
    result.factory = factory;
    // Remembered before the body, so that references to it inside its own
    // body resolve to it.
    registry.remember(result.object, result.context);
    try {
        result.object->read(*this);
        check.check();
    } catch (...) {
        // Forgets the tag before the half-read object goes, so that no later reference can reach
        // it.
        discard_object(result, true);
        throw;
    }
    return result;
}

Object* IStream::read_object(AbstractFactory* hint)
{
    return read_object_record(hint).object;
}

void IStream::discard_object(const ObjectRead& read, bool forget)
{
    // An object found by reference belongs to the record that created it and is left alone.
    if (!read.created || !read.object)
        return;
    Registry& registry = ensure_registry();
    // A forgotten tag counts as unread again; the other choice makes later references to it read
    // as null.
    if (forget)
        registry.forget(read.context);
    else
        registry.remember(nullptr, read.context);
    // The stream's own holder will release this object; destroying it here too would free it
    // twice.
    if (owned_by_stream(*this, read.object))
        return;
    if (read.factory)
        read.factory->destroy(read.object);
    else
        delete read.object;
}

IStream::RefsRead IStream::read_refs_record(AbstractFactory* factory, std::uint32_t block_size)
{
    RefsRead result;
    Registry& registry = ensure_registry();
    ObjectPair pair;
    pair.factory = factory;
    if (!registry.begin_read(*this, pair, result.context)) {
        // Only a non-null object is refused. A tag that was remembered as null is never marked raw
        // and is taken here as no block.
        if (pair.object && !pair.raw) {
            format_failure(*this, "Reference count names an object.");
            return RefsRead{};
        }
        result.block = pair.object;
        return result;
    }
    if (state() & fail)
        return RefsRead{};

    std::uint32_t size = 0;
    read_u32(size);
    if (state() & fail)
        return RefsRead{};

    // Only the caller's factory makes raw blocks: a factory named by the
    // stream makes objects, whose bytes are not to be overwritten.
    void* block = nullptr;
    if (factory) {
        // The factory's blocks hold block_size bytes; reading any other size would overrun the
        // block or leave part of it unset.
        if (size != block_size) {
            io_log_error << "Raw record of " << size << " bytes where " << block_size
                         << " are expected." << std::endl;
            TextualErrorInfo detail("Invalid raw record size.");
            set_failure(&detail);
            return RefsRead{};
        }
        block = factory->create();
    } else {
        // The size comes from the stream, so it is bounded before it is allocated: 3000000000 with
        // 100 bytes left fails at once. When remaining gives a negative answer, 1048576 bytes are
        // still taken and 1048577 are not.
        StreamPos left = remaining();
        if (state() & fail)
            return RefsRead{};
        if ((left >= 0 && size > static_cast<std::uint64_t>(left)) ||
            (left < 0 && size > unknown_raw_limit)) {
            set_state(eof | fail);
            return RefsRead{};
        }
        block = Allocator::allocate(size);
    }

    // Releases the block the way it was obtained; the two ways must not be mixed.
    auto give_back = [&] {
        if (factory)
            factory->destroy(block);
        else
            Allocator::deallocate(block);
    };
    try {
        read(block, size);
    } catch (...) {
        give_back();
        throw;
    }
    // A read may fail without throwing, so the block has to be given back on this path as well.
    if (state() & fail) {
        give_back();
        return RefsRead{};
    }
    // Remembered only once the bytes are in, unlike an object: raw bytes contain no references
    // that could ask for the tag earlier, and a failed read has nothing to forget.
    registry.remember_raw(block, result.context);
    result.block = block;
    result.created = true;
    return result;
}

void* IStream::read_refs(AbstractFactory* factory, std::uint32_t block_size)
{
    return read_refs_record(factory, block_size).block;
}

// Moves the get position past a body whose length has just been read. On any failure it logs,
// fails the stream and answers false.
bool IStream::skip_object(std::uint32_t length)
{
    if (!(flags() & lengths)) {
        format_failure(*this, "Failed to skip object.");
        return false;
    }
    if (length == no_length) {
        format_failure(*this, "Data length is not available for skipping.");
        return false;
    }
    std::streambuf* buffer = rdbuf();
    bool moved = false;
    if (buffer && !(state() & fail)) {
        const auto in = std::ios_base::in;
        std::streambuf::pos_type here = buffer->pubseekoff(0, std::ios_base::cur, in);
        if (here != std::streambuf::pos_type(-1)) {
            std::streambuf::pos_type there = buffer->pubseekoff(length, std::ios_base::cur, in);
            // A seek that succeeds but stops short does not count: from 200 with a length of 50
            // the position must be exactly 250, or the next record would be read from the middle
            // of this one.
            moved = there != std::streambuf::pos_type(-1) &&
                    static_cast<StreamPos>(there) == static_cast<StreamPos>(here) + length;
        }
    }
    if (!moved) {
        format_failure(*this, "Seek failed while skipping data.");
        return false;
    }
    return true;
}

} // namespace nelvo::io
