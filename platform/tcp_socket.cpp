/*
 * Opens a TCP connection on a non-blocking descriptor and moves bytes over it. The caller starts
 * the connect, waits for writability and asks Connected for the outcome; after that, Send and
 * Receive go with WaitFor whenever WouldBlock says to try again.
 */
#include "platform/tcp_socket.h"

#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

TcpSocket::Start TcpSocket::StartConnect(const std::string& host, int port)
{
    Close();
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr)
        return Start::NoAddress;
    Start result = Start::NoSocket;
    for (addrinfo* address = found; address != nullptr; address = address->ai_next) {
        int fd = socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                        address->ai_protocol);
        if (fd < 0)
            continue;
        // EINPROGRESS is the usual answer here: the handshake goes on in the background. Only an
        // address that fails at once gives way to the next one in the list.
        if (connect(fd, address->ai_addr, address->ai_addrlen) == 0 || errno == EINPROGRESS) {
            m_fd = fd;
            result = Start::Started;
            break;
        }
        close(fd);
        result = Start::Refused;
    }
    freeaddrinfo(found);
    return result;
}

// A socket error counts as Ready when write is asked, so a failed connect ends the wait and
// Connected finds the error; a read-only wait gives Failed. A signal ends the wait early as
// TimedOut.
TcpSocket::Wait TcpSocket::WaitFor(bool read, bool write, int timeout_ms)
{
    if (m_fd < 0)
        return Wait::Failed;
    pollfd entry = {};
    entry.fd = m_fd;
    entry.events = static_cast<short>((read ? POLLIN : 0) | (write ? POLLOUT : 0));
    int ready = poll(&entry, 1, timeout_ms);
    if (ready < 0)
        return errno == EINTR ? Wait::TimedOut : Wait::Failed;
    if (ready == 0)
        return Wait::TimedOut;
    // A hang-up with data still to read is readable; an error is not.
    if (entry.revents & (POLLERR | POLLNVAL))
        return write ? Wait::Ready : Wait::Failed;
    return Wait::Ready;
}

bool TcpSocket::Connected()
{
    // SO_ERROR is also 0 while the handshake is still pending, so the answer means something only
    // after the write wait.
    int error = 0;
    socklen_t length = sizeof error;
    return m_fd >= 0 && getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

ssize_t TcpSocket::Send(const char* data, size_t size)
{
    return m_fd < 0 ? -1 : send(m_fd, data, size, MSG_NOSIGNAL);
}

ssize_t TcpSocket::Receive(char* data, size_t size)
{
    return m_fd < 0 ? -1 : recv(m_fd, data, size, 0);
}

bool TcpSocket::WouldBlock()
{
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

void TcpSocket::Close()
{
    if (m_fd >= 0)
        close(m_fd);
    // Forgetting the number keeps a second Close, such as the destructor's, from closing a
    // descriptor that has since reused it.
    m_fd = -1;
}

} // namespace platform
