/*
 * Moves raw bytes, counts, strings and the stream header between memory and a std::streambuf, and
 * turns trouble on the way into state bits or a thrown Failure. Checked reads and writes pass
 * read_check or write_check, then read_raw or write_raw; a short transfer ends in set_state or
 * set_failure, which throw through throw_failure_ when the state meets the exception mask. The
 * base keeps buffer, registry and shared-object tables for both directions and drops the tables
 * before it lets go of a registry. read_header replaces the registry and changes the flags, so it
 * belongs before the first object read.
 */
#include "nelvo/io/stream.h"

#include "nelvo/demangle.h"
#include "nelvo/io/registry.h"
#include "nelvo/io/streambuf_ex.h"
#include "nelvo/report.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <ostream>
#include <typeinfo>

namespace nelvo {

std::ostream& operator<<(std::ostream& out, const ErrorInfo& info)
{
    char text[4096];
    info.text(text, sizeof text);
    return out << text;
}

} // namespace nelvo

namespace nelvo::io {

namespace {

// Where stream failures are reported from.
const SourceLocation failure_site{"lib/nelvo/src/nelvo/io/stream.cpp", 75,
                                  "nelvo::io::Stream::throw_failure_"};

// Strings whose length the buffer cannot vouch for are read this much at a
// time, so that memory only grows with bytes that really arrive.
constexpr std::size_t read_chunk = 64 * 1024;

// Room reserved for a sequence when the bytes left cannot be told.
constexpr std::size_t unknown_reserve = 1024;

using stream::small_value;

// Answers the new used length, so calls can be chained. Once used reaches size nothing more is
// written, which also keeps size - used from wrapping round.
std::size_t append(char* buffer, std::size_t size, std::size_t used, const char* text)
{
    if (used >= size)
        return used;
    return used + copy_bounded(buffer + used, size - used, text);
}

} // namespace

// ---------------------------------------------------------------------------
// Failures and details

Failure::Failure(const char* text) noexcept : Exception(text && *text ? text : "i/o error") {}

Failure::Failure(const ErrorInfo& info) noexcept : Exception(info) {}

std::size_t ZipError::text(char* buffer, std::size_t size) const
{
    if (!buffer || size == 0)
        return 0;
    // Terminated first, so the buffer holds a valid empty string whatever the later steps add.
    buffer[0] = '\0';
    std::size_t length = append(buffer, size, 0, ": ");
    length = append(buffer, size, length, zError(code));
    return length + ErrorInfo::text(buffer + length, size - length);
}

const char* Stream::Error::code_text(int code)
{
    switch (code) {
    case 1: return "reading rw1 header failed";
    case 2: return "g1rw streams packed with zorpak are not supported";
    case 3: return "Encrypted g1rw streams are not supported";
    case 4: return "Unknown g1rw stream packer type";
    case 5: return "z_uncompress() failed while opening g1rw stream";
    default: return "";
    }
}

// Builds the text in order, each part starting where the last one ended: with code 3 and no file
// buffer it is " Encrypted g1rw streams are not supported" followed by the base text.
std::size_t Stream::Error::text(char* buffer, std::size_t size) const
{
    if (!buffer || size == 0)
        return 0;
    buffer[0] = '\0';
    std::size_t length = 0;
    if (code != 0) {
        length = append(buffer, size, length, " ");
        length = append(buffer, size, length, code_text(code));
    }
    if (stream && stream->ext_buffer()) {
        if (const ErrorInfo* file = stream->ext_buffer()->error_info())
            length += file->text(buffer + length, size - length);
    }
    return length + ErrorInfo::text(buffer + length, size - length);
}

// ---------------------------------------------------------------------------
// Stream

Stream::Stream() = default;

Stream::~Stream()
{
    // Members are destroyed after this body, so without the explicit drop the tables would outlive
    // an owned registry.
    drop_shared_tables();
    if (m_owns_registry)
        delete m_registry;
}

void Stream::drop_shared_tables()
{
    m_shared_table.reset();
    m_object_map.reset();
}

stream::ObjectMap& Stream::object_map()
{
    if (!m_object_map)
        m_object_map = std::make_unique<stream::ObjectMap>();
    return *m_object_map;
}

void Stream::init(std::streambuf* buffer, Registry* registry)
{
    drop_shared_tables();
    m_buffer = buffer;
    // A StreamBufEx is recognised by rdbuf(buffer), not here; after init alone, ext_buffer() is
    // null.
    m_ext_buffer = nullptr;
    // An owned registry passed back in survives, and from here on the caller owns it.
    if (m_owns_registry && m_registry != registry)
        delete m_registry;
    m_registry = registry;
    m_owns_registry = false;
    // The state is assigned, not raised through set_state, so a stream can be constructed without
    // a buffer and not throw.
    m_state = buffer ? 0 : bad;
    m_exceptions = default_exceptions;
    m_flags = default_flags;
}

// The cast gives null for a null buffer and for one of another class. The state stays as it was:
// giving a buffer to a stream that is already bad does not clear the bit.
std::streambuf* Stream::rdbuf(std::streambuf* buffer)
{
    std::streambuf* old = m_buffer;
    m_buffer = buffer;
    m_ext_buffer = dynamic_cast<StreamBufEx*>(buffer);
    return old;
}

void Stream::set_registry(Registry* registry)
{
    // Setting the same registry again must change nothing: going on would delete an owned registry
    // and then keep the dangling pointer.
    if (registry == m_registry)
        return;
    drop_shared_tables();
    if (m_owns_registry)
        delete m_registry;
    m_registry = registry;
    m_owns_registry = false;
}

Registry& Stream::ensure_registry()
{
    if (!m_registry) {
        m_registry = new Registry2;
        m_owns_registry = true;
    }
    return *m_registry;
}

void Stream::reset_objects()
{
    drop_shared_tables();
    if (m_registry)
        m_registry->clear();
}

void Stream::set_state(std::uint32_t bits)
{
    m_state |= bits;
    if (!m_buffer)
        m_state |= bad;
    // The whole accumulated state is tested, not just the new bits. With mask 0xd, set_state(eof)
    // on a stream that already has fail throws, and set_state(0) throws when there is no buffer.
    if (m_state & m_exceptions)
        throw_failure_();
}

void Stream::set_failure(const ErrorInfo* detail)
{
    m_state |= fail;
    if (!m_buffer)
        m_state |= bad;
    if (m_state & m_exceptions)
        throw_failure_(detail);
}

bool Stream::read_check()
{
    // Incomplete alone (0x8) lets reading go on, but eof alone does not: state 0x2 becomes 0x6
    // here, which throws under the default mask 0xd.
    if (m_state & ~incomplete) {
        set_state(fail);
        return false;
    }
    if (!m_buffer) {
        set_state(bad | fail);
        return false;
    }
    return true;
}

bool Stream::write_check()
{
    // Unlike read_check, this refuses quietly, so one failed write does not throw again at each
    // write that follows.
    if (m_state & ~incomplete)
        return false;
    if (!m_buffer) {
        set_state(bad | fail);
        return false;
    }
    return true;
}

// The cause is wrapped in an outer detail whose context is the stream's description, or null when
// the cause has a context of its own. The wrapper points into locals of this function, so they
// must live until the Failure has been built from it.
void Stream::throw_failure_(const ErrorInfo* detail) const
{
    TextualErrorInfo plain("i/o error");
    const ErrorInfo& cause = detail ? *detail : plain;

    // The stream is described only when the detail names nothing itself.
    std::string description;
    bool describe = !cause.context || !*cause.context;
    if (describe) {
        if (m_ext_buffer)
            description = m_ext_buffer->name() ? m_ext_buffer->name() : "";
        else if (m_buffer)
            description = class_caption(typeid(*m_buffer));
        else
            description = m_label;
    }
    ErrorInfo wrapper(describe ? description.c_str() : nullptr, &cause);
    Failure failure(wrapper);
    if (report_exception(failure_site, failure))
        break_into_debugger();
    throw failure;
}

// ---------------------------------------------------------------------------
// IStream

IStream::IStream(std::streambuf* buffer, Registry* registry)
{
    // Stream is a virtual base, constructed by the most derived class through its default
    // constructor, so buffer and registry have to be handed over here.
    init(buffer, registry);
}

IStream::~IStream()
{
    // The base destructor runs later and must not find a pointer to the deleted registry.
    // set_registry(nullptr) also drops the shared-object tables while that registry still exists.
    if (m_legacy_registry && registry() == m_legacy_registry)
        set_registry(nullptr);
    delete m_legacy_registry;
}

// Zero bytes succeed even without a buffer. A missing buffer otherwise counts as a short read, and
// set_state adds bad to eof and fail.
bool IStream::read_raw(void* data, std::size_t n)
{
    if (n == 0)
        return true;
    std::streambuf* buffer = rdbuf();
    std::size_t got = 0;
    if (buffer && n <= small_value) {
        // Values of a few bytes, the bulk of a stream, byte by byte through
        // the buffer's inline path rather than its virtual bulk copy; into a
        // local first, which the buffer's own pointers cannot alias.
        char value[small_value];
        for (; got < n; ++got) {
            const auto ch = buffer->sbumpc();
            if (std::streambuf::traits_type::eq_int_type(ch, std::streambuf::traits_type::eof()))
                break;
            value[got] = std::streambuf::traits_type::to_char_type(ch);
        }
        // Bytes that came before a short end are still handed over; the rest of data stays
        // untouched.
        std::memcpy(data, value, got);
    } else if (buffer) {
        char* out = static_cast<char*>(data);
        while (got < n) {
            // sgetn takes a signed count, so a size_t beyond its range is read in several steps.
            std::size_t step = std::min<std::size_t>(n - got, std::numeric_limits<std::streamsize>::max());
            std::streamsize moved = buffer->sgetn(out + got, static_cast<std::streamsize>(step));
            if (moved <= 0)
                break;
            got += static_cast<std::size_t>(moved);
        }
    }
    if (got < n) {
        set_state(eof | fail);
        return false;
    }
    return true;
}

std::size_t IStream::read_some(void* data, std::size_t n)
{
    if (!read_check())
        return 0;
    std::streamsize moved = n ? rdbuf()->sgetn(static_cast<char*>(data),
                                              static_cast<std::streamsize>(n))
                              : 0;
    std::size_t got = moved > 0 ? static_cast<std::size_t>(moved) : 0;
    // Asking for 13 bytes and getting 5 sets eof alone, which the default mask lets pass; getting
    // none sets fail as well and throws under it. Asking for 0 leaves the state alone.
    if (got < n)
        set_state(got == 0 ? (eof | fail) : eof);
    return got;
}

bool IStream::read_checked(void* data, std::size_t n)
{
    return read_check() && read_raw(data, n);
}

bool IStream::read_count(std::uint32_t& count)
{
    count = 0;
    read_u32(count);
    if (state() & fail)
        return false;
    // The words 0xFFFFFFFE, 7 give a count of 7. The second word is taken as it stands, so it can
    // itself be 0xFFFFFFFE.
    if (count == long_count_mark) {
        read_u32(count);
        if (state() & fail)
            return false;
    }
    return true;
}

// Measures by seeking to the end and back, so the buffer must be seekable for an exact answer. A
// negative in_avail is the buffer's word that nothing more will come; 0 merely means it cannot
// tell.
StreamPos IStream::remaining()
{
    std::streambuf* buffer = rdbuf();
    if (!buffer || (state() & fail))
        return -1;
    std::streamsize shown = buffer->in_avail();
    if (shown < 0)
        return 0;
    const auto in = std::ios_base::in;
    std::streambuf::pos_type here = buffer->pubseekoff(0, std::ios_base::cur, in);
    if (here == std::streambuf::pos_type(-1))
        return -1;
    std::streambuf::pos_type end = buffer->pubseekoff(0, std::ios_base::end, in);
    // The position is restored before the end is examined, so a failed seek to the end does not
    // move the reader. If it cannot be restored, later reads would start at the wrong place, hence
    // bad and fail.
    if (buffer->pubseekpos(here, in) != here) {
        set_state(bad | fail);
        return -1;
    }
    if (end == std::streambuf::pos_type(-1))
        return -1;
    StreamPos left = static_cast<StreamPos>(end) - static_cast<StreamPos>(here);
    return std::max<StreamPos>(left, shown);
}

std::size_t IStream::reserve_bound(std::uint32_t count, std::size_t element_bytes)
{
    // An empty sequence needs no room, and telling what is left costs the
    // buffer three seeks.
    if (count == 0)
        return 0;
    StreamPos left = remaining();
    // With 400 bytes left and 4-byte elements, a stored count of 1000000 reserves room for 100. An
    // element size of 0 is treated as 1 to avoid dividing by zero.
    std::size_t limit = left < 0 ? unknown_reserve
                                 : static_cast<std::size_t>(left) / std::max<std::size_t>(element_bytes, 1);
    return std::min<std::size_t>(count, limit);
}

StreamPos IStream::tellg()
{
    if (!rdbuf() || (state() & fail))
        return -1;
    return static_cast<StreamPos>(rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in));
}

