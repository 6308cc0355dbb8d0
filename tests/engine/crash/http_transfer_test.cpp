// The transfer's url split, and whole transfers against a loopback server.
#include "engine/crash/HTTPTransfer.h"
#include "support/demo_support.h"
#include "support/files.h"
#include "support/loopback_http_server.h"
#include "support/loopback_tls_server.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <netdb.h>

#include <chrono>
#include <thread>

namespace http_transfer_test {

namespace {

using testing_support::LoopbackHttpServer;
using testing_support::LoopbackTlsServer;

// Checks how a url is split, then runs whole transfers over real loopback sockets. SendRequest
// starts a transfer that goes on by itself while the test polls Status(); wait_for_end then calls
// UpdateStatus() once, after which the result is read. The servers follow a script or give a fixed
// answer, and keep what they received for comparison with the request. The last test records a
// transfer into a demo and replays it, with the transfer id tying the record to its transfer.
TEST(HTTPTransfer, SplitsUrls)
{
    struct Case {
        const char* url;
        const char* scheme;
        const char* host;
        int port;
        const char* path;
    };
    // Without a scheme the scheme stays empty and the port is 80; https alone changes the default
    // to 443. A port that is out of range or not a number becomes 0 instead of the default, and a
    // missing path becomes "/".
    const Case cases[] = {
        {"example.org:8080", "", "example.org", 8080, "/"},
        {"http://example.org/x", "http", "example.org", 80, "/x"},
        {"https://example.org/report", "https", "example.org", 443, "/report"},
        {"https://example.org:8443", "https", "example.org", 8443, "/"},
        {"//example.org/x", "", "example.org", 80, "/x"},
        {"http://example.org:99999/", "http", "example.org", 0, "/"},
        {"http://example.org:x/", "http", "example.org", 0, "/"},
        {"h", "", "h", 80, "/"},
        {"", "", "", 80, "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        Vivra::HTTPTransfer transfer;
        // Preparing must give the transfer a new id, because demo playback finds a recorded result
        // by that id.
        const int32_t before = transfer.transferId;
        transfer.PrepareTransfer(c.url);
        EXPECT_NE(before, transfer.transferId);
        EXPECT_EQ(c.scheme, transfer.scheme);
        EXPECT_EQ(c.host, transfer.host);
        EXPECT_EQ(c.port, transfer.port);
        EXPECT_EQ(c.path, transfer.path);
        // Splitting alone already leaves the status at kInProgress, even for port 0, so a bad port
        // cannot be noticed from the status at this point.
        EXPECT_EQ(Vivra::HTTPTransfer::kInProgress, transfer.Status());
    }
}

// Polls until the transfer leaves "in progress".
int wait_for_end(Vivra::HTTPTransfer& transfer)
{
    // There is no deadline in this loop. It relies on the transfer ending by itself, through an
    // answer, a failure, an abort or its own time limit.
    while (transfer.Status() == Vivra::HTTPTransfer::kInProgress)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Called on the test's own thread once the status has changed. The demo test depends on this
    // call, as it is what puts the result into the recording.
    transfer.UpdateStatus();
    return transfer.Status();
}

TEST(HTTPTransferThreads, LoopbackResponses)
{
    struct Case {
        const char* name;
        LoopbackHttpServer::Script script;
        int status;
        std::string result;
    };
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    // The second case splits one chunk into "hel" and "lo" with a 10 ms pause, so the body has to
    // be joined across reads. "cut short" announces 9 bytes and sends 5, which ends as status 10
    // with those 5 kept.
    const Case cases[] = {
        {"length 5 kept open", {{ok + "Content-Length: 5\r\n\r\nhello"}, 0, true}, 0, "hello"},
        {"chunked 5 + 0 in pieces", {{ok, "Transfer-Encoding: chunked\r\n\r\n5\r\nhel", "lo\r\n0\r\n\r\n"}, 10, true},
         0, "hello"},
        {"extension ends the body", {{ok + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n3;e\r\nabc\r\n0\r\n\r\n"}, 0, true},
         0, "hello"},
        {"1.0 404", {{"HTTP/1.0 404 Not Found\r\n\r\n"}, 0, true}, 3, ""},
        {"another coding", {{ok + "Transfer-Encoding: gzip\r\n\r\n2\r\nab\r\n0\r\n\r\n"}}, 0, "ab"},
        {"body to the close", {{ok + "\r\nuntil closed"}}, 0, "until closed"},
        // A failed body keeps what came before the fault.
        {"cut short", {{ok + "Content-Length: 9\r\n\r\nhello"}}, 10, "hello"},
        {"bad chunk end", {{ok + "Transfer-Encoding: chunked\r\n\r\n2\r\nabXX0\r\n\r\n"}}, 10, "ab"},
        {"short status line", {{"HTTP/1.1 2\r\n\r\n"}}, 4, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the transfer, so it is destroyed after it and the transfer never
        // outlives its peer.
        LoopbackHttpServer server(c.script);
        Vivra::HTTPTransfer transfer;
        const std::string request = "POST /x HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\n\r\nabc";
        transfer.SendRequest(server.Url("/x"), request);
        EXPECT_EQ(c.status, wait_for_end(transfer));
        EXPECT_EQ(c.result, transfer.Result());
        transfer.Reset();
        // The request must arrive byte for byte. Its Host is "h" although the url names the
        // loopback server, so the transfer neither adds nor rewrites headers.
        EXPECT_EQ(request, server.Received());
    }
}

TEST(HTTPTransferThreads, NoListenerIsAConnectionFailure)
{
    int port = 0;
    {
        // A live server is used only to obtain a port number that nobody listens on after the
        // block. How this first transfer ends is not checked.
        LoopbackHttpServer server({{}, 0, false, true});
        port = server.Port();
        Vivra::HTTPTransfer transfer;
        transfer.SendRequest(server.Url(), "GET / HTTP/1.0\r\n\r\n");
        wait_for_end(transfer);
    }
    // The listener is gone: the port refuses.
    Vivra::HTTPTransfer transfer;
    transfer.SendRequest("http://127.0.0.1:" + std::to_string(port) + "/", "GET / HTTP/1.0\r\n\r\n");
    EXPECT_EQ(Vivra::HTTPTransfer::kConnectFailed, wait_for_end(transfer));
}

TEST(HTTPTransferThreads, AbortEndsASilentTransfer)
{
    // The script has no pieces, so the server never answers and only the abort can end the
    // transfer this early.
    LoopbackHttpServer server({{}, 0, true, false});
    Vivra::HTTPTransfer transfer;
    transfer.SendRequest(server.Url(), "GET / HTTP/1.1\r\n\r\n");
    // Leaves the transfer time to connect and start waiting, so that the abort meets one already
    // under way.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Vivra::HTTPTransfer::kInProgress, transfer.Status());
    transfer.Abort();
    // The status is read after UpdateStatus(), so the abort must also survive that call and not be
    // replaced by a connection error.
    EXPECT_EQ(Vivra::HTTPTransfer::kUserAbort, wait_for_end(transfer));
}

TEST(HTTPTransferThreads, ATricklingPeerMeetsTheTimeLimit)
{
    // The limit is static and would carry over into later tests, so the destructor puts 60000 back
    // however the test ends. Being declared first, the guard is destroyed last, after the transfer
    // and the server.
    struct LimitGuard {
        LimitGuard() { Vivra::HTTPTransfer::SetTimeLimitForTesting(300); }
        ~LimitGuard() { Vivra::HTTPTransfer::SetTimeLimitForTesting(60000); }
    } limit;
    LoopbackHttpServer::Script script;
    script.pieces = {"HTTP/1.1 200 OK\r\n", "X: 1\r\n", "X: 2\r\n", "X: 3\r\n", "X: 4\r\n", "X: 5\r\n", "X: 6\r\n"};
    // Seven pieces with 100 ms between them take about 600 ms, twice the limit of 300, yet no
    // single gap comes near it. A timeout restarted by each piece would therefore not fire; the
    // limit has to cover the whole transfer. The headers never reach their blank line, so the
    // response cannot finish first.
    script.pause_ms = 100;
    LoopbackHttpServer server(script);
    Vivra::HTTPTransfer transfer;
    transfer.SendRequest(server.Url(), "GET / HTTP/1.1\r\n\r\n");
    EXPECT_EQ(Vivra::HTTPTransfer::kTimeLimit, wait_for_end(transfer));
}

TEST(HTTPTransferThreads, HttpsSendsTheSameBytesOnlyToACheckedPeer)
{
    const std::string request = "POST /vantor_error.php HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\n\r\nabc";
    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nthank";
    {
        // Its CA trusted: the request arrives as it was given.
        LoopbackTlsServer server("127.0.0.1", answer);
        testing_support::TrustGuard trust(server.CaFile());
        Vivra::HTTPTransfer transfer;
        transfer.SendRequest("https://127.0.0.1:" + std::to_string(server.Port()), request);
        EXPECT_EQ(Vivra::HTTPTransfer::kFinished, wait_for_end(transfer));
        EXPECT_EQ("thank", transfer.Result());
        EXPECT_EQ(request, server.Received());
    }
    struct Case {
        const char* name;
        const char* certifiedName;
        bool trusted;
    };
    const Case refused[] = {
        {"untrusted CA", "127.0.0.1", false},
        {"another name", "reports.example.org", true},
        {"another address", "127.0.0.2", true},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        LoopbackTlsServer server(c.certifiedName, answer);
        testing_support::TrustGuard trust(c.trusted ? server.CaFile() : std::string());
        Vivra::HTTPTransfer transfer;
        transfer.SendRequest("https://127.0.0.1:" + std::to_string(server.Port()), request);
        EXPECT_EQ(Vivra::HTTPTransfer::kTlsFailed, wait_for_end(transfer));
        // Nothing of the request may reach a refused peer, so the check has to come before the
        // first request byte is sent.
        EXPECT_EQ("", server.Received());
    }
    // A peer that does not speak TLS at all.
    LoopbackHttpServer plain({{answer}, 0, false, true});
    // It answers in plain HTTP with a 200, which must count as a TLS failure and not be read as a
    // response.
    Vivra::HTTPTransfer transfer;
    transfer.SendRequest("https://127.0.0.1:" + std::to_string(plain.Port()), request);
    EXPECT_EQ(Vivra::HTTPTransfer::kTlsFailed, wait_for_end(transfer));
}

// Whether "localhost" names only the IPv4 loopback address, where the test
// servers listen.
bool localhost_is_ipv4_loopback_only()
{
    // The zeroed family asks for IPv4 and IPv6 addresses alike, so an additional ::1 entry is
    // seen. The socket type avoids a repeat of each address for other types.
    addrinfo hints = {};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo("localhost", "80", &hints, &found) != 0)
        return false;
    // Starting from true is sound because a successful lookup returns at least one entry.
    bool only = true;
    // The family is tested before the cast, since an IPv6 entry is not a sockaddr_in. s_addr is in
    // network byte order, hence htonl on the constant.
    for (addrinfo* a = found; a; a = a->ai_next)
        only = only && a->ai_family == AF_INET &&
               reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr.s_addr == htonl(INADDR_LOOPBACK);
    freeaddrinfo(found);
    return only;
}

TEST(HTTPTransferThreads, HttpsChecksTheHostName)
{
    if (!localhost_is_ipv4_loopback_only())
        GTEST_SKIP() << "localhost does not name 127.0.0.1 alone here";
    const std::string request = "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n";
    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    // The CA is trusted in both rounds, so the certified name alone decides. The url holds a host
    // name here, where the test above used an address.
    for (const char* certified : {"localhost", "reports.example.org"}) {
        SCOPED_TRACE(certified);
        LoopbackTlsServer server(certified, answer);
        testing_support::TrustGuard trust(server.CaFile());
        Vivra::HTTPTransfer transfer;
        transfer.SendRequest("https://localhost:" + std::to_string(server.Port()) + "/", request);
        const bool same = std::string(certified) == "localhost";
        EXPECT_EQ(same ? Vivra::HTTPTransfer::kFinished : Vivra::HTTPTransfer::kTlsFailed, wait_for_end(transfer));
        EXPECT_EQ(same ? request : std::string(), server.Received());
    }
}

TEST(HTTPTransferThreads, DemoRecordsTheResultAndPlaybackReplaysItWithoutASocket)
{
    testing_support::TempDir dir;
    testing_support::Trace trace;
    std::string body;
    int32_t recordedId = 0;
    {
        // The transfers are never handed an app, so the recorder lives in its own block and is
        // gone before the player is created.
        testing_support::SettingsApp recorder(trace);
        recorder.demoFileName = dir / "rec.dmo";   // written when it ends
        recorder.recordingDemo = true;
        LoopbackHttpServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}, 0, false});
        Vivra::HTTPTransfer transfer;
        transfer.SendRequest(server.Url(), "GET / HTTP/1.0\r\n\r\n");
        // Kept for playback, where a transfer must carry this id to receive the recorded result.
        recordedId = transfer.transferId;
        ASSERT_EQ(Vivra::HTTPTransfer::kFinished, wait_for_end(transfer));
        // An unchanged status writes nothing more.
        transfer.UpdateStatus();
        // Copied out while the recorder still exists, since its buffer goes away with the block.
        body = testing_support::buffer_bytes(recorder.demoBuffer);
    }
    ASSERT_FALSE(body.empty());

    testing_support::SettingsApp player(trace);
    // The recorded bytes are wrapped in a new demo file. Its version is taken from the player so
    // that the two agree when the file is opened.
    testing_support::DemoFileBytes file;
    file.productVersion = player.productVersion;
    file.totalUpdates = 100;
    file.body = body;
    testing_support::write_bytes(dir / "play.dmo", file.bytes());
    player.demoFileName = dir / "play.dmo";
    std::string error;
    ASSERT_TRUE(player.OpenDemoFile(error)) << error;
    player.playingDemo = true;

    // Nobody listens there: a socket opened in playback would fail.
    Vivra::HTTPTransfer other;
    other.SendRequest("http://127.0.0.1:1/", "GET / HTTP/1.0\r\n\r\n");
    other.UpdateStatus();
    EXPECT_EQ(Vivra::HTTPTransfer::kInProgress, other.Status());   // another id: the record waits

    Vivra::HTTPTransfer transfer;
    transfer.SendRequest("http://127.0.0.1:1/", "GET / HTTP/1.0\r\n\r\n");
    // Set after SendRequest, the same point at which the recording read its id, so that it matches
    // the record.
    transfer.transferId = recordedId;
    // Having the right id is not enough: the recorded result is applied only by the UpdateStatus()
    // call that follows.
    EXPECT_EQ(Vivra::HTTPTransfer::kInProgress, transfer.Status());
    transfer.UpdateStatus();
    EXPECT_EQ(Vivra::HTTPTransfer::kFinished, transfer.Status());
    EXPECT_EQ("ok", transfer.Result());
    // Still false, so the waiting transfer and the matching one together did not put playback out
    // of step with the file.
    EXPECT_FALSE(player.demoInvalid);
}

} // namespace

} // namespace http_transfer_test
