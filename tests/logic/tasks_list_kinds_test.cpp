// The tasks lists of pairs, differences and images: what they accept and
// take, their hints, and their records.
#include "logic/tasks_list_kinds.h"

#include "logic/record_bytes.h"
#include "logic/obj_data.h"
#include "logic/scene.h"
#include "nelvo/crt_random.h"
#include "nelvo/io/membuf.h"
#include "nelvo/io/shared.h"
#include "nelvo/io/stream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tasks_list_kinds_test {

using logic_tests::Bytes;
using logic_tests::Scene;
using nelvo::brannoc::logic::AnimationKey;
using nelvo::brannoc::logic::DynamicObj;
using nelvo::brannoc::logic::DynamicObjData;
using nelvo::brannoc::logic::ImageTask;
using nelvo::brannoc::logic::MaterialObj;
using nelvo::brannoc::logic::NecessaryAction;
using nelvo::brannoc::logic::Point;
using nelvo::brannoc::logic::TasksList;
using nelvo::brannoc::logic::TasksListDifferences;
using nelvo::brannoc::logic::TasksListImages;
using nelvo::brannoc::logic::TasksListPairs;
using Indexes = TasksList::Indexes;
using Names = std::vector<std::string>;

namespace {

// Calls write directly, so the bytes are the list's own record without what the stream adds for a
// shared object. That makes them comparable with hand-built Bytes.
std::string written(const TasksList& list)
{
    nelvo::io::MemBuf buffer;
    nelvo::io::OStream out(&buffer);
    list.write(out);
    return buffer.str();
}

// Reads the bytes into list; answers the stream's state.
std::uint32_t read_into(TasksList& list, const std::string& bytes)
{
    nelvo::io::MemBuf buffer;
    buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    nelvo::io::IStream in(&buffer);
    // With no exceptions enabled, a failed read returns normally. The tests can then check both
    // the state bits and what the list kept.
    in.set_exceptions(0);
    list.read(in);
    return in.state();
}

// Writes the list as a shared object and reads it back through its factory.
template <class List>
std::shared_ptr<List> round_trip(const std::shared_ptr<TasksList>& list)
{
    nelvo::io::MemBuf buffer;
    {
        nelvo::io::OStream out(&buffer, nullptr);
        // The list is written through a pointer to the base type, so its concrete kind has to
        // travel in the record for the reader to build the right class.
        out << list;
        EXPECT_EQ(out.state(), 0u);
    }
    std::shared_ptr<TasksList> back;
    nelvo::io::IStream in(&buffer, nullptr);
    in >> back;
    EXPECT_EQ(in.state(), 0u);
    // A wrong kind turns into null here. The callers check for null with ASSERT before they use
    // the result.
    auto kind = std::dynamic_pointer_cast<List>(back);
    EXPECT_NE(kind, nullptr);
    return kind;
}

// The base record of a list with output_group 2, task 0 shown, nothing
// done, no refill pending, the action "tasks/open" on box1, and text "t".
Bytes base_record()
{
    // After the leading 0 come the output group 2, the shown tasks as count 1 and index 0, the
    // done tasks as count 0, two flag bytes and three texts. Both index lists are a count followed
    // by that many values.
    return Bytes().u8(0).u32(2).u32(1).u32(0).u32(0).u8(0).u8(0).text("tasks/open").text("box1").text("t");
}

// Gives the list the state base_record describes.
void set_base(TasksList& list)
{
    // Does not choose the shown task. The caller must still call shown_tasks(), which draws it and
    // clears the pending refill; without that call the record would differ from base_record.
    list.set_output_group(2);
    list.set_necessary_action({"tasks/open", "box1"});
    list.set_text("t");
}

void expect_base(const TasksList& list)
{
    // Asks shown() and not shown_tasks(), because the latter may draw tasks and would hide what
    // was really read.
    EXPECT_EQ(list.output_group(), 2u);
    EXPECT_EQ(list.shown(), (Indexes{0}));
    EXPECT_TRUE(list.done().empty());
    EXPECT_FALSE(list.dirty());
    EXPECT_EQ(list.necessary_action(), (NecessaryAction{"tasks/open", "box1"}));
    EXPECT_EQ(list.text(), "t");
}

// A null entry appears as a name of its own, so a wrong hint fails the comparison instead of
// crashing the test.
Names names(const std::vector<std::shared_ptr<MaterialObj>>& objects)
{
    Names result;
    for (const auto& obj : objects)
        result.push_back(obj ? obj->name() : "<null>");
    return result;
}

// A description of the dynamic kind for name, so that objects of that name
// never make a pair.
void describe_dynamic(Scene& scene, const std::string& name)
{
    // Replaces or adds the entry under this name in the game's descriptions. The object itself
    // stays whatever kind the test added, as the pairing looks at the description.
    auto data = std::make_shared<DynamicObjData>();
    data->name = name;
    scene.game.objs_data()->objects[name] = data;
}

} // namespace

