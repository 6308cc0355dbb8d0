#pragma once
// Stream buffers for the stream tests: one that cannot seek (like a pipe),
// optionally refusing writes beyond a capacity, and one that names its file.
#include "nelvo/io/streambuf_ex.h"

#include <algorithm>
#include <cstddef>
#include <streambuf>
#include <string>

namespace nelvo_io_test {

// Reads from a fixed text and writes into a string; it cannot tell or change
// its position, and it takes at most capacity bytes.
class PipeBuf : public std::streambuf {
public:
    explicit PipeBuf(std::string input = {}, std::size_t capacity = std::string::npos)
        : m_input(std::move(input)), m_capacity(capacity) {}

    const std::string& output() const { return m_output; }

protected:
    std::streamsize xsgetn(char* data, std::streamsize n) override
    {
        std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(n), m_input.size() - m_read);
        m_input.copy(data, take, m_read);
        m_read += take;
        return static_cast<std::streamsize>(take);
    }
    int_type underflow() override
    {
        return m_read < m_input.size() ? traits_type::to_int_type(m_input[m_read]) : traits_type::eof();
    }
    int_type uflow() override
    {
        return m_read < m_input.size() ? traits_type::to_int_type(m_input[m_read++]) : traits_type::eof();
    }
    std::streamsize xsputn(const char* data, std::streamsize n) override
    {
        std::size_t room = m_capacity == std::string::npos ? static_cast<std::size_t>(n)
                                                           : m_capacity - m_output.size();
        std::size_t put = std::min<std::size_t>(static_cast<std::size_t>(n), room);
        m_output.append(data, put);
        return static_cast<std::streamsize>(put);
    }
    int_type overflow(int_type ch) override
    {
        if (traits_type::eq_int_type(ch, traits_type::eof()))
            return traits_type::not_eof(ch);
        char c = traits_type::to_char_type(ch);
        return xsputn(&c, 1) == 1 ? ch : traits_type::eof();
    }

private:
    std::string m_input;
    std::size_t m_read = 0;
    std::string m_output;
    std::size_t m_capacity;
};

// A buffer that names a file, as the file buffers do.
class NamedBuf : public nelvo::io::StreamBufEx {
public:
    explicit NamedBuf(std::string name) : m_name(std::move(name)) {}
    const char* name() const override { return m_name.c_str(); }

private:
    std::string m_name;
};

inline std::string bytes(std::initializer_list<unsigned> values)
{
    std::string out;
    for (unsigned v : values)
        out += static_cast<char>(v);
    return out;
}

inline std::string u32(std::uint32_t v)
{
    return bytes({v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, (v >> 24) & 0xFF});
}

} // namespace nelvo_io_test