StreamPos IStream::seekg(StreamPos position)
{
    // A stream with fail set does not move. A seek the buffer refuses answers -1 and leaves the
    // state alone, so the caller has to test the result.
    if (!rdbuf() || (state() & fail) || position == -1)
        return -1;
    return static_cast<StreamPos>(rdbuf()->pubseekpos(position, std::ios_base::in));
}

void IStream::read_header()
{
    StreamPos start = tellg();
    if (start == -1)
        set_flags(flags() & ~lengths);

    // The current registry may be the legacy one from an earlier call, so it is detached before it
    // is deleted. A registry supplied by the caller is detached too.
    set_registry(nullptr);
    delete m_legacy_registry;
    m_legacy_registry = nullptr;
    m_header_length = 0;

    // A file too short for a header is a legacy stream, not a failure: the
    // header is read with the mask narrowed to bad alone, and the bits its
    // reads leave are put back afterwards.
    const std::uint32_t saved_state = m_state;
    const std::uint32_t saved_exceptions = exceptions();
    set_exceptions(bad);
    try {
        // Adds no bit of its own, but raises bad and throws if there is no buffer. The catch puts
        // the caller's mask back first.
        set_state(0);
    } catch (...) {
        set_exceptions(saved_exceptions);
        throw;
    }

    char magic[header_text_size];
    // Four bytes are compared before the other 13 are asked for, so most streams of another kind
    // are told apart by one small read.
    bool present = read(magic, 4) && std::memcmp(magic, header_text, 4) == 0;
    if (present) {
        present = read_some(magic + 4, header_text_size - 4) == header_text_size - 4 &&
                  std::memcmp(magic + 4, header_text + 4, header_text_size - 4) == 0;
    }
    std::uint32_t file_flags = 0;
    if (present) {
        read_u32(file_flags);
        present = !(m_state & fail);
    }

    m_state = saved_state;
    set_exceptions(saved_exceptions);
    if (!rdbuf())
        m_state |= bad;
    // Bad throws here even when the caller's mask leaves it out; other bits throw only if masked.
    if ((m_state & bad) || (m_state & exceptions()))
        throw_failure_();

    if (present) {
        file_flags &= ~std::uint32_t(0x1);
        // The file decides about lengths, and other flags from both sides are kept: stream flags
        // 0x6 with a file word of 0x3 give 0x6.
        set_flags((flags() & ~lengths) | file_flags);
        // Normally 17 + 4 = 21. Unsigned subtraction keeps the difference right for positions
        // beyond 32 bits, and two unknown positions (-1) give 0.
        m_header_length = static_cast<std::uint32_t>(tellg()) - static_cast<std::uint32_t>(start);
        return;
    }

    // A legacy stream: read again from the start, with the legacy encoding.
    m_state = 0;
    set_state(0);
    // This object stays owned by IStream: set_registry takes it as not owned, and the destructor
    // or the next read_header deletes it.
    m_legacy_registry = new Registry1;
    set_registry(m_legacy_registry);
    set_flags(flags() & ~lengths);
    // seekg also refuses a start of -1, so a stream without a header fails here if its position
    // could not be told.
    if (seekg(start) == -1) {
        TextualErrorInfo detail("Failed to open legacy stream.");
        set_failure(&detail);
    }
}

