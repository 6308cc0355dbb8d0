#pragma once
// The demo content's "demo_solutions.tsv": one row per move that solves a
// demo mini-game, the game's id first, then the game's own integer fields.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

// The fields after the id of every row of game id, in file order.
inline std::vector<std::vector<int>> demo_solution_rows(const std::string& content_folder, const std::string& id)
{
    std::ifstream in(content_folder + "/demo_solutions.tsv");
    std::vector<std::vector<int>> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string game;
        fields >> game;
        if (game != id)
            continue;
        std::vector<int> row;
        for (int value; fields >> value;)
            row.push_back(value);
        rows.push_back(row);
    }
    return rows;
}

} // namespace testing_support
