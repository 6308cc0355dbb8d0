/*
 * Checks how a list of tasks picks the ones it shows, marks them done and survives being written
 * and read back. A small list with a scripted answer tests the common part (drawing, refilling,
 * hiding, counting), and lists of key groups test counting objects down to a finished task. The
 * draws come from one global random generator, so a test that names the drawn tasks seeds it
 * before the draw and works out the remainders by hand. Records go through memory streams, are
 * compared with expected bytes and are read into a fresh list.
 */
#include "logic/tasks_list.h"

#include "logic/record_bytes.h"
#include "logic/scene.h"
#include "nelvo/crt_random.h"
#include "nelvo/io/membuf.h"
#include "nelvo/io/stream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tasks_list_test {


using nelvo::brannoc::logic::KeySet;
using nelvo::brannoc::logic::MaterialObj;
using nelvo::brannoc::logic::NecessaryAction;
using nelvo::brannoc::logic::Obj;
using nelvo::brannoc::logic::TasksList;
using nelvo::brannoc::logic::TasksListGroups;
using logic_tests::Bytes;
using logic_tests::Scene;
using Indexes = TasksList::Indexes;

namespace {

// A kind of n tasks whose take answers the task the test names next.
class NumberedList : public TasksList {
public:
    explicit NumberedList(std::uint32_t n) : m_n(n) {}
    // shown_tasks may refill the list, so merely asking accepts can move the random sequence on.
    bool accepts(const MaterialObj&) override { return shown_tasks().count(next) != 0; }
    std::vector<std::shared_ptr<MaterialObj>> hint_objects(const std::list<std::shared_ptr<Obj>>&) override
    {
        return {};
    }
    // The total, done tasks included: with 5 tasks and one done, remaining_count gives 4 while
    // this stays 5.
    std::uint32_t count() const override { return m_n; }
    std::int32_t take(const MaterialObj&) override { return next; }

    // The index accept adds to the done set. -1 stands for an object that finishes nothing, and
    // accept hands it back unchanged.
    std::int32_t next = -1;

private:
    std::uint32_t m_n;
};

KeySet keys(std::initializer_list<const char*> words)
{
    KeySet set;
    for (const char* word : words)
        set.add(word);
    return set;
}

TasksListGroups::Group group(const char* title, KeySet set, std::uint32_t remaining)
{
    return {title, std::move(set), remaining};
}

std::string written(const TasksList& list)
{
    // Declared before the stream that points at it, so it is destroyed after the stream.
    nelvo::io::MemBuf buffer;
    nelvo::io::OStream out(&buffer);
    list.write(out);
    return buffer.str();
}

// Puts the bytes in a memory buffer and reads the list from them. With exceptions left at 0 a
// record cut short does not throw, and the caller looks at what the list holds afterwards.
template <class List>
void read_into(List& list, const std::string& bytes, std::uint32_t exceptions = 0)
{
    nelvo::io::MemBuf buffer;
    buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    nelvo::io::IStream in(&buffer);
    in.set_exceptions(exceptions);
    list.read(in);
}

} // namespace

TEST(TasksList, RefillsAtRandomAndNeverShowsADoneTask)
{
    const auto pick = testing_support::FixedObj("any", "any.png", {});
    NumberedList list(5);
    list.set_output_group(3);
    // Seed 1 draws 41, 18467, 6334, 26500: from 0 1 2 3 4 take 41 % 5 = 1
    // (4 fills the hole), from 0 4 2 3 take 18467 % 4 = 3, from 0 4 2 take
    // 6334 % 3 = 1, which is 4.
    nelvo::srand(1);
    EXPECT_EQ(list.shown_tasks(), (Indexes{1, 3, 4}));
    EXPECT_EQ(list.shown_tasks(), (Indexes{1, 3, 4}));  // no refill without invalidate

    // accept takes this index from take, adds it to the done set and removes it from the shown
    // set. Its result is the number of shown tasks removed, not the index.
    list.next = 3;
    EXPECT_EQ(list.accept(pick), 1);
    EXPECT_TRUE(list.contains(3));
    EXPECT_EQ(list.remaining_count(), 4u);
    // The hole left by 3 stays open until invalidate. None of these calls may draw, because the
    // refill below counts on 26500 being the next number.
    EXPECT_EQ(list.shown_tasks(), (Indexes{1, 4}));

    // From 0 2 take 26500 % 2 = 0.
    list.invalidate();
    EXPECT_EQ(list.shown_tasks(), (Indexes{0, 1, 4}));

    // Fewer left than the group: all of them, and a task taken again while
    // not shown removes nothing.
    list.next = 0;
    EXPECT_EQ(list.accept(pick), 1);
    list.next = 1;
    EXPECT_EQ(list.accept(pick), 1);
    // Task 2 is not shown, so accept gives 0, yet it is still recorded as done. Otherwise the
    // refill below, with room for three, would show 2 beside 4.
    list.next = 2;
    EXPECT_EQ(list.accept(pick), 0);
    list.invalidate();
    EXPECT_EQ(list.shown_tasks(), (Indexes{4}));
    // hide takes a task off the shown set without marking it done, and returns how many it
    // removed. Task 4 is therefore still the one remaining at the end.
    EXPECT_EQ(list.hide(4), 1u);
    EXPECT_EQ(list.hide(4), 0u);
    list.next = -1;
    EXPECT_EQ(list.accept(pick), -1);
    EXPECT_EQ(list.remaining_count(), 1u);
}

