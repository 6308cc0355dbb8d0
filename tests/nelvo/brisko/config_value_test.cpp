/*
 * Checks the typed values that bind a key and a default to a config tree. A value registers with
 * its tree when it is constructed, and reads the tree only when load is called on it or
 * load_values runs over the whole tree. A key that is absent gets the default written into the
 * tree, and a text that does not convert is replaced by it with a warning. The read-only kinds
 * keep a copy of what they loaded, while the writable user kind goes to the tree on each access.
 * The last test looks at values defined in another unit, which register with the two shared trees.
 */
#include "nelvo/brisko/config_value.h"

#include "nelvo/brisko/registered/registered_values.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace config_value_test {

namespace {

using nelvo::brisko::BasicConfigValue;
using nelvo::brisko::Config;
using nelvo::brisko::ConfigValueReadOnly;
using nelvo::brisko::UserConfigValue;
using nelvo::brisko::UserConfigValueReadOnly;

TEST(ConfigValues, ZeroValueUntilLoaded)
{
    // The tree is declared before the values that refer to it, so it is destroyed after them. The
    // other tests keep the same order.
    Config tree;
    ConfigValueReadOnly<int> width(tree, "screen/@lx", 800);
    ConfigValueReadOnly<bool> on(tree, "screen/@on", true);
    ConfigValueReadOnly<float> gamma(tree, "screen/@gamma", 1.5f);
    ConfigValueReadOnly<std::string> title(tree, "screen/@title", "Brannoc");
    ConfigValueReadOnly<unsigned int> depth(tree, "screen/@depth", 32u);
    // Before the first load a value holds the zero of its type and not its default. Code that
    // reads it too early sees 0, false or an empty text.
    EXPECT_EQ(width.value(), 0);
    EXPECT_FALSE(on.value());
    EXPECT_EQ(gamma.value(), 0.0f);
    EXPECT_EQ(title.value(), "");
    EXPECT_EQ(depth.value(), 0u);
    // Construction alone registers a value, but it writes nothing: five values are known to the
    // tree, which still has no sections.
    EXPECT_EQ(tree.values().size(), 5u);
    EXPECT_TRUE(tree.sections().empty());
}

// One row: what the file holds for the key (null: nothing), then what the
// value keeps, what load answers and what the tree holds afterwards.
template <class T>
struct Row {
    const char* file_text;
    T default_value;
    T expected;
    // True only when the key was absent and the default was put into the tree.
    bool answer;
    const char* tree_text;
};

// Runs one row through a fresh tree: the file's text is set first if there is one, then the value
// is built and loaded, and the tree is read back as text.
template <class T>
void check_read_only(const Row<T>& row)
{
    Config tree;
    if (row.file_text)
        tree.set("section/@key", row.file_text);
    ConfigValueReadOnly<T> value(tree, "section/@key", row.default_value);
    EXPECT_EQ(value.load(), row.answer);
    EXPECT_EQ(value.value(), row.expected);
    // No row expects a question mark, so a key missing from the tree cannot pass as a match.
    EXPECT_EQ(tree.get<std::string>("section/@key", "?"), row.tree_text);
}

TEST(ConfigValues, ReadOnlyLoads)
{
    const char* none = nullptr;
    for (const auto& row : {Row<int>{none, 800, 800, true, "800"},
                            Row<int>{"1024", 800, 1024, false, "1024"},
                            Row<int>{"-3", 0, -3, false, "-3"}})
        check_read_only(row);
    // An inserted bool is written as a word, because the key is new. A text that was already there
    // keeps its spelling: "1" loads as true and stays "1".
    for (const auto& row : {Row<bool>{none, true, true, true, "true"},
                            Row<bool>{none, false, false, true, "false"},
                            Row<bool>{"1", false, true, false, "1"},
                            Row<bool>{"0", true, false, false, "0"},
                            Row<bool>{"false", true, false, false, "false"}})
        check_read_only(row);
    for (const auto& row : {Row<float>{none, 0.1f, 0.1f, true, "0.1"},
                            Row<float>{"2.5", 0.1f, 2.5f, false, "2.5"}})
        check_read_only(row);
    for (const auto& row : {Row<unsigned int>{none, 32u, 32u, true, "32"},
                            Row<unsigned int>{"16", 32u, 16u, false, "16"}})
        check_read_only(row);
    // An empty text counts as present. The last row keeps it and does not fall back to "en".
    for (const auto& row : {Row<std::string>{none, "en", "en", true, "en"},
                            Row<std::string>{"ru", "en", "ru", false, "ru"},
                            Row<std::string>{"", "en", "", false, ""}})
        check_read_only(row);
}

TEST(ConfigValues, LoadValuesAnswersWhetherADefaultWentIn)
{
    Config tree;
    ConfigValueReadOnly<int> width(tree, "screen/@lx", 800);
    ConfigValueReadOnly<int> height(tree, "screen/@ly", 600);
    // Both keys are filled in after the values were built, which shows that a value looks at the
    // tree when it is loaded and not when it is constructed.
    tree.set("screen/@lx", 1024);
    tree.set("screen/@ly", 768);
    EXPECT_FALSE(tree.load_values());
    EXPECT_EQ(width.value(), 1024);
    EXPECT_EQ(height.value(), 768);

    Config sparse;
    ConfigValueReadOnly<int> a(sparse, "screen/@lx", 800);
    ConfigValueReadOnly<int> b(sparse, "screen/@ly", 600);
    sparse.set("screen/@lx", 1024);
    // One inserted default is enough for true, even though the other key was there.
    EXPECT_TRUE(sparse.load_values());
    EXPECT_EQ(b.value(), 600);
    // The default goes in after what the file had.
    const auto& screen = sparse.sections().at("screen");
    ASSERT_EQ(screen.size(), 2u);
    EXPECT_EQ(screen[1].first, "ly");
}

TEST(ConfigValues, TwoObjectsWithOneKey)
{
    Config tree;
    ConfigValueReadOnly<int> first(tree, "screen/@lx", 800);
    ConfigValueReadOnly<int> second(tree, "screen/@lx", 640);
    // Values load in the order they registered. The first finds no key and inserts 800, the second
    // then finds 800, and its own default of 640 is never used.
    EXPECT_TRUE(tree.load_values());
    EXPECT_EQ(first.value(), 800);
    EXPECT_EQ(second.value(), 800);  // found what the first inserted
    EXPECT_EQ(tree.sections().at("screen").size(), 1u);
    // The key exists by now, so a further load inserts nothing and answers false.
    EXPECT_FALSE(second.load());
}

// A text that does not convert takes the default, in the value and in the
// tree (so the next save mends the file), with one warning naming the key;
// it does not count as an inserted default.
TEST(ConfigValues, BadTextTakesTheDefaultWithAWarning)
{
    // Declared before the log capture, so the folder that holds the log file is still there when
    // the capture is destroyed.
    testing_support::TempDir dir;
    testing_support::LogCapture log(dir / "log.txt");
    Config tree;
    ConfigValueReadOnly<int> width(tree, "screen/@lx", 800);
    ConfigValueReadOnly<unsigned int> depth(tree, "screen/@depth", 32u);
    ConfigValueReadOnly<float> speed(tree, "camera/@speed", 2.5f);
    ConfigValueReadOnly<bool> on(tree, "screen/@on", true);
    UserConfigValueReadOnly<int> volume(tree, "sound/@volume", 70);
    UserConfigValue<bool> shown(tree, "tutorial/@shown", false);
    tree.set("screen/@lx", "12 ");
    tree.set("screen/@depth", "-1");
    tree.set("camera/@speed", "100px");
    tree.set("screen/@on", "yes");
    tree.set("sound/@volume", "30%");
    tree.set("tutorial/@shown", "2");
    // The answer is ignored here, because two of the values are user kinds, which answer true
    // whatever the tree held.
    tree.load_values();
    EXPECT_EQ(width.value(), 800);
    EXPECT_EQ(depth.value(), 32u);
    EXPECT_EQ(speed.value(), 2.5f);
    EXPECT_TRUE(on.value());
    EXPECT_EQ(volume.value(), 70);
    EXPECT_FALSE(shown.value());
    EXPECT_EQ(tree.get<std::string>("screen/@lx", ""), "800");
    EXPECT_EQ(tree.get<std::string>("camera/@speed", ""), "2.5");
    // The key existed, so the default overwrites it and is written as a digit. A default inserted
    // under a new key would read "true".
    EXPECT_EQ(tree.get<std::string>("screen/@on", ""), "1");
    EXPECT_EQ(tree.get<std::string>("tutorial/@shown", ""), "0");
    const std::string text = log.text();
    // Each fragment has to appear exactly once. It names the key, the refused text in quotes, so
    // that a trailing space is visible, and the type.
    for (const char* named : {"screen/@lx = \"12 \" does not convert to int; the default \"800\" is used",
                              "screen/@depth = \"-1\" does not convert to unsigned int",
                              "camera/@speed = \"100px\" does not convert to float; the default \"2.5\"",
                              "screen/@on = \"yes\" does not convert to bool",
                              "sound/@volume = \"30%\" does not convert to int",
                              "tutorial/@shown = \"2\" does not convert to bool"})
        EXPECT_EQ(log.count(named), 1u) << named << "\n" << text;

    // Mended in the tree: the next load says nothing, and a read-only value
    // counts no inserted default.
    tree.load_values();
    // The whole log is compared with the copy taken before, so a single extra line from the second
    // load would fail.
    EXPECT_EQ(log.text(), text);
    tree.set("screen/@lx", "wide");
    // Replacing a bad text is not an insertion, so the answer is false although the value did take
    // its default.
    EXPECT_FALSE(width.load());
    EXPECT_EQ(width.value(), 800);
}

TEST(ConfigValues, UserKinds)
{
    Config tree;
    UserConfigValueReadOnly<int> volume(tree, "sound/@volume", 70);
    UserConfigValueReadOnly<bool> muted(tree, "sound/@muted", false);
    UserConfigValue<bool> shown(tree, "tutorial/@shown", false);
    tree.set("sound/@volume", 30);
    EXPECT_TRUE(volume.load());  // always true, also when the key was there
    EXPECT_TRUE(muted.load());
    EXPECT_TRUE(shown.load());
    // The 30 from the tree was taken and not the default of 70, so the true answered above does
    // not mean that a default was used.
    EXPECT_EQ(volume.value(), 30);
    EXPECT_FALSE(muted.value());
    EXPECT_EQ(tree.get<std::string>("sound/@muted", ""), "false");
    EXPECT_EQ(tree.get<std::string>("tutorial/@shown", ""), "false");

    // The writable kind keeps nothing: it reads and writes the tree.
    EXPECT_FALSE(shown.value());
    // The key is already in the tree after load, so this overwrites it and the text becomes the
    // digit 1 instead of a word.
    shown.set_value(true);
    EXPECT_TRUE(shown.value());
    EXPECT_EQ(tree.get<std::string>("tutorial/@shown", ""), "1");
    // Changed behind the value's back and without another load. The value still sees it, because
    // it reads the tree on each call.
    tree.set("tutorial/@shown", false);
    EXPECT_FALSE(shown.value());
}

// Looks for this very object among the tree's registered values, by address. The cast to the base
// class gives the pointer type that the list can be searched for, so V has to derive from
// BasicConfigValue.
template <class V>
bool registered_with(const Config& tree, const V& value)
{
    const auto& values = tree.values();
    return std::find(values.begin(), values.end(), static_cast<const BasicConfigValue*>(&value)) !=
           values.end();
}

TEST(ConfigValues, ValuesOfAStaticLibraryAreRegisteredAtStart)
{
    using nelvo::brisko::app_config;
    using nelvo::brisko::user_config;
    // Nothing is constructed or registered in this test. The objects are defined elsewhere, and
    // their own constructors have to have entered them.
    EXPECT_TRUE(registered_with(app_config(), registered::language));
    EXPECT_TRUE(registered_with(app_config(), registered::width));
    EXPECT_TRUE(registered_with(app_config(), registered::fullscreen));
    EXPECT_TRUE(registered_with(app_config(), registered::gamma));
    EXPECT_TRUE(registered_with(app_config(), registered::channels));
    EXPECT_TRUE(registered_with(user_config(), registered::volume));
    EXPECT_TRUE(registered_with(user_config(), registered::muted));
    EXPECT_TRUE(registered_with(user_config(), registered::tutorial_shown));
    // The two trees keep separate lists: a value registered with the user tree must not turn up in
    // the application's.
    EXPECT_FALSE(registered_with(app_config(), registered::volume));
    // In the order the unit declares them.
    const auto& values = app_config().values();
    auto language = std::find(values.begin(), values.end(), &registered::language);
    auto channels = std::find(values.begin(), values.end(), &registered::channels);
    // The order matters because loading follows it. Had channels not been found, its iterator
    // would be end and this would still hold, which is why the presence checks above are needed
    // too.
    EXPECT_LT(language, channels);
}

} // namespace

} // namespace config_value_test
