#pragma once
// Binary object streams: the shared state with its checks, plain values,
// strings and sequences, the stream header and stream failures.
//
// A stream file starts with the 17 characters "nelvo::io::Stream" and a u32
// flags word; objects and values follow. Every value is little-endian, the
// memory image of the value. A count or length read back is never trusted
// beyond the bytes that remain, so a damaged file fails instead of asking for
// gigabytes.
//
//     nelvo::io::OStream out(&buffer, nullptr);
//     out.write_header();
//     out << std::string("name") << std::uint32_t(7);
#include "nelvo/exception.h"
#include "nelvo/io/object.h"
#include "nelvo/io/registry.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <iterator>
#include <memory>
#include <set>
#include <streambuf>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace nelvo {
class AbstractFactory;
}

namespace nelvo::io {

class Registry;
class Registry1;
class StreamBufEx;

// The stream exception. Built from a text ("" or null gives "i/o error") or
// from an error detail, whose text becomes the message.
class Failure : public Exception {
public:
    explicit Failure(const char* text = nullptr) noexcept;
    explicit Failure(const ErrorInfo& info) noexcept;
};

// A zlib failure: ": " and zlib's message for the code, then the base text.
class ZipError : public ErrorInfo {
public:
    explicit ZipError(int code, const char* context = nullptr, const ErrorInfo* inner = nullptr)
        : ErrorInfo(context, inner), code(code) {}
    std::size_t text(char* buffer, std::size_t size) const override;

    int code;
};

namespace stream {

// Values of up to this many bytes, the bulk of a stream, are moved through the
// buffer's get and put areas directly when the bytes or the room are there,
// as its own inline sbumpc and sputc would move them one at a time; anything
// else goes through the buffer's virtual calls.
inline constexpr std::size_t small_value = 8;

// The get and put areas of any stream buffer (the members are protected; a
// pointer to member formed through a derived class reaches them).
struct BufferAreas : std::streambuf {
    static char* next_get(std::streambuf& buffer) { return (buffer.*&BufferAreas::gptr)(); }
    static char* end_get(std::streambuf& buffer) { return (buffer.*&BufferAreas::egptr)(); }
    static void advance_get(std::streambuf& buffer, int n) { (buffer.*&BufferAreas::gbump)(n); }
    static char* next_put(std::streambuf& buffer) { return (buffer.*&BufferAreas::pptr)(); }
    static char* end_put(std::streambuf& buffer) { return (buffer.*&BufferAreas::epptr)(); }
    static void advance_put(std::streambuf& buffer, int n) { (buffer.*&BufferAreas::pbump)(n); }
};

// Base of the table of shared objects a stream keeps while it writes or
// reads them; the shared-object records define what it holds.
class SharedTable {
public:
    virtual ~SharedTable() = default;
};

// Shared objects read through weak pointers, kept alive while the stream
// lives: one per ownership group.
using ObjectMap = std::set<std::shared_ptr<void>, std::owner_less<std::shared_ptr<void>>>;

} // namespace stream

// Positions are byte offsets from the start of the buffer; -1 when unknown.
using StreamPos = std::int64_t;

class Stream {
public:
    // State bits.
    static constexpr std::uint32_t bad = 0x1;         // no buffer
    static constexpr std::uint32_t eof = 0x2;         // fewer bytes moved than asked
    static constexpr std::uint32_t fail = 0x4;        // an operation failed
    static constexpr std::uint32_t incomplete = 0x8;  // an object skipped or its length lost

    // Flags.
    static constexpr std::uint32_t lengths = 0x2;    // object records carry their length
    static constexpr std::uint32_t no_header = 0x4;  // file streams neither write nor check a header

    static constexpr std::uint32_t default_exceptions = bad | fail | incomplete;  // 0xd
    static constexpr std::uint32_t default_flags = lengths;

    // The stream's failure detail: " " and the code's text (code 0: none),
    // then the file buffer's own error details, then the base text.
    class Error : public ErrorInfo {
    public:
        explicit Error(int code, const Stream* stream = nullptr, const char* context = nullptr,
                       const ErrorInfo* inner = nullptr)
            : ErrorInfo(context, inner), code(code), stream(stream) {}
        std::size_t text(char* buffer, std::size_t size) const override;