// State, exception mask, flags and buffer position stay as they are.
void IStream::reset()
{
    reset_objects();
    m_header_length = 0;
}

// ---------------------------------------------------------------------------
// OStream

OStream::OStream(std::streambuf* buffer, Registry* registry)
{
    init(buffer, registry);
}

OStream::~OStream() = default;

bool OStream::write_raw(const void* data, std::size_t n)
{
    if (n == 0)
        return true;
    std::streambuf* buffer = rdbuf();
    std::size_t put = 0;
    if (buffer && n <= small_value) {
        // As for reads: the few bytes of a value through the buffer's inline
        // path, not its virtual bulk copy.
        const char* in = static_cast<const char*>(data);
        for (; put < n; ++put) {
            if (std::streambuf::traits_type::eq_int_type(buffer->sputc(in[put]),
                                                         std::streambuf::traits_type::eof()))
                break;
        }
    } else if (buffer) {
        const char* in = static_cast<const char*>(data);
        while (put < n) {
            std::size_t step = std::min<std::size_t>(n - put, std::numeric_limits<std::streamsize>::max());
            std::streamsize moved = buffer->sputn(in + put, static_cast<std::streamsize>(step));
            if (moved > 0)
                put += static_cast<std::size_t>(moved);
            // A short count is the buffer's refusal: asked again, a file
            // buffer would start afresh past the bytes it dropped.
            if (moved < static_cast<std::streamsize>(step))
                break;
        }
    }
    if (put < n) {
        // A file that refused the bytes says why: a player who reads that
        // the disk is full knows what to do.
        const ErrorInfo* reason = ext_buffer() ? ext_buffer()->write_error() : nullptr;
        if (!reason) {
            set_state(eof | fail);
            return false;
        }
        TextualErrorInfo detail("i/o error: ", nullptr, reason);
        // Set directly, because set_state could throw the plain failure before the reason is
        // attached.
        m_state |= eof;
        set_failure(&detail);
        return false;
    }
    return true;
}

