// The game's program entry.
#include "gui/game_app.h"

#include <memory>

int main()
{
    return nelvo::brannoc::run_game([] { return std::make_unique<nelvo::brannoc::GameApp>(); });
}