        // The text of a code ("" for 0 and for unknown codes).
        static const char* code_text(int code);

        int code;
        const Stream* stream;
    };

    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // The stream's own name query: "" for every stream class.
    virtual const char* name() const { return ""; }
    virtual ~Stream();

    // Drops the shared-object tables, takes buffer and registry (not owned)
    // and starts afresh: state 0 (bad without a buffer), mask 0xd, flags 0x2.
    void init(std::streambuf* buffer, Registry* registry);

    std::streambuf* rdbuf() const { return m_buffer; }
    // Sets the buffer (and the file buffer, when it is one); answers the old.
    std::streambuf* rdbuf(std::streambuf* buffer);
    StreamBufEx* ext_buffer() const { return m_ext_buffer; }

    Registry* registry() const { return m_registry; }
    // Takes registry, not owned; a different one drops the shared-object
    // tables and deletes an owned registry first.
    void set_registry(Registry* registry);
    // The registry, made (a Registry2, owned) when there is none.
    Registry& ensure_registry();
    // Drops the shared-object tables and clears the registry's tables.
    void reset_objects();

    std::uint32_t state() const { return m_state; }
    bool good() const { return m_state == 0; }
    // Whether an operation failed (the fail bit).
    bool failed() const { return (m_state & fail) != 0; }
    // ORs bits into the state (bad too without a buffer) and throws when the
    // state meets the exception mask.
    void set_state(std::uint32_t bits);
    // Sets fail (bad too without a buffer) and, when the mask asks for it,
    // throws with detail.
    void set_failure(const ErrorInfo* detail = nullptr);

    std::uint32_t exceptions() const { return m_exceptions; }
    // Sets the mask; throws nothing, whatever the state.
    void set_exceptions(std::uint32_t mask) { m_exceptions = mask; }
    std::uint32_t flags() const { return m_flags; }
    void set_flags(std::uint32_t flags) { m_flags = flags; }

    // The text that names the stream in a failure when nothing better exists.
    const std::string& stream_label() const { return m_label; }
    void set_stream_label(std::string label) { m_label = std::move(label); }

    // The checks every checked read and write makes first; true: go ahead.
    // A refused read sets fail again (and throws when masked); a refused
    // write changes nothing unless the stream has no buffer.
    bool read_check();
    bool write_check();

    // Builds the failure (detail, or "i/o error"), describes the stream in
    // it, reports it and throws it.
    [[noreturn]] void throw_failure_(const ErrorInfo* detail = nullptr) const;

    // The shared-object tables, made on first use by the shared-object records.
    std::unique_ptr<stream::SharedTable>& shared_table() { return m_shared_table; }
    stream::ObjectMap& object_map();

protected:
    Stream();
    // Drops the shared-object tables.
    void drop_shared_tables();

    std::uint32_t m_state = bad;

private:
    std::string m_label;
    std::streambuf* m_buffer = nullptr;
    StreamBufEx* m_ext_buffer = nullptr;
    Registry* m_registry = nullptr;
    bool m_owns_registry = false;
    std::uint32_t m_exceptions = default_exceptions;
    std::uint32_t m_flags = default_flags;
    std::unique_ptr<stream::SharedTable> m_shared_table;
    std::unique_ptr<stream::ObjectMap> m_object_map;
};

class IStream : public virtual Stream {
public:
    // A stream over buffer with no header read; registry may be null.
    explicit IStream(std::streambuf* buffer = nullptr, Registry* registry = nullptr);
    ~IStream() override;

    // Takes n bytes without a check; a short read sets eof and fail.
    bool read_raw(void* data, std::size_t n);
    // The checked read of up to n bytes; answers the count. A short read sets
    // eof, and fail too when nothing came.
    std::size_t read_some(void* data, std::size_t n);
    // The checked read of exactly n bytes (read check, then read_raw).
    bool read(void* data, std::size_t n)
    {
        // What the read check lets through unchanged, with the bytes already
        // in the get area: the copy alone.
        std::streambuf* buffer = rdbuf();
        if (n <= stream::small_value && !(m_state & ~incomplete) && buffer) {
            char* next = stream::BufferAreas::next_get(*buffer);
            if (static_cast<std::size_t>(stream::BufferAreas::end_get(*buffer) - next) >= n) {
                if (n)
                    std::memcpy(data, next, n);
                stream::BufferAreas::advance_get(*buffer, static_cast<int>(n));
                return true;
            }
        }
        return read_checked(data, n);
    }

