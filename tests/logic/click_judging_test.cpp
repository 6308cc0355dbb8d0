// Click judging on hand-built scenes: the general rules, the search for
// pairs, the search for differences, and the bad-click meter with its fouls.
#include "logic/Game.h"
#include "logic/mission.h"
#include "logic/settings.h"
#include "logic/tasks_list.h"

#include "level_files.h"
#include "scene.h"
#include "stub_chooser.h"
#include "support/fixed_obj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace click_judging_test {

using logic_tests::LevelFiles;
using logic_tests::Scene;
using logic_tests::StubChooserKind;
using nelvo::brannoc::logic::AnimationKey;
using nelvo::brannoc::logic::GameAction;
using nelvo::brannoc::logic::GameActionData_BadClick;
using nelvo::brannoc::logic::GameActionTakeObj;
using nelvo::brannoc::logic::GameActionType;
using nelvo::brannoc::logic::KeyCounter;
using nelvo::brannoc::logic::LevelWindow;
using nelvo::brannoc::logic::MaterialObj;
using nelvo::brannoc::logic::Mission;
using nelvo::brannoc::logic::Obj;
using nelvo::brannoc::logic::PlayMode;
using nelvo::brannoc::logic::Point;
using nelvo::brannoc::logic::TasksList;

namespace {

using Codes = std::vector<std::int32_t>;

// Wants one object of each name given, all shown at once.
class WantedList : public TasksList {
public:
    // The output group is as large as the list, so that shown_tasks covers all the names at once
    // and a test need not care about groups. An empty list gives a group of 0 and accepts nothing.
    explicit WantedList(std::vector<std::string> names) : m_names(std::move(names))
    {
        set_output_group(static_cast<std::uint32_t>(m_names.size()));
    }

    bool accepts(const MaterialObj& obj) override { return task_of(obj) >= 0; }
    // The index returned is the task that gets checked off and later appears in done(); a negative
    // one stands for no task.
    std::int32_t take(const MaterialObj& obj) override { return task_of(obj); }
    std::uint32_t count() const override { return static_cast<std::uint32_t>(m_names.size()); }
    // Answers the first object in scene order that a shown task wants, or an empty vector when
    // there is none. Objects that are not material give a null cast and are passed over.
    std::vector<std::shared_ptr<MaterialObj>> hint_objects(const std::list<std::shared_ptr<Obj>>& objects) override
    {
        for (const auto& obj : objects) {
            auto material = std::dynamic_pointer_cast<MaterialObj>(obj);
            if (material && accepts(*material))
                return {material};
        }
        return {};
    }

private:
    // Finds the first shown task that bears the object's name. With the names rose, cup_a, book, a
    // book gives 2 and a vase gives -1. A name listed twice makes two tasks, and each take settles
    // one of them.
    std::int32_t task_of(const MaterialObj& obj)
    {
        for (std::uint32_t index : shown_tasks()) {
            if (m_names[index] == obj.name())
                return static_cast<std::int32_t>(index);
        }
        return -1;
    }

    // A position in this vector is the task's number, so the order must stay as it was at
    // construction.
    std::vector<std::string> m_names;
};

// A fixed object that counts the clicks handed to it.
class Clickable : public testing_support::FixedObj {
public:
    using FixedObj::FixedObj;

    // The count goes up whatever the answer is. Returning false tells the game that the click was
    // not used, which the tests then see as a bad click, code 20.
    bool on_click() override
    {
        ++clicks;
        return answer;
    }