// In this mode the pairs together form a single task, and the titles play no part: one cup is
// taken for all three pairs. take answers -1 while the number falls 3, 2, 1 and answers task index
// 0 when it reaches 0.
TEST(TasksListPairs, TaskModeNumCountsPairsDown)
{
    Scene scene;
    auto cup = scene.add("cup_a", "cup_a.png", {100, 100});
    TasksListPairs list(TasksListPairs::task_mode_num);
    for (const char* title : {"titles/cup", "titles/rose", "titles/key"})
        list.add_pair(title);
    list.set_output_group(1);
    EXPECT_EQ(list.count(), 1u);
    EXPECT_EQ(list.remaining(), 3u);

    EXPECT_TRUE(list.accepts(*cup));
    EXPECT_EQ(list.take(*cup), -1);
    EXPECT_EQ(list.take(*cup), -1);
    EXPECT_EQ(list.take(*cup), 0);
    EXPECT_FALSE(list.accepts(*cup));
    // A pair more than the level has changes nothing.
    EXPECT_EQ(list.take(*cup), -1);
    // The number is unsigned, so one more subtraction would wrap to a huge value. The surplus take
    // must leave it at 0.
    EXPECT_EQ(list.remaining(), 0u);
}

TEST(TasksListPairs, TaskModeTitlesFindsShownTitles)
{
    Scene scene;
    auto cup = scene.add("cup_a", "cup_a.png", {100, 100});
    // Shares the title titles/cup with cup_a, which lets the test offer the same task a second
    // time under another object.
    auto cup_b = scene.add("cup_b", "cup_b.png", {200, 100});
    auto rose = scene.add("rose", "rose.png", {300, 100});
    auto stray = scene.add("stray", "no_such.png", {400, 100});
    TasksListPairs list;
    list.add_pair("titles/key");
    list.add_pair("titles/cup");
    list.add_pair("titles/rose");
    list.set_output_group(2);
    // Seed 1: 41 % 3 = 2, then from 0 1 take 18467 % 2 = 1.
    nelvo::srand(1);
    // The answer is in ascending order although task 2 was drawn before task 1. Task 0, the key,
    // stays hidden.
    EXPECT_EQ(list.shown_tasks(), (Indexes{1, 2}));
    EXPECT_EQ(list.count(), 3u);

    EXPECT_FALSE(list.accepts(*stray));  // no presentation data
    EXPECT_EQ(list.take(*stray), -1);
    EXPECT_EQ(list.remaining(), 3u);
    EXPECT_TRUE(list.accepts(*cup));
    // The 1 is not the task's index, even though the cup is task 1. Finishing task 0 in the
    // differences test also answers 1. take, by contrast, answers the index.
    EXPECT_EQ(list.accept(*cup), 1);
    EXPECT_EQ(list.remaining(), 2u);
    EXPECT_FALSE(list.accepts(*cup_b));  // done, and so no longer shown
    // take gives the index 2 of the rose title and counts it as found, so remaining falls from 2
    // to 1.
    EXPECT_EQ(list.take(*rose), 2);
    EXPECT_EQ(list.remaining(), 1u);
}

