// The generated skins and texts, read through the toolkit's skin as the
// screens read them: every entry of the checklist (tests/data/demo_content/skin_checklist.txt) is
// there, and the window's title is a real text.
#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"
#include "nelvo/brisko/xml_path_map.h"
#include "nelvo/codepage.h"
#include "tests/tools/demo_content/demo_content.h"

#include <cstdint>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

namespace skin_checklist_test {

namespace {

using demo_testing::ContentTest;

// The talkers the quest dialogs name ("talker" attributes anywhere).
std::set<std::string> talkers(const std::string& file)
{
    nelvo::brisko::XmlPathMap map;
    EXPECT_TRUE(map.load(file)) << file;
    std::set<std::string> names;
    for (const auto& [key, value] : map.entries())
        if (key.size() > 8 && key.compare(key.size() - 8, 8, "/@talker") == 0)
            names.insert(value);
    return names;
}

class DemoSkin : public ContentTest {
protected:
    void SetUp() override
    {
        main = &nelvo::brisko::create_skin(&resources);
        common = &nelvo::brisko::create_common_skin(&resources);
        load_group("Init");
        load_group("Common");
    }

    // Runs one checklist line; the getters throw what is missing.
    void check(const std::string& line)
    {
        std::istringstream words(line);
        std::string which, kind, path, attribute;
        words >> which >> kind >> path >> attribute;
        ASSERT_TRUE(which == "main" || which == "common") << line;
        nelvo::brisko::Skin& skin = which == "main" ? *main : *common;
        if (kind == "float")
            skin.float_value(path, attribute);
        else if (kind == "int")
            skin.int_value(path, attribute);
        else if (kind == "image")
            EXPECT_NE(skin.image(path), nullptr);
        else if (kind == "font")
            EXPECT_NE(skin.font(path), nullptr);
        else if (kind == "font_at")
            EXPECT_NE(skin.font_at(path), nullptr) << "no id";
        else if (kind == "image_by")
            EXPECT_NE(skin.image(skin.string_value(path, attribute)), nullptr);
        else if (kind == "dialog") {
            const std::string type = skin.string_value(path, "type");
            ASSERT_FALSE(type.empty()) << "no type";
            skin.font("menu/dialogs/" + type + "/title/font");
            skin.font("menu/dialogs/" + type + "/text/font");
        } else if (kind == "talkers") {
            const std::set<std::string> names = talkers(path);
            EXPECT_FALSE(names.empty());
            for (const std::string& name : names)
                EXPECT_NE(skin.image("root/quests/talkers/" + name), nullptr) << name;
        } else
            FAIL() << "unknown kind: " << line;
    }

