/*
 * Turns the bytes of one HTTP/1.x response into a status and a body, however the bytes are split
 * up. Feed appends to m_buffer and runs Process, which moves m_position past what it could use and
 * returns when it needs more. Header lines come first; after them the body is read as chunks, by
 * its announced length, or up to the close. Finish ends the reading, and Closed decides the
 * outcome when the connection stops before that.
 */
#include "engine/crash/HttpResponseReader.h"

#include "engine/util/TextUtil.h"

#include <algorithm>
#include <cctype>

namespace Vivra {

namespace {

bool starts_with(const std::string& text, const char* prefix)
{
    // A text shorter than the prefix compares as unequal, so no length check is needed first.
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

std::string trimmed(const std::string& text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first])))
        ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])))
        --last;
    return text.substr(first, last - first);
}

} // namespace

bool HttpResponseReader::Feed(const char* data, size_t size)
{
    if (m_done)
        return false;
    m_buffer.append(data, size);
    Process();
    // What was read is dropped, so the buffer holds at most one unfinished
    // line or chunk tail.
    if (m_position > 0) {
        m_buffer.erase(0, m_position);
        m_position = 0;
    }
    return !m_done;
}

void HttpResponseReader::Closed()
{
    if (m_done)
        return;
    // Without a length the body ends with the connection; anything announced
    // and missing is a cut-short response.
    bool complete = m_headers_done && !m_chunked && m_remaining_length == 0;
    Finish(complete ? kFinished : kBadResponse);
}

void HttpResponseReader::Finish(int status)
{
    m_done = true;
    m_status = status;
}

void HttpResponseReader::AddBody(size_t count)
{
    // A piece that would pass the cap is refused whole and m_position stays put; the loop in
    // Process then stops because m_done is set.
    if (m_body.size() + count > m_max_body) {
        Finish(kBadResponse);
        return;
    }
    m_body.append(m_buffer, m_position, count);
    m_position += count;
}

// Hands out the next line without its CRLF and moves past both. False means either that the CRLF
// has not arrived yet or that the line is over m_max_line; in the second case Finish has already
// set kBadResponse.
bool HttpResponseReader::TakeLine(std::string& line)
{
    size_t end = m_buffer.find("\r\n", m_position);
    if (end == std::string::npos) {
        // The cap also holds for a line still unfinished; without it a peer that sends no CRLF
        // would make the buffer grow without end.
        if (m_buffer.size() - m_position > m_max_line)
            Finish(kBadResponse);
        return false;
    }
    if (end - m_position > m_max_line) {
        Finish(kBadResponse);
        return false;
    }
    line.assign(m_buffer, m_position, end - m_position);
    m_position = end + 2;
    return true;
}

void HttpResponseReader::HeaderLine(const std::string& line)
{
    if (starts_with(line, "HTTP/1.")) {
        // "HTTP/1.x NNN": three digits at index 9.
        bool digits = line.size() >= 12 && std::isdigit(static_cast<unsigned char>(line[9])) &&
                      std::isdigit(static_cast<unsigned char>(line[10])) &&
                      std::isdigit(static_cast<unsigned char>(line[11]));
        // In "HTTP/1.1 404 Not Found" the code is "404". A 200 ends nothing here, so the headers
        // are read on; other codes finish the response before its body.
        std::string code = digits ? line.substr(9, 3) : std::string();
        if (code == "404")
            Finish(kNotFound);
        else if (code != "200")
            Finish(kOtherStatus);
        return;
    }
    if (line == "Transfer-Encoding: chunked")
        m_chunked = true;
    if (starts_with(line, "Transfer-Encoding: ") && line.substr(19) != "identity")
        m_chunked = true;
    if (starts_with(line, "Content-Length: ")) {
        // Only plain decimal digits; anything else, or a length beyond the
        // body's cap, cannot be read safely.
        std::string value = trimmed(line.substr(16));
        int64_t length = 0;
        // Ten digits at most keep the sum far inside int64_t. For "120" the loop below gives 1, 12
        // and then 120.
        bool valid = !value.empty() && value.size() <= 10;
        for (char c : value) {
            if (!valid || !std::isdigit(static_cast<unsigned char>(c))) {
                valid = false;
                break;
            }
            length = length * 10 + (c - '0');
        }
        if (!valid || length > static_cast<int64_t>(m_max_body)) {
            Finish(kBadResponse);
            return;
        }
        m_remaining_length = length;
        m_content_length = static_cast<int32_t>(length);
    }
    if (line.empty())
        m_headers_done = true;
}

void HttpResponseReader::Process()
{
    while (!m_done) {
        // Taken anew on each round, since the steps below move m_position.
        size_t available = m_buffer.size() - m_position;
        if (!m_headers_done) {
            std::string line;
            if (!TakeLine(line))
                return;
            HeaderLine(line);
            continue;
        }
        // Tested before the length, so chunked framing wins when a Content-Length was sent as
        // well.
        if (m_chunked) {
            if (m_chunk_end_pending) {
                // The CRLF after a chunk's data may be split between two Feed calls, so both bytes
                // must be there before either is judged.
                if (available < 2)
                    return;
                if (m_buffer[m_position] != '\r' || m_buffer[m_position + 1] != '\n') {
                    Finish(kBadResponse);
                    return;
                }
                m_position += 2;
                m_chunk_end_pending = false;
                continue;
            }
            if (m_remaining_chunk == 0) {
                std::string line;
                if (!TakeLine(line))
                    return;
                // A size that does not parse (a chunk extension, say) ends
                // the body there, as the last chunk does.
                int size = 0;
                // The line carries bare hex digits, hence the prefix: "1A" is read as "0x1A", a
                // chunk of 26 bytes.
                if (!ParseInt("0x" + trimmed(line), &size) || size <= 0) {
                    Finish(kFinished);
                    return;
                }
                // Written as a subtraction, which cannot wrap because AddBody keeps m_body within
                // m_max_body.
                if (static_cast<size_t>(size) > m_max_body - m_body.size()) {
                    Finish(kBadResponse);
                    return;
                }
                m_remaining_chunk = size;
                continue;
            }
            // A chunk may arrive in several pieces: with 26 bytes due and 10 at hand, 10 are taken
            // now and 16 remain.
            size_t count = static_cast<size_t>(std::min<int64_t>(m_remaining_chunk, available));
            if (count == 0)
                return;
            AddBody(count);
            m_remaining_chunk -= static_cast<int64_t>(count);
            if (m_remaining_chunk == 0)
                m_chunk_end_pending = true;
            continue;
        }
        if (m_remaining_length > 0) {
            size_t count = static_cast<size_t>(std::min<int64_t>(m_remaining_length, available));
            if (count == 0)
                return;
            AddBody(count);
            m_remaining_length -= static_cast<int64_t>(count);
            // AddBody may have ended the response with kBadResponse, which a second Finish would
            // overwrite.
            if (m_remaining_length == 0 && !m_done)
                Finish(kFinished);
            continue;
        }
        // No length: everything up to the close is the body.
        if (available == 0)
            return;
        AddBody(available);
    }
}

} // namespace Vivra