TEST(TasksListPairs, HintsPointAtObjectsSharingATitle)
{
    Scene scene;
    // Without this description, door would share its picture's title with cup_a and become the
    // cup's partner ahead of cup_b, as it comes earlier in the list.
    describe_dynamic(scene, "door");
    scene.add("cup_a", "cup_a.png", {100, 100});
    scene.add("door", "cup_a.png", {150, 100});  // a dynamic description never pairs
    scene.add("rose", "rose.png", {200, 100});
    scene.add("stray", "no_such.png", {250, 100});
    scene.add("cup_b", "cup_b.png", {300, 100});
    scene.add("rose2", "rose.png", {400, 100});
    scene.add("key1", "key_small.png", {500, 100});
    scene.add("key2", "key_small.png", {600, 100});

    // Num: (cup_a, cup_b), (rose, rose2), (key1, key2).
    TasksListPairs num(TasksListPairs::task_mode_num);
    // One title is enough: in num mode the candidates come from every pair among the objects,
    // including roses and keys that this list does not name.
    num.add_pair("titles/cup");
    nelvo::srand(1);  // 41 % 3 = 2
    EXPECT_EQ(names(num.hint_objects(scene.game.objects())), (Names{"key1", "key2"}));
    nelvo::srand(3);  // 48 % 3 = 0
    EXPECT_EQ(names(num.hint_objects(scene.game.objects())), (Names{"cup_a", "cup_b"}));

    // Titles: only shown titles, in task order: rose (rose, rose2) and key
    // (key1, key2); the cups are not shown.
    TasksListPairs titles;
    titles.add_pair("titles/cup");
    titles.add_pair("titles/rose");
    titles.add_pair("titles/key");
    titles.set_output_group(2);
    nelvo::srand(1);  // 41 % 3 = 2, then from 0 1 take 18467 % 2 = 1
    ASSERT_EQ(titles.shown_tasks(), (Indexes{1, 2}));
    // Choosing the shown tasks used up two random numbers, so the generator is seeded again to
    // make the hint start from 41.
    nelvo::srand(1);  // 41 % 2 = 1
    EXPECT_EQ(names(titles.hint_objects(scene.game.objects())), (Names{"key1", "key2"}));
    nelvo::srand(3);  // 48 % 2 = 0
    EXPECT_EQ(names(titles.hint_objects(scene.game.objects())), (Names{"rose", "rose2"}));

    // Once the keys are found, only the roses are left to point at.
    EXPECT_EQ(titles.accept(*std::dynamic_pointer_cast<MaterialObj>(scene.game.objects().back())), 1);
    // One candidate is left, and 48 % 1 = 0 picks it. Any other seed would give the same answer.
    nelvo::srand(3);
    EXPECT_EQ(names(titles.hint_objects(scene.game.objects())), (Names{"rose", "rose2"}));
    // With no tasks there are no shown titles, so the hint is empty although the scene still holds
    // three pairs.
    TasksListPairs empty;
    EXPECT_TRUE(empty.hint_objects(scene.game.objects()).empty());
}

TEST(TasksListDifferences, CountsDownToZeroAndStaysThere)
{
    Scene scene;
    auto spot = scene.add("cup_a", "cup_a.png", {100, 100});
    TasksListDifferences one(1);
    EXPECT_EQ(one.count(), 1u);
    // accepts says no, yet the take that follows counts the difference, so take does not depend on
    // accepts.
    EXPECT_FALSE(one.accepts(*spot));
    EXPECT_EQ(one.take(*spot), 0);
    EXPECT_EQ(one.remaining(), 0u);
    // Already at 0, take reports no finished task and leaves the unsigned count alone instead of
    // wrapping it.
    EXPECT_EQ(one.take(*spot), -1);
    EXPECT_EQ(one.remaining(), 0u);

    // Through the game's accept: the task is done once, and an extra
    // difference leaves it done without wrapping the count.
    TasksListDifferences two(2);
    two.set_output_group(1);
    // The task has to be shown before accept can finish it, and this call is what shows it.
    ASSERT_EQ(two.shown_tasks(), (Indexes{0}));
    // The first difference lowers the count from 2 to 1 and finishes nothing, hence -1. The second
    // brings it to 0 and completes the task.
    EXPECT_EQ(two.accept(*spot), -1);
    EXPECT_EQ(two.accept(*spot), 1);
    EXPECT_EQ(two.done(), (Indexes{0}));
    EXPECT_EQ(two.accept(*spot), -1);
    EXPECT_EQ(two.remaining(), 0u);
    // remaining() counts differences, while remaining_count() counts tasks. Both are 0 once the
    // only task is done.
    EXPECT_EQ(two.remaining_count(), 0u);
}

