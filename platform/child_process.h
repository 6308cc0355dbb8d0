#pragma once
// A short child program whose answer comes back through a pipe: started with
// posix_spawn (never a bare fork, which is unsafe once SDL and Xlib run
// threads and hold locks), its answer read with a size bound and a time
// limit, and the child always reaped.
#include <cstddef>
#include <string>
#include <vector>

namespace platform {

struct ChildAnswer {
    enum class Status {
        NotStarted,  // the program could not be started at all (see error)
        Exited,      // it ended by itself; exitCode holds its status
        Signalled,   // a signal ended it; signal holds the number
        TimedOut,    // it was still running at the time limit, and was killed
        TooLong,     // it wrote more than the bound, and was killed
        ReadFailed,  // the pipe could not be read; it was killed
    };
    Status status = Status::NotStarted;
    int exitCode = -1;
    int signal = 0;
    std::string output;  // what it wrote, at most the bound
    std::string error;   // why it could not be started or read
};

// Starts program (a path, not looked up in PATH) with arguments (the first
// is the child's argv[0]) and the caller's environment. The write end of a
// pipe becomes the child's descriptor answerFd (3 or above); its standard
// input is /dev/null, its standard output and error are the caller's, every
// other descriptor is closed and its signal mask and the dispositions the
// caller may have changed are the defaults. Reads what it writes there until
// it closes the pipe and ends, for at most timeLimitMs milliseconds in all; a
// child that is still running then, or writes more than maxBytes, is killed.
ChildAnswer RunChildForAnswer(const std::string& program, const std::vector<std::string>& arguments, int answerFd,
                              std::size_t maxBytes, int timeLimitMs);

} // namespace platform
