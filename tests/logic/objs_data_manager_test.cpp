/*
 * Checks how ObjsDataManager finds object descriptions, presentations and shadows, how the kinds
 * of description answer key queries, and how animation states are read from XML. The fixture fills
 * a Data block directly and queries it through a manager that shares the same block, so records
 * added after construction are seen at once. Key queries go from the description through the
 * manager to the KeySet of a named presentation. Where an empty result alone would not tell which
 * step rejected an object, the tests look at the captured log instead.
 */
#include "logic/objs_data_manager.h"

#include "nelvo/brisko/xml_path_map.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace objs_data_manager_test {


using nelvo::brannoc::logic::AnimatedObjData;
using nelvo::brannoc::logic::AnimationStates;
using nelvo::brannoc::logic::CompoundObjData;
using nelvo::brannoc::logic::DynamicObjData;
using nelvo::brannoc::logic::ImageType;
using nelvo::brannoc::logic::KeySet;
using nelvo::brannoc::logic::ObjData;
using nelvo::brannoc::logic::ObjsDataManager;
using nelvo::brannoc::logic::PresentationData;
using nelvo::brannoc::logic::ShadowData;
using nelvo::brannoc::logic::StaticObjData;

namespace {

// Builds a set from literals; an empty list gives the empty set, which asks for nothing and is
// contained even in a presentation without keys.
KeySet keys(std::initializer_list<const char*> list)
{
    KeySet set;
    for (const char* key : list)
        set.add(key);
    return set;
}

// Shared ground for the lookup tests. GoogleTest makes a new fixture for each test, so nothing
// registered in one test reaches another.
class Descriptions : public ::testing::Test {
protected:
    // Must be declared before manager: members are initialised in declaration order, and manager
    // is built from this pointer.
    std::shared_ptr<ObjsDataManager::Data> data = std::make_shared<ObjsDataManager::Data>();
    ObjsDataManager manager{data};

    // Stores the record under the same name it carries in file_name. Registering a name again
    // replaces the earlier record.
    void presentation(const std::string& name, const KeySet& set, const std::string& title = "")
    {
        auto record = std::make_shared<PresentationData>();
        record->file_name = name;
        record->title_key = title;
        record->keys = set;
        data->presentations[name] = record;
    }

    // The returned pointer is the very object the manager holds, so a test can go on setting
    // fields after this call and the manager sees them.
    template <class Kind>
    std::shared_ptr<Kind> add(const std::string& name, const std::string& group = "Others")
    {
        auto obj = std::make_shared<Kind>();
        obj->name = name;
        obj->group = group;
        data->objects[name] = obj;
        return obj;
    }

    // Reduces a result to its names and keeps the order, so a comparison with Names also checks
    // sorting.
    static std::vector<std::string> names(const ObjsDataManager::ObjDataList& list)
    {
        std::vector<std::string> result;
        for (const auto& obj : list)
            result.push_back(obj->name);
        return result;
    }
};

using Names = std::vector<std::string>;

} // namespace

// A query fits when one single presentation, the base or one of the states, has all the asked
// keys. Asking for a finds it in full.png, while a and c fail because no presentation has c.
TEST_F(Descriptions, CompoundKeysComeFromItsBaseOrAnyState)
{
    presentation("base.png", keys({}));
    presentation("half.png", keys({"x"}));
    presentation("full.png", keys({"a", "b"}));
    auto compound = add<CompoundObjData>("stand");
    compound->presentation = "base.png";
    compound->states = {{"candle", "half.png"}, {"wick", "full.png"}};

    EXPECT_TRUE(compound->contain_keys(manager, keys({})));
    EXPECT_TRUE(compound->contain_keys(manager, keys({"a"})));
    EXPECT_TRUE(compound->contain_keys(manager, keys({"a", "b"})));
    EXPECT_TRUE(compound->contain_keys(manager, keys({"x"})));
    EXPECT_FALSE(compound->contain_keys(manager, keys({"a", "c"})));
    // Keys spread over two states do not add up.
    EXPECT_FALSE(compound->contain_keys(manager, keys({"a", "x"})));

    // The last state supplies the main presentation, while the full list starts with the base and
    // follows with the states in order.
    EXPECT_EQ(compound->main_presentation(), "full.png");
    EXPECT_EQ(compound->presentations(), (Names{"base.png", "half.png", "full.png"}));
}