// An object is a candidate when the other window has no object of the same name on the same plane
// at exactly the same position. If a differently named one stands there, the hint gives both, and
// each order of the two is a candidate of its own.
TEST(TasksListDifferences, HintsCompareTheSameSpotInTheOtherWindow)
{
    struct Item {
        const char* name;
        std::uint32_t window;
        std::int32_t plane;
        Point position;
        bool dynamic = false;
    };
    struct Row {
        const char* what;
        std::vector<Item> items;
        Names hint;  // with the generator seeded 1: 41
    };
    const Point spot(100, 100);
    // Where one candidate is left, 41 % 1 = 0 picks it. In the dynamic row, a box that counted
    // would give two candidates, and 41 % 2 = 1 would answer box and cup_a instead of cup_a alone.
    const Row rows[] = {
        {"nothing", {}, {}},
        {"the same name in both windows", {{"cup_a", 0, 0, spot}, {"cup_a", 1, 0, spot}}, {}},
        // (cup_a, cup_b) and (cup_b, cup_a): 41 % 2 = 1.
        {"different names", {{"cup_a", 0, 0, spot}, {"cup_b", 1, 0, spot}}, {"cup_b", "cup_a"}},
        {"alone", {{"rose", 0, 0, spot}}, {"rose"}},
        // Each alone: 41 % 2 = 1.
        {"another plane", {{"cup_a", 0, 0, spot}, {"cup_b", 1, 1, spot}}, {"cup_b"}},
        {"the same window", {{"cup_a", 0, 0, spot}, {"cup_b", 0, 0, spot}}, {"cup_b"}},
        {"a spot apart", {{"cup_a", 0, 0, spot}, {"cup_b", 1, 0, Point(100, 101)}}, {"cup_b"}},
        {"a dynamic twin does not count", {{"cup_a", 0, 0, spot}, {"box", 1, 0, spot, true}}, {"cup_a"}},
        // The twins give nothing; only the rose is left.
        {"twins and a lone object",
         {{"cup_a", 0, 0, spot}, {"rose", 0, 0, Point(50, 50)}, {"cup_a", 1, 0, spot}},
         {"rose"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Scene scene;
        for (const Item& item : row.items) {
            // The scene itself has only window 0. Window 1 exists here just as an index in the
            // placement, which is enough because the hint is given the object list and no frame is
            // run.
            const AnimationKey key(item.window, item.plane, item.position, 0, true);
            if (item.dynamic) {
                // Here the object really is a DynamicObj, unlike door in the pairs test, which is
                // dynamic only by its description.
                auto obj = std::make_shared<DynamicObj>();
                obj->set_name(item.name);
                obj->add_state({"box_closed.png", key, false});
                scene.game.add_object(obj);
            } else {
                scene.game.add_object(std::make_shared<testing_support::FixedObj>(
                    item.name, std::string(item.name) + ".png", key));
            }
        }
        TasksListDifferences list(3);
        // Seeded anew for each row, so that no row depends on how many numbers the rows before it
        // used.
        nelvo::srand(1);
        EXPECT_EQ(names(list.hint_objects(scene.game.objects())), row.hint);
    }
}

TEST(TasksListImages, ComparesPresentationNamesExactly)
{
    Scene scene;
    auto cup = scene.add("cup_a", "cup_a.png", {100, 100});
    // Differs from cup_a.png in upper and lower case only, so a comparison that ignored case would
    // wrongly accept it.
    auto upper = scene.add("cup_upper", "Cup_A.png", {200, 100});
    auto rose = scene.add("rose", "rose.png", {300, 100});
    auto plate = scene.add("plate", "plate.png", {400, 100});
    TasksListImages list;
    list.add_image({"rose.png", 1, false, true});
    list.add_image({"cup_a.png", 2, true, false});
    list.add_image({"plate.png", 3, false, false});
    // Two of the three images are shown. The rose is left out, so it must be refused although its
    // picture is in the list.
    list.set_output_group(2);
    // Seed 1: 41 % 3 = 2, then from 0 1 take 18467 % 2 = 1.
    nelvo::srand(1);
    EXPECT_EQ(list.shown_tasks(), (Indexes{1, 2}));

    EXPECT_FALSE(list.accepts(*upper));
    EXPECT_EQ(list.take(*upper), -1);
    EXPECT_FALSE(list.accepts(*rose));  // not shown
    EXPECT_EQ(list.take(*rose), -1);
    EXPECT_TRUE(list.accepts(*cup));
    EXPECT_EQ(list.take(*cup), 1);
    // take answers the index but does not mark the task done. Both images therefore remain
    // candidates for the hint below.
    EXPECT_EQ(list.take(*plate), 2);

    // Accepted: cup_a and plate; 41 % 2 = 1.
    nelvo::srand(1);
    EXPECT_EQ(names(list.hint_objects(scene.game.objects())), (Names{"plate"}));
    TasksListImages empty;
    EXPECT_TRUE(empty.hint_objects(scene.game.objects()).empty());
}

TEST(TasksListKinds, RecordLayouts)
{
    TasksListPairs pairs(TasksListPairs::task_mode_num);
    pairs.add_pair("titles/cup");
    pairs.add_pair("titles/key");
    set_base(pairs);
    // The output group asks for 2 tasks, but num mode has only one, so just index 0 is shown.
    EXPECT_EQ(pairs.shown_tasks(), (Indexes{0}));
    // After the base record come the mode (1 for num), the title count 2, the two titles and the 2
    // pairs still to find.
    const Bytes pairs_bytes =
        Bytes().u8(0).append(base_record()).u32(1).u32(2).text("titles/cup").text("titles/key").u32(2);
    EXPECT_EQ(written(pairs), pairs_bytes.data());

    TasksListDifferences differences(5);
    set_base(differences);
    // Called for its effect alone: it shows task 0 and clears the pending refill, as base_record
    // has it.
    differences.shown_tasks();
    EXPECT_EQ(written(differences), Bytes().u8(0).append(base_record()).u32(5).data());

    TasksListImages images;
    images.add_image({"cup_a.png", 7, true, false});
    // The largest 32-bit value shows that the number is written and read in full width.
    images.add_image({"rose.png", 0xFFFFFFFFu, false, true});
    set_base(images);
    // Nothing is shown yet, so this has no lasting effect: the draw below still picks task 1.
    images.hide(1);
    nelvo::srand(1);
    images.shown_tasks();  // 41 % 2 = 1, then 0 is the only one left
    // The output group of 2 brought up both images. Hiding task 1 leaves only task 0, and no
    // refill becomes pending, which matches base_record.
    images.hide(1);
    // Each image is a record with its own leading 0, then the name, the number and the two flags
    // in the order of the ImageTask fields.
    const Bytes images_bytes = Bytes()
        .u8(0).append(base_record())
        .u32(2)
        .u8(0).text("cup_a.png").u32(7).u8(1).u8(0)
        .u8(0).text("rose.png").u32(0xFFFFFFFFu).u8(0).u8(1);
    EXPECT_EQ(written(images), images_bytes.data());

    // Read back field by field.
    TasksListPairs pairs_back;
    EXPECT_EQ(read_into(pairs_back, pairs_bytes.data()), 0u);
    expect_base(pairs_back);
    EXPECT_EQ(pairs_back.task_mode(), TasksListPairs::task_mode_num);
    EXPECT_EQ(pairs_back.titles(), (Names{"titles/cup", "titles/key"}));
    EXPECT_EQ(pairs_back.remaining(), 2u);
    TasksListImages images_back;
    EXPECT_EQ(read_into(images_back, images_bytes.data()), 0u);
    expect_base(images_back);
    EXPECT_EQ(images_back.images(),
              (std::vector<ImageTask>{{"cup_a.png", 7, true, false}, {"rose.png", 0xFFFFFFFFu, false, true}}));
}

TEST(TasksListKinds, EachKindRoundTripsThroughItsFactory)
{
    auto pairs = std::make_shared<TasksListPairs>();
    pairs->add_pair("titles/cup");
    pairs->add_pair("titles/rose");
    pairs->set_output_group(1);
    pairs->set_necessary_action({"tasks/open", "box1"});
    nelvo::srand(1);
    // One of two tasks is shown, and it is task 1. An index other than 0 would expose a reader
    // that merely starts again from the first task.
    pairs->shown_tasks();  // 41 % 2 = 1
    auto pairs_back = round_trip<TasksListPairs>(pairs);
    ASSERT_NE(pairs_back, nullptr);
    EXPECT_EQ(pairs_back->task_mode(), TasksListPairs::task_mode_titles);
    EXPECT_EQ(pairs_back->titles(), pairs->titles());
    EXPECT_EQ(pairs_back->remaining(), 2u);
    EXPECT_EQ(pairs_back->shown(), (Indexes{1}));
    EXPECT_EQ(pairs_back->necessary_action(), pairs->necessary_action());
    EXPECT_EQ(written(*pairs_back), written(*pairs));

    auto differences = std::make_shared<TasksListDifferences>(4);
    // shown_tasks() is not called for this list, so its refill is still pending. The dirty check
    // below makes sure that this survives the round trip.
    differences->set_text("spot the four");
    auto differences_back = round_trip<TasksListDifferences>(differences);
    ASSERT_NE(differences_back, nullptr);
    EXPECT_EQ(differences_back->remaining(), 4u);
    EXPECT_EQ(differences_back->text(), "spot the four");
    EXPECT_TRUE(differences_back->dirty());

    auto images = std::make_shared<TasksListImages>();
    images->add_image({"cup_a.png", 3, true, true});
    auto images_back = round_trip<TasksListImages>(images);
    ASSERT_NE(images_back, nullptr);
    EXPECT_EQ(images_back->images(), images->images());
    EXPECT_EQ(written(*images_back), written(*images));
}

TEST(TasksListKinds, DamagedRecordsReadSafely)
{
    // Shown and done name tasks the lists do not have: dropped.
    const Bytes stray_base = Bytes().u8(0).u32(1).u32(2).u32(0).u32(5).u32(1).u32(3).u8(0).u8(0).text("").text("").text("");
    TasksListDifferences differences;
    // The stray base holds group 1, shown tasks 0 and 5 and done task 3. This kind has only task
    // 0, so 5 and 3 are dropped, and the stream state stays 0 because dropping them is not an
    // error.
    EXPECT_EQ(read_into(differences, Bytes().u8(0).append(stray_base).u32(2).data()), 0u);
    EXPECT_EQ(differences.shown(), (Indexes{0}));
    EXPECT_TRUE(differences.done().empty());
    EXPECT_EQ(differences.remaining(), 2u);

    // An image count far beyond the bytes: the images there are kept, the
    // stream fails, and shown entries past them go.
    const Bytes short_images = Bytes()
        .u8(0).append(stray_base)
        .u32(0x40000000)
        .u8(0).text("cup_a.png").u32(1).u8(0).u8(0)
        .u8(0).text("rose.png");
    // The count announces 1,073,741,824 images, but the bytes hold one whole image and the name of
    // a second. The half-read one must not be kept, which leaves index 0 as the only valid task.
    TasksListImages images;
    // Tests the fail bit alone, since other state bits may be set along with it when the bytes run
    // out.
    EXPECT_NE(read_into(images, short_images.data()) & nelvo::io::Stream::fail, 0u);
    EXPECT_EQ(images.images(), (std::vector<ImageTask>{{"cup_a.png", 1, false, false}}));
    EXPECT_EQ(images.shown(), (Indexes{0}));
    EXPECT_TRUE(images.done().empty());

    // A long-count mark before the real count.
    TasksListPairs pairs;
    // After mode 0, the value 0xFFFFFFFE is a mark and not a count. The real count 1 follows, then
    // one title and 1 pair remaining.
    const Bytes marked = Bytes().u8(0).append(stray_base).u32(0).u32(0xFFFFFFFE).u32(1).text("titles/cup").u32(1);
    EXPECT_EQ(read_into(pairs, marked.data()), 0u);
    EXPECT_EQ(pairs.titles(), (Names{"titles/cup"}));
    EXPECT_EQ(pairs.shown(), (Indexes{0}));

    // A task mode neither titles nor num fails the stream.
    TasksListPairs odd;
    // Apart from mode 7 the record is complete, with no titles and 0 remaining. The failure
    // therefore comes from the mode and not from missing bytes.
    const Bytes bad_mode = Bytes().u8(0).append(stray_base).u32(7).u32(0).u32(0);
    EXPECT_NE(read_into(odd, bad_mode.data()) & nelvo::io::Stream::fail, 0u);
    // The bad value is not stored: the list keeps the mode it was constructed with.
    EXPECT_EQ(odd.task_mode(), TasksListPairs::task_mode_titles);
    EXPECT_EQ(odd.count(), 0u);
}

} // namespace tasks_list_kinds_test
