// The tasks list column over demo levels, with the fixed-metric fake font
// (10 pixels a character; a line's picture is 25 high) and hand-set skin
// values: fading, gliding with braking, opening new tasks only at rest, tasks
// that do not fit, the rebuilt count of the differences, the outlined
// picture of the search by image and the action element.
#include "gui/scene/tasks_list_view.h"

#include "Core/objs_data_reader.h"
#include "gui/config_keys.h"
#include "gui/game_screen_fixture.h"
#include "logic/necessary_objects_images.h"
#include "logic/static_obj.h"
#include "logic/tasks_list_kinds.h"
#include "logic/tasks_list_titles.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/codepage.h"
#include "support/config_guard.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tasks_list_view_test {

namespace {

namespace gui = nelvo::brannoc::gui;
namespace core = nelvo::brannoc::core;
namespace logic = nelvo::brannoc::logic;

// A titles list whose next found object completes the task the test names.
class ScriptedTitles : public logic::TasksListTitles {
public:
    std::int32_t take(const logic::MaterialObj&) override { return next; }
    void complete(std::int32_t task)
    {
        next = task;
        logic::StaticObj found;
        accept(found);
    }
    std::int32_t next = -1;
};

class TasksListViewThreads : public testing_support::GameScreenFixture {
protected:
    void SetUp() override
    {
        GameScreenFixture::SetUp();
        for (const char* id : {"menu/game/interface/tasks_list/elements_font", "menu/game/interface/tasks_list/title_font"})
            fake_font(id);
        const std::string path = gui::TasksListView::skin_path;
        set(path + "/@position", u"10,100");
        set(path + "/@dimensions", u"200,200");
        set(path + "/@elements_interval", u"5");
        set(path + "/@image_height", u"40");
        set(path + "/@disappear_alpha_speed", u"100");
        set(path + "/@disappear_alpha_value", u"10");
        set(path + "/@title_color", u"200; 180; 40");
        set(path + "/@text_elements_color", u"250;250;250");
        set(path + "/elements_font/@id", u"menu/game/interface/tasks_list/elements_font");
        set(path + "/title_font/@id", u"menu/game/interface/tasks_list/title_font");
        set(path + "/joining/@acceleration", u"100");
        set(path + "/joining/@speed_max", u"50");
        set(path + "/joining/@back_acceleration", u"200");
        nelvo::brisko::skin()->set_text("menu/tasks_lists/titles", u"Find");
        target.Allocate(800, 600);
    }

    static void set(const std::string& key, const std::u16string& value) { nelvo::brisko::skin()->set_value(key, value); }

    // The level played and a view of its own over a list of n titles, shown
    // output_group at a time ("t<i>" reads "Cup<i>", also for a title added
    // later).
    std::shared_ptr<ScriptedTitles> titles(int n, std::uint32_t output_group)
    {
        play(core::LevelID(0, 0, 0));
        auto list = std::make_shared<ScriptedTitles>();
        for (int i = 0; i <= n; ++i) {
            if (i < n)
                list->add_title("t" + std::to_string(i));
            nelvo::brisko::skin()->set_text("menu/objs/t" + std::to_string(i), u"Cup" + nelvo::widen(std::to_string(i)));
        }
        list->set_output_group(output_group);
        desktop()->game().set_tasks_list(list);
        view = std::make_unique<gui::TasksListView>(desktop());
        return list;
    }
    void draw(float dt = 0.1f)
    {
        Vivra::Graphics g(&target);
        view->draw(&g, dt);
    }
    std::vector<float> ys() const
    {
        std::vector<float> result;
        for (const gui::TasksListElement& element : view->elements())
            result.push_back(element.y);
        return result;
    }
    std::vector<int> ids() const
    {
        std::vector<int> result;
        for (const gui::TasksListElement& element : view->elements())
            result.push_back(element.id);
        return result;
    }