TEST_F(Descriptions, EachKindNamesItsPresentations)
{
    presentation("idle.png", keys({"k"}));
    presentation("done.png", keys({"m"}));
    auto animated = add<AnimatedObjData>("clock");
    animated->animation_states.states.resize(2);
    animated->animation_states.states[0].presentation = "idle.png";
    animated->animation_states.states[1].presentation = "done.png";
    // The states were filled in by hand rather than by read_states, so the current index has to be
    // set here too.
    animated->animation_states.current = 0;
    EXPECT_EQ(animated->main_presentation(), "idle.png");
    animated->animation_states.advance();
    EXPECT_EQ(animated->main_presentation(), "done.png");
    // Advancing from the last of the two states wraps round to 0.
    animated->animation_states.advance();
    EXPECT_EQ(animated->animation_states.current, 0);
    EXPECT_EQ(animated->presentations(), (Names{"idle.png", "done.png"}));
    EXPECT_TRUE(animated->contain_keys(manager, keys({"m"})));
    // The keys k and m belong to different states, and as with compounds they are not added
    // together.
    EXPECT_FALSE(animated->contain_keys(manager, keys({"k", "m"})));

    auto single = add<StaticObjData>("cup");
    single->presentation = "idle.png";
    EXPECT_EQ(single->presentations(), Names{"idle.png"});
    EXPECT_TRUE(single->contain_keys(manager, keys({"k"})));
    // A presentation that is not described carries no keys.
    single->presentation = "unknown.png";
    EXPECT_TRUE(single->contain_keys(manager, keys({})));
    EXPECT_FALSE(single->contain_keys(manager, keys({"k"})));

    auto dynamic = add<DynamicObjData>("door");
    dynamic->add_presentation("closed.png");
    dynamic->add_presentation("open.png");
    // The presentation added last is the main one.
    EXPECT_EQ(dynamic->main_presentation(), "open.png");
    EXPECT_EQ(dynamic->presentations(), (Names{"closed.png", "open.png"}));
}

// Here main_presentation has to cope with lists that hold nothing and answer with an empty name.
TEST_F(Descriptions, MainPresentationOfAnEmptyListIsEmpty)
{
    EXPECT_EQ(add<DynamicObjData>("door")->main_presentation(), "");
    EXPECT_EQ(add<CompoundObjData>("stand")->main_presentation(), "");
    auto animated = add<AnimatedObjData>("clock");
    EXPECT_EQ(animated->main_presentation(), "");
    // The index starts at -1, which the check above covers. An index of 0 is just as much out of
    // range while there are no states, so testing for a negative value would not be enough.
    animated->animation_states.current = 0;
    EXPECT_EQ(animated->main_presentation(), "");
    EXPECT_TRUE(animated->presentations().empty());
}

// A dynamic description refuses the query whatever the keys are, and writes its name, its group,
// two flags and the asked keys to the log. The whole text is compared, so a change to the order or
// wording of the trace breaks this test.
TEST_F(Descriptions, DynamicKeysAreNeverContainedAndLeaveATrace)
{
    auto door = add<DynamicObjData>("door", "doors");
    // This flag accounts for the 1 in the trace, while the line before it stays 0, so swapping the
    // two would be noticed.
    door->randomable = true;
    // Declared before the log capture on purpose: destructors run in reverse order, so the capture
    // ends while its directory still exists.
    testing_support::TempDir dir;
    testing_support::LogCapture log(dir / "trace.log");
    // The keys are given as b, a and dumped as a, b, so the set lists them in sorted order and not
    // as added.
    EXPECT_FALSE(door->contain_keys(manager, keys({"b", "a"})));
    EXPECT_EQ(log.text(), "[] DynamicObjData::contain_keys\n"
                          "[] door\n"
                          "[] doors\n"
                          "[] 0\n"
                          "[] 1\n"
                          "[Logic.KeysHolder] Dumping keys...\n"
                          "[Logic.KeysHolder] a\n"
                          "[Logic.KeysHolder] b\n");
}