    IStream& read_raw1(void* data) { read(data, 1); return *this; }
    IStream& read_raw4(void* data) { read(data, 4); return *this; }
    IStream& read_raw8(void* data) { read(data, 8); return *this; }
    IStream& read_raw12(void* data) { read(data, 12); return *this; }
    IStream& read_u32(std::uint32_t& value) { read(&value, 4); return *this; }

    // Reads a count, taking the next u32 when the first is 0xFFFFFFFE.
    bool read_count(std::uint32_t& count);
    // Bytes left to read, or -1 when the buffer cannot tell. Answers 0 at a
    // certain end.
    StreamPos remaining();
    // Room to reserve for count elements of at least element_bytes each: no
    // more than the bytes left can hold, and a modest number when unknown.
    std::size_t reserve_bound(std::uint32_t count, std::size_t element_bytes);

    StreamPos tellg();
    StreamPos seekg(StreamPos position);

    // Object records. The object read: a new one, one read earlier in this
    // stream, or null. A hint replaces the factory the record names.
    Object* read_object(AbstractFactory* hint = nullptr);

    // What reading one record gave, for the typed readers: whether this read
    // made the object (and with which factory) and the tag it is known by.
    struct ObjectRead {
        Object* object = nullptr;
        bool created = false;
        // The record named a class without a factory and was passed over.
        bool skipped = false;
        AbstractFactory* factory = nullptr;
        ReadContext context;
    };
    ObjectRead read_object_record(AbstractFactory* hint = nullptr);
    // Undoes a read that made an object nobody took: the object is destroyed
    // unless the stream's shared objects already own it, and its tag is
    // forgotten (forget) or made to read as null.
    void discard_object(const ObjectRead& read, bool forget);

    // A raw record: the block the factory makes (its size must be
    // block_size), or without a factory one from nelvo::Allocator of the
    // stored size (bounded by what remains). Answers the block, the block
    // read earlier under the same identity, or null.
    void* read_refs(AbstractFactory* factory, std::uint32_t block_size = 4);
    struct RefsRead {
        void* block = nullptr;
        bool created = false;
        ReadContext context;
    };
    RefsRead read_refs_record(AbstractFactory* factory, std::uint32_t block_size = 4);

    // Moves over length bytes of a body that cannot be read.
    bool skip_object(std::uint32_t length);

    // Reads the stream header or falls back to a legacy stream from the start.
    void read_header();
    std::uint32_t header_length() const { return m_header_length; }
    // Forgets every object and factory read, and the header.
    void reset();

private:
    bool read_checked(void* data, std::size_t n);

    Registry1* m_legacy_registry = nullptr;
    std::uint32_t m_header_length = 0;
};

class OStream : public virtual Stream {
public:
    // A stream over buffer with no header written; registry may be null.
    explicit OStream(std::streambuf* buffer = nullptr, Registry* registry = nullptr);
    ~OStream() override;

    // Puts n bytes without a check; a short write sets eof and fail.
    bool write_raw(const void* data, std::size_t n);
    // The write check, then write_raw. False when nothing or not all went out.
    bool write(const void* data, std::size_t n)
    {
        // As for reads: a small value with room for it in the put area is
        // copied there.
        std::streambuf* buffer = rdbuf();
        if (n <= stream::small_value && !(m_state & ~incomplete) && buffer) {
            char* next = stream::BufferAreas::next_put(*buffer);
            if (static_cast<std::size_t>(stream::BufferAreas::end_put(*buffer) - next) >= n) {
                if (n)
                    std::memcpy(next, data, n);
                stream::BufferAreas::advance_put(*buffer, static_cast<int>(n));
                return true;
            }
        }
        return write_checked(data, n);
    }

