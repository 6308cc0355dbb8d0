#pragma once
// A non-blocking TCP connection: name resolution, connect, and waits with a
// time-out, so that its owner can notice an abort between waits.
#include <cstddef>
#include <string>
#include <sys/types.h>

namespace platform {

class TcpSocket {
public:
    enum class Start { Started, NoSocket, NoAddress, Refused };
    enum class Wait { Ready, TimedOut, Failed };

    TcpSocket() = default;
    ~TcpSocket() { Close(); }
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Resolves host (a name or a numeric address) and starts connecting to
    // its first address that accepts a socket.
    Start StartConnect(const std::string& host, int port);
    // Waits up to timeout_ms for the socket to become readable or writable.
    Wait WaitFor(bool read, bool write, int timeout_ms);
    // After a write wait: whether the connection was made.
    bool Connected();
    // Both -1 on an error; Receive gives 0 when the peer closed. A send never
    // raises SIGPIPE.
    ssize_t Send(const char* data, size_t size);
    ssize_t Receive(char* data, size_t size);
    // Whether the last Send or Receive failed only because it would block.
    static bool WouldBlock();
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    // The descriptor, for a TLS session over it; -1 when closed.
    int Descriptor() const { return m_fd; }

private:
    int m_fd = -1;
};

} // namespace platform