// All three searches come back empty, so the log is what tells them apart. With either filter on,
// the door is dropped before contain_keys runs and nothing is logged. With both off, contain_keys
// is reached, rejects the door and leaves its trace.
TEST_F(Descriptions, FiltersComeBeforeTheDescriptionsOwnTest)
{
    auto door = add<DynamicObjData>("door");
    door->item = true;
    testing_support::TempDir dir;
    testing_support::LogCapture log(dir / "trace.log");
    EXPECT_TRUE(manager.find_by_keys(keys({}), false, true).empty());
    EXPECT_TRUE(manager.find_by_keys(keys({}), true, false).empty());
    EXPECT_EQ(log.text(), "");
    EXPECT_TRUE(manager.find_by_keys(keys({}), false, false).empty());
    EXPECT_NE(log.text(), "");
}

TEST_F(Descriptions, LookupsAnswerEmptyForUnknownNames)
{
    auto cup = add<StaticObjData>("cup");
    presentation("cup.png", keys({}));
    // Added out of alphabetical order, so the sorted answer of shadow_names below cannot be mere
    // insertion order.
    data->shadows["round.png"] = std::make_shared<ShadowData>();
    data->shadows["long.png"] = std::make_shared<ShadowData>();

    EXPECT_TRUE(manager.obj_exist("cup"));
    // Names are compared case by case, so "Cup" is not "cup".
    EXPECT_FALSE(manager.obj_exist("Cup"));
    EXPECT_EQ(manager.obj_data("cup"), cup);
    // An unknown name gives a null pointer instead of throwing, so callers have to test the result
    // before using it.
    EXPECT_EQ(manager.obj_data("plate"), nullptr);
    EXPECT_TRUE(manager.presentation_exist("cup.png"));
    EXPECT_NE(manager.presentation_data("cup.png"), nullptr);
    EXPECT_EQ(manager.presentation_data("plate.png"), nullptr);
    EXPECT_TRUE(manager.shadow_exist("long.png"));
    EXPECT_EQ(manager.shadow_data("square.png"), nullptr);
    EXPECT_EQ(manager.shadow_names(), (Names{"long.png", "round.png"}));
}

TEST_F(Descriptions, GroupsHoldEachNameOnce)
{
    // Two objects land in the default group "Others", which must still be listed once.
    add<StaticObjData>("a");
    add<StaticObjData>("b");
    add<StaticObjData>("c", "flowers");
    EXPECT_EQ(manager.groups(), (std::set<std::string>{"Others", "flowers"}));
    EXPECT_EQ(names(manager.find_by_group("Others")), (Names{"a", "b"}));
}

TEST_F(Descriptions, TheImageCheckIsAskedWhenInstalled)
{
    // Without an installed check the answer is false, so an image counts as absent until someone
    // supplies a way to look for it.
    EXPECT_FALSE(manager.image_exists("cup.png", ImageType::contour));
    std::vector<std::pair<std::string, ImageType>> asked;
    // The check is installed on the shared data, after the manager was built, and takes effect on
    // the next call. It records its arguments in a local vector by reference, which is fine as
    // long as it is called within this test.
    data->image_check = [&](const std::string& name, ImageType type) {
        asked.emplace_back(name, type);
        return type != ImageType::part;
    };
    EXPECT_TRUE(manager.image_exists("cup.png", PresentationData::Representation::icon));
    EXPECT_FALSE(manager.image_exists("cup.png", ImageType::part));
    // The call made before the check was installed is not among these two.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].second, ImageType::icon);
    // Pins the numeric value, so reordering the enumerators shows up here.
    EXPECT_EQ(static_cast<int>(ImageType::part), 2);
}