TEST(TasksList, OutputGroupZeroShowsNothing)
{
    Scene scene;
    auto cup = scene.add("cup_a", "cup_a.png", {100, 100});
    TasksListGroups list;
    list.add_group("kitchen", group("titles/kitchen", keys({"kitchen"}), 1));
    // A group with one object to go exists, but set_output_group has not been called, so there is
    // no place to fill. With nothing shown the cup is refused, although its key matches.
    EXPECT_TRUE(list.shown_tasks().empty());
    EXPECT_FALSE(list.accepts(*cup));
    EXPECT_EQ(list.take(*cup), -1);
}

TEST(TasksListGroups, GroupsCountDownInNameOrder)
{
    Scene scene;
    auto cup = scene.add("cup_a", "cup_a.png", {100, 100});    // kitchen
    auto plate = scene.add("plate", "plate.png", {200, 100});  // kitchen
    auto match = scene.add("match", "match.png", {300, 100});  // fire
    auto rose = scene.add("rose", "rose.png", {400, 100});     // no keys
    auto lamp = scene.add("lamp", "lamp.png", {500, 100});     // metal
    TasksListGroups list;
    // Task indexes follow the group names and not the order of adding: a_kitchen is 0, b_fire 1,
    // c_metal 2 and d_none 3.
    list.add_group("b_fire", group("titles/fire", keys({"fire"}), 1));
    list.add_group("a_kitchen", group("titles/kitchen", keys({"kitchen"}), 2));
    list.add_group("c_metal", group("titles/metal", keys({"metal"}), 1));
    list.add_group("d_none", group("titles/none", keys({"none"}), 1));
    list.set_output_group(2);
    // Seed 1: 41 % 4 = 1, then from 0 3 2 take 18467 % 3 = 2, which is 2.
    nelvo::srand(1);
    EXPECT_EQ(list.shown_tasks(), (Indexes{1, 2}));
    EXPECT_EQ(list.group_title(0), "titles/kitchen");
    EXPECT_EQ(list.group_title(2), "titles/metal");
    // Four groups give indexes 0 to 3, so 4 is the first one out of range.
    EXPECT_THROW(list.group_title(4), std::out_of_range);

    EXPECT_FALSE(list.accepts(*cup));   // kitchen is not shown
    EXPECT_FALSE(list.accepts(*rose));
    EXPECT_TRUE(list.accepts(*lamp));
    // Metal and fire have one object to go each, so a single accept finishes either task.
    EXPECT_EQ(list.accept(*lamp), 1);
    EXPECT_EQ(list.accept(*match), 1);
    EXPECT_EQ(list.remaining_count(), 2u);
    EXPECT_EQ(list.done(), (Indexes{1, 2}));

    // From 0 3 take 26500 % 2 = 0: the kitchen counts down 2, then gives 0.
    list.invalidate();
    EXPECT_EQ(list.shown_tasks(), (Indexes{0, 3}));
    // -1 means that no task was finished, not that nothing changed: the kitchen's count has gone
    // from 2 to 1. The plate then brings it to 0 and completes task 0.
    EXPECT_EQ(list.accept(*cup), -1);
    EXPECT_EQ(list.groups().at("a_kitchen").remaining, 1u);
    EXPECT_EQ(list.accept(*plate), 1);
    EXPECT_TRUE(list.contains(0));
    EXPECT_FALSE(list.accepts(*cup));
    EXPECT_EQ(list.remaining_count(), 1u);
}

TEST(TasksListGroups, HintsAtOneAcceptedObject)
{
    Scene scene;
    auto cup = scene.add("cup_a", "cup_a.png", {100, 100});
    scene.add("rose", "rose.png", {200, 100});
    auto plate = scene.add("plate", "plate.png", {300, 100});
    TasksListGroups list;
    list.add_group("kitchen", group("titles/kitchen", keys({"kitchen"}), 2));
    list.set_output_group(1);
    // Fills the shown set before the seed is set, so that drawing the task does not use up 41, the
    // number meant for the hint.
    list.shown_tasks();
    // Two accepted objects: 41 % 2 = 1, the plate.
    nelvo::srand(1);
    auto hint = list.hint_objects(scene.game.objects());
    ASSERT_EQ(hint.size(), 1u);
    EXPECT_EQ(hint[0], plate);

    TasksListGroups nothing;
    EXPECT_TRUE(nothing.hint_objects(scene.game.objects()).empty());
    (void)cup;
}

