#pragma once
// A one-connection HTTP server on the loopback interface, for the transfer
// tests: it takes one connection, reads the request (headers and the length
// they announce), answers with scripted pieces and then closes or keeps the
// connection open until the client goes.
#include "platform/thread.h"
#include "support/loopback_listener.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class LoopbackHttpServer {
public:
    struct Script {
        // Sent one after another, with the pause between them.
        std::vector<std::string> pieces;
        int pause_ms = 0;
        // After the pieces: keep the connection until the client closes.
        bool keep_open = false;
        // Answer before the request is complete (or never read it).
        bool answer_at_once = false;
    };

    explicit LoopbackHttpServer(Script script) : m_script(std::move(script))
    {
        m_thread = platform::Thread("LoopbackServer", [this] { Serve(); });
    }

    ~LoopbackHttpServer()
    {
        m_stop.store(true);
        m_thread.Join();
    }

    int Port() const { return m_listener.Port(); }
    std::string Url(const std::string& path = "/") const
    {
        return "http://127.0.0.1:" + std::to_string(Port()) + path;
    }
    // What the client sent; read after the transfer has ended.
    std::string Received()
    {
        m_thread.Join();
        return m_received;
    }

    // Stops waiting for a connection; what came stays readable.
    void Stop()
    {
        m_stop.store(true);
        m_thread.Join();
    }

private:
    void Serve()
    {
        if (!WaitReadable(m_listener.Fd(), m_stop))
            return;
        int client = accept(m_listener.Fd(), nullptr, nullptr);
        if (client < 0)
            return;
        char chunk[4096];
        while (!m_script.answer_at_once && !HttpRequestComplete(m_received) && WaitReadable(client, m_stop)) {
            ssize_t got = recv(client, chunk, sizeof chunk, 0);
            if (got <= 0)
                break;
            m_received.append(chunk, static_cast<size_t>(got));
        }
        for (const std::string& piece : m_script.pieces) {
            if (m_stop.load())
                break;
            send(client, piece.data(), piece.size(), MSG_NOSIGNAL);
            if (m_script.pause_ms > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(m_script.pause_ms));
        }
        if (m_script.keep_open) {
            // Until the client closes (a read of 0) or the test ends.
            while (WaitReadable(client, m_stop)) {
                ssize_t got = recv(client, chunk, sizeof chunk, 0);
                if (got <= 0)
                    break;
                m_received.append(chunk, static_cast<size_t>(got));
            }
        }
        close(client);
    }

    Script m_script;
    LoopbackListener m_listener;
    std::string m_received;
    std::atomic<bool> m_stop{false};
    platform::Thread m_thread;
};

} // namespace testing_support