    // The tests read this even after the object has left the scene, through the shared pointer
    // they keep.
    int clicks = 0;
    bool answer = false;
};

// The optional arguments run level, window, plane, while AnimationKey takes window and plane first
// and level last; mind the order when passing them by position. The name also decides which
// description the object has, and so whether it is an item.
std::shared_ptr<Clickable> add_clickable(Scene& scene, const std::string& name, Point position,
                                         std::int32_t level = 0, std::uint32_t window = 0,
                                         std::int32_t plane = 0)
{
    auto obj =
        std::make_shared<Clickable>(name, name + ".png", AnimationKey(window, plane, position, level, true));
    scene.game.add_object(obj);
    return obj;
}

// Files the objects, then clicks at point.
void click(Scene& scene, Point point)
{
    // The frame lasts 0 seconds, so the bad-click meter does not fall between clicks and three
    // misses add up to exactly 6.0. The frame also lets objects taken earlier leave the scene; a
    // test that wants a second click before that calls on_click directly.
    scene.game.update(0);
    scene.creator.cursor = point;
    scene.game.on_click();
}

// Lists the taken objects in the order of their actions. The loop asks for the payload number i
// until there is none, so it counts from the last time the actions were cleared. The raw pointers
// are meant for comparing identity only.
std::vector<MaterialObj*> taken(const Scene& scene)
{
    std::vector<MaterialObj*> result;
    for (std::size_t i = 0; auto data = scene.creator.payload<GameActionTakeObj>(GameActionType::take_obj, i); ++i)
        result.push_back(data->obj);
    return result;
}

class ClickJudging : public ::testing::Test {
protected:
    // Loads the settings that click judging reads, before a test body builds its first scene.
    void SetUp() override
    {
        nelvo::brannoc::logic::click_error.load();
        nelvo::brannoc::logic::error_for_foul.load();
        nelvo::brannoc::logic::error_fall_speed.load();
        nelvo::brannoc::logic::objs_box_search_size.load();
        nelvo::brannoc::logic::auto_mission_complete.load();
    }
};

} // namespace

TEST_F(ClickJudging, MissesFillTheMeterAndCostFouls)
{
    // The defaults: 2.0 a miss, a foul at 5.0, falling 1.0 a second.
    {
        SCOPED_TRACE("three quick misses, then a fourth");
        Scene scene;
        // The fouls have to be set before init, which copies them from the start state into the
        // game.
        scene.creator.start_state.fouls = 3;
        scene.game.init(scene.creator, nullptr);
        // Drops the actions recorded so far, so that the codes compared below come from the clicks
        // alone.
        scene.creator.actions.clear();
        for (int i = 0; i < 3; ++i)
            click(scene, Point(400, 300));
        // The meter goes 2.0, 4.0, 6.0, and only the third miss passes 5.0 and adds code 6. A foul
        // does not empty the meter, which is why it still reads 6.0.
        EXPECT_EQ(scene.creator.action_codes(), (Codes{20, 20, 20, 6}));
        EXPECT_FLOAT_EQ(scene.game.error(), 6.0f);
        EXPECT_EQ(scene.game.fouls(), 2);
        scene.creator.cursor = Point(400, 300);
        scene.game.on_click();  // no frame between: still above 5.0
        // The fourth miss raises the meter to 8.0 and costs a second foul: each miss that leaves
        // it above the limit costs one.
        EXPECT_EQ(scene.creator.action_codes(), (Codes{20, 20, 20, 6, 20, 6}));
        EXPECT_EQ(scene.game.fouls(), 1);
    }
    {
        SCOPED_TRACE("the meter fell below 3.0");
        Scene scene;
        scene.creator.start_state.fouls = 3;
        scene.game.init(scene.creator, nullptr);
        for (int i = 0; i < 3; ++i)
            click(scene, Point(400, 300));
        scene.game.update(3.5f);  // 6.0 − 3.5 = 2.5
        EXPECT_FLOAT_EQ(scene.game.error(), 2.5f);
        scene.creator.actions.clear();
        // The cursor is still where the last click put it. From 2.5 a miss reaches only 4.5, so
        // the fouls stay at the 2 left by the earlier three misses.
        scene.game.on_click();  // 4.5: below 5.0
        EXPECT_EQ(scene.creator.action_codes(), (Codes{20}));
        EXPECT_EQ(scene.game.fouls(), 2);
    }
    {
        SCOPED_TRACE("the last foul fails the mission at the next update");
        Scene scene;
        scene.creator.start_state.fouls = 1;
        scene.game.init(scene.creator, nullptr);
        for (int i = 0; i < 3; ++i)
            click(scene, Point(400, 300));
        EXPECT_EQ(scene.game.fouls(), 0);
        // The foul is spent inside on_click, but the mission looks at the count in its update. The
        // helper runs its frame before the click, so no frame has yet seen the 0.
        EXPECT_NE(scene.game.mission()->state(), Mission::state_failed);
        scene.game.update(0);
        EXPECT_EQ(scene.game.mission()->state(), Mission::state_failed);
    }
    {
        SCOPED_TRACE("no foul left: no action 6");
        Scene scene;  // starts with 0 fouls
        for (int i = 0; i < 4; ++i)
            click(scene, Point(400, 300));
        // The misses are still reported and the count stops at 0 instead of going below it.
        EXPECT_EQ(scene.creator.action_codes(), (Codes{20, 20, 20, 20}));
        EXPECT_EQ(scene.game.fouls(), 0);
    }
}