TEST(TasksListGroups, RecordLayoutAndRoundTrip)
{
    TasksListGroups list;
    list.add_group("b", group("titles/b", keys({"fire"}), 1));
    list.add_group("a", group("titles/a", keys({"kitchen", "metal"}), 2));
    list.add_group("c", group("titles/c", KeySet(), 3));
    list.set_output_group(2);
    list.set_necessary_action({"tasks/open", "box1"});
    list.set_text("note");
    nelvo::srand(1);
    list.shown_tasks();  // 41 % 3 = 2, then from 0 1 take 18467 % 2 = 1
    // The groups lie in name order, so a comes first though b was added before it. A group ends
    // with its key count, its keys and its remaining objects; c has no keys, so 0 is followed
    // directly by 3.
    const Bytes expected = Bytes()
        .u8(0)                                            // the kind
        .u8(0).u32(2)                                     // the base: output_group
        .u32(2).u32(1).u32(2)                             // shown
        .u32(0)                                           // done
        .u8(0)                                            // dirty
        .u8(0).text("tasks/open").text("box1")            // the action
        .text("note")
        .u32(3)
        .text("a").u8(0).text("titles/a").u8(0).u32(2).text("kitchen").text("metal").u32(2)
        .text("b").u8(0).text("titles/b").u8(0).u32(1).text("fire").u32(1)
        .text("c").u8(0).text("titles/c").u8(0).u32(0).u32(3);
    EXPECT_EQ(written(list), expected.data());

    TasksListGroups back;
    read_into(back, expected.data(), nelvo::io::Stream::default_exceptions);
    EXPECT_EQ(back.output_group(), 2u);
    EXPECT_EQ(back.shown(), (Indexes{1, 2}));
    EXPECT_TRUE(back.done().empty());
    EXPECT_FALSE(back.dirty());
    EXPECT_EQ(back.necessary_action(), (NecessaryAction{"tasks/open", "box1"}));
    EXPECT_EQ(back.text(), "note");
    ASSERT_EQ(back.count(), 3u);
    EXPECT_EQ(back.groups().at("a").keys, keys({"kitchen", "metal"}));
    EXPECT_EQ(back.groups().at("c").remaining, 3u);
    // Writing the copy again must give the same bytes, which also covers fields not checked above,
    // such as the group titles.
    EXPECT_EQ(written(back), expected.data());
}

TEST(TasksListGroups, ADamagedSaveReadsSafely)
{
    // Two groups, but done names 7 and 1, and shown names 1 (done) and 9;
    // the set counts use the long-count mark.
    const Bytes bytes = Bytes()
        .u8(0)
        .u8(0).u32(3)
        .u32(0xFFFFFFFE).u32(2).u32(1).u32(9)
        .u32(2).u32(1).u32(7)
        .u8(1)
        .u8(0).text("").text("")
        .text("")
        .u32(2)
        .text("a").u8(0).text("").u8(0).u32(0).u32(1)
        .text("b").u8(0).text("").u8(0).u32(0).u32(1);
    // The group count comes after both sets in the record, so indexes can be checked against it
    // only once the groups are read. With two groups, 7 and 9 drop out, and 1 leaves the shown set
    // because it is done.
    TasksListGroups list;
    read_into(list, bytes.data(), nelvo::io::Stream::default_exceptions);
    EXPECT_EQ(list.done(), (Indexes{1}));
    // shown() gives the set as it stands, while shown_tasks below refills it. Task 0 is the sole
    // candidate there, so no seed is needed.
    EXPECT_TRUE(list.shown().empty());
    EXPECT_EQ(list.remaining_count(), 1u);
    EXPECT_EQ(list.shown_tasks(), (Indexes{0}));

    // Every task done, and more done than tasks: nothing left, nothing to draw.
    NumberedList numbered(0);
    // A draw takes a remainder by the number of candidates, so with no tasks it must not happen at
    // all, however large the group.
    numbered.set_output_group(3);
    EXPECT_EQ(numbered.remaining_count(), 0u);
    EXPECT_TRUE(numbered.shown_tasks().empty());

    // A set count beyond the bytes left fails without taking room for it.
    const Bytes huge = Bytes().u8(0).u8(0).u32(3).u32(0x40000000).u32(1);
    TasksListGroups cut;
    read_into(cut, huge.data());
    EXPECT_TRUE(cut.shown().empty());
    EXPECT_EQ(cut.count(), 0u);
}

} // namespace tasks_list_test
