#pragma once
// The 3D capability test's device and scenes in a short child process.
//
// Making a 3D device loads the OpenGL driver (Mesa, its LLVM library marked
// never to unload) into the process for good, though the software display
// never draws with it again. So the part of the test that needs a device
// (the render surface, the texture format check, the textures, the five
// scenes and their read-backs) runs in a child: the game's own executable
// started again with kMarker as its only argument. The child makes a hidden
// window for OpenGL on the same display, runs that part and writes what it
// found to its descriptor 3; everything else of the test (identification,
// memory, the stored verdict, the card lists) stays in the game.
//
// The answer is outside input: a child that writes garbage, too much or
// nothing, crashes, is killed or hangs past the time limit gives a failure
// reason, never a crash or a hang of the game.
#include <cstddef>
#include <string>
#include <vector>

namespace Vivra {

// What the child's device and scenes found.
struct D3DChildVerdict {
    std::string failureReason;  // empty: passed
    std::string warning;        // empty: the child noticed nothing
    // Which texture format the scenes used: -1 none was chosen (the device
    // failed before), 0 A4R4G4B4, 1 A8R8G8B8.
    int textureFormat = -1;
};

class D3DTestChild {
public:
    // The argument that makes the game's executable the child.
    static constexpr const char* kMarker = "--vivra-3d-test-child";
    // The child's descriptor that carries its answer.
    static constexpr int kAnswerFd = 3;
    // A whole answer is far smaller: two texts of at most a stored text's
    // length, and a few words.
    static constexpr std::size_t kMaxAnswer = 16384;
    // Generous: a loaded machine compiles llvmpipe's shaders slowly.
    static constexpr int kTimeLimitMs = 60000;
    // The child's window title, which no search for the game's window can
    // match.
    static constexpr const char16_t* kWindowTitle = u"vivra 3d capability test (child process)";

    // Called by the program's entry before anything else. With kMarker as
    // the first argument the process is the child: it runs the device part,
    // writes its answer and ends there (this call does not return).
    // Otherwise it notes that this executable serves as its own child and
    // answers at once.
    static void ServeIfAsked(int argc, char** argv);

    // The program started as the child (with kMarker and the test's extra
    // arguments); empty when the scenes run in the game's own process, as
    // in the tests, and in programs whose entry never called ServeIfAsked.
    static std::string Program();
    static std::vector<std::string> ExtraArguments();
    static int TimeLimitMs();

    // Tests: the program to start as the child and arguments after the
    // marker; "" puts back the default (the executable noted by
    // ServeIfAsked, or none).
    static void SetProgramForTesting(const std::string& program, const std::vector<std::string>& extraArguments = {});
    // 0 puts back kTimeLimitMs.
    static void SetTimeLimitForTesting(int milliseconds);

    enum class Outcome {
        NotStarted,  // the program could not be started at all
        Answered,    // verdict holds the child's answer
        Failed,      // the child failed as a program; reason says how
    };
    // Starts the child and waits for its answer. NotStarted and Failed put
    // the reason into *reason.
    static Outcome Run(D3DChildVerdict* verdict, std::string* reason);

    // The child's side: the hidden window, the device part of the test and
    // the verdict (called by ServeIfAsked; the caller's process must not
    // have made a 3D device).
    static D3DChildVerdict TestHere();

    static std::string Encode(const D3DChildVerdict& verdict);
    // False, with why, for anything but one whole, well-formed answer.
    static bool Decode(const std::string& bytes, D3DChildVerdict* verdict, std::string* why);
};

} // namespace Vivra
