/*
 * Turns the flat paths of the campaign file into the nested tree of chapters, groups, levels and
 * actions. Constructing a Campaign runs the whole scan: each step appends a number to the path it
 * was handed, asks the map whether that entry exists and passes the longer path down. Entries must
 * therefore be numbered from 0 without a gap, since whatever follows a gap is not read. After the
 * scan the accessors only look into the finished chapters. A file that does not load throws, while
 * a group without levels only brings a warning.
 */
#include "Core/campaign.h"

#include "Core/settings.h"
#include "logic/content_warnings.h"
#include "nelvo/brisko/xml_path_map.h"
#include "nelvo/report.h"

#include <memory>
#include <string>
#include <vector>

namespace nelvo::brannoc::core {

class Campaign::Impl {
public:
    // Reads the tree; each list ends at its first missing entry.
    void scan();

    std::vector<Chapter> chapters;

private:
    void scan_groups(const nelvo::brisko::XmlPathMap& map, const std::string& path, Chapter& chapter);
    void scan_levels(const nelvo::brisko::XmlPathMap& map, const std::string& path, Group& group);
};

void Campaign::Impl::scan()
{
    const std::string file = levels_folder() + "/campaign.xml";
    nelvo::brisko::XmlPathMap map;
    if (!map.load(file))
        nelvo::throw_runtime_error({".\\Core\\Campaign", 44, "nelvo::brannoc::core::Campaign::Impl::scan"},
                                   "Cannot open campaign file");

    for (std::uint32_t n = 0;; ++n) {
        const std::string path = "chapter" + std::to_string(n);
        const std::string background_key = path + "/@background";
        if (!map.has(background_key))
            break;
        // The reference stays valid through scan_groups, because chapters next grows in the
        // following pass of the loop.
        Chapter& chapter = chapters.emplace_back();
        chapter.background = map.get(background_key);
        scan_groups(map, path, chapter);
    }

    // Both still play as they always did; nothing else tells the maker why
    // Play shows the best results at once, or why a group never comes.
    std::vector<std::string> empty_groups;
    for (std::size_t c = 0; c < chapters.size(); ++c) {
        for (std::size_t g = 0; g < chapters[c].groups.size(); ++g) {
            if (chapters[c].groups[g].levels.empty())
                empty_groups.push_back("chapter" + std::to_string(c) + "/group" + std::to_string(g));
        }
    }
    std::size_t groups = 0;
    for (const Chapter& chapter : chapters)
        groups += chapter.groups.size();
    // With 1 of 3 groups empty, 1 < 3 holds and that group is named. With all 3 empty, or with no
    // group at all (0 < 0), the single warning about the whole campaign follows instead.
    if (empty_groups.size() < groups) {
        for (const std::string& group : empty_groups)
            logic::warn_content_once("The campaign '" + file + "': " + group +
                                     " holds no level (no level0 with a level_button_id); the group is passed over");
        return;
    }
    logic::warn_content_once("The campaign '" + file +
                             "' holds no level: Play ends the campaign at once and shows the best results");
}

void Campaign::Impl::scan_groups(const nelvo::brisko::XmlPathMap& map, const std::string& chapter_path,
                                 Chapter& chapter)
{
    for (std::uint32_t k = 0;; ++k) {
        const std::string path = chapter_path + "/group" + std::to_string(k);
        const std::string tips_key = path + "/@num_tips";
        const std::string fouls_key = path + "/@num_fouls";
        // A group needs both attributes: one that has only num_tips ends the list, and the groups
        // numbered after it are not read.
        if (!map.has(tips_key) || !map.has(fouls_key))
            break;
        Group group;
        group.num_tips = map.value_or_default<unsigned int>(tips_key.c_str(), 0);
        group.num_fouls = map.value_or_default<unsigned int>(fouls_key.c_str(), 0);
        scan_levels(map, path, group);
        for (std::uint32_t j = 0;; ++j) {
            const std::string choice_key = path + "/@choice" + std::to_string(j);
            if (!map.has(choice_key))
                break;
            group.choices.push_back(map.get(choice_key));
        }
        chapter.groups.push_back(std::move(group));
    }
}

void Campaign::Impl::scan_levels(const nelvo::brisko::XmlPathMap& map, const std::string& group_path,
                                 Group& group)
{
    for (std::uint32_t m = 0;; ++m) {
        const std::string path = group_path + "/level" + std::to_string(m);
        const std::string button_key = path + "/@level_button_id";
        if (!map.has(button_key))
            break;
        Level& level = group.levels.emplace_back();
        level.level_button_id = map.get(button_key);
        for (std::uint32_t a = 0;; ++a) {
            LevelActionDescriptor action;
            // No separate test for the entry is made here: the false result of load is what ends
            // the list of actions.
            if (!action.load(map, path + "/action" + std::to_string(a)))
                break;
            level.actions.push_back(std::move(action));
        }
    }
}

std::int32_t Campaign::Level::game_action_index() const
{
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (actions[i].type == LevelActionDescriptor::game)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

Campaign::Campaign()
{
    // If scan throws, the destructor of Campaign does not run, so the unique_ptr has to free the
    // Impl. Ownership passes to the raw pointer only once the tree is complete.
    auto impl = std::make_unique<Impl>();
    impl->scan();
    m_impl = impl.release();
}

Campaign::~Campaign()
{
    delete m_impl;
}

std::uint32_t Campaign::num_chapters() const
{
    return static_cast<std::uint32_t>(m_impl->chapters.size());
}

const Campaign::Chapter& Campaign::chapter(std::uint32_t index) const
{
    return m_impl->chapters[index];
}

} // namespace nelvo::brannoc::core
