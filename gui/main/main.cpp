// The game's program entry.
#include "engine/display/D3DTestChild.h"
#include "gui/game_app.h"

#include <memory>

int main(int argc, char** argv)
{
    // Started again as the 3D test's child, the process does that and ends.
    Vivra::D3DTestChild::ServeIfAsked(argc, argv);
    return nelvo::brannoc::run_game([] { return std::make_unique<nelvo::brannoc::GameApp>(); });
}
