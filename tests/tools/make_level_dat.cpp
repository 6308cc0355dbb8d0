// Writes a level's ".dat" companion from a short text list of places, so that
// fixture companions are generated, never edited by hand:
//
//     make_level_dat tests/data/levels/places tests/data/levels/places.txt
//
// The level "<level>.xml" is loaded with the fixture descriptions. Each line
// of the list is one place; "#" starts a comment:
//
//     x;y plane level [visible|hidden]... [key=word]... [obj=name] [shadow=name] [parent=id] [lit]
//                     [angle=radians] [mirror_x] [mirror_y]
//
// The angle and the mirror words turn and mirror the object quad of the
// first placement.
//
// A place with a parent gets one placement per state of that dynamic object
// of the level; each further "at=x;y,level,visible|hidden" word sets the
// placement of the next state.
#include "logic/Game.h"
#include "logic/point_text.h"
#include "support/test_game_creator.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

using nelvo::brannoc::logic::AnimationKey;
using nelvo::brannoc::logic::Place;

namespace {

std::size_t states_of(const nelvo::brannoc::logic::LevelMarking& marking, const std::string& id)
{
    for (const auto& dyn : marking.markings()) {
        if (dyn.id == id)
            return dyn.states.size();
    }
    throw std::runtime_error("No dynamic object " + id + " in the level");
}

Place parse_place(const std::string& line, const nelvo::brannoc::logic::LevelMarking& marking)
{
    std::istringstream words(line);
    std::string point;
    int plane = 0;
    int level = 0;
    if (!(words >> point >> plane >> level))
        throw std::runtime_error("Bad place line: " + line);
    AnimationKey first(0, plane, nelvo::brannoc::logic::parse_point(point), level, true);
    Place place(first);
    std::size_t next_state = 1;
    for (std::string word; words >> word;) {
        if (word == "hidden")
            place.placements[0].visible = false;
        else if (word == "mirror_x")
            place.placements[0].object_quad.mirror_x = true;
        else if (word == "mirror_y")
            place.placements[0].object_quad.mirror_y = true;
        else if (word.rfind("angle=", 0) == 0) {
            if (!place.placements[0].object_quad.set_angle(std::stof(word.substr(6))))
                throw std::runtime_error("Cannot turn the quad: " + line);
        } else if (word == "lit")
            place.light_on = true;
        else if (word.rfind("key=", 0) == 0)
            place.keys.add(word.substr(4));
        else if (word.rfind("obj=", 0) == 0)
            place.obj_name = word.substr(4);
        else if (word.rfind("shadow=", 0) == 0)
            place.shadow = word.substr(7);
        else if (word.rfind("parent=", 0) == 0) {
            place.parent_id = word.substr(7);
            place.placements.assign(states_of(marking, place.parent_id), place.placements[0]);
        } else if (word.rfind("at=", 0) == 0) {
            std::istringstream parts(word.substr(3));
            std::string at, level_text, shown;
            std::getline(parts, at, ',');
            std::getline(parts, level_text, ',');
            std::getline(parts, shown, ',');
            if (next_state >= place.placements.size())
                throw std::runtime_error("More placements than states: " + line);
            AnimationKey& key = place.placements[next_state++];
            key.position = nelvo::brannoc::logic::parse_point(at);
            key.level = std::stoi(level_text);
            key.visible = shown != "hidden";
        } else
            throw std::runtime_error("Unknown word " + word + " in: " + line);
    }
    return place;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: make_level_dat <level without .xml> <places list>\n";
        return 2;
    }
    try {
        testing_support::TestGameCreator creator;
        creator.use_fixture_descriptions();
        creator.level = argv[1];
        nelvo::brannoc::logic::Game game;
        game.init(creator, nullptr);
        auto& marking = game.level_marking();

        std::ifstream list(argv[2]);
        if (!list)
            throw std::runtime_error(std::string("Cannot read ") + argv[2]);
        std::list<Place> places;
        for (std::string line; std::getline(list, line);) {
            const auto hash = line.find('#');
            if (hash != std::string::npos)
                line.erase(hash);
            if (line.find_first_not_of(" \t\r") == std::string::npos)
                continue;
            places.push_back(parse_place(line, marking));
        }
        marking.set_places(places);
        marking.save_dat();
    } catch (const std::exception& error) {
        std::cerr << "make_level_dat: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