// States are looked up as state0, state1 and so on until one has no presentation. Here state2 has
// just an animation, so reading ends with two states and state3 is never taken, although it is
// complete.
TEST(AnimationStates, ReadUntilTheFirstMissingState)
{
    testing_support::TempDir dir;
    const std::string path = dir / "animated.xml";
    testing_support::write_bytes(
        path,
        "<root><obj><AnimatedObj>"
        "<state0 animation_time=\"2.5\" obj_new_name=\"feather\" obj_new_position_delta=\"10;5\""
        " obj_new_limitation=\"disable_parent\">"
        "<presentation file_name=\"a.png\"/><animation file_name=\"a_anim.png\"/></state0>"
        "<state1 obj_new_limitation=\"none\" obj_new_position_delta=\"-3\">"
        "<presentation file_name=\"b.png\"/></state1>"
        "<state2><animation file_name=\"lost.png\"/></state2>"
        "<state3><presentation file_name=\"d.png\"/></state3>"
        "</AnimatedObj></obj></root>");
    nelvo::brisko::XmlPathMap map;
    ASSERT_TRUE(map.load(path));

    AnimationStates states;
    // Before a read the index is -1, meaning no state; a successful read moves it to 0.
    EXPECT_EQ(states.current, -1);
    // The path begins below the document's root element, which is not named in it.
    ASSERT_TRUE(states.read_states(map, "obj/AnimatedObj"));
    ASSERT_EQ(states.states.size(), 2u);
    EXPECT_EQ(states.current, 0);
    const auto& first = states.states[0];
    EXPECT_EQ(first.presentation, "a.png");
    EXPECT_EQ(first.animation, "a_anim.png");
    EXPECT_EQ(first.animation_time, 2.5f);
    EXPECT_EQ(first.obj_new_name, "feather");
    EXPECT_EQ(first.obj_new_position_delta, nelvo::math::Vector2f(10, 5));
    EXPECT_EQ(first.obj_new_limitation, nelvo::brannoc::logic::limitation_disable_parent);
    const auto& second = states.states[1];
    EXPECT_EQ(second.presentation, "b.png");
    EXPECT_EQ(second.animation, "");
    EXPECT_EQ(second.animation_time, 0.0f);
    EXPECT_EQ(second.obj_new_name, "");
    // A delta with one number fills x and leaves y at 0, so "-3" becomes (-3, 0). The other
    // attributes left out of state1 come back empty or zero.
    EXPECT_EQ(second.obj_new_position_delta, nelvo::math::Vector2f(-3, 0));
    EXPECT_EQ(second.obj_new_limitation, nelvo::brannoc::logic::limitation_none);

    // A second read starts over.
    EXPECT_FALSE(states.read_states(map, "obj/Nothing"));
    EXPECT_TRUE(states.states.empty());
}

TEST(AnimationStates, LimitationWordsAreExact)
{
    using nelvo::brannoc::logic::limitation_from_str;
    EXPECT_EQ(limitation_from_str("none"), 0u);
    EXPECT_EQ(limitation_from_str("disable_parent"), 1u);
    // Different case, an empty word and a trailing space are all rejected, so the text is neither
    // trimmed nor folded before it is compared.
    for (const char* word : {"Disable_parent", "NONE", "", "disable_parent "}) {
        try {
            limitation_from_str(word);
            // Reached when nothing was thrown. The try block is written out because EXPECT_THROW
            // would not give access to the message, which must repeat the offending word.
            ADD_FAILURE() << word;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), std::string("Wrong limitation: ") + word);
        }
    }
}

} // namespace objs_data_manager_test