// The listener changes the payload of the action, and the game reads it back once the listeners
// have run. Without it, four misses would bring the meter to 8.0 and cost two fouls, on the third
// and the fourth.
TEST_F(ClickJudging, AListenerThatForgivesTheMissMakesItFree)
{
    Scene scene;
    scene.creator.start_state.fouls = 3;
    scene.game.init(scene.creator, nullptr);
    scene.creator.actions.clear();
    scene.creator.listeners.subscribe(GameActionType::bad_click, [](const GameAction& action) {
        static_cast<GameActionData_BadClick&>(*action.data).counts_as_error = false;
    });
    for (int i = 0; i < 4; ++i)
        click(scene, Point(400, 300));
    EXPECT_EQ(scene.creator.action_codes(), (Codes{20, 20, 20, 20}));
    EXPECT_EQ(scene.game.error(), 0.0f);
    EXPECT_EQ(scene.game.fouls(), 3);
}

TEST_F(ClickJudging, GeneralRulesTakeItemsAndWantedObjects)
{
    {
        SCOPED_TRACE("an unwanted item is still taken, into the keys holder");
        Scene scene;
        scene.game.set_tasks_list(std::make_shared<WantedList>(std::vector<std::string>{"cup_a"}));
        auto match = add_clickable(scene, "match", Point(100, 100));
        click(scene, Point(100, 100));
        // The only action is the take, code 8; the miss, code 20, would show if the item had been
        // judged as an unwanted object.
        EXPECT_EQ(scene.creator.action_codes(), (Codes{8}));
        auto data = scene.creator.payload<GameActionTakeObj>(GameActionType::take_obj);
        EXPECT_EQ(data->obj, match.get());
        EXPECT_TRUE(data->to_inventory);
        EXPECT_TRUE(scene.game.keys_holder().contains("match"));
        // Taking replaces the object's own on_click, and an item that no task names leaves the
        // tasks list as it was.
        EXPECT_EQ(match->clicks, 0);
        EXPECT_EQ(scene.game.tasks_list()->done().size(), 0u);
    }
    {
        SCOPED_TRACE("an unwanted ordinary object gets the click");
        Scene scene;
        scene.game.set_tasks_list(std::make_shared<WantedList>(std::vector<std::string>{"cup_a"}));
        auto rose = add_clickable(scene, "rose", Point(100, 100));
        click(scene, Point(100, 100));
        EXPECT_EQ(rose->clicks, 1);
        EXPECT_EQ(scene.creator.action_codes(), (Codes{20}));  // it did not use it
        // Now the object uses the click, so the second one adds no code 20 and the list of actions
        // stays as it was.
        rose->answer = true;
        click(scene, Point(100, 100));
        EXPECT_EQ(rose->clicks, 2);
        EXPECT_EQ(scene.creator.action_codes(), (Codes{20}));
    }
    {
        SCOPED_TRACE("a wanted object under an unwanted top one is taken");
        Scene scene;
        auto list = std::make_shared<WantedList>(std::vector<std::string>{"cup_a"});
        scene.game.set_tasks_list(list);
        // The index answers plane 0 (the front) first.
        auto cup = add_clickable(scene, "cup_a", Point(100, 100), 0, 0, 1);
        auto rose = add_clickable(scene, "rose", Point(100, 100), 0, 0, 0);
        click(scene, Point(100, 100));
        // The search goes past the rose, which nobody wants, and takes the cup behind it. Neither
        // object has its own on_click called, since the take settles the click.
        EXPECT_EQ(taken(scene), (std::vector<MaterialObj*>{cup.get()}));
        EXPECT_EQ(list->done(), (TasksList::Indexes{0}));
        EXPECT_EQ(rose->clicks, 0);
        EXPECT_EQ(cup->clicks, 0);
    }
    {
        SCOPED_TRACE("a description-less object is no item");
        Scene scene;
        scene.game.set_tasks_list(std::make_shared<WantedList>(std::vector<std::string>{}));
        // No description bears this name, so the object cannot count as an item: it gets the
        // ordinary click, leaves it unused, and a miss follows.
        add_clickable(scene, "no_such_object", Point(100, 100));
        click(scene, Point(100, 100));
        EXPECT_EQ(scene.creator.action_codes(), (Codes{20}));
        EXPECT_TRUE(scene.game.keys_holder().keys().empty());
    }
}

