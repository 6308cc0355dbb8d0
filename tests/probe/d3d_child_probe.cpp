// The 3D test's child for the tests: the real child part, with the Direct3D
// stand-in configured by the argument after the marker, or a child that
// fails as a program in one of the ways the game must survive.
#include "engine/display/D3DTestChild.h"
#include "platform/d3d_control.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void write_to_answer(const std::string& bytes)
{
    if (write(Vivra::D3DTestChild::kAnswerFd, bytes.data(), bytes.size()) < 0)
        std::_Exit(4);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc >= 3 ? argv[2] : "";
    if (mode == "crash") {
        std::abort();
    } else if (mode == "killed") {
        raise(SIGKILL);
    } else if (mode == "hang") {
        for (;;)
            pause();
    } else if (mode == "hang-after-answer") {
        write_to_answer(Vivra::D3DTestChild::Encode(Vivra::D3DChildVerdict{}));
        close(Vivra::D3DTestChild::kAnswerFd);
        for (;;)
            pause();
    } else if (mode == "garbage") {
        write_to_answer("all is well\n");
        return 0;
    } else if (mode == "flood") {
        // Far past the bound; the game kills it on the way.
        signal(SIGPIPE, SIG_DFL);
        const std::string block(4096, 'x');
        for (int i = 0; i < 1024; ++i)
            write_to_answer(block);
        return 0;
    } else if (mode == "silent") {
        return 0;
    } else if (mode == "status") {
        write_to_answer(Vivra::D3DTestChild::Encode(Vivra::D3DChildVerdict{}));
        return 7;
    } else if (mode == "a4r4g4b4" || mode == "r5g6b5" || mode == "wrong-blend") {
        platform::D3DConfig config = platform::GetD3DConfig();
        if (mode == "a4r4g4b4")
            config.textureFormats = platform::kD3DFormatA4R4G4B4 | platform::kD3DFormatR5G6B5;
        else if (mode == "r5g6b5")
            config.textureFormats = platform::kD3DFormatR5G6B5;
        else
            config.wrongBlend = true;
        platform::SetD3DConfig(config);
    }
    Vivra::D3DTestChild::ServeIfAsked(argc, argv);
    return 1;  // not started as the child
}