bool OStream::write_checked(const void* data, std::size_t n)
{
    return write_check() && write_raw(data, n);
}

StreamPos OStream::tellp()
{
    if (!rdbuf() || (state() & fail))
        return -1;
    return static_cast<StreamPos>(rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::out));
}

StreamPos OStream::seekp(StreamPos position)
{
    if (!rdbuf() || (state() & fail) || position == -1)
        return -1;
    return static_cast<StreamPos>(rdbuf()->pubseekpos(position, std::ios_base::out));
}

void OStream::write_header()
{
    StreamPos start = tellp();
    // Done before the flags word is written, so the file does not promise lengths for its records.
    if (start == -1)
        set_flags(flags() & ~lengths);
    write(header_text, header_text_size);
    std::uint32_t word = flags();
    write_raw4(&word);
    m_header_length = static_cast<std::uint32_t>(tellp()) - static_cast<std::uint32_t>(start);
}

void OStream::reset()
{
    reset_objects();
    m_header_length = 0;
}

// ---------------------------------------------------------------------------
// Strings

OStream& operator<<(OStream& stream, const std::string& text)
{
    if (text.size() >= 0xFFFFFFFFu) {
        // The length would not fit the format (0xFFFFFFFF reads as "").
        if (stream.write_check())
            stream.set_state(Stream::fail);
        return stream;
    }
    std::uint32_t length = static_cast<std::uint32_t>(text.size());
    // "abc" takes 7 bytes: the length 3, then the characters. If the length does not go out, the
    // characters are not tried.
    if (stream.write(&length, 4))
        stream.write(text.data(), text.size());
    return stream;
}