// Runs once for a wanted object and once for an item, because the two are taken by different
// rules. A taken object stays in the scene until the next frame, so the second click still finds
// it there.
TEST_F(ClickJudging, ADoubleClickInOneFrameTakesTheObjectOnce)
{
    for (const char* name : {"cup_a", "match"}) {
        SCOPED_TRACE(name);
        Scene scene;
        // The cup is wanted twice on purpose: with a single task the second click would be refused
        // by the list anyway, and a double take would go unnoticed.
        auto list = std::make_shared<WantedList>(std::vector<std::string>{"cup_a", "cup_a"});
        scene.game.set_tasks_list(list);
        auto obj = add_clickable(scene, name, Point(100, 100));
        click(scene, Point(100, 100));
        scene.game.on_click();  // before the frame that lets it leave
        EXPECT_EQ(taken(scene), (std::vector<MaterialObj*>{obj.get()}));
        EXPECT_EQ(list->done().size(), obj->name() == "cup_a" ? 1u : 0u);
        // The counter must be 1; an item taken twice would show as 2.
        const std::vector<KeyCounter> held =
            obj->name() == "match" ? std::vector<KeyCounter>{{"match", 1}} : std::vector<KeyCounter>{};
        EXPECT_EQ(scene.game.keys_holder().keys(), held);
        // A direct take of an object already waiting does nothing either.
        scene.game.take(obj.get());
        EXPECT_EQ(taken(scene).size(), 1u);
        scene.game.update(0);
        EXPECT_EQ(scene.game.objects().size(), 0u);
    }
}

TEST_F(ClickJudging, AClickBesideTheSeparateWindowClosesIt)
{
    Scene scene;
    scene.game.set_tasks_list(std::make_shared<WantedList>(std::vector<std::string>{}));
    auto cupboard = scene.add_dyn("cupboard", {{"cupboard_closed.png", Point(600, 300)},
                                               {"cupboard_open.png", Point(600, 300), true}});
    auto rose = add_clickable(scene, "rose", Point(100, 100));
    // Moves the cupboard to its second state, the one with the separate window. The assertion
    // makes sure it is open, as the rest would mean nothing otherwise.
    cupboard->next_state();
    ASSERT_EQ(scene.game.dyn_obj_in_separate_window().lock(), cupboard);
    scene.creator.actions.clear();

    // The click falls on the rose but outside the open window, so it is spent on closing: the
    // cupboard returns to state 0 and the rose hears nothing.
    click(scene, Point(100, 100));
    EXPECT_TRUE(scene.game.dyn_obj_in_separate_window().expired());
    EXPECT_EQ(cupboard->current_state(), 0u);
    EXPECT_EQ(scene.creator.action_codes(), (Codes{10}));  // closed, and no bad click
    EXPECT_EQ(rose->clicks, 0);  // it was not accessible when the click came
}

namespace {

// A search for pairs by titles on one 800 × 600 window whose list wants the
// pair of cup_b.
struct Pairs {
    // Members are built in the order of declaration: the chooser kind and the files must come
    // before the scene, whose constructor loads the level written by files. They are also
    // destroyed after it.
    StubChooserKind kind{PlayMode::search_pairs};
    LevelFiles files;
    Scene scene;
    std::shared_ptr<WantedList> list = std::make_shared<WantedList>(std::vector<std::string>{"cup_b"});

