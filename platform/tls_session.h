#pragma once
// TLS over a connected non-blocking socket (OpenSSL): TLS 1.2 or later, the
// peer's certificate checked against the system's trust store and the host
// name (or address), the name sent for SNI. Every call returns at once and
// says what it waits for, so that its owner keeps its own waits and limits.
#include <memory>
#include <string>
#include <sys/types.h>

namespace platform {

class TlsSession {
public:
    enum class Step { Done, WantRead, WantWrite, Failed };

    TlsSession();
    ~TlsSession();
    TlsSession(const TlsSession&) = delete;
    TlsSession& operator=(const TlsSession&) = delete;

    // Prepares the session over fd for host; false when OpenSSL refused.
    bool Begin(int fd, const std::string& host);
    // One step of the handshake, which includes the certificate check.
    Step Handshake();
    // Bytes moved (> 0), 0 when the peer closed (Read only), or -1 with
    // step saying whether to wait (WantRead, WantWrite) or that it failed.
    ssize_t Write(const char* data, size_t size, Step& step);
    ssize_t Read(char* data, size_t size, Step& step);
    // Bytes already decrypted and waiting: read them before waiting.
    bool HasPending() const;
    // Why the handshake failed, for the log.
    const std::string& Error() const { return m_error; }

    // Tests: a PEM file of certificates trusted in addition to the system's
    // (empty: none). Process-wide.
    static void SetExtraTrustForTesting(const std::string& pem_file);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_error;
};

} // namespace platform
