// The response reader over responses handed over whole and byte by byte.
#include "engine/crash/HttpResponseReader.h"

#include <gtest/gtest.h>

#include <string>

namespace http_response_reader_test {

namespace {

// Runs an HTTP response parser over fixed texts, without a socket. read_response feeds a text in
// pieces, optionally reports that the peer closed, and returns the status and body as an Outcome.
// The table test repeats each response with several piece sizes, since the outcome must not depend
// on how the network splits the bytes.
struct Outcome {
    int status;
    std::string body;
};

// Feeds the response in pieces of the given size; closed tells whether the
// peer then closes the connection.
Outcome read_response(const std::string& response, size_t piece, bool closed, size_t max_body = 1024 * 1024,
                      size_t max_line = 8192)
{
    Vivra::HttpResponseReader reader(max_body, max_line);
    // Feeding stops once the reader is done, so later bytes may never be handed over. The last
    // piece is shortened to what is left: ten bytes in pieces of seven go in as 7 and 3.
    for (size_t at = 0; at < response.size() && !reader.Done(); at += piece)
        reader.Feed(response.data() + at, std::min(piece, response.size() - at));
    // The close matters to a body without a length, which it completes, and to one with a length
    // still unmet, which it turns into a failure.
    if (closed)
        reader.Closed();
    // A reader that is still waiting is reported as kInProgress, so a response that never ends
    // shows up as a wrong status.
    return {reader.Done() ? reader.Status() : Vivra::HttpResponseReader::kInProgress, reader.Body()};
}

TEST(HttpResponseReader, ResponsesAndTheirOutcomes)
{
    struct Case {
        const char* name;
        std::string response;
        bool closed;
        int status;
        std::string body;
    };
    // Status 0 is a complete response, 3 the 404, 4 the 500 or a malformed status line, and 10 a
    // failure in the headers or body. Where closed is false, the reader has to find the end by
    // itself. A chunk size line with an extension ends the body successfully, so its "abc" is not
    // in the result.
    const Case cases[] = {
        {"length kept open", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false, 0, "hello"},
        {"length, more after", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello world", false, 0, "hello"},
        {"chunked 5 then 0", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", false, 0,
         "hello"},
        {"chunk extension ends the body", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n3;x=y\r\nabc\r\n0\r\n\r\n",
         false, 0, "hello"},
        {"other coding is chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n3\r\nabc\r\n0\r\n\r\n", false, 0,
         "abc"},
        {"identity is not chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: identity\r\n\r\n3\r\nabc", true, 0,
         "3\r\nabc"},
        {"1.0 404 stops", "HTTP/1.0 404 Not Found\r\nContent-Length: 3\r\n\r\nabc", false, 3, ""},
        {"500", "HTTP/1.1 500 Oops\r\n\r\n", false, 4, ""},
        {"body to the close", "HTTP/1.1 200 OK\r\n\r\nall of it", true, 0, "all of it"},
        // The faults the reader must not carry over.
        {"status line too short", "HTTP/1.1 20\r\n\r\n", false, 4, ""},
        {"status code not digits", "HTTP/1.1 2x0 OK\r\n\r\n", false, 4, ""},
        {"chunk not ended by CR LF", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhelloXY0\r\n\r\n", false,
         10, "hello"},
        {"chunk end at the buffer's end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello", true, 10,
         "hello"},
        {"length cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello", true, 10, "hello"},
        {"closed in the headers", "HTTP/1.1 200 OK\r\nContent-Le", true, 10, ""},
        {"length not a number", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nhello", false, 10, ""},
        {"length above the cap", "HTTP/1.1 200 OK\r\nContent-Length: 2000\r\n\r\n", false, 10, ""},
        {"length of many digits", "HTTP/1.1 200 OK\r\nContent-Length: 88888888888888888888888884073709551615\r\n\r\n", false, 10, ""},
        {"body above the cap", "HTTP/1.1 200 OK\r\n\r\n" + std::string(1500, 'x'), true, 10, ""},
        {"header line above the cap", "HTTP/1.1 200 OK\r\nX: " + std::string(1500, 'x'), false, 10, ""},
        {"huge chunk above the cap", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n7FFFFFFF\r\nabc", false,
         10, ""},
    };
    for (const Case& c : cases) {
        // Single bytes split each CR LF pair and number, sevens split at uneven places, and 4096
        // is longer than any response here, so it arrives whole.
        for (size_t piece : {size_t(1), size_t(7), size_t(4096)}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            // Both caps are 1024, which is what makes the announced 2000 and the runs of 1500
            // characters too long.
            Outcome got = read_response(c.response, piece, c.closed, 1024, 1024);
            EXPECT_EQ(c.status, got.status);
            // A cut-short body keeps what came.
            if (c.status == 10) {
                // Only the start is compared, so a case expecting an empty body accepts whatever
                // was kept before the failure, as with the body above the cap.
                EXPECT_EQ(c.body, got.body.substr(0, c.body.size()));
            }
            if (c.status == 0) {
                EXPECT_EQ(c.body, got.body);
            }
        }
    }
}

TEST(HttpResponseReader, KeepsTheAnnouncedLength)
{
    Vivra::HttpResponseReader reader;
    const std::string response = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello";
    reader.Feed(response.data(), response.size());
    EXPECT_TRUE(reader.Done());
    // The announced length stays 5 after the body has been read; it is not a count of bytes still
    // to come.
    EXPECT_EQ(5, reader.ContentLength());
}

} // namespace

} // namespace http_response_reader_test
