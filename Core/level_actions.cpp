/*
 * Turns a campaign action element into a typed data object. LevelActionDescriptor::load looks the
 * type text up in a table of names, makes the matching kind of LevelActionData and lets it read
 * its own attributes. The kinds do so through read_all, and file_path later joins the levels
 * folder with the text field the kind offers.
 */
#include "Core/level_actions.h"

#include "Core/settings.h"
#include "nelvo/brisko/xml_path_map.h"
#include "nelvo/report.h"

namespace nelvo::brannoc::core {

namespace {

// Reads the attributes below path into the fields, all or none: false, with
// nothing changed, when one of them is missing.
bool read_all(const nelvo::brisko::XmlPathMap& map, const std::string& path,
              std::initializer_list<std::pair<const char*, std::string*>> fields)
{
    // Presence is checked in a pass of its own, so a missing second attribute cannot leave the
    // first field already assigned.
    for (const auto& field : fields) {
        if (!map.has(path + field.first))
            return false;
    }
    for (const auto& field : fields)
        *field.second = map.get(path + field.first);
    return true;
}

} // namespace

std::string LevelActionData::file_path() const
{
    return levels_folder() + "/" + first_text();
}

bool LevelActionData_Dialog::load(const nelvo::brisko::XmlPathMap& map, const std::string& path)
{
    // Only the id is required; background_level and the need_for_open list may be absent.
    if (!read_all(map, path, {{"/@id", &id}}))
        return false;
    if (map.has(path + "/@background_level"))
        background_level = map.get(path + "/@background_level");
    // The keys are numbered from 0 without gaps: with need_for_open_0 and need_for_open_2 present,
    // the loop stops at 1 and only the first is read.
    for (std::uint32_t k = 0;; ++k) {
        const std::string key = path + "/@need_for_open_" + std::to_string(k);
        if (!map.has(key))
            break;
        need_for_open.push_back(map.value_or_default<unsigned int>(key.c_str(), 0));
    }
    return true;
}

std::string LevelActionData_Dialog::file_path() const
{
    return levels_folder() + "/dialogs/" + background_level;
}

bool LevelActionData_ScenarioAction::load(const nelvo::brisko::XmlPathMap& map, const std::string& path)
{
    return read_all(map, path, {{"/@id", &id}, {"/@image", &image}});
}

bool LevelActionData_MiniGame::load(const nelvo::brisko::XmlPathMap& map, const std::string& path)
{
    return read_all(map, path, {{"/@mini_game_type", &mini_game_type}, {"/@id", &id}});
}

bool LevelActionData_Game::load(const nelvo::brisko::XmlPathMap& map, const std::string& path)
{
    return read_all(map, path, {{"/@fname", &fname}});
}

bool LevelActionData_Comics::load(const nelvo::brisko::XmlPathMap& map, const std::string& path)
{
    return read_all(map, path,
                    {{"/@images_folder", &images_folder}, {"/@fragments_skin_path", &fragments_skin_path}});
}

bool LevelActionDescriptor::load(const nelvo::brisko::XmlPathMap& map, const std::string& path)
{
    const std::string type_key = path + "/@type";
    if (!map.has(type_key))
        return false;
    const std::string text = map.get(type_key);

    // The order must match enum Type, because the index found here becomes type and picks the case
    // below: "mini_game" is found at 2.
    static const char* const names[] = {"dialog", "scenario_action", "mini_game", "game", "comics"};
    std::uint32_t found = 0;
    while (found < std::size(names) && text != names[found])
        ++found;
    // Comes before type and data are assigned, so an unknown kind leaves the descriptor's earlier
    // contents in place.
    if (found == std::size(names)) {
        const std::string message = "Did not find type: " + text + " LevelAction::path = " + path;
        nelvo::throw_runtime_error({".\\Core\\LevelActionDescriptor", 50,
                                    "nelvo::brannoc::core::LevelActionDescriptor::load"},
                                   message.c_str());
    }

    std::shared_ptr<LevelActionData> made;
    switch (found) {
    case dialog: made = std::make_shared<LevelActionData_Dialog>(); break;
    case scenario_action: made = std::make_shared<LevelActionData_ScenarioAction>(); break;
    case mini_game: made = std::make_shared<LevelActionData_MiniGame>(); break;
    case game: made = std::make_shared<LevelActionData_Game>(); break;
    // Only index 4, comics, gets here: 0 to 3 have their own cases and a larger index has been
    // refused above.
    default: made = std::make_shared<LevelActionData_Comics>(); break;
    }
    type = found;
    data = made;
    // A kind whose own attributes are missing still takes its place.
    data->load(map, path);
    return true;
}

} // namespace nelvo::brannoc::core
