#pragma once
// Reads one HTTP/1.x response as it arrives, in pieces of any size: the
// status line, the headers that frame the body ("Content-Length", chunked
// transfer coding, or a body that ends when the server closes), and the body.
// Everything it is handed is outside input: every read is bounded, the body
// and the header lines are capped.
#include <cstddef>
#include <cstdint>
#include <string>

namespace Vivra {

class HttpResponseReader {
public:
    // The transfer statuses the reader can end with.
    static constexpr int kFinished = 0;
    static constexpr int kInProgress = 2;
    static constexpr int kNotFound = 3;
    static constexpr int kOtherStatus = 4;
    static constexpr int kBadResponse = 10;

    static constexpr size_t kDefaultMaxBody = 1024 * 1024;
    static constexpr size_t kDefaultMaxLine = 8 * 1024;

    explicit HttpResponseReader(size_t max_body = kDefaultMaxBody, size_t max_line = kDefaultMaxLine)
        : m_max_body(max_body), m_max_line(max_line)
    {
    }

    // Takes received bytes; true while more are wanted.
    bool Feed(const char* data, size_t size);
    // The peer closed the connection (or receiving failed). A body that still
    // lacked announced bytes is cut short.
    void Closed();

    bool Done() const { return m_done; }
    // kInProgress until Done.
    int Status() const { return m_status; }
    const std::string& Body() const { return m_body; }
    int32_t ContentLength() const { return m_content_length; }

private:
    void Process();
    bool TakeLine(std::string& line);
    void HeaderLine(const std::string& line);
    void Finish(int status);
    void AddBody(size_t count);

    size_t m_max_body;
    size_t m_max_line;
    std::string m_buffer;
    size_t m_position = 0;
    std::string m_body;
    bool m_headers_done = false;
    bool m_chunked = false;
    int64_t m_remaining_length = 0;
    int64_t m_remaining_chunk = 0;
    bool m_chunk_end_pending = false;
    int32_t m_content_length = 0;
    bool m_done = false;
    int m_status = kInProgress;
};

} // namespace Vivra
