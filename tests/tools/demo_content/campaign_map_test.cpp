// The campaign map's level buttons as a player meets them: the map names
// the level under the pointer by its button's title and shows the button's
// picture, both found by the button's id. A button id that two levels
// share tells the truth about one of them at most, so every level of the
// campaign has a button of its own, placed in its chapter's skin, with a
// title and both pictures.
#include "Core/campaign.h"
#include "Core/level_actions.h"
#include "support/levels_folder.h"
#include "tests/tools/demo_content/demo_content.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace campaign_map_test {

namespace {

using demo_testing::ContentTest;
using nelvo::brannoc::core::Campaign;

class DemoCampaignMap : public ContentTest {
protected:
    void SetUp() override
    {
        main = &nelvo::brisko::create_skin(&resources);
        load_group("Init");
    }

    // The skin node of the button, looked up as the map does: the chapter's
    // nodes from 0 until one is missing; empty when none has the id.
    std::string button_node(std::uint32_t chapter, const std::string& id) const
    {
        const std::string base = "menu/campaign/level-button/chapter" + std::to_string(chapter) + "/button";
        for (int n = 0; main->value_exist(base + std::to_string(n) + "/@id"); ++n)
            if (main->string_value(base + std::to_string(n), "id") == id)
                return base + std::to_string(n);
        return {};
    }

    nelvo::brisko::Skin* main = nullptr;
};

TEST_F(DemoCampaignMap, EveryLevelHasAButtonOfItsOwnWithATitleAndPictures)
{
    std::map<std::string, int> uses;
    std::map<std::string, std::uint32_t> chapter_of;
    {
        testing_support::LevelsFolder folder(demo_testing::run_folder() + "/data/logic/levels");
        Campaign campaign;
        ASSERT_GT(campaign.num_chapters(), 0u);
        for (std::uint32_t c = 0; c < campaign.num_chapters(); ++c)
            for (std::uint32_t g = 0; g < campaign.chapter(c).num_groups(); ++g)
                for (std::uint32_t l = 0; l < campaign.chapter(c).group(g).num_levels(); ++l) {
                    const std::string& id = campaign.chapter(c).group(g).level(l).level_button_id;
                    ++uses[id];
                    chapter_of[id] = c;
                }
    }
    std::set<std::u16string> titles;
    for (const auto& [id, count] : uses) {
        SCOPED_TRACE(id);
        EXPECT_EQ(count, 1);
        EXPECT_FALSE(button_node(chapter_of[id], id).empty());
        const std::string key = "menu/campaign/levels/" + id;
        const std::u16string title = main->text(key);
        EXPECT_FALSE(title.empty());
        EXPECT_NE(title, std::u16string(key.begin(), key.end()));
        EXPECT_TRUE(titles.insert(title).second) << "a title two buttons share";
        for (const char* state : {"-normal.png", "-normal-active.png"})
            EXPECT_TRUE(std::filesystem::exists(demo_testing::run_folder() + "/data/gui/buttons/levels/" + id + state))
                << state;
    }
}

// A level whose dialog waits for other levels of its group does nothing on
// the map until they are passed: its title (all the map says of it) names
// each of them by a word of their own titles, so a player knows why.
TEST_F(DemoCampaignMap, ALevelThatWaitsForOthersNamesThemInItsTitle)
{
    using nelvo::brannoc::core::LevelActionData_Dialog;
    using nelvo::brannoc::core::LevelActionDescriptor;
    testing_support::LevelsFolder folder(demo_testing::run_folder() + "/data/logic/levels");
    Campaign campaign;
    int waiting = 0;
    for (std::uint32_t c = 0; c < campaign.num_chapters(); ++c)
        for (std::uint32_t g = 0; g < campaign.chapter(c).num_groups(); ++g) {
            const Campaign::Group& group = campaign.chapter(c).group(g);
            for (std::uint32_t l = 0; l < group.num_levels(); ++l)
                for (const LevelActionDescriptor& action : group.level(l).actions) {
                    const auto* dialog = dynamic_cast<const LevelActionData_Dialog*>(action.data.get());
                    if (action.type != LevelActionDescriptor::dialog || !dialog || dialog->need_for_open.empty())
                        continue;
                    ++waiting;
                    const std::u16string title = main->text("menu/campaign/levels/" + group.level(l).level_button_id);
                    SCOPED_TRACE(group.level(l).level_button_id);
                    for (std::uint32_t needed : dialog->need_for_open) {
                        ASSERT_LT(needed, group.num_levels());
                        const std::u16string other =
                            main->text("menu/campaign/levels/" + group.level(needed).level_button_id);
                        bool named = false;
                        for (std::size_t at = 0; at < other.size() && !named;) {
                            std::size_t end = other.find(u' ', at);
                            if (end == std::u16string::npos)
                                end = other.size();
                            const std::u16string word = other.substr(at, end - at);
                            named = word.size() >= 4 && title.find(word) != std::u16string::npos;
                            at = end + 1;
                        }
                        EXPECT_TRUE(named) << "level " << needed << " is not named";
                    }
                }
        }
    EXPECT_GT(waiting, 0) << "the demo has no level that waits: the case is not played";
}

} // namespace

} // namespace campaign_map_test
