// The game's screen bases: dialogs with a title and a text laid out on their
// root control (over the small fixture skin tests/data/shell2), frames drawn
// from the corners of one image, and the screens' menu music over the demo
// content.
#include "gui/common/basic_screen.h"
#include "gui/common/modal_screen_with_text.h"
#include "gui/common/screen_helpers.h"
#include "gui/screen_system.h"
#include "nelvo/brisko/skin.h"
#include "support/game_app_fixture.h"
#include "support/levels_folder.h"
#include "support/recording_image.h"
#include "support/test_app.h"
#include "support/toolkit_skin.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"
#include "engine/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace screen_bases_test {

namespace {

namespace gui = nelvo::brannoc::gui;

// The game's screen system over a widget manager of its own, without an
// application, and the fixture skin as the main skin.
class ScreenBases : public testing::Test {
protected:
    ScreenBases()
    {
        nelvo::brisko::set_image_loader_for_testing([this](const std::string& file) -> std::shared_ptr<Vivra::Image> {
            loaded.push_back(file);
            if (file.find("pictured.png") == std::string::npos)
                return nullptr;
            auto image = std::make_shared<Vivra::MemoryImage>();
            image->Allocate(120, 80);
            return image;
        });
    }
    ~ScreenBases() override { nelvo::brisko::set_image_loader_for_testing(nullptr); }

    testing_support::Trace trace;
    testing_support::TestApp app{trace};
    Vivra::WidgetManager root{&app};
    testing_support::LevelsFolder levels{testing_support::LevelsFolder::fixture()};
    testing_support::ToolkitSkin skin{"shell2"};
    nelvo::brannoc::core::ProfilesList profiles;
    gui::ScreenSystem system{&root, nullptr, &profiles, nullptr};
    std::vector<std::string> loaded;
};

TEST_F(ScreenBases, ADialogCentresItsTitleOnItsRootAndPlacesItsTextAtItsNode)
{
    // The fake fonts measure 10 pixels a character; a title's rendering is
    // its text's width + 20 and 25 high.
    struct Case {
        const char* node;
        std::u16string title;
        int title_x;
        int root_width;
        int root_height;
        int text_x;
        int text_y;
    };
    const std::vector<Case> cases = {
        // (300 - 70) / 2; the text at the node's "/text".
        {"menu/plain", u"Hello", 115, 300, 200, 20, 60},
        // A missing title shows its key: 20 characters, (300 - 220) / 2.
        {"menu/untitled", u"menu/untitled/@title", 40, 300, 200, 0, 0},
        // The background's 120 × 80 replaces the skin's size: (120 - 50) / 2.
        {"menu/pictured", u"Pic", 35, 120, 80, 5, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        gui::ModalScreenWithText screen(&system, c.node);
        EXPECT_EQ(screen.root(), "menu/dialogs/box");
        EXPECT_EQ(screen.name(), "menu/dialogs/box");
        EXPECT_EQ(screen.dimensions(), (nelvo::math::Dimensions2<int>(c.root_width, c.root_height)));
        EXPECT_EQ(screen.title().position(), (nelvo::math::Point2<int>(c.title_x, 12)));
        EXPECT_EQ(screen.title().dimensions(),
                  (nelvo::math::Dimensions2<int>(int(c.title.size()) * 10 + 20, 25)));
        EXPECT_EQ(screen.text().position(), (nelvo::math::Point2<int>(c.text_x, c.text_y)));
        EXPECT_EQ(screen.text().dimensions(), (nelvo::math::Dimensions2<int>(c.root_width, c.root_height)));
    }
    EXPECT_EQ(loaded.size(), 1u);
}

TEST_F(ScreenBases, ADialogsTextLinesAreCentredOverItsWidth)
{
    gui::ModalScreenWithText screen(&system, "menu/plain");
    testing_support::FakeFont& font = skin.font("menu/dialogs/box/text/font");
    Vivra::MemoryImage target;
    target.Allocate(800, 600);
    Vivra::Graphics g(&target);
    screen.control()->draw_to(&g, 0, 0);
    ASSERT_EQ(font.Texts(), std::vector<std::u16string>{u"One line"});
    // 20 + (300 - 80) / 2, and the line's baseline at 60 + the ascent 20.
    EXPECT_EQ(font.paints[0].x, 130);
    EXPECT_EQ(font.paints[0].y, 80);
}

TEST(DrawFrameByCorners, DrawsTheFourCornersOfTheImageOrNothingWhenTooLarge)
{
    testing_support::RecordingImage target(800, 600, "screen");
    testing_support::RecordingImage frame(10, 8, "frame");
    Vivra::Graphics g(&target);
    gui::draw_frame_by_corners(&g, &frame, 100, 50, 111, 55);   // one wider than the image
    gui::draw_frame_by_corners(&g, &frame, 100, 50, 110, 59);   // one taller
    EXPECT_TRUE(target.calls.empty());

    // 5 × 3: left parts 2 wide, right parts 3; top parts 1 high, bottom 2.
    gui::draw_frame_by_corners(&g, &frame, 100, 50, 105, 53);
    EXPECT_EQ(target.calls, (std::vector<std::string>{
                                "Blit frame @100,50 (0,0,2,1) #255,255,255,255 m0",
                                "Blit frame @100,51 (0,6,2,2) #255,255,255,255 m0",
                                "Blit frame @102,50 (7,0,3,1) #255,255,255,255 m0",
                                "Blit frame @102,51 (7,6,3,2) #255,255,255,255 m0",
                            }));
}

// The menu music of the screens, over the demo content: its main menu names
// the playlist that plays from the start.
class ScreenMusic : public testing_support::GameAppStart {};

TEST_F(ScreenMusic, AScreenWithoutAPlaylistOrWithThePlayingOneLeavesTheMusicAlone)
{
    start_to_main_menu();
    ASSERT_EQ(app->menu_playlist().list_file(), "data/music/playlist.txt");
    app->music.clear();
    gui::BasicScreen quiet(system(), "menu/credits");
    EXPECT_EQ(quiet.playlist(), "");
    system()->push_screen(&quiet);
    frame();
    ASSERT_EQ(system()->top_screen(), &quiet);
    gui::BasicScreen same(system(), "menu/main");
    EXPECT_EQ(same.playlist(), "data/music/playlist.txt");
    system()->push_screen(&same);
    frame();
    ASSERT_EQ(system()->top_screen(), &same);
    EXPECT_EQ(app->music, std::vector<std::string>{});

    // A different list starts at once.
    same.set_playlist("data/music/campaign.txt");
    ASSERT_FALSE(app->music.empty());
    EXPECT_EQ(app->music.back(), "fade in");
    system()->pop_screen();
    system()->pop_screen();
    frame();
    EXPECT_TRUE(same.finished());
    EXPECT_TRUE(quiet.finished());
}

} // namespace

} // namespace screen_bases_test
