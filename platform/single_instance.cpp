#include "platform/single_instance.h"

#include "platform/platform_log.h"
#include "platform/time.h"

#include "nelvo/folders.h"
#include "nelvo/product.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// The one message a second copy sends.
constexpr char kActivation[] = "Brannoc activate v1\n";
constexpr std::size_t kActivationSize = sizeof kActivation - 1;
// A peer that has not sent and closed within this time is dropped.
constexpr std::uint32_t kPeerTimeoutMs = 2000;
// Connections waiting for their message at one time; more are dropped.
constexpr std::size_t kMaxPending = 8;

bool fill_address(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

std::string SingleInstance::Folder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
        return runtime;
    return nelvo::product_data_folder();
}

std::string SingleInstance::FileStem(const std::string& name)
{
    std::string stem;
    for (char ch : name) {
        bool fits = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                    ch == '-' || ch == '_' || ch == '.';
        stem += fits ? ch : '_';
    }
    if (stem.empty() || stem[0] == '.')
        stem.insert(stem.begin(), '_');
    return stem;
}

SingleInstance::SingleInstance(std::string name) : m_stem(FileStem(name)) { PlaceIn(Folder()); }

void SingleInstance::PlaceIn(const std::string& folder)
{
    if (folder.empty())
        return;
    m_folder = folder;
    m_lock_path = folder + "/" + m_stem + ".lock";
    m_socket_path = folder + "/" + m_stem + ".sock";
}

SingleInstance::~SingleInstance()
{
    for (Pending& peer : m_pending)
        ::close(peer.fd);
    if (m_listen_fd >= 0) {
        ::close(m_listen_fd);
        ::unlink(m_socket_path.c_str());   // ours while the lock is held
    }
    if (m_lock_fd >= 0)
        ::close(m_lock_fd);
}

bool SingleInstance::Acquire()
{
    if (m_lock_fd >= 0)
        return m_first;
    if (m_lock_path.empty()) {
        platform_log_warning << "single instance: no folder for the lock file" << std::endl;
        return m_first = true;
    }
    auto open_lock = [this] {
        nelvo::create_directories(m_lock_path, 0700);
        m_lock_fd = ::open(m_lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_lock_fd < 0)
            platform_log_warning << "single instance: cannot open " << m_lock_path << ": " << std::strerror(errno)
                                 << std::endl;
    };
    open_lock();
    // A runtime folder that cannot hold the lock (read-only, or not a
    // folder) would let a second copy run beside this one, and the two would
    // write over each other's saves: the per-user data folder holds it then,
    // as it does without $XDG_RUNTIME_DIR, and a second copy started the same
    // way finds it there.
    const std::string fallback = nelvo::product_data_folder();
    if (m_lock_fd < 0 && !fallback.empty() && m_folder != fallback) {
        PlaceIn(fallback);
        open_lock();
    }
    if (m_lock_fd < 0)
        return m_first = true;
    int status;
    while ((status = ::flock(m_lock_fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (status != 0) {
        m_first = false;
        if (errno != EWOULDBLOCK) {
            platform_log_warning << "single instance: cannot lock " << m_lock_path << ": " << std::strerror(errno)
                                 << std::endl;
            m_first = true;
        }
        return m_first;
    }
    m_first = true;
    Listen();
    return true;
}

void SingleInstance::Listen()
{
    sockaddr_un address;
    if (!fill_address(m_socket_path, address)) {
        platform_log_warning << "single instance: socket path too long, activation disabled: " << m_socket_path
                             << std::endl;
        return;
    }
    // A socket file left by a copy that died is stale: the lock is ours now.
    ::unlink(m_socket_path.c_str());
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0) {
        platform_log_warning << "single instance: cannot listen on " << m_socket_path << ": " << std::strerror(errno)
                             << std::endl;
        ::close(fd);
        return;
    }
    m_listen_fd = fd;
}

bool SingleInstance::NotifyFirst()
{
    sockaddr_un address;
    if (m_socket_path.empty() || !fill_address(m_socket_path, address))
        return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool sent = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        std::size_t done = 0;
        while (done < kActivationSize) {
            ssize_t wrote = ::send(fd, kActivation + done, kActivationSize - done, MSG_NOSIGNAL);
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0)
                break;
            done += static_cast<std::size_t>(wrote);
        }
        sent = done == kActivationSize;
    }
    ::close(fd);
    return sent;
}

int SingleInstance::PollActivation()
{
    if (m_listen_fd < 0)
        return 0;
    // Peer timeouts are real time, whatever clock the program runs on.
    std::uint32_t now = SystemClock().TickCount();

    // New peers: only our own user may ask.
    while (true) {
        int fd = ::accept4(m_listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        ucred peer;
        socklen_t length = sizeof peer;
        bool ours = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && length == sizeof peer &&
                    peer.uid == ::geteuid();
        if (!ours || m_pending.size() >= kMaxPending) {
            if (!ours)
                platform_log_warning << "single instance: activation from another user dropped" << std::endl;
            ::close(fd);
            continue;
        }
        m_pending.push_back(Pending{fd, now, std::string()});
    }

    // Each waiting peer: at most the message and one byte more, until it closes.
    int activations = 0;
    for (std::size_t i = 0; i < m_pending.size();) {
        Pending& peer = m_pending[i];
        bool done = false, good = false;
        char buffer[64];
        while (true) {
            ssize_t got = ::recv(peer.fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                done = errno != EAGAIN && errno != EWOULDBLOCK;
                break;
            }
            if (got == 0) {
                done = true;
                good = peer.received.size() == kActivationSize &&
                       std::memcmp(peer.received.data(), kActivation, kActivationSize) == 0;
                break;
            }
            peer.received.append(buffer, static_cast<std::size_t>(got));
            if (peer.received.size() > kActivationSize) {
                done = true;
                break;
            }
        }
        if (!done && TickDifference(now, peer.accepted_at) > kPeerTimeoutMs)
            done = true;
        if (!done) {
            ++i;
            continue;
        }
        if (good)
            ++activations;
        else
            platform_log_warning << "single instance: malformed activation dropped" << std::endl;
        ::close(peer.fd);
        m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return activations;
}

} // namespace platform
