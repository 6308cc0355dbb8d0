/*
 * Runs the client side of TLS on a socket that the caller has already connected, one non-blocking
 * step at a time. Begin builds the OpenSSL context and connection and sets the trust and name
 * checks, Handshake is then repeated until it reports Done, and after that Read and Write move
 * data. Each OpenSSL transfer starts with an empty error queue and SIGPIPE blocked, and its
 * outcome is turned into a Step that tells the caller what to wait for. The extra trust path is
 * shared by the whole process under a lock; everything else belongs to one session.
 */
#include "platform/tls_session.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <csignal>
#include <ctime>
#include <mutex>
#include <pthread.h>

namespace platform {

namespace {

std::mutex g_trust_lock;
std::string g_extra_trust;

std::string extra_trust()
{
    // Returns a copy, so Begin can use the path after the lock is released.
    std::lock_guard<std::mutex> lock(g_trust_lock);
    return g_extra_trust;
}

// OpenSSL writes to the socket with write(), which raises SIGPIPE when the
// peer has gone: held back on this thread for the call, and a SIGPIPE it
// raised taken away, so that a closed peer is only a failed call.
class NoSigpipe {
public:
    NoSigpipe()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        // A SIGPIPE that was pending before the call belongs to someone else, so the destructor
        // must leave it pending.
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_old);
    }
    ~NoSigpipe()
    {
        if (!m_wasPending) {
            // A zero timeout makes sigtimedwait poll: it takes a waiting SIGPIPE or fails at once,
            // and never blocks.
            const timespec none = {0, 0};
            while (sigtimedwait(&m_pipe, nullptr, &none) == SIGPIPE) {
            }
        }
        // The mask comes back last: unblocking with our SIGPIPE still pending would deliver it.
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    NoSigpipe(const NoSigpipe&) = delete;
    NoSigpipe& operator=(const NoSigpipe&) = delete;

private:
    sigset_t m_pipe;
    sigset_t m_old;
    bool m_wasPending = false;
};

bool is_address(const std::string& host)
{
    unsigned char buffer[16];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

std::string last_error(const char* what)
{
    std::string text = what;
    // Takes the oldest queued error, usually the nearest to the cause. With an empty queue the
    // text is just what, for example "handshake".
    if (unsigned long code = ERR_get_error()) {
        char reason[256];
        ERR_error_string_n(code, reason, sizeof reason);
        text += std::string(": ") + reason;
    }
    ERR_clear_error();
    return text;
}

} // namespace

struct TlsSession::Impl {
    SSL_CTX* context = nullptr;
    SSL* ssl = nullptr;

    // Also cleans up after a Begin that stopped halfway, when either pointer may still be null.
    // The socket stays open, since SSL_set_fd does not take ownership of it.
    ~Impl()
    {
        if (ssl)
            SSL_free(ssl);
        if (context)
            SSL_CTX_free(context);
    }