    Pairs()
        : scene(files.write("pairs", R"(<play_params play_mode="search_pairs" task_mode="titles"/>
              <window0 position="0;0" dimensions="800;600"/><plane0 dimensions="800;600"/>)"))
    {
        scene.game.set_tasks_list(list);
    }
};

} // namespace

TEST_F(ClickJudging, PairsSelectFirstAndMatchSecond)
{
    Pairs pairs;
    Scene& scene = pairs.scene;
    auto& list = pairs.list;
    auto cup_a = add_clickable(scene, "cup_a", Point(100, 100));
    auto cup_b = add_clickable(scene, "cup_b", Point(300, 100));
    auto rose = add_clickable(scene, "rose", Point(500, 100));
    auto vase = add_clickable(scene, "vase", Point(700, 100));

    // The vase cannot be taken: no selection; its click is its own.
    click(scene, Point(700, 100));
    // An object that can have no pair leaves the selection empty. Its unused click is the first of
    // the two misses counted below.
    EXPECT_TRUE(scene.game.pairs_procedure().selected().expired());
    EXPECT_EQ(vase->clicks, 1);

    // The first of a pair is selected and answers with its own on_click:
    // unused here, so a bad click.
    click(scene, Point(100, 100));
    EXPECT_EQ(scene.game.pairs_procedure().selected().lock(), cup_a);
    EXPECT_EQ(cup_a->clicks, 1);
    EXPECT_EQ(scene.creator.action_codes(), (Codes{20, 20}));

    // Another title does not match; it becomes the selection.
    click(scene, Point(500, 100));
    EXPECT_EQ(scene.game.pairs_procedure().selected().lock(), rose);
    click(scene, Point(100, 100));
    // Selecting the cup again, after the rose replaced it, prepares the match: the next click is
    // compared with the latest selection only.
    EXPECT_EQ(scene.game.pairs_procedure().selected().lock(), cup_a);

    // Same title, wanted: both go, the selected one first.
    scene.creator.actions.clear();
    click(scene, Point(300, 100));
    EXPECT_EQ(taken(scene), (std::vector<MaterialObj*>{cup_a.get(), cup_b.get()}));
    // A pair is one task. The list names only cup_b, yet cup_a goes with it, and a single index is
    // checked off.
    EXPECT_EQ(list->done(), (TasksList::Indexes{0}));
    EXPECT_EQ(cup_b->clicks, 0);
}

// An item needs no partner: the first click takes it, and it never becomes the selection. The
// scene is built by hand because this level uses another task mode than Pairs.
TEST_F(ClickJudging, PairsTakeItemsAtOnce)
{
    StubChooserKind kind(PlayMode::search_pairs);
    LevelFiles files;
    Scene scene(files.write("pairs", R"(<play_params play_mode="search_pairs" task_mode="num"/>
        <window0 position="0;0" dimensions="800;600"/><plane0 dimensions="800;600"/>)"));
    scene.game.set_tasks_list(std::make_shared<WantedList>(std::vector<std::string>{}));
    auto key = add_clickable(scene, "key_small", Point(100, 100));
    click(scene, Point(100, 100));
    EXPECT_EQ(taken(scene), (std::vector<MaterialObj*>{key.get()}));
    EXPECT_TRUE(scene.game.keys_holder().contains("key_small"));
    EXPECT_TRUE(scene.game.pairs_procedure().selected().expired());
}

namespace {

// Two pictures side by side: window 0 at x 0..300, window 1 at x 400..700.
struct Differences {
    StubChooserKind kind{PlayMode::search_differences};
    LevelFiles files;
    Scene scene;
    std::shared_ptr<WantedList> list;

    explicit Differences(bool two_windows = true)
        : scene(files.write("differences", R"(<play_params play_mode="search_differences"/>
              <window0 position="0;0" dimensions="300;600"/><plane0 dimensions="800;600"/>)"))
    {
        // The level file has a single window, which is replaced here by the two pictures, or by
        // one for the test that lacks the second.
        scene.game.windows().clear();
        scene.game.windows().add(LevelWindow(0, 0, 300, 600));
        if (two_windows)
            scene.game.windows().add(LevelWindow(400, 0, 300, 600));
        // The order fixes the task numbers the tests compare: rose 0, cup_a 1, book 2.
        list = std::make_shared<WantedList>(std::vector<std::string>{"rose", "cup_a", "book"});
        scene.game.set_tasks_list(list);
    }

    // The position is relative to the window, so equal positions in windows 0 and 1 are the same
    // spot of the two pictures. In window 1, the point (100, 100) is clicked at (500, 100) of the
    // scene.
    std::shared_ptr<Clickable> add(const std::string& name, std::uint32_t window, Point position)
    {
        return add_clickable(scene, name, position, 0, window);
    }
};

} // namespace

// x 350 lies past the first picture, which ends at 300, and before the second, which begins at
// 400. Such a click causes no action at all, not even a miss.
TEST_F(ClickJudging, DifferencesIgnoreClicksBetweenThePictures)
{
    Differences d;
    d.add("rose", 0, Point(100, 300));
    click(d.scene, Point(350, 300));
    EXPECT_TRUE(d.scene.creator.actions.empty());
}

// The list wants cup_a, but a cup that stands in both pictures is no difference and is not taken.
// The nine probes still make one miss, not nine.
TEST_F(ClickJudging, DifferencesHandAnIdenticalPairToBothThenCountAMiss)
{
    Differences d;
    auto left = d.add("cup_a", 0, Point(100, 100));
    auto right = d.add("cup_a", 1, Point(100, 100));
    click(d.scene, Point(100, 100));
    // Every one of the nine probes (2.5 apart) lies on both cups.
    EXPECT_EQ(left->clicks, 9);
    EXPECT_EQ(right->clicks, 9);
    EXPECT_EQ(d.scene.creator.action_codes(), (Codes{20}));
}

TEST_F(ClickJudging, DifferencesFindWhatOnePictureLacks)
{
    {
        SCOPED_TRACE("clicked where it is");
        Differences d;
        auto rose = d.add("rose", 0, Point(100, 300));
        click(d.scene, Point(100, 300));
        EXPECT_EQ(taken(d.scene), (std::vector<MaterialObj*>{rose.get()}));
        EXPECT_EQ(d.list->done(), (TasksList::Indexes{0}));
    }
    {
        SCOPED_TRACE("clicked where it is missing");
        Differences d;
        auto rose = d.add("rose", 0, Point(100, 300));
        // 500 is 100 inside the second picture, where nothing stands; the probe finds the rose at
        // the same spot of the first.
        click(d.scene, Point(500, 300));
        EXPECT_EQ(taken(d.scene), (std::vector<MaterialObj*>{rose.get()}));
        EXPECT_EQ(d.list->done(), (TasksList::Indexes{0}));
    }
    {
        SCOPED_TRACE("changed in place: both go");
        Differences d;
        auto cup = d.add("cup_a", 0, Point(100, 100));
        auto book = d.add("book", 1, Point(100, 100));
        click(d.scene, Point(500, 100));
        // A is the object in the clicked picture.
        EXPECT_EQ(taken(d.scene), (std::vector<MaterialObj*>{book.get(), cup.get()}));
        // Both objects leave, but only the task of the one in the clicked picture is done: book is
        // 2, while cup_a, number 1, stays open.
        EXPECT_EQ(d.list->done(), (TasksList::Indexes{2}));
    }
    {
        SCOPED_TRACE("moved: the one without its twin is the difference");
        Differences d;
        auto rose_left = d.add("rose", 0, Point(100, 300));
        auto rose_right = d.add("rose", 1, Point(100, 300));
        auto cup_left = d.add("cup_a", 0, Point(110, 310));   // over the rose, on top of it later in the list
        auto cup_right = d.add("cup_a", 1, Point(200, 500));  // elsewhere in the other picture
        // Raises the cups above the roses. It is done before the click, whose frame files the
        // objects with their new level.
        cup_left->placement().level = 5;
        cup_right->placement().level = 5;
        click(d.scene, Point(110, 310));
        // A is the left cup; B the right rose; the cup has no twin at its
        // place in the right picture.
        EXPECT_EQ(taken(d.scene), (std::vector<MaterialObj*>{cup_left.get()}));
        EXPECT_EQ(d.list->done(), (TasksList::Indexes{1}));
        EXPECT_EQ(rose_left->clicks + rose_right->clicks, 1);  // B is offered the click
    }
    {
        SCOPED_TRACE("items go to the keys holder");
        Differences d;
        auto key = d.add("key_small", 1, Point(50, 50));
        // The click lands in the first picture while the key is in the second, so an item too is
        // found from the side that lacks it.
        click(d.scene, Point(50, 50));
        EXPECT_EQ(taken(d.scene), (std::vector<MaterialObj*>{key.get()}));
        EXPECT_TRUE(d.scene.game.keys_holder().contains("key_small"));
        EXPECT_TRUE(d.list->done().empty());
    }
}

// With a single window there is nothing to compare with: the rose is neither taken nor offered the
// click, and a miss is counted.
TEST_F(ClickJudging, DifferencesWithoutTheOtherPictureAreNoCrash)
{
    Differences d(false);
    auto rose = d.add("rose", 0, Point(100, 300));
    click(d.scene, Point(100, 300));
    EXPECT_TRUE(taken(d.scene).empty());
    EXPECT_EQ(rose->clicks, 0);
    EXPECT_EQ(d.scene.creator.action_codes(), (Codes{20}));
}

TEST_F(ClickJudging, ASecondClickInOneFrameJudgesTheObjectUnderATakenOne)
{
    {
        SCOPED_TRACE("general: the wanted object under the one just taken");
        Scene scene;
        auto list = std::make_shared<WantedList>(std::vector<std::string>{"cup_a", "cup_b"});
        scene.game.set_tasks_list(list);
        // The higher level puts this cup on top, so the first click reaches it before the other.
        auto top = add_clickable(scene, "cup_a", Point(100, 100), 1);
        auto under = add_clickable(scene, "cup_b", Point(100, 100), 0);
        click(scene, Point(100, 100));
        scene.game.on_click();  // before the frame that lets the first leave
        EXPECT_EQ(taken(scene), (std::vector<MaterialObj*>{top.get(), under.get()}));
        EXPECT_EQ(scene.creator.action_codes(), (Codes{8, 8}));
        EXPECT_EQ(list->done(), (TasksList::Indexes{0, 1}));
    }
    {
        SCOPED_TRACE("pairs: the second of a pair under an item just taken");
        Pairs pairs;
        Scene& scene = pairs.scene;
        auto& list = pairs.list;
        auto cup_a = add_clickable(scene, "cup_a", Point(100, 100));
        auto cup_b = add_clickable(scene, "cup_b", Point(300, 100), 0);
        auto key = add_clickable(scene, "key_small", Point(300, 100), 1);
        click(scene, Point(100, 100));
        ASSERT_EQ(scene.game.pairs_procedure().selected().lock(), cup_a);
        scene.creator.actions.clear();
        click(scene, Point(300, 100));
        scene.game.on_click();
        // The first click at this spot takes the key and leaves cup_a selected; the second passes
        // over the key, still in the scene, and matches cup_b with the selection. The key has no
        // task, so only index 0 is done.
        EXPECT_EQ(taken(scene), (std::vector<MaterialObj*>{key.get(), cup_a.get(), cup_b.get()}));
        EXPECT_EQ(scene.creator.action_codes(), (Codes{8, 8, 8}));
        EXPECT_EQ(list->done(), (TasksList::Indexes{0}));
    }
    {
        SCOPED_TRACE("differences: a common object under the difference just found");
        Differences d;
        auto cup_left = d.add("cup_a", 0, Point(100, 100));
        auto cup_right = d.add("cup_a", 1, Point(100, 100));
        auto rose = d.add("rose", 0, Point(110, 110));
        rose->placement().level = 5;
        click(d.scene, Point(110, 110));
        ASSERT_EQ(taken(d.scene), (std::vector<MaterialObj*>{rose.get()}));
        // Clears the actions but not the list, so index 0 in the last check on done() is the rose
        // of the first click.
        d.scene.creator.actions.clear();
        d.scene.game.on_click();
        // Both cups are one object in two pictures: the click is theirs, and
        // unused, a miss.
        EXPECT_TRUE(taken(d.scene).empty());
        EXPECT_EQ(d.scene.creator.action_codes(), (Codes{20}));
        EXPECT_EQ(d.list->done(), (TasksList::Indexes{0}));
        // All nine come from the second click. In the first, the left cup lay under the rose and
        // was not offered the click, while the right one, alone at its spot, was offered it once.
        EXPECT_EQ(cup_left->clicks, 9);
        EXPECT_EQ(cup_right->clicks, 1 + 9);  // B of the first click's probe too
    }
}

} // namespace click_judging_test
