// level_places: the places of a level's companion, as the game reads them.
//
//   level_places <level.dat>
//
// One line a place, in the companion's order: the x and y of its first
// state, as a C++ stream writes floats. Status 0: read whole; 2: bad
// arguments, or a companion the game's reader refuses (the reason on the
// error output). The scripted run of the level editor compares a level's
// places before and after a drag.
#include "logic/level_marking.h"
#include "nelvo/io/fstream.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: level_places <level.dat>\n";
        return 2;
    }
    try {
        nelvo::brannoc::logic::LevelMarking marking;
        nelvo::io::IFStream in(argv[1], nelvo::mode_in, nelvo::io::Stream::default_exceptions);
        marking.read_dat(in);
        if (in.failed()) {
            std::cerr << "level_places: " << argv[1] << " ends before its places do\n";
            return 2;
        }
        for (const auto& place : marking.places())
            std::cout << place.placements.front().position.x << ' ' << place.placements.front().position.y << '\n';
    } catch (const std::exception& error) {
        std::cerr << "level_places: " << argv[1] << ": " << error.what() << '\n';
        return 2;
    }
    return 0;
}