    OStream& write_raw1(const void* data) { write(data, 1); return *this; }
    OStream& write_raw4(const void* data) { write(data, 4); return *this; }
    OStream& write_raw8(const void* data) { write(data, 8); return *this; }
    OStream& write_pod12(const void* data) { write(data, 12); return *this; }
    OStream& write_u32(std::uint32_t value) { write(&value, 4); return *this; }

    StreamPos tellp();
    StreamPos seekp(StreamPos position);

    // The record of object under type_name (the name its class's factory is
    // registered under). An object written before is its tag alone; null is
    // the tag 0. An exception from the object's write leaves bad and fail
    // set and goes on to the caller.
    void write_object(const Object* object, std::string_view type_name,
                      bool without_identity = false);
    // The same record, the object's tag held by the caller (see HeldTag).
    void write_object_held(const Object* object, std::string_view type_name, HeldTag& held);
    // A raw record of size bytes at pointer, which is its identity.
    void write_refs(const void* pointer, std::uint32_t size, std::string_view type_name,
                    bool without_identity = false);
    // The same record, its tag held by the caller (see HeldTag).
    void write_refs_held(const void* pointer, std::uint32_t size, std::string_view type_name,
                         HeldTag& held);

    // Writes the header: the text and the flags word (lengths dropped first
    // when the position cannot be told).
    void write_header();
    std::uint32_t header_length() const { return m_header_length; }
    // Forgets every object and factory written, and the header.
    void reset();

private:
    bool write_checked(const void* data, std::size_t n);
    // The body of an object record whose tag and factory went out.
    void write_object_body(const Object* object, std::string_view type_name);
    // Puts the length of the body that started at start (after its length
    // word) in place without moving the put position; false when the buffer
    // cannot, and the seeks must.
    bool patch_length(StreamPos start);

    std::uint32_t m_header_length = 0;
};

// Checks, after an object's read, that it consumed exactly its body length.
class LengthCheck {
public:
    LengthCheck(IStream& stream, std::uint32_t expected, const std::string& type_name);
    // True when the body was read exactly (always without lengths). Otherwise
    // logs "Object: <type name> - loaded less/more than must", sets bad and
    // fail and throws when masked.
    bool check();

private:
    IStream& m_stream;
    bool m_result = true;
    StreamPos m_start;
    std::uint32_t m_expected;
    const std::string& m_type_name;
};

// The header text, without terminator.
inline constexpr char header_text[] = "nelvo::io::Stream";
inline constexpr std::size_t header_text_size = 17;
// The count that says the real count follows.
inline constexpr std::uint32_t long_count_mark = 0xFFFFFFFEu;

namespace detail {
template <class T>
inline constexpr bool is_plain_v = (std::is_arithmetic_v<T> || std::is_enum_v<T>) &&
                                   (sizeof(T) == 1 || sizeof(T) == 4 || sizeof(T) == 8);

template <class C, class = void>
struct has_reserve : std::false_type {};
template <class C>
struct has_reserve<C, std::void_t<decltype(std::declval<C&>().reserve(std::size_t()))>>
    : std::true_type {};
} // namespace detail

// Plain values: their memory image of 1, 4 or 8 bytes.
template <class T, class = std::enable_if_t<detail::is_plain_v<T>>>
OStream& operator<<(OStream& stream, T value)
{
    stream.write(&value, sizeof value);
    return stream;
}

template <class T, class = std::enable_if_t<detail::is_plain_v<T>>>
IStream& operator>>(IStream& stream, T& value)
{
    stream.read(&value, sizeof value);
    return stream;
}

// Strings: u32 length, then the bytes without terminator.
OStream& operator<<(OStream& stream, const std::string& text);
OStream& operator<<(OStream& stream, const char* text);
// Reading clears the string; a length of 0xFFFFFFFF gives "" and reads no
// further; a length beyond the bytes left fails (eof and fail) before any
// room is taken.
IStream& operator>>(IStream& stream, std::string& text);

// Writes count as given, then the strings from first to last, stopping at the
// first one after which the stream failed.
template <class Iterator>
void write_string_list(OStream& stream, Iterator first, Iterator last, std::uint32_t count)
{
    stream.write_u32(count);
    for (; first != last; ++first) {
        stream << *first;
        if (stream.state() & Stream::fail)
            break;
    }
}

// Reads a count and up to that many strings into list (cleared first); each
// string read without failure is appended, the first failure ends the list.
template <class List>
void read_string_list(IStream& stream, List& list)
{
    list.clear();
    std::uint32_t count = 0;
    if (!stream.read_count(count))
        return;
    if constexpr (detail::has_reserve<List>::value)
        list.reserve(stream.reserve_bound(count, 4));
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string text;
        stream >> text;
        if (stream.state() & Stream::fail)
            break;
        list.push_back(std::move(text));
    }
}

