#pragma once
// What the loopback test servers share: a listening socket on a free port of
// the loopback interface, a wait for data that a stop flag can end, and the
// test of a complete HTTP request (headers and the length they announce).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>

namespace testing_support {

class LoopbackListener {
public:
    LoopbackListener()
    {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_fd, 1) != 0 || getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            std::abort();
        m_port = ntohs(address.sin_port);
    }
    ~LoopbackListener() { close(m_fd); }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    int Fd() const { return m_fd; }
    int Port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

// Waits until fd is readable; false once stop is set.
inline bool WaitReadable(int fd, const std::atomic<bool>& stop)
{
    while (!stop.load()) {
        pollfd entry = {fd, POLLIN, 0};
        if (poll(&entry, 1, 20) > 0)
            return true;
    }
    return false;
}

inline bool HttpRequestComplete(const std::string& received)
{
    size_t end = received.find("\r\n\r\n");
    if (end == std::string::npos)
        return false;
    size_t length = 0;
    size_t header = received.find("Content-Length: ");
    if (header != std::string::npos && header < end)
        length = std::strtoul(received.c_str() + header + 16, nullptr, 10);
    return received.size() >= end + 4 + length;
}

} // namespace testing_support