OStream& operator<<(OStream& stream, const char* text)
{
    // Null is written like "", as a length of 0.
    return stream << std::string(text ? text : "");
}

IStream& operator>>(IStream& stream, std::string& text)
{
    text.clear();
    std::uint32_t length = 0;
    stream.read_u32(length);
    if ((stream.state() & Stream::fail) || length == 0xFFFFFFFFu || length == 0)
        return stream;

    std::streambuf* buffer = stream.rdbuf();
    std::streamsize shown = buffer->in_avail();
    // The bytes are known to be there, so the seeks of remaining() are saved for strings that
    // reach past what the buffer shows.
    if (shown >= 0 && static_cast<std::uint64_t>(shown) >= length) {
        text.resize(length);
        stream.read(text.data(), length);
        return stream;
    }
    StreamPos left = stream.remaining();
    if (stream.state() & Stream::fail)
        return stream;
    if (left >= 0 && static_cast<std::uint64_t>(left) < length) {
        stream.set_state(Stream::eof | Stream::fail);
        return stream;
    }
    if (left >= 0) {
        text.resize(length);
        stream.read(text.data(), length);
        return stream;
    }
    // The buffer cannot say what is left: take the bytes as they come.
    std::size_t done = 0;
    // A length of 150000 is read as 65536, 65536 and 18928 bytes. When a chunk falls short, text
    // keeps the size of that last resize, with zero bytes where nothing arrived, and fail tells
    // the caller.
    while (done < length) {
        std::size_t step = std::min<std::size_t>(length - done, read_chunk);
        text.resize(done + step);
        if (!stream.read(text.data() + done, step))
            break;
        done += step;
    }
    return stream;
}

} // namespace nelvo::io
