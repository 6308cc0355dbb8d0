#pragma once
// One running copy of the program per user, and the request of a second copy
// that the first come to the front.
//
// The lock is an flock on "<name>.lock" (mode 0600) in $XDG_RUNTIME_DIR, or in
// the per-user data folder when that is unset or cannot hold the file (the
// socket then lies beside it there). The first copy listens on the
// Unix socket "<name>.sock" beside it and counts an activation only from a
// peer of our own user id that sends exactly the one fixed message.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class SingleInstance {
public:
    // name: the product's name; characters a file name cannot hold become '_'.
    explicit SingleInstance(std::string name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock; answers whether this is the first copy. When the lock
    // file cannot be made at all the answer is true: the program runs.
    bool Acquire();
    // A second copy: asks the first to come to the front. Answers whether the
    // message was sent.
    bool NotifyFirst();
    // The first copy: the number of activations received since the last call.
    // Never blocks.
    int PollActivation();

    const std::string& LockPath() const { return m_lock_path; }
    const std::string& SocketPath() const { return m_socket_path; }
    bool Listening() const { return m_listen_fd >= 0; }

    // The folder the files go to, and a name made fit for a file name.
    static std::string Folder();
    static std::string FileStem(const std::string& name);

private:
    struct Pending {
        int fd;
        std::uint32_t accepted_at;
        std::string received;
    };

    void Listen();
    // The lock and socket paths in folder (nothing when it is empty).
    void PlaceIn(const std::string& folder);

    std::string m_stem;
    std::string m_folder;
    std::string m_lock_path;
    std::string m_socket_path;
    int m_lock_fd = -1;
    int m_listen_fd = -1;
    bool m_first = false;
    std::vector<Pending> m_pending;
};

} // namespace platform