    nelvo::brisko::Skin* main = nullptr;
    nelvo::brisko::Skin* common = nullptr;
};

TEST_F(DemoSkin, EveryEntryTheScreensReadIsThere)
{
    std::ifstream list(std::string(BRANNOC_TEST_DATA) + "/demo_content/skin_checklist.txt");
    ASSERT_TRUE(list.good());
    int lines = 0;
    for (std::string line; std::getline(list, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        ++lines;
        SCOPED_TRACE(line);
        try {
            check(line);
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
    }
    EXPECT_GT(lines, 50);
}

TEST_F(DemoSkin, TextsAreTheirOwnAndButtonsHaveTheirLooks)
{
    EXPECT_EQ(main->text("menu/window_name"), u"Brannoc");
    // A texts-file attribute and the button types' pictures and fonts.
    EXPECT_NE(main->text("menu/confirm-close-game/@title"), u"menu/confirm-close-game/@title");
    for (const char* button : {"menu/main/play", "menu/main/options", "menu/main/results", "menu/main/logoff",
                               "menu/main/exit"}) {
        SCOPED_TRACE(button);
        const std::string base = "menu/buttons/" + main->string_value(button, "type");
        EXPECT_NE(main->find_image(base + "/normal"), nullptr);
        EXPECT_NE(main->find_font(base + "/font"), nullptr);
        const std::string text_path = main->string_value(button, "text_path");
        EXPECT_NE(main->text("menu/buttons/" + text_path), nelvo::widen("menu/buttons/" + text_path));
    }
    // Every screen has its background picture.
    for (const char* screen : {"menu/main", "menu/loading", "menu/campaign", "menu/options-screen",
                               "menu/select-player", "menu/new-player", "menu/best-results", "menu/credits",
                               "menu/comics", "menu/quest_dialog", "menu/scenario-action", "menu/dialogs/menu"})
        EXPECT_NE(main->find_image(std::string(screen) + "/background"), nullptr) << screen;
}

// A lost level leaves for the map and starts its group over, levels already
// won included: the box says so, and its button does not offer to play the
// level again.
TEST_F(DemoSkin, TheMissionFailedBoxSaysWhereItLeads)
{
    const std::u16string text = main->text("menu/mission-failed/@text");
    EXPECT_NE(text.find(u"starts over"), std::u16string::npos) << nelvo::narrow(text);
    const std::u16string button =
        main->text("menu/buttons/" + main->string_value("menu/mission-failed/restart", "text_path"));
    EXPECT_NE(button.find(u"map"), std::u16string::npos) << nelvo::narrow(button);
}

// The game asks for the "lock_open" cursor over anything that opens, and a
// level's scene is one of those: it must look and point like the pointer,
// or every bare spot of a level would seem to open.
TEST_F(DemoSkin, TheOpenCursorIsThePointer)
{
    const auto drawn = [&](const std::string& name) {
        std::shared_ptr<Vivra::Image> cursor = main->image_file("data/gui/cursors/" + name, false);
        EXPECT_NE(cursor, nullptr) << name;
        Vivra::MemoryImage target(app);
        const std::vector<std::uint32_t> fill(32 * 32, 0xFFFF00FFu);
        target.SetPixels(fill.data(), 32, 32, true);
        if (cursor) {
            Vivra::Graphics g(&target);
            g.DrawImage(cursor.get(), 0, 0);
        }
        return std::vector<std::uint32_t>(target.Pixels(), target.Pixels() + target.PixelCount());
    };
    EXPECT_EQ(drawn("lock_open"), drawn("pointer"));
    EXPECT_NE(drawn("lock"), drawn("pointer"));
    EXPECT_EQ(main->offset("menu/cursors/lock_open"), main->offset("menu/cursors/pointer"));
}

// Screens whose own texts do not say what they are carry a heading on
// their background: light lettering above their content.
TEST_F(DemoSkin, ScreensWithoutATitleOfTheirOwnHaveAHeading)
{
    for (const char* screen : {"menu/best-results", "menu/select-player", "menu/options-screen"}) {
        SCOPED_TRACE(screen);
        Vivra::Image* background = main->find_image(std::string(screen) + "/background");
        ASSERT_NE(background, nullptr);
        Vivra::MemoryImage target(app);
        target.Allocate(800, 600);
        Vivra::Graphics g(&target);
        g.DrawImage(background, 0, 0);
        int lettering = 0;
        for (int y = 70; y < 100; ++y)
            for (int x = 250; x < 550; ++x) {
                const std::uint32_t pixel = target.Pixels()[y * 800 + x];
                lettering += ((pixel >> 16) & 0xFF) > 200 && ((pixel >> 8) & 0xFF) > 180;
            }
        EXPECT_GT(lettering, 200);
    }
}

// The tasks column writes the number of pairs or differences left right
// after these labels; the texts file's reader drops a trailing plain space,
// so the label must keep its own gap ("Left: 2", not "Left:2").
TEST_F(DemoSkin, CountLabelsKeepAGapBeforeTheNumber)
{
    for (const char* key : {"menu/game/interface/tasks_list/pairs/left",
                            "menu/game/interface/tasks_list/differences/left"}) {
        SCOPED_TRACE(key);
        const std::u16string label = main->text(key);
        ASSERT_NE(label, nelvo::widen(key));
        ASSERT_FALSE(label.empty());
        EXPECT_TRUE(label.back() == u' ' || label.back() == u'\u00A0');
    }
}

// A message box draws its line of text across the whole box, centred, under
// its centred title: a text placed anywhere but at the box's left edge comes
// out beside the middle. The mini-game completion boxes borrow the
// level-complete box and are laid out the same way.
TEST(DemoSkinBoxes, EveryBoxCentresItsTextUnderItsTitle)
{
    nelvo::brisko::XmlPathMap skin;
    ASSERT_TRUE(skin.load(demo_testing::run_folder() + "/data/skin_en.xml"));
    nelvo::brisko::XmlPathMap texts;
    ASSERT_TRUE(texts.load(demo_testing::run_folder() + "/data/en.xml"));
    const std::string suffix = "/text/@position";
    int boxes = 0;
    for (const auto& [key, value] : skin.entries()) {
        if (key.size() <= suffix.size() || key.compare(key.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string node = key.substr(0, key.size() - suffix.size());
        const std::string type = skin.get(node + "/@type");
        const bool box = type == "message" || type == "question" || type == "menu" || !texts.get(node + "/@title").empty();
        if (!box)
            continue;
        SCOPED_TRACE(node);
        ++boxes;
        EXPECT_EQ(value.substr(0, value.find(',')), "0");
    }
    // The eleven boxes of the game and the three completion boxes.
    EXPECT_GE(boxes, 14);
}

} // namespace

} // namespace skin_checklist_test
