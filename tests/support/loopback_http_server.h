#pragma once
// A one-connection HTTP server on the loopback interface, for the transfer
// tests: it takes one connection, reads the request (headers and the length
// they announce), answers with scripted pieces and then closes or keeps the
// connection open until the client goes.
#include "platform/thread.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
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
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_listener, 1) != 0 ||
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            std::abort();
        m_port = ntohs(address.sin_port);
        m_thread = platform::Thread("LoopbackServer", [this] { Serve(); });
    }

    ~LoopbackHttpServer()
    {
        m_stop.store(true);
        m_thread.Join();
        close(m_listener);
    }

    int Port() const { return m_port; }
    std::string Url(const std::string& path = "/") const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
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
    // Waits until fd is readable or the server is stopped.
    bool WaitReadable(int fd)
    {
        while (!m_stop.load()) {
            pollfd entry = {fd, POLLIN, 0};
            if (poll(&entry, 1, 20) > 0)
                return true;
        }
        return false;
    }

    bool RequestComplete() const
    {
        size_t end = m_received.find("\r\n\r\n");
        if (end == std::string::npos)
            return false;
        size_t length = 0;
        size_t header = m_received.find("Content-Length: ");
        if (header != std::string::npos && header < end)
            length = std::strtoul(m_received.c_str() + header + 16, nullptr, 10);
        return m_received.size() >= end + 4 + length;
    }

    void Serve()
    {
        if (!WaitReadable(m_listener))
            return;
        int client = accept(m_listener, nullptr, nullptr);
        if (client < 0)
            return;
        char chunk[4096];
        while (!m_script.answer_at_once && !RequestComplete() && WaitReadable(client)) {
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
            while (WaitReadable(client)) {
                ssize_t got = recv(client, chunk, sizeof chunk, 0);
                if (got <= 0)
                    break;
                m_received.append(chunk, static_cast<size_t>(got));
            }
        }
        close(client);
    }

    Script m_script;
    int m_listener = -1;
    int m_port = 0;
    std::string m_received;
    std::atomic<bool> m_stop{false};
    platform::Thread m_thread;
};

} // namespace testing_support
