/*
 * Carries out one HTTP or HTTPS exchange at a time on a thread of its own. SendRequest splits the
 * address, stores the request and starts TransferThread, which connects, does the TLS handshake
 * for https, sends, and reads the response. The two sides share m_finished, which tells the thread
 * to stop, and m_status and m_busy, which tell the owner how far it is. The owner has to keep
 * calling UpdateStatus: it joins the ended thread, records status changes in a demo and, in a
 * playback, supplies the outcome in place of a thread.
 */
#include "engine/crash/HTTPTransfer.h"

#include "engine/app/VivraAppBase.h"
#include "engine/crash/HttpResponseReader.h"
#include "engine/util/TextUtil.h"
#include "platform/debug.h"
#include "platform/tcp_socket.h"
#include "platform/tls_session.h"

#include <chrono>

namespace Vivra {

namespace {

// Shared by all transfers. Demo records are found by these ids, so a playback has to draw as many,
// in the same order, as the recording did. Each SendRequest draws two, one in Reset and one in
// PrepareTransfer.
std::atomic<int32_t> g_nextTransferId{1};
std::atomic<int> g_timeLimitMs{60000};

// The longest single wait on the socket, and so about how long an abort or the deadline can go
// unnoticed there.
constexpr int kWaitStepMs = 100;
constexpr size_t kReceivePiece = 256;

int32_t new_transfer_id()
{
    return g_nextTransferId.fetch_add(1);
}

} // namespace

// The socket, its TLS session and the transfer's deadline, for the waits.
class TcpWaiter {
public:
    platform::TcpSocket socket;
    platform::TlsSession tls;
    std::chrono::steady_clock::time_point deadline;
};

HTTPTransfer::HTTPTransfer() : transferId(new_transfer_id()) {}

HTTPTransfer::~HTTPTransfer()
{
    // The thread works on this object's members, so it has to end before they are destroyed.
    Abort();
    m_thread.Join();
}

void HTTPTransfer::SetTimeLimitForTesting(int milliseconds)
{
    g_timeLimitMs.store(milliseconds);
}

void HTTPTransfer::Abort()
{
    // Set before m_finished: a thread that stops because of m_finished then also finds m_userAbort
    // and ends with kUserAbort. Nothing here waits for the thread.
    m_userAbort.store(true);
    m_finished.store(true);
}

void HTTPTransfer::Reset()
{
    // The thread must be gone before the fields are cleared, as it reads the request and stores
    // the result and status. The flags that Abort raised are lowered further down for the next
    // start.
    if (m_thread.Joinable()) {
        Abort();
        m_thread.Join();
    }
    m_status.store(kIdle);
    m_recordedStatus = kIdle;
    transferId = new_transfer_id();
    m_result.clear();
    url.clear();
    m_request.clear();
    path.clear();
    m_finished.store(false);
    m_userAbort.store(false);
    m_busy.store(false);
}

void HTTPTransfer::PrepareTransfer(const std::string& address)
{
    Reset();
    transferId = new_transfer_id();
    url = address;
    m_status.store(kInProgress);
    contentLength = 0;
    port = 80;
    scheme.clear();
    host.clear();
    // "scheme://host:port/path"; "//" at the very start leaves no scheme.
    size_t hostStart = 0;
    size_t slashes = url.size() >= 2 ? url.find("//") : std::string::npos;
    if (slashes != std::string::npos) {
        // At 0 the subtraction would wrap and make the whole address the scheme.
        if (slashes >= 1)
            scheme = url.substr(0, slashes - 1);
        hostStart = slashes + 2;
    }
    if (scheme == "https")
        port = 443;
    size_t slash = hostStart + 1 <= url.size() ? url.find('/', hostStart) : std::string::npos;
    if (hostStart < url.size() && slash != std::string::npos) {
        host = url.substr(hostStart, slash - hostStart);
        path = url.substr(slash);
    } else {
        host = hostStart < url.size() ? url.substr(hostStart) : std::string();
        path = "/";
    }
    // A port in the address replaces 80 or 443. It is cut from host, because host is handed
    // unchanged to the connection and to the TLS session.
    size_t colon = host.find(':');
    if (colon != std::string::npos) {
        int value = 0;
        // A port that does not parse or lies outside 1-65535 makes the
        // connection fail, never another port.
        port = ParseInt(host.substr(colon + 1), &value) && value >= 1 && value <= 65535 ? value : 0;
        host = host.substr(0, colon);
    }
}

void HTTPTransfer::SendRequest(const std::string& address, const std::string& request)
{
    PrepareTransfer(address);
    m_request = request;
    // Raised before the thread starts, since the thread lowers it at its end; the other way round,
    // a quick transfer could stay busy for good. In a playback it stays raised until UpdateStatus
    // reads a final status.
    m_busy.store(true);
    if (gVivraAppBase && gVivraAppBase->playingDemo)
        return;
    m_thread = platform::Thread("HTTPTransfer", [this] { TransferThread(); });
}

void HTTPTransfer::UpdateStatus()
{
    if (m_thread.Joinable() && !m_busy.load()) {
        // The thread has ended: joined here, so a next start finds it gone.
        m_thread.Join();
    }
    VivraAppBase* app = gVivraAppBase;
    if (!app)
        return;
    // Every change of status goes into a recording; a playback takes the
    // status and result from the record of this transfer when it is due.
    const int status = m_status.load();
    if (app->recordingDemo && status != m_recordedStatus) {
        app->RecordHttpResult(transferId, static_cast<uint8_t>(status), m_result);
        m_recordedStatus = status;
    } else if (app->playingDemo) {
        uint8_t played = 0;
        std::string text;
        if (app->ReadHttpResult(transferId, &played, &text)) {
            m_result = std::move(text);
            m_status.store(played);
            m_recordedStatus = played;
            if (played != kInProgress)
                m_busy.store(false);
        }
    }
}

void HTTPTransfer::End(int status)
{
    // The first failure names the outcome; the status itself changes only
    // when the thread is done with the result.
    if (m_failure == kInProgress)
        m_failure = status;
    m_finished.store(true);
}

// True only when the socket is ready. On false the transfer is over: m_finished was already set,
// or End has set it with kTimeLimit or kSocketFailed.
bool HTTPTransfer::WaitForSocket(TcpWaiter& waiter, bool read, bool write)
{
    for (;;) {
        if (m_finished.load())
            return false;
        if (std::chrono::steady_clock::now() >= waiter.deadline) {
            End(kTimeLimit);
            return false;
        }
        switch (waiter.socket.WaitFor(read, write, kWaitStepMs)) {
        case platform::TcpSocket::Wait::Ready: return true;
        case platform::TcpSocket::Wait::Failed: End(kSocketFailed); return false;
        case platform::TcpSocket::Wait::TimedOut: break;
        }
    }
}

bool HTTPTransfer::Handshake(TcpWaiter& waiter)
{
    if (!waiter.tls.Begin(waiter.socket.Descriptor(), host)) {
        platform::OutputDebugStringA(("HTTPTransfer: " + waiter.tls.Error() + "\n").c_str());
        End(kTlsFailed);
        return false;
    }
    for (;;) {
        switch (waiter.tls.Handshake()) {
        case platform::TlsSession::Step::Done: return true;
        case platform::TlsSession::Step::WantRead:
            if (!WaitForSocket(waiter, true, false))
                return false;
            break;
        case platform::TlsSession::Step::WantWrite:
            if (!WaitForSocket(waiter, false, true))
                return false;
            break;
        case platform::TlsSession::Step::Failed:
            // Nothing of the request has left: a peer that cannot show it is
            // the configured host never sees it.
            platform::OutputDebugStringA(("HTTPTransfer: " + waiter.tls.Error() + "\n").c_str());
            End(kTlsFailed);
            return false;
        }
    }
}

void HTTPTransfer::TransferThread()
{
    m_failure = kInProgress;
    TcpWaiter waiter;
    // One deadline covers connecting, handshake, sending and receiving together, so a slow peer
    // gains no new time with each piece.
    waiter.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_timeLimitMs.load());
    const bool secure = scheme == "https";
    switch (waiter.socket.StartConnect(host, port)) {
    case platform::TcpSocket::Start::Started: break;
    case platform::TcpSocket::Start::NoSocket: End(kSocketFailed); break;
    case platform::TcpSocket::Start::NoAddress: End(kNoHost); break;
    case platform::TcpSocket::Start::Refused: End(kConnectFailed); break;
    }
    if (!m_finished.load()) {
        // A pending connect turns writable on failure too, so Connected is asked as well. If the
        // wait ran out of time, kConnectFailed changes nothing, because End noted kTimeLimit
        // first.
        if (!WaitForSocket(waiter, false, true) || !waiter.socket.Connected())
            End(kConnectFailed);
    }
    // The result can be ignored: a failed handshake has set m_finished, which both loops below
    // test.
    if (secure && !m_finished.load())
        Handshake(waiter);
    // What the next wait is for: over TLS a write may wait for reading and
    // the other way round.
    bool wantRead = false;
    bool wantWrite = true;
    size_t sent = 0;
    while (sent < m_request.size() && !m_finished.load()) {
        if (!WaitForSocket(waiter, wantRead, wantWrite))
            break;
        ssize_t n;
        bool wait = false;
        if (secure) {
            platform::TlsSession::Step step;
            n = waiter.tls.Write(m_request.data() + sent, m_request.size() - sent, step);
            wait = step == platform::TlsSession::Step::WantRead || step == platform::TlsSession::Step::WantWrite;
            wantRead = step == platform::TlsSession::Step::WantRead;
        } else {
            n = waiter.socket.Send(m_request.data() + sent, m_request.size() - sent);
            wait = n < 0 && platform::TcpSocket::WouldBlock();
        }
        wantWrite = !wantRead;
        // A send may take only part: if 600 of 1000 bytes go, the next round starts at 600 with
        // 400 left.
        if (n > 0)
            sent += static_cast<size_t>(n);
        else if (!wait)
            End(kSendFailed);
    }
    HttpResponseReader reader;
    wantRead = true;
    wantWrite = false;
    while (!m_finished.load() && !reader.Done()) {
        // Bytes that TLS already decrypted are not seen by a wait.
        if (!(secure && waiter.tls.HasPending()) && !WaitForSocket(waiter, wantRead, wantWrite))
            break;
        char piece[kReceivePiece];
        ssize_t n;
        bool wait = false;
        if (secure) {
            platform::TlsSession::Step step;
            n = waiter.tls.Read(piece, sizeof piece, step);
            wait = step == platform::TlsSession::Step::WantRead || step == platform::TlsSession::Step::WantWrite;
            wantWrite = step == platform::TlsSession::Step::WantWrite;
        } else {
            n = waiter.socket.Receive(piece, sizeof piece);
            wait = n < 0 && platform::TcpSocket::WouldBlock();
        }
        wantRead = !wantWrite;
        // No bytes and no reason to wait means a close or an error; the reader is told, since a
        // close can also be what ends a body.
        if (n > 0)
            reader.Feed(piece, static_cast<size_t>(n));
        else if (!wait)
            reader.Closed();
    }
    waiter.socket.Close();
    if (reader.Done())
        m_result = reader.Body();
    contentLength = reader.ContentLength();
    int status = kBadResponse;
    // An abort outranks a failure, and a failure outranks the response's status. An abort while
    // connecting is thus not reported as the kConnectFailed that End noted.
    if (m_userAbort.load())
        status = kUserAbort;
    else if (m_failure != kInProgress)
        status = m_failure;
    else if (reader.Done())
        status = reader.Status();
    m_finished.store(true);
    // m_result is in place before the status that announces it. m_busy comes last, as UpdateStatus
    // joins the thread once it is false.
    m_status.store(status);
    m_busy.store(false);
}

} // namespace Vivra
