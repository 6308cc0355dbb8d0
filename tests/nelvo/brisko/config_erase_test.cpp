// Taking keys out of a configuration tree, and the tests' guard that relies
// on it to leave the tree as it found it.
#include "nelvo/brisko/config.h"
#include "nelvo/brisko/config_value.h"
#include "support/config_guard.h"

#include <gtest/gtest.h>

namespace config_erase_test {

using nelvo::brisko::Config;

TEST(ConfigErase, TakesOneAttributeAndAnEmptiedSection)
{
    Config tree;
    tree.set("screen/@lx", 1024);
    tree.set("screen/@ly", 768);
    tree.set("game/@speed", 2);

    EXPECT_TRUE(tree.erase("screen/@lx"));
    EXPECT_FALSE(tree.exists("screen/@lx"));
    EXPECT_EQ(tree.get("screen/@ly", 0), 768);
    // Erasing a key that is already gone, or one whose section was never set, answers false and is
    // otherwise harmless to the caller.
    EXPECT_FALSE(tree.erase("screen/@lx"));
    EXPECT_FALSE(tree.erase("missing/@key"));

    // This was the section's last attribute, so the section goes with it, while the other one
    // stays.
    EXPECT_TRUE(tree.erase("screen/@ly"));
    EXPECT_EQ(tree.sections().count("screen"), 0u);
    EXPECT_EQ(tree.sections().count("game"), 1u);
}

TEST(ConfigGuard, PutsBackOldTextsTakesNewKeysAndReloadsKeptValues)
{
    Config tree;
    tree.set("game/@speed", std::string("2"));
    nelvo::brisko::ConfigValueReadOnly<bool> complete(tree, "game/@complete", true);
    complete.load();
    {
        // The guard restores in its destructor, so the checks on the restored tree must follow the
        // closing brace.
        testing_support::ConfigGuard guard(tree);
        guard.set("game/@speed", 5);
        // Set twice on purpose: the text to come back is the "2" from before the first set, not
        // the 5.
        guard.set("game/@speed", 7);
        guard.set("new/@key", "x");
        guard.set("game/@complete", false, complete);
        EXPECT_FALSE(complete.value());
        tree.set("kept/@by_code", 1);
        // This notes the current 1, so it has to come before the direct change to 2 that is to be
        // undone.
        guard.keep("kept/@by_code");
        tree.set("kept/@by_code", 2);
    }
    EXPECT_EQ(tree.get<std::string>("game/@speed", ""), "2");
    EXPECT_FALSE(tree.exists("new/@key"));
    EXPECT_EQ(tree.get<std::string>("game/@complete", ""), "true");
    EXPECT_TRUE(complete.value());
    EXPECT_EQ(tree.get("kept/@by_code", 0), 1);
}

} // namespace config_erase_test
