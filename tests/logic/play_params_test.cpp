/*
 * Feeds small play_params elements through a written level file and checks what PlayParams makes
 * of them: the mode, the defaults, the chooser for the necessary objects and the necessary action.
 * Stub choosers stand in for the real kinds and record how they were made, loaded and checked, so
 * they have to exist before the level is loaded. Faulty elements are expected to end in a
 * runtime_error, whose text is compared. The last test takes a level without a chooser through a
 * whole game start.
 */
#include "logic/play_params.h"

#include "logic/level_files.h"
#include "logic/necessary_objects.h"
#include "logic/stub_chooser.h"
#include "logic/tasks_list.h"
#include "nelvo/brisko/xml_path_map.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace play_params_test {

using nelvo::brannoc::logic::ImageType;
using nelvo::brannoc::logic::NecessaryAction;
using nelvo::brannoc::logic::PlayMode;
using nelvo::brannoc::logic::PlayParams;
using nelvo::brannoc::logic::SearchPairsTaskMode;
using logic_tests::LevelFiles;
using logic_tests::StubChooserKind;

namespace {

// The play parameters of a level file with the given play_params element.
struct Loaded {
    // Members are destroyed in reverse order, so the descriptions and the map outlive the
    // parameters loaded from them.
    nelvo::brannoc::logic::ObjsDataManager::Data descriptions;
    nelvo::brisko::XmlPathMap map;
    PlayParams params;

    explicit Loaded(const std::string& element) { load(element); }

