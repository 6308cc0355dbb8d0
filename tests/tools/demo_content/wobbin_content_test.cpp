// The chain game's part of the demo content: its node of the mini-games list,
// a picture for every state of every element type, its sounds declared as
// resources, and its screen's progress node in both skins.
#include "nelvo/brisko/xml_path_map.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <string>

namespace wobbin_content_test {


namespace {

const std::string kRun = BRANNOC_DEMO_CONTENT;

TEST(DemoWobbin, BoardTypesPicturesSoundsAndProgressNode)
{
    nelvo::brisko::XmlPathMap list;
    ASSERT_TRUE(list.load(kRun + "/data/logic/levels/mini_games.xml"));
    EXPECT_EQ(list.get("wobbin_1/board/@rows_cols"), "6;6");
    EXPECT_EQ(list.get("wobbin_1/consume/@num"), "3");
    EXPECT_EQ(list.get("wobbin_1/@num_consume_for_complete"), "12");
    const std::string folder = list.get("wobbin_1/@cells_images_dir");
    int types = 0;
    for (; !list.get("wobbin_1/element" + std::to_string(types) + "/@id").empty(); ++types) {
        const std::string type = "wobbin_1/element" + std::to_string(types);
        for (const char* state : {"normal0", "normal1", "active", "disappear", "hint"}) {
            EXPECT_EQ(list.get(type + "/states/" + state + "/@rows_in_animation"), "4");
            EXPECT_TRUE(testing_support::path_exists(kRun + "/" + folder + "/" + list.get(type + "/@id") + "_" +
                                                     state + ".png"))
                    << type << " " << state;
        }
    }
    EXPECT_EQ(types, 5);

    const std::string resources = testing_support::read_bytes(kRun + "/data/resources.xml");
    for (const char* sound : {"normal1", "active", "user_catch_line", "user_release_line", "line_attaching",
                              "line_falled", "elements_disappearing"}) {
        const std::string stem = std::string("sound/game/wobbin/") + sound;
        EXPECT_TRUE(testing_support::path_exists(kRun + "/data/" + stem + ".wav")) << sound;
        EXPECT_NE(resources.find("path=\"" + stem + "\""), std::string::npos) << sound;
    }

    // The path map leaves out the skins' root element "menu".
    nelvo::brisko::XmlPathMap skin, common;
    ASSERT_TRUE(skin.load(kRun + "/data/skin_en.xml"));
    ASSERT_TRUE(common.load(kRun + "/data/common_skin.xml"));
    for (const char* value : {"speed_max", "accel", "back_accel_path"})
        EXPECT_FALSE(skin.get(std::string("minigames/wobbin/progress/@") + value).empty()) << value;
    EXPECT_FALSE(common.get("minigames/wobbin/progress/@position").empty());
    EXPECT_FALSE(skin.get("wobbin_need_shuffle/@type").empty());
}

} // namespace

} // namespace wobbin_content_test
