// Property sets, values and the objects bound to them.
#include "nelvo/properties/property_manager.h"

#include <gtest/gtest.h>

#include <vector>

namespace property_manager_test {

namespace {

using nelvo::math::Dimensions2;
using nelvo::math::Point2;
using namespace nelvo::properties;

// A manager without a file form.
class MemoryManager : public PropertyManager {
public:
    // The overrides count calls instead of touching a file, so a test can tell how many times the
    // manager asked for a load or a save.
    int loads = 0;
    int saves = 0;
    void load(const std::string&) override { ++loads; }
    void save(const std::string&) override { ++saves; }
};

TEST(PropertyTest, SameTextChangesNothing)
{
    MemoryManager manager;
    PropertyHolder holder(&manager, "menu/ok");
    // Making the holder also made a new set, which marks the manager modified. The flag is cleared
    // here so that the checks below see only what the property does.
    manager.set_modified(false);
    Property* p = holder.property("position", "10; 20");
    EXPECT_FALSE(manager.modified());  // made by a holder: not a change
    p->set_value("10; 20");
    EXPECT_FALSE(manager.modified());
    p->set_value("11; 20");
    EXPECT_TRUE(manager.modified());
    EXPECT_EQ(p->value(), "11; 20");
}

TEST(PropertyTest, NewSetMarksModifiedAndFlushSavesOnce)
{
    MemoryManager manager;
    manager.open("f.xml");
    EXPECT_EQ(manager.loads, 1);
    manager.flush();
    // Opening alone leaves nothing to write back, so this flush must not reach save().
    EXPECT_EQ(manager.saves, 0);
    { PropertyHolder holder(&manager, "a"); }
    // The set outlives the holder whose scope has just ended.
    EXPECT_NE(manager.find_properties("a"), nullptr);
    manager.flush();
    // The first flush cleared the modified flag, so the second finds nothing to do and the count
    // stays at 1.
    manager.flush();
    EXPECT_EQ(manager.saves, 1);
    EXPECT_FALSE(manager.modified());
}

TEST(PropertyValueUpdaterTest, DeliversExactlyTwoIntegers)
{
    struct Case {
        const char* text;
        bool delivers;
    };
    // Semicolon and comma both separate. One number is too few and three are too many, and in
    // neither case is a partial or shortened pair delivered.
    const Case cases[] = {{"10; 20", true}, {"10,20", true}, {"7", false}, {"1; 2; 3", false}, {"", false}};
    for (const Case& c : cases) {
        std::vector<Point2<int>> points;
        std::vector<Dimensions2<int>> sizes;
        PropertyValueUpdater<Point2<int>> point([&](const Point2<int>& p) { points.push_back(p); });
        PropertyValueUpdater<Dimensions2<int>> size([&](const Dimensions2<int>& d) { sizes.push_back(d); });
        point.update(c.text);
        size.update(c.text);
        EXPECT_EQ(points.size(), c.delivers ? 1u : 0u) << c.text;
        EXPECT_EQ(sizes.size(), c.delivers ? 1u : 0u) << c.text;
    }
}

TEST(PropertyHolderTest, UpdatersFollowChangesUntilTheirHolderGoes)
{
    MemoryManager manager;
    std::vector<Point2<int>> seen;
    // The test holds its own reference to the updater until the end. When "5; 6" is not delivered,
    // the cause is therefore the end of the registration and not the destruction of the updater.
    auto updater = std::make_shared<PropertyValueUpdater<Point2<int>>>(
        [&](const Point2<int>& p) { seen.push_back(p); });
    Property* p = nullptr;
    {
        PropertyHolder holder(&manager, "menu/ok");
        EXPECT_EQ(holder.value("position", "1; 2", updater), "1; 2");  // runs once
        p = holder.set()->find("position");
        p->set_value("3; 4");
        p->set_value("junk");  // delivers nothing
    }
    p->set_value("5; 6");  // the holder is gone, and its updater with it
    EXPECT_EQ(seen, (std::vector<Point2<int>>{{1, 2}, {3, 4}}));
    EXPECT_EQ(manager.find_properties("menu/ok")->updater_count("position"), 0u);
}

TEST(PropertyHolderTest, FloatValueDefaultsAndErasedSets)
{
    MemoryManager manager;
    PropertyHolder holder(&manager, "app");
    EXPECT_FLOAT_EQ(holder.float_value("dt", 0.032f), 0.032f);
    // Reading a missing value created the property, with the default written as text.
    EXPECT_EQ(holder.set()->find("dt")->value(), "0.032");
    EXPECT_EQ(holder.value("one", "x"), "x");
    holder.property("big", "")->set_value("nonsense");
    // The default does not replace text that is no number: the property exists, so the answer is 0
    // and not 5.
    EXPECT_EQ(holder.float_value("big", 5.0f), 0.0f);

    manager.erase_properties("app");
    EXPECT_EQ(holder.set(), nullptr);  // detached, and answers defaults
    EXPECT_EQ(holder.value("dt", "d"), "d");
    EXPECT_EQ(manager.find_properties("app"), nullptr);
}

TEST(PropertiesTest, LaterAddReplacesAndKeepsOrder)
{
    MemoryManager manager;
    Properties set(&manager, "s");
    set.add(std::make_shared<Property>(&manager, "b", "1"));
    set.add(std::make_shared<Property>(&manager, "a", "2"));
    // The second "b" removes the first and goes to the end: b=1, a=2 becomes a=2, b=3.
    set.add(std::make_shared<Property>(&manager, "b", "3"));
    std::vector<std::string> names;
    for (Property* p : set.properties())
        names.push_back(p->name() + "=" + p->value());
    EXPECT_EQ(names, (std::vector<std::string>{"a=2", "b=3"}));
}

TEST(PropertiesTest, LinkedSetsLendTheirProperties)
{
    MemoryManager manager;
    PropertyHolder base(&manager, "base");
    PropertyHolder derived(&manager, "derived");
    base.property("colour", "red");
    EXPECT_EQ(derived.set()->find("colour"), nullptr);
    EXPECT_EQ(derived.set()->link("base"), base.set());
    EXPECT_EQ(derived.set()->find("colour")->value(), "red");
    // Now base leads to derived and derived to base, so a search for a name that neither has must
    // still end.
    base.set()->link("derived");  // a cycle does not loop
    EXPECT_EQ(derived.set()->find("missing"), nullptr);
    // Links existed in both directions, and erasing one set must clear both, or derived would
    // still refer to a set that is gone.
    manager.erase_properties("base");
    EXPECT_FALSE(derived.set()->has_links());
    EXPECT_FALSE(derived.set()->is_linked());
}

} // namespace

} // namespace property_manager_test
