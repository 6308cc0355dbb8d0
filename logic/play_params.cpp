/*
 * Turns the attributes of a level's play element into typed settings and a ready chooser.
 * PlayParams::load translates the mode word first, since the default title, the extra attributes
 * and the chooser all depend on it, then has the chooser read its own record and check it against
 * the descriptions. Unknown words and a failed check throw; members are assigned as the steps run,
 * so those set before a throw keep their new values.
 */
#include "logic/play_params.h"

#include "logic/necessary_objects.h"
#include "nelvo/brisko/xml_path_map.h"
#include "nelvo/codepage.h"
#include "nelvo/io/stream.h"
#include "nelvo/report.h"

namespace nelvo::brannoc::logic {

namespace {

struct ModeWord {
    const char* word;
    PlayMode mode;
};

// Serves both directions, word to mode and mode to word. A mode added to the enumeration needs an
// entry here, or its word is rejected and play_mode_word gives an empty string for it.
constexpr ModeWord mode_words[] = {
    {"none", PlayMode::none},
    {"by_title", PlayMode::by_title},
    {"search_pairs", PlayMode::search_pairs},
    {"search_differences", PlayMode::search_differences},
    {"by_image", PlayMode::by_image},
    {"by_keys", PlayMode::by_keys},
};

// The caller passes its own location, so the error points at the parser that met the word. Being
// noreturn, it lets those parsers end without a return value.
[[noreturn]] void wrong(const nelvo::SourceLocation& where, const char* what, const std::string& word)
{
    nelvo::throw_runtime_error(where, (std::string("Wrong ") + what + ": " + word).c_str());
}

} // namespace

PlayMode play_mode_from_str(const std::string& word)
{
    for (const ModeWord& entry : mode_words) {
        if (word == entry.word)
            return entry.mode;
    }
    wrong(NELVO_HERE, "play_mode", word);
}

const char* play_mode_word(PlayMode mode)
{
    for (const ModeWord& entry : mode_words) {
        if (mode == entry.mode)
            return entry.word;
    }
    return "";
}

ImageType image_type_from_str(const std::string& word)
{
    if (word == "contour")
        return ImageType::contour;
    if (word == "icon")
        return ImageType::icon;
    if (word == "part")
        return ImageType::part;
    wrong(NELVO_HERE, "image_type", word);
}

SearchPairsTaskMode search_pairs_task_mode_from_str(const std::string& word)
{
    if (word == "titles")
        return SearchPairsTaskMode::titles;
    if (word == "num")
        return SearchPairsTaskMode::num;
    wrong(NELVO_HERE, "task_mode", word);
}

void NecessaryAction::write(nelvo::io::OStream& stream) const
{
    stream << std::uint8_t(0) << title_key << dyn_obj_id;
}

void NecessaryAction::read(nelvo::io::IStream& stream)
{
    std::uint8_t version = 0;
    stream >> version >> title_key >> dyn_obj_id;
}

void PlayParams::load(const ObjsDataManager::Data& descriptions, const nelvo::brisko::XmlPathMap& map,
                      const std::string& path)
{
    m_play_mode = play_mode_from_str(map.get(path + "/@play_mode"));
    m_random_filling_percentage =
        map.value_or_default<float>((path + "/@random_filling_percentage").c_str(), 0.0f);

    m_tasks_list_title_key = map.get(path + "/@tasks_list_title_key");
    // Only the two search modes have a default title; in the other modes a missing key stays
    // empty.
    if (m_tasks_list_title_key.empty()) {
        if (m_play_mode == PlayMode::search_pairs)
            m_tasks_list_title_key = "menu/tasks_lists/pairs";
        else if (m_play_mode == PlayMode::search_differences)
            m_tasks_list_title_key = "menu/tasks_lists/differences";
    }

    // The task mode and the image type are read only in their own modes: a
    // stray attribute elsewhere is not an error.
    SearchPairsTaskMode task_mode = SearchPairsTaskMode::titles;
    // These starting values also go to make_chooser in the modes that do not read the attributes.
    ImageType image_type = ImageType::contour;
    if (m_play_mode == PlayMode::search_pairs)
        task_mode = search_pairs_task_mode_from_str(map.get(path + "/@task_mode"));
    if (m_play_mode == PlayMode::by_image)
        image_type = image_type_from_str(map.get(path + "/@image_type"));

    // A level with nothing to find has no chooser at all.
    m_necessary_objects.reset();
    if (m_play_mode != PlayMode::none) {
        m_necessary_objects = make_chooser(m_play_mode, task_mode, image_type);
        // The record must be loaded before check_objects, which judges the task just read.
        m_necessary_objects->load(map, path + "/necessary_objects");
        if (!m_necessary_objects->check_objects(descriptions)) {
            // The message is converted from UTF-8 to the narrow code page once, on the first
            // failure, and kept for later ones. It says that the task's objects are not correct.
            static const std::string message = nelvo::narrow(nelvo::from_utf8("Объекты задания - не корректны"));
            nelvo::throw_runtime_error(NELVO_HERE, message.c_str());
        }
    }

    // Read outside the mode test, so a level in mode "none" can have a necessary action too.
    m_necessary_action.title_key = map.get(path + "/necessary_action/@title_key");
    m_necessary_action.dyn_obj_id = map.get(path + "/necessary_action/@dyn_obj_id");
}

} // namespace nelvo::brannoc::logic