    // May be called again on the same object, which is how the reload test checks that old values
    // do not linger. The written path has no extension, so it is added for the map.
    void load(const std::string& element)
    {
        LevelFiles files;
        const std::string path = files.write("level", element);
        // A logic_error is not a runtime_error, so load_error lets it through and a broken fixture
        // cannot pass for a rejected element.
        if (!map.load(path + ".xml"))
            throw std::logic_error("fixture not written");
        params.load(descriptions, map, "level/play_params");
    }
};

// Turns a load into a comparable string: the error text, or a fixed marker when nothing was
// thrown, so an element accepted by mistake shows up as a mismatch.
std::string load_error(const std::string& element)
{
    try {
        Loaded loaded(element);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(loaded)";
}

} // namespace

// Case matters, so By_Title is rejected although by_title is a mode. A missing attribute is
// reported like an empty word, which leaves nothing after the colon.
TEST(PlayParams, WordsAreComparedExactly)
{
    EXPECT_EQ(nelvo::brannoc::logic::play_mode_from_str("none"), PlayMode::none);
    EXPECT_EQ(nelvo::brannoc::logic::play_mode_from_str("by_keys"), PlayMode::by_keys);
    EXPECT_EQ(nelvo::brannoc::logic::play_mode_from_str("search_differences"), PlayMode::search_differences);
    EXPECT_EQ(nelvo::brannoc::logic::image_type_from_str("part"), ImageType::part);
    EXPECT_EQ(nelvo::brannoc::logic::search_pairs_task_mode_from_str("num"), SearchPairsTaskMode::num);

    EXPECT_EQ(load_error(R"(<play_params play_mode="By_Title"/>)"), "Wrong play_mode: By_Title");
    EXPECT_EQ(load_error(R"(<play_params/>)"), "Wrong play_mode: ");
    EXPECT_EQ(load_error(R"(<play_params play_mode="by_image" image_type="Icon"/>)"), "Wrong image_type: Icon");
    EXPECT_EQ(load_error(R"(<play_params play_mode="search_pairs"/>)"), "Wrong task_mode: ");
}

// The extra arguments matter just to the mode that uses them: by_title loads even with bogus
// image_type and task_mode values. Pairs and differences have a default title key, and an explicit
// one replaces it, as "own" does here.
TEST(PlayParams, ModesGetTheirDefaultTitleKeyAndTheirOwnArguments)
{
    // The stubs stay in scope for the whole loop, so their counters add up over the cases.
    StubChooserKind titles(PlayMode::by_title);
    StubChooserKind pairs(PlayMode::search_pairs);
    StubChooserKind differences(PlayMode::search_differences);
    StubChooserKind images(PlayMode::by_image);
    StubChooserKind keys(PlayMode::by_keys);

    struct Case {
        const char* element;
        PlayMode mode;
        const char* title_key;
        std::uint32_t windows;
    } cases[] = {
        {R"(<play_params play_mode="by_title" image_type="bogus" task_mode="bogus"/>)", PlayMode::by_title, "", 1},
        {R"(<play_params play_mode="search_pairs" task_mode="num"/>)", PlayMode::search_pairs,
         "menu/tasks_lists/pairs", 1},
        {R"(<play_params play_mode="search_pairs" task_mode="titles" tasks_list_title_key="own"/>)",
         PlayMode::search_pairs, "own", 1},
        {R"(<play_params play_mode="search_differences"/>)", PlayMode::search_differences,
         "menu/tasks_lists/differences", 2},
        {R"(<play_params play_mode="by_image" image_type="icon"/>)", PlayMode::by_image, "", 1},
        {R"(<play_params play_mode="by_keys"/>)", PlayMode::by_keys, "", 1},
        {R"(<play_params play_mode="none"/>)", PlayMode::none, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        Loaded loaded(c.element);
        EXPECT_EQ(loaded.params.play_mode(), c.mode);
        EXPECT_EQ(loaded.params.tasks_list_title_key(), c.title_key);
        EXPECT_EQ(loaded.params.window_count(), c.windows);
        // The two sides are compared as truth values: the chooser is null exactly when the mode is
        // none.
        EXPECT_EQ(loaded.params.necessary_objects() == nullptr, c.mode == PlayMode::none);
    }
    EXPECT_EQ(titles.settings->made, 1);
    // Two of the cases use search_pairs, so two choosers were made, and the recorded task mode
    // comes from the second.
    EXPECT_EQ(pairs.settings->made, 2);
    EXPECT_EQ(pairs.settings->task_mode, SearchPairsTaskMode::titles);  // the last one made
    EXPECT_EQ(images.settings->image_type, ImageType::icon);
    EXPECT_EQ(keys.settings->made, 1);
}

// The chooser reads its own settings: it is handed the path of the necessary_objects element below
// play_params, and its check runs once during the load.
TEST(PlayParams, ReadsItsChooserPercentageAndAction)
{
    StubChooserKind keys(PlayMode::by_keys);
    Loaded loaded(R"(<play_params play_mode="by_keys" random_filling_percentage="37.5">
                       <necessary_objects num="4"/>
                       <necessary_action title_key="tasks/open_box" dyn_obj_id="box1"/>
                     </play_params>)");
    EXPECT_FLOAT_EQ(loaded.params.random_filling_percentage(), 37.5f);
    EXPECT_EQ(keys.settings->loaded_path, "level/play_params/necessary_objects");
    EXPECT_EQ(keys.settings->loaded_num, "4");
    EXPECT_EQ(keys.settings->checks, 1);
    EXPECT_EQ(loaded.params.necessary_action(), (NecessaryAction{"tasks/open_box", "box1"}));
    EXPECT_FALSE(loaded.params.necessary_action().empty());

    // A level without the element has no action; a half-given one is void.
    Loaded without(R"(<play_params play_mode="by_keys"/>)");
    // Absent parts become empty strings and a percentage of 0, and the load still succeeds.
    EXPECT_EQ(without.params.necessary_action(), (NecessaryAction{"", ""}));
    EXPECT_FLOAT_EQ(without.params.random_filling_percentage(), 0.0f);
    // An action needs its title key as well as its object: with dyn_obj_id alone it counts as
    // empty.
    Loaded half(R"(<play_params play_mode="by_keys"><necessary_action dyn_obj_id="box1"/></play_params>)");
    EXPECT_TRUE(half.params.necessary_action().empty());
}

TEST(PlayParams, AChooserThatRefusesTheTaskFailsTheLoad)
{
    StubChooserKind keys(PlayMode::by_keys);
    // Has to be set before the load, because the check runs inside it and a false answer becomes
    // the exception.
    keys.settings->check = false;
    // "Объекты задания - не корректны" in windows-1251.
    EXPECT_EQ(load_error(R"(<play_params play_mode="by_keys"/>)"),
              "\xCE\xE1\xFA\xE5\xEA\xF2\xFB \xE7\xE0\xE4\xE0\xED\xE8\xFF - \xED\xE5 "
              "\xEA\xEE\xF0\xF0\xE5\xEA\xF2\xED\xFB");
}

// An absent kind must stop the load with the mode's name in the message, since a null chooser is
// the normal result for mode none and would hide the mistake.
TEST(PlayParams, AModeWithoutAKindIsAClearError)
{
    // Every mode the game knows has its kind; take one out for the test.
    const nelvo::brannoc::logic::ChooserRegistration without_kind(PlayMode::by_keys, {});
    EXPECT_EQ(load_error(R"(<play_params play_mode="by_keys"/>)"), "No chooser for play mode: by_keys");
}

// Values left out of the second element must fall back to their defaults and not keep those of the
// first, here 10 percent and the action "t".
TEST(PlayParams, ASecondLoadReplacesEverything)
{
    StubChooserKind keys(PlayMode::by_keys);
    StubChooserKind pairs(PlayMode::search_pairs);
    Loaded loaded(R"(<play_params play_mode="by_keys" random_filling_percentage="10">
                       <necessary_action title_key="t" dyn_obj_id="box1"/></play_params>)");
    const auto first = loaded.params.necessary_objects();
    loaded.load(R"(<play_params play_mode="by_keys"/>)");
    // Loading the same mode again still makes a new chooser, so the stub has counted two.
    EXPECT_NE(loaded.params.necessary_objects(), first);
    EXPECT_EQ(keys.settings->made, 2);
    EXPECT_FLOAT_EQ(loaded.params.random_filling_percentage(), 0.0f);
    EXPECT_TRUE(loaded.params.necessary_action().title_key.empty());

    loaded.load(R"(<play_params play_mode="search_pairs" task_mode="num"/>)");
    EXPECT_EQ(loaded.params.tasks_list_title_key(), "menu/tasks_lists/pairs");
    // Switching to none has to clear both the chooser and the default title key that the pairs
    // mode set just before.
    loaded.load(R"(<play_params play_mode="none"/>)");
    EXPECT_EQ(loaded.params.necessary_objects(), nullptr);
    EXPECT_EQ(loaded.params.tasks_list_title_key(), "");
}

// Place checking and object choosing must cope with the null chooser: the check succeeds and no
// objects are chosen.
TEST(PlayParams, ANoneLevelLoadsFillsAndStartsWithoutAChooser)
{
    LevelFiles files;
    logic_tests::LevelGame level(files.write("quiet", R"(<play_params play_mode="none">
        <necessary_action title_key="tasks/open" dyn_obj_id="box1"/></play_params>)"));
    auto& game = level.game;
    EXPECT_TRUE(game.started());
    EXPECT_EQ(game.level_marking().play_params().necessary_objects(), nullptr);
    EXPECT_TRUE(game.level_marking().check_places(game));
    const auto result = game.level_marking().choose_objects(game);
    EXPECT_TRUE(result.objs.empty());
    // The tasks list still exists, as an empty group list, because it carries the level's
    // necessary action, which does not depend on a chooser.
    auto groups = std::dynamic_pointer_cast<nelvo::brannoc::logic::TasksListGroups>(result.tasks_list);
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(groups->count(), 0u);
    EXPECT_EQ(groups->necessary_action(), (NecessaryAction{"tasks/open", "box1"}));
}

} // namespace play_params_test
