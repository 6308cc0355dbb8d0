#pragma once
// A one-connection HTTPS server on the loopback interface for the transfer
// tests, with certificates the test makes: a CA of its own and a server
// certificate it signed for one name (an address such as "127.0.0.1" or a DNS
// name). It takes one connection, completes the handshake, reads the request
// (headers and the length they announce), answers and closes. The CA's PEM
// file is there for the client's test trust hook.
#include "platform/thread.h"
#include "platform/tls_session.h"
#include "support/loopback_listener.h"
#include "support/temp_dir.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <initializer_list>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace testing_support {

class LoopbackTlsServer {
public:
    LoopbackTlsServer(const std::string& name, std::string response) : m_response(std::move(response))
    {
        m_caKey = EVP_EC_gen("P-256");
        m_ca = MakeCertificate(m_caKey, "Brannoc Test CA", nullptr, m_caKey, 1, std::string());
        m_key = EVP_EC_gen("P-256");
        const bool address = name.find_first_not_of("0123456789.") == std::string::npos;
        m_certificate = MakeCertificate(m_key, name.c_str(), m_ca, m_caKey, 2, (address ? "IP:" : "DNS:") + name);
        m_caFile = m_dir / "ca.pem";
        FILE* file = std::fopen(m_caFile.c_str(), "w");
        if (!file || PEM_write_X509(file, m_ca) != 1)
            std::abort();
        std::fclose(file);

        m_context = SSL_CTX_new(TLS_server_method());
        if (!m_context || SSL_CTX_use_certificate(m_context, m_certificate) != 1 ||
            SSL_CTX_use_PrivateKey(m_context, m_key) != 1)
            std::abort();

        m_thread = platform::Thread("LoopbackTls", [this] { Serve(); });
    }

    ~LoopbackTlsServer()
    {
        Stop();
        SSL_CTX_free(m_context);
        X509_free(m_certificate);
        X509_free(m_ca);
        EVP_PKEY_free(m_key);
        EVP_PKEY_free(m_caKey);
    }

    int Port() const { return m_listener.Port(); }
    const std::string& CaFile() const { return m_caFile; }

    void Stop()
    {
        m_stop.store(true);
        m_thread.Join();
    }
    // What arrived over TLS; read after the transfer has ended.
    std::string Received()
    {
        Stop();
        return m_received;
    }
    // Whether a client completed the handshake.
    bool HandshakeDone()
    {
        Stop();
        return m_handshakeDone;
    }

private:
    static X509* MakeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey,
                                 long serial, const std::string& altName)
    {
        X509* certificate = X509_new();
        X509_set_version(certificate, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
        X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 86400);
        X509_set_pubkey(certificate, key);
        X509_NAME* subject = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName),
                                   -1, -1, 0);
        X509_set_issuer_name(certificate, issuer ? X509_get_subject_name(issuer) : subject);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, issuer ? issuer : certificate, certificate, nullptr, nullptr, 0);
        const auto add = [&](int nid, const std::string& value) {
            X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
            if (!extension)
                std::abort();
            X509_add_ext(certificate, extension, -1);
            X509_EXTENSION_free(extension);
        };
        add(NID_subject_key_identifier, "hash");
        if (issuer) {
            add(NID_basic_constraints, "critical,CA:FALSE");
            add(NID_authority_key_identifier, "keyid:always");
            add(NID_ext_key_usage, "serverAuth");
            add(NID_subject_alt_name, altName);
        } else {
            add(NID_basic_constraints, "critical,CA:TRUE");
            add(NID_key_usage, "critical,keyCertSign,cRLSign");
        }
        if (X509_sign(certificate, issuerKey, EVP_sha256()) <= 0)
            std::abort();
        return certificate;
    }

    void Serve()
    {
        // The test program's signals (a child that ended, say) go to its
        // other threads: a read with a time-out would not be restarted, and
        // OpenSSL does not retry an interrupted handshake.
        sigset_t others;
        sigfillset(&others);
        for (int fault : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT})
            sigdelset(&others, fault);
        pthread_sigmask(SIG_BLOCK, &others, nullptr);
        if (!WaitReadable(m_listener.Fd(), m_stop))
            return;
        int client = accept(m_listener.Fd(), nullptr, nullptr);
        if (client < 0)
            return;
        // A client that stalls cannot hold the test.
        timeval limit = {5, 0};
        setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        SSL* ssl = SSL_new(m_context);
        SSL_set_fd(ssl, client);
        if (SSL_accept(ssl) == 1) {
            m_handshakeDone = true;
            char chunk[4096];
            while (!HttpRequestComplete(m_received)) {
                int got = SSL_read(ssl, chunk, sizeof chunk);
                if (got <= 0)
                    break;
                m_received.append(chunk, size_t(got));
            }
            SSL_write(ssl, m_response.data(), int(m_response.size()));
            SSL_shutdown(ssl);
        } else {
            // Why, for a test that expected the handshake to pass.
            std::fprintf(stderr, "LoopbackTlsServer: the handshake failed (errno %d)\n", errno);
            ERR_print_errors_fp(stderr);
        }
        ERR_clear_error();
        SSL_free(ssl);
        close(client);
    }

    TempDir m_dir;
    std::string m_response;
    EVP_PKEY* m_caKey = nullptr;
    X509* m_ca = nullptr;
    EVP_PKEY* m_key = nullptr;
    X509* m_certificate = nullptr;
    std::string m_caFile;
    SSL_CTX* m_context = nullptr;
    LoopbackListener m_listener;
    std::string m_received;
    bool m_handshakeDone = false;
    std::atomic<bool> m_stop{false};
    platform::Thread m_thread;
};

// Trusts a CA file for the transfers of one test.
class TrustGuard {
public:
    explicit TrustGuard(const std::string& pem_file) { platform::TlsSession::SetExtraTrustForTesting(pem_file); }
    ~TrustGuard() { platform::TlsSession::SetExtraTrustForTesting(std::string()); }
    TrustGuard(const TrustGuard&) = delete;
    TrustGuard& operator=(const TrustGuard&) = delete;
};

} // namespace testing_support
