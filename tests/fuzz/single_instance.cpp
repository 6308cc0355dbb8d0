// What the running copy reads from the copies started after it, on arbitrary
// bytes: the input is a list of peers (a length byte, then that many bytes
// sent by the peer in pieces of at most seven), each connecting to the
// running copy's socket, sending and closing. One poll then reads them all.
// No crash, no out-of-bounds access, and exactly the peers that sent the
// activation message whole and nothing more count as activations.
#include "nelvo/folders.h"
#include "nelvo/path.h"
#include "platform/single_instance.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The one message a second copy sends (the reader's own, spelt out here so
// that a change to it shows as a finding).
const std::string kActivation = "Brannoc activate v1\n";
// The running copy keeps at most this many peers waiting.
constexpr int kPeers = 8;

std::string g_folder;
platform::SingleInstance* g_first = nullptr;

// A peer's connection, or -1 when it cannot connect.
int Connect(const std::string& path)
{
    sockaddr_un address;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        std::abort();
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    nelvo::PathBuf temp;
    nelvo::temp_dir(temp);
    std::string pattern = std::string(temp.c_str()) + "brannoc-fuzz-instance-XXXXXX";
    char* made = mkdtemp(pattern.data());
    if (!made)
        std::abort();
    g_folder = made;
    setenv("XDG_RUNTIME_DIR", made, 1);
    g_first = new platform::SingleInstance("Brannoc fuzz");
    if (!g_first->Acquire() || !g_first->Listening())
        std::abort();
    std::atexit([] {
        delete g_first;
        nelvo::remove_folder_tree(g_folder);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    int expected = 0;
    for (int peer = 0; peer < kPeers && size > 0; ++peer) {
        const std::size_t length = std::min<std::size_t>(data[0], size - 1);
        const std::string bytes(reinterpret_cast<const char*>(data + 1), length);
        data += 1 + length;
        size -= 1 + length;
        const int fd = Connect(g_first->SocketPath());
        if (fd < 0)
            std::abort();   // the backlog holds every peer the reader keeps
        for (std::size_t sent = 0; sent < bytes.size();) {
            const std::size_t piece = std::min<std::size_t>(bytes.size() - sent, 1 + std::uint8_t(bytes[sent]) % 7);
            const ssize_t wrote = ::send(fd, bytes.data() + sent, piece, MSG_NOSIGNAL);
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0)
                std::abort();
            sent += std::size_t(wrote);
        }
        ::close(fd);
        if (bytes == kActivation)
            ++expected;
    }
    if (g_first->PollActivation() != expected)
        std::abort();
    return 0;
}
