/*
 * Checks a list whose tasks are titles, met by objects whose presentation data carries the same
 * title. Task indexes are positions in the order of adding, and a repeated title stays a separate
 * task. The tests cover refusing objects whose title is not shown, taking the first match, hinting
 * at an accepted object and the saved record. Where the shown set has room for all titles the
 * result does not depend on the draws, so only the hint test sets a seed.
 */
#include "logic/tasks_list_titles.h"

#include "logic/record_bytes.h"
#include "logic/scene.h"
#include "nelvo/crt_random.h"
#include "nelvo/io/membuf.h"
#include "nelvo/io/stream.h"

#include <gtest/gtest.h>

#include <string>

namespace tasks_list_titles_test {

using nelvo::brannoc::logic::TasksList;
using nelvo::brannoc::logic::TasksListTitles;
using logic_tests::Bytes;
using logic_tests::Scene;
using Indexes = TasksList::Indexes;

namespace {

// Leaves task 1, the key, as the one shown task without marking the cup or the rose done.
// shown_tasks must run before hide, because hide takes from a set that is already filled. Until
// invalidate is called the two holes stay open.
TasksListTitles cup_key_rose_showing_key()
{
    TasksListTitles list;
    list.add_title("titles/cup");
    list.add_title("titles/key");
    list.add_title("titles/rose");
    list.set_output_group(3);
    list.shown_tasks();
    list.hide(0);
    list.hide(2);
    return list;
}

} // namespace

TEST(TasksListTitles, OnlyShownTitlesAreAcceptedAndTaken)
{
    Scene scene;
    auto cup = scene.add("cup_a", "cup_a.png", {100, 100});
    auto key = scene.add("key_small", "key_small.png", {200, 100});
    auto rose = scene.add("rose", "rose.png", {300, 100});
    auto unknown = scene.add("ghost", "ghost.png", {400, 100});  // no presentation data
    TasksListTitles list = cup_key_rose_showing_key();
    ASSERT_EQ(list.shown_tasks(), (Indexes{1}));
    // Hidden titles still count.
    EXPECT_EQ(list.count(), 3u);

    EXPECT_FALSE(list.accepts(*rose));
    EXPECT_FALSE(list.accepts(*cup));
    EXPECT_TRUE(list.accepts(*key));
    EXPECT_EQ(list.take(*key), 1);
    EXPECT_EQ(list.take(*rose), -1);

    // A title no presentation has is never met by an object without data.
    list.add_title("");
    // Four titles and a group of four: after the refill the added title is sure to be shown, so
    // the refusals below do not come from its being hidden.
    list.set_output_group(4);
    list.invalidate();
    EXPECT_FALSE(list.accepts(*unknown));
    EXPECT_EQ(list.take(*unknown), -1);
}

TEST(TasksListTitles, TakeAnswersTheFirstShownTaskOfTheTitle)
{
    Scene scene;
    auto cup = scene.add("cup_b", "cup_b.png", {100, 100});
    TasksListTitles list;
    list.add_title("titles/rose");
    list.add_title("titles/cup");
    list.add_title("titles/cup");
    list.set_output_group(3);
    // Both results are the number of tasks removed from the shown set, not an index; the done set
    // below tells that it was task 1 and then task 2. No shown_tasks call is needed first.
    EXPECT_EQ(list.accept(*cup), 1);
    EXPECT_EQ(list.accept(*cup), 1);  // task 2 now
    EXPECT_EQ(list.done(), (Indexes{1, 2}));
    EXPECT_EQ(list.take(*cup), -1);
}

TEST(TasksListTitles, HintsAtOneAcceptedObject)
{
    Scene scene;
    scene.add("rose", "rose.png", {100, 100});
    auto first = scene.add("cup_a", "cup_a.png", {200, 100});
    auto second = scene.add("cup_b", "cup_b.png", {300, 100});
    TasksListTitles list;
    list.add_title("titles/cup");
    list.set_output_group(1);
    // Filled before the seed is set, so that 41 goes to the hint and not to drawing the task.
    list.shown_tasks();
    nelvo::srand(1);  // two accepted: 41 % 2 = 1, the second cup
    auto hint = list.hint_objects(scene.game.objects());
    ASSERT_EQ(hint.size(), 1u);
    EXPECT_EQ(hint[0], second);
    (void)first;

    TasksListTitles nothing;
    EXPECT_TRUE(nothing.hint_objects(scene.game.objects()).empty());
}

TEST(TasksListTitles, RecordLayoutAndRoundTrip)
{
    TasksListTitles list = cup_key_rose_showing_key();
    list.set_necessary_action({"tasks/open", "box1"});
    // Hiding shows in the record only as a smaller shown set: done is empty and dirty is 0.
    const Bytes expected = Bytes()
        .u8(0)
        .u8(0).u32(3)                           // output_group
        .u32(1).u32(1)                          // shown
        .u32(0)                                 // done
        .u8(0)                                  // dirty
        .u8(0).text("tasks/open").text("box1")  // the action
        .text("")
        .u32(3).text("titles/cup").text("titles/key").text("titles/rose");
    nelvo::io::MemBuf out_buffer;
    nelvo::io::OStream out(&out_buffer);
    list.write(out);
    EXPECT_EQ(out_buffer.str(), expected.data());

    nelvo::io::MemBuf in_buffer;
    in_buffer.sputn(expected.data().data(), static_cast<std::streamsize>(expected.data().size()));
    nelvo::io::IStream in(&in_buffer);
    in.set_exceptions(nelvo::io::Stream::default_exceptions);
    TasksListTitles back;
    back.read(in);
    EXPECT_EQ(back.titles(), list.titles());
    EXPECT_EQ(back.shown(), (Indexes{1}));
    EXPECT_EQ(back.output_group(), 3u);

    // A long-count mark before the titles, and a save that shows a task the
    // list does not have.
    const Bytes marked = Bytes()
        .u8(0)
        .u8(0).u32(1).u32(1).u32(5).u32(0).u8(0).u8(0).text("").text("").text("")
        .u32(0xFFFFFFFE).u32(1).text("titles/cup");
    nelvo::io::MemBuf marked_buffer;
    marked_buffer.sputn(marked.data().data(), static_cast<std::streamsize>(marked.data().size()));
    nelvo::io::IStream marked_in(&marked_buffer);
    TasksListTitles dropped;
    dropped.read(marked_in);
    EXPECT_EQ(dropped.titles(), (std::vector<std::string>{"titles/cup"}));
    // The titles come last in the record, so the saved index 5 can be checked only after them. One
    // title leaves 0 as the sole valid index, and 5 is dropped.
    EXPECT_TRUE(dropped.shown().empty());
}

} // namespace tasks_list_titles_test
