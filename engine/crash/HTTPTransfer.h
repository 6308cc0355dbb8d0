#pragma once
// One raw HTTP/1.x request sent on a thread of its own, its response body
// collected; over TLS for "https" URLs (the request bytes are the same). The owner polls the status; everything the peer sends is read
// through HttpResponseReader, under a time limit.
#include "platform/thread.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace Vivra {

class HTTPTransfer {
public:
    // Statuses.
    static constexpr int kFinished = 0;
    static constexpr int kIdle = 1;
    static constexpr int kInProgress = 2;
    static constexpr int kNotFound = 3;
    static constexpr int kOtherStatus = 4;
    static constexpr int kUserAbort = 5;
    static constexpr int kSocketFailed = 6;
    static constexpr int kNoHost = 7;
    static constexpr int kConnectFailed = 8;
    static constexpr int kSendFailed = 9;
    static constexpr int kBadResponse = 10;
    static constexpr int kTimeLimit = 11;
    static constexpr int kTlsFailed = 12;

    HTTPTransfer();
    virtual ~HTTPTransfer();
    HTTPTransfer(const HTTPTransfer&) = delete;
    HTTPTransfer& operator=(const HTTPTransfer&) = delete;

    // Starts sending request to the url's host and port. During demo
    // playback no connection is made.
    void SendRequest(const std::string& url, const std::string& request);
    // Resets, takes a new transfer id and splits the url.
    void PrepareTransfer(const std::string& url);
    // Stops and joins a running transfer and goes back to idle.
    void Reset();
    // The owner's poll; joins a transfer thread that has ended.
    void UpdateStatus();
    // The owner asks the transfer to stop (seen within one 100 ms wait).
    void Abort();

    int Status() const { return m_status.load(); }
    // Read once the status has left kInProgress.
    const std::string& Result() const { return m_result; }

    int32_t transferId = 0;
    std::string url;
    std::string scheme;
    std::string host;
    int32_t port = 80;
    std::string path;
    int32_t contentLength = 0;

    // The whole transfer's time limit, 60 s unless a test shortens it.
    static void SetTimeLimitForTesting(int milliseconds);

private:
    void TransferThread();
    // The TLS handshake with its certificate check; false (with status 12)
    // when it failed.
    bool Handshake(class TcpWaiter& waiter);
    // Waits in 100 ms steps; false (with a status) on failure or time-out.
    bool WaitForSocket(class TcpWaiter& waiter, bool read, bool write);
    void End(int status);

    std::string m_request;
    std::string m_result;
    std::atomic<int> m_status{kIdle};
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_userAbort{false};
    int m_recordedStatus = kIdle;
    // Written by the transfer thread only.
    int m_failure = kInProgress;
    platform::Thread m_thread;
};

} // namespace Vivra