// A sequence of 32-bit values: count as given, then each value, stopping at
// the first one after which the stream failed.
template <class Iterator>
void write_range(OStream& stream, Iterator first, Iterator last, std::uint32_t count)
{
    stream.write_u32(count);
    for (; first != last; ++first) {
        auto value = *first;
        static_assert(sizeof value == 4, "write_range writes 32-bit values");
        stream.write_raw4(&value);
        if (stream.state() & Stream::fail)
            break;
    }
}

template <class Sequence>
void write_range(OStream& stream, const Sequence& sequence)
{
    write_range(stream, std::begin(sequence), std::end(sequence),
                static_cast<std::uint32_t>(std::size(sequence)));
}

// Empties sequence, reads the count, and reads and appends values until
// count are read or the stream fails.
template <class Sequence>
void read_range(IStream& stream, Sequence& sequence)
{
    using Value = typename Sequence::value_type;
    static_assert(sizeof(Value) == 4, "read_range reads 32-bit values");
    sequence.clear();
    std::uint32_t count = 0;
    if (!stream.read_count(count))
        return;
    if constexpr (detail::has_reserve<Sequence>::value)
        sequence.reserve(stream.reserve_bound(count, 4));
    for (std::uint32_t i = 0; i < count; ++i) {
        Value value{};
        stream.read_raw4(&value);
        if (stream.state() & Stream::fail)
            break;
        sequence.push_back(value);
    }
}

// How a sequence's count is stored: marked, where 0xFFFFFFFE says the real
// count follows (read_count), or as a plain 32-bit word.
enum class CountForm { marked, plain };

// Writes the count (a plain word, which both forms read), then each element
// with write_one(element), stopping once the stream has failed.
template <class Sequence, class WriteOne>
void write_counted(OStream& stream, const Sequence& sequence, WriteOne write_one)
{
    stream.write_u32(static_cast<std::uint32_t>(std::size(sequence)));
    for (const auto& element : sequence) {
        if (stream.failed())
            break;
        write_one(element);
    }
}

// Reads the count in its form, then per element a fresh Element filled by
// read_one(element) and handed to store(std::move(element)) when the stream
// has not failed. Stops at the first failure; answers whether every element
// was read. The count never makes room by itself: memory grows only with
// the elements really present.
template <class Element, class ReadOne, class Store>
bool read_counted_into(IStream& stream, ReadOne read_one, Store store, CountForm form = CountForm::marked)
{
    std::uint32_t count = 0;
    if (form == CountForm::marked) {
        if (!stream.read_count(count))
            return false;
    } else if (stream.read_u32(count).failed()) {
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        Element element{};
        read_one(element);
        if (stream.failed())
            return false;
        store(std::move(element));
    }
    return true;
}

// Empties sequence, then appends each element read as read_counted_into does.
template <class Sequence, class ReadOne>
bool read_counted(IStream& stream, Sequence& sequence, ReadOne read_one, CountForm form = CountForm::marked)
{
    sequence.clear();
    return read_counted_into<typename Sequence::value_type>(
        stream, read_one, [&](typename Sequence::value_type&& element) { sequence.push_back(std::move(element)); },
        form);
}

} // namespace nelvo::io

namespace nelvo {
// Writes the detail's text, at most 4095 characters.
std::ostream& operator<<(std::ostream& out, const ErrorInfo& info);
} // namespace nelvo
