#pragma once
// Level actions: the steps a campaign level runs in order when it is played
// (a story dialog, a scenario scene, a mini-game, a hidden-object game or a
// comic), each read from the campaign file's action element.
//
//     LevelActionDescriptor action;
//     if (action.load(map, "chapter0/group0/level0/action0") &&
//         action.type == LevelActionDescriptor::game)
//         std::string level_file = action.data->file_path();
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nelvo::brisko {
class XmlPathMap;
}

namespace nelvo::brannoc::core {

class LevelActionData {
public:
    LevelActionData() = default;
    LevelActionData(const LevelActionData&) = delete;
    LevelActionData& operator=(const LevelActionData&) = delete;
    virtual ~LevelActionData() = default;

    // Reads the kind's attributes below the action path; false, with nothing
    // read, when a required one is missing.
    virtual bool load(const nelvo::brisko::XmlPathMap& map, const std::string& path) = 0;

    // The levels folder, "/" and the kind's first text field (a game's level
    // file, for instance).
    virtual std::string file_path() const;

protected:
    virtual const std::string& first_text() const = 0;
};

class LevelActionData_Dialog : public LevelActionData {
public:
    bool load(const nelvo::brisko::XmlPathMap& map, const std::string& path) override;
    // The dialog's picture: the levels folder, "/dialogs/" and background_level.
    std::string file_path() const override;

    std::string id;
    std::string background_level;
    // Levels of the same group that must be passed before the dialog opens.
    std::vector<std::uint32_t> need_for_open;

protected:
    const std::string& first_text() const override { return id; }
};

class LevelActionData_ScenarioAction : public LevelActionData {
public:
    bool load(const nelvo::brisko::XmlPathMap& map, const std::string& path) override;

    std::string id;
    std::string image;

protected:
    const std::string& first_text() const override { return id; }
};

class LevelActionData_MiniGame : public LevelActionData {
public:
    bool load(const nelvo::brisko::XmlPathMap& map, const std::string& path) override;

    std::string mini_game_type;
    std::string id;

protected:
    const std::string& first_text() const override { return mini_game_type; }
};

class LevelActionData_Game : public LevelActionData {
public:
    bool load(const nelvo::brisko::XmlPathMap& map, const std::string& path) override;

    std::string fname;

protected:
    const std::string& first_text() const override { return fname; }
};

class LevelActionData_Comics : public LevelActionData {
public:
    bool load(const nelvo::brisko::XmlPathMap& map, const std::string& path) override;

    std::string images_folder;
    std::string fragments_skin_path;

protected:
    const std::string& first_text() const override { return images_folder; }
};

// One action of a level: its kind and its data. Copies share the data.
class LevelActionDescriptor {
public:
    enum Type : std::uint32_t { dialog = 0, scenario_action = 1, mini_game = 2, game = 3, comics = 4 };

    // Reads the action at path ("/@type" names the kind). False, with the
    // descriptor unchanged, when there is no type; a type of no known kind
    // throws "Did not find type: <type> LevelAction::path = <path>". The
    // kind's own missing attributes leave its fields empty.
    bool load(const nelvo::brisko::XmlPathMap& map, const std::string& path);

    std::uint32_t type = dialog;
    std::shared_ptr<LevelActionData> data;
};

} // namespace nelvo::brannoc::core