    // Must follow the failed call directly on the same thread: SSL_get_error reads the connection,
    // the error queue and errno. It leaves the queue intact for last_error.
    TlsSession::Step StepFor(int result)
    {
        switch (SSL_get_error(ssl, result)) {
        case SSL_ERROR_WANT_READ: return Step::WantRead;
        case SSL_ERROR_WANT_WRITE: return Step::WantWrite;
        default: return Step::Failed;
        }
    }
};

TlsSession::TlsSession() : m_impl(std::make_unique<Impl>()) {}
TlsSession::~TlsSession() = default;

void TlsSession::SetExtraTrustForTesting(const std::string& pem_file)
{
    std::lock_guard<std::mutex> lock(g_trust_lock);
    g_extra_trust = pem_file;
}

bool TlsSession::Begin(int fd, const std::string& host)
{
    Impl& s = *m_impl;
    ERR_clear_error();
    s.context = SSL_CTX_new(TLS_client_method());
    if (!s.context) {
        m_error = last_error("SSL_CTX_new");
        return false;
    }
    SSL_CTX_set_min_proto_version(s.context, TLS1_2_VERSION);
    SSL_CTX_set_verify(s.context, SSL_VERIFY_PEER, nullptr);
    if (SSL_CTX_set_default_verify_paths(s.context) != 1) {
        m_error = last_error("the system's trust store");
        return false;
    }
    // Read once per session, so a later change of the setting affects only sessions begun
    // afterwards.
    const std::string extra = extra_trust();
    if (!extra.empty() && SSL_CTX_load_verify_locations(s.context, extra.c_str(), nullptr) != 1) {
        m_error = last_error("the extra trust");
        return false;
    }
    s.ssl = SSL_new(s.context);
    if (!s.ssl || SSL_set_fd(s.ssl, fd) != 1) {
        m_error = last_error("SSL_new");
        return false;
    }
    // The certificate must name the host: a name (also sent for SNI) or an
    // address literal.
    X509_VERIFY_PARAM* check = SSL_get0_param(s.ssl);
    // Refuses wildcards inside a label: "w*.example.com" does not match, "*.example.com" still
    // can.
    X509_VERIFY_PARAM_set_hostflags(check, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    bool named;
    if (is_address(host)) {
        // An address is matched against the certificate's IP entries, and no SNI is sent, because
        // SNI carries host names only.
        named = X509_VERIFY_PARAM_set1_ip_asc(check, host.c_str()) == 1;
    } else {
        named = X509_VERIFY_PARAM_set1_host(check, host.c_str(), host.size()) == 1 &&
                SSL_set_tlsext_host_name(s.ssl, host.c_str()) == 1;
    }
    if (!named) {
        m_error = last_error("the host name");
        return false;
    }
    SSL_set_connect_state(s.ssl);
    return true;
}

TlsSession::Step TlsSession::Handshake()
{
    Impl& s = *m_impl;
    if (!s.ssl)
        return Step::Failed;
    ERR_clear_error();
    NoSigpipe quiet;
    const int result = SSL_do_handshake(s.ssl);
    if (result == 1)
        return Step::Done;
    const Step step = s.StepFor(result);
    if (step == Step::Failed) {
        // A verification error says more than the generic handshake failure. The result is also
        // X509_V_OK when no certificate was examined, and then the error queue supplies the text.
        const long verify = SSL_get_verify_result(s.ssl);
        m_error = verify != X509_V_OK ? std::string("certificate: ") + X509_verify_cert_error_string(verify)
                                      : last_error("handshake");
    }
    return step;
}

namespace {

// One SSL_read_ex or SSL_write_ex (transfer) with the error queue cleared
// and SIGPIPE held off: the bytes moved, or -1 with step telling what to
// wait for. A read that meets the peer's close is the end: 0 and Done.
template <class Session, class Transfer>
ssize_t TransferBytes(Session& s, bool reading, TlsSession::Step& step, Transfer transfer)
{
    size_t moved = 0;
    ERR_clear_error();
    NoSigpipe quiet;
    if (transfer(s.ssl, &moved) == 1) {
        step = TlsSession::Step::Done;
        return ssize_t(moved);
    }
    // Only the peer's TLS close message counts as a clean end. A connection dropped without it
    // goes to StepFor and becomes Failed.
    if (reading && SSL_get_error(s.ssl, 0) == SSL_ERROR_ZERO_RETURN) {
        step = TlsSession::Step::Done;
        return 0;
    }
    step = s.StepFor(0);
    return -1;
}

} // namespace

ssize_t TlsSession::Write(const char* data, size_t size, Step& step)
{
    // After -1 with a wait, repeat the call with the same buffer and size: OpenSSL rejects a retry
    // from a moved buffer by default.
    return TransferBytes(*m_impl, false, step,
                         [&](SSL* ssl, size_t* moved) { return SSL_write_ex(ssl, data, size, moved); });
}

ssize_t TlsSession::Read(char* data, size_t size, Step& step)
{
    return TransferBytes(*m_impl, true, step,
                         [&](SSL* ssl, size_t* moved) { return SSL_read_ex(ssl, data, size, moved); });
}

bool TlsSession::HasPending() const
{
    // These bytes have already left the socket, so polling the descriptor would not report them.
    return m_impl->ssl && SSL_pending(m_impl->ssl) > 0;
}

} // namespace platform