    Vivra::MemoryImage target;
    std::unique_ptr<gui::TasksListView> view;
};

TEST_F(TasksListViewThreads, AFoundTaskFadesOutAndTheElementsBelowGlideUpAndStopInTheirPlaces)
{
    std::shared_ptr<ScriptedTitles> list = titles(3, 3);
    draw();
    // The title "Find" (25 high) moves the column down: it starts at 125.
    EXPECT_EQ(view->rect(), nelvo::math::Box(10, 125, 210, 300));
    ASSERT_EQ(ids(), (std::vector<int>{0, 1, 2}));
    // 25 high text pictures, 5 apart; they are born transparent and fade in
    // at 100 a second.
    EXPECT_EQ(ys(), (std::vector<float>{125, 155, 185}));
    EXPECT_EQ(view->element_alpha(0), 10);
    const gui::TasksListElement& first = view->elements().front();
    EXPECT_EQ(first.text, u"Cup0");
    EXPECT_EQ(first.image->Width(), 42);
    EXPECT_EQ(first.image->Height(), 25);
    for (int i = 0; i < 25; ++i)
        draw();
    EXPECT_EQ(view->element_alpha(0), 255);

    list->complete(0);
    list->add_title("t3");
    // 24 frames of fading: 255 - 240 leaves 15, above the 10 it goes at.
    for (int i = 0; i < 24; ++i)
        draw();
    ASSERT_EQ(view->size(), 3);
    EXPECT_EQ(view->element_alpha(0), 15);
    EXPECT_EQ(ys(), (std::vector<float>{125, 155, 185}));

    // Erased at 5; the two below accelerate at 100 up to 50 a second, then
    // brake at 200 once the braking distance reaches the gap.
    const std::vector<float> glide = {154, 152, 149, 145, 140, 135, 130, 127, 126, 125};
    for (float y : glide) {
        draw();
        ASSERT_EQ(ids(), (std::vector<int>{1, 2}));
        EXPECT_EQ(ys(), (std::vector<float>{y, y + 30}));
        // Nothing new opens while the column moves.
        EXPECT_EQ(list->shown().size(), 2u);
    }
    EXPECT_EQ(view->elements().front().speed, 0);

    // At rest the list is refilled: the new task's element starts
    // transparent below the last one.
    draw();
    ASSERT_EQ(ids(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ys(), (std::vector<float>{125, 155, 185}));
    EXPECT_EQ(view->element_alpha(2), 10);
}

TEST_F(TasksListViewThreads, ATaskWhoseElementWouldTouchTheBottomGoesBackToThePool)
{
    // 140 high less the title's 25: the bottom is at 240, which the fourth
    // element (215 + 25) would touch.
    set(std::string(gui::TasksListView::skin_path) + "/@dimensions", u"200,140");
    std::shared_ptr<ScriptedTitles> list = titles(5, 4);
    draw();
    EXPECT_EQ(ys(), (std::vector<float>{125, 155, 185}));
    EXPECT_EQ(list->shown().size(), 3u);
    EXPECT_EQ(list->remaining_count(), 5u);
    draw();
    EXPECT_EQ(view->size(), 3);
}

TEST_F(TasksListViewThreads, WithEveryTaskDoneTheActionTakesTheTitlesPlace)
{
    std::shared_ptr<ScriptedTitles> list = titles(1, 1);
    list->set_necessary_action({"open_box", "box"});
    nelvo::brisko::skin()->set_text("menu/actions/open_box", u"Open the box");
    draw();
    list->complete(0);
    for (int i = 0; i < 60; ++i)
        draw();
    ASSERT_EQ(ids(), (std::vector<int>{-1}));
    EXPECT_EQ(view->elements().front().text, u"Open the box");
    // Where the title stood, the column's place read again from the skin.
    EXPECT_EQ(ys(), (std::vector<float>{100}));
    EXPECT_EQ(view->rect(), nelvo::math::Box(10, 100, 210, 300));

    // Once the action is done too, its element fades out.
    list->set_necessary_action({});
    for (int i = 0; i < 30; ++i)
        draw();
    EXPECT_EQ(view->size(), 0);
}

TEST_F(TasksListViewThreads, WithoutATasksListNothingIsShownAndTheDebugSwitchOutlinesTheColumn)
{
    titles(1, 1);
    desktop()->game().set_tasks_list(nullptr);
    testing_support::ConfigGuard config;
    config.set("debug/@draw_control_rect", true, gui::g_draw_control_rect);
    draw();
    EXPECT_EQ(view->size(), 0);
    // An outline of 201 × 201 pixels from (10, 100).
    for (auto [x, y] : {std::pair{10, 100}, {210, 100}, {10, 300}, {210, 300}, {110, 100}})
        EXPECT_EQ(target.Pixels()[y * 800 + x], 0xFFFFFFFFu) << x << "," << y;
    EXPECT_EQ(target.Pixels()[200 * 800 + 110] >> 24, 0u);
}

TEST_F(TasksListViewThreads, AFoundDifferenceRebuildsTheCountsPicture)
{
    play(core::LevelID(0, 0, 0), "data/logic/levels/search_differences_1");
    nelvo::brisko::skin()->set_text("menu/game/interface/tasks_list/differences/left", u"Left: ");
    auto list = std::make_shared<logic::TasksListDifferences>(5);
    list->set_output_group(1);
    desktop()->game().set_tasks_list(list);
    view = std::make_unique<gui::TasksListView>(desktop());
    draw();
    ASSERT_EQ(view->size(), 1);
    EXPECT_EQ(view->elements().front().text, u"Left: 5");
    const std::shared_ptr<Vivra::Image> before = view->elements().front().image;
    EXPECT_EQ(before->Width(), 72);

    logic::StaticObj found;
    list->accept(found);
    draw();
    EXPECT_EQ(view->elements().front().text, u"Left: 4");
    EXPECT_NE(view->elements().front().image, before);
}

// The by-image demo level, its pictures asked for as contours.
void write_contour_level(const std::string& name)
{
    const std::string folder = "data/logic/levels/";
    std::ifstream in(folder + "by_image_1.xml");
    std::stringstream text;
    text << in.rdbuf();
    std::string xml = text.str();
    const std::string icon = "image_type=\"icon\"";
    xml.replace(xml.find(icon), icon.size(), "image_type=\"contour\"");
    std::ofstream(folder + name + ".xml") << xml;
    std::filesystem::copy_file(folder + "by_image_1.dat", folder + name + ".dat");
}

TEST_F(TasksListViewThreads, AContourPictureIsFittedIntoTheHeightLessItsBandAndOutlined)
{
    write_contour_level("by_image_contour");
    play(core::LevelID(0, 0, 0), "data/logic/levels/by_image_contour");
    const auto& chosen = dynamic_cast<logic::TasksListImages&>(*desktop()->game().tasks_list());
    ASSERT_FALSE(chosen.images().empty());
    const std::string name = chosen.images().front().presentation;
    auto list = std::make_shared<logic::TasksListImages>();
    list->add_image({name, 0, false, false});  // angle 0
    list->set_output_group(1);
    desktop()->game().set_tasks_list(list);
    view = std::make_unique<gui::TasksListView>(desktop());

    const std::shared_ptr<Vivra::Image> picture = session().objs_data().load_obj_image(name, true);
    ASSERT_TRUE(picture);
    // Turned by 0 into (w + 1) × (h + 1); fitted into 40 − 2 × 4 = 32 high;
    // the outline adds the band of 4 on every side.
    const int fitted_w = (picture->Width() + 1) * 32 / (picture->Height() + 1);
    ASSERT_LE(fitted_w, 192);
    draw();
    ASSERT_EQ(view->size(), 1);
    const gui::TasksListElement& element = view->elements().front();
    EXPECT_TRUE(element.text.empty());
    EXPECT_EQ(element.image->Width(), fitted_w + 8);
    EXPECT_EQ(element.image->Height(), 40);
    // The band is black, fading out from 191 next to the picture; nothing
    // else shows.
    auto& outline = dynamic_cast<Vivra::MemoryImage&>(*element.image);
    int band = 0;
    for (std::size_t i = 0; i < outline.PixelCount(); ++i) {
        const std::uint32_t pixel = outline.Pixels()[i];
        EXPECT_TRUE(pixel >> 24 == 0 || (pixel & 0xFFFFFFu) == 0);
        band += pixel >> 24 == 191;
    }
    EXPECT_GT(band, 0);
}

TEST_F(TasksListViewThreads, AnImageHeightWithoutRoomForTheBandGivesAnEmptyPicture)
{
    set(std::string(gui::TasksListView::skin_path) + "/@image_height", u"8");
    write_contour_level("by_image_contour");
    play(core::LevelID(0, 0, 0), "data/logic/levels/by_image_contour");
    auto& list = dynamic_cast<logic::TasksListImages&>(*desktop()->game().tasks_list());
    view = std::make_unique<gui::TasksListView>(desktop());
    draw();
    ASSERT_GT(view->size(), 0);
    for (const gui::TasksListElement& element : view->elements()) {
        EXPECT_EQ(element.image->Width(), 0);
        EXPECT_FALSE(list.contains(static_cast<std::uint32_t>(element.id)));
    }
}

} // namespace

} // namespace tasks_list_view_test
