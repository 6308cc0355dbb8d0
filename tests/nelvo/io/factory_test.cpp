/*
 * Checks the table that maps type names to factories, and the factories themselves. Constructing a
 * factory with a non-empty name enters it in the table, destroying it takes it out, and
 * find_factory returns the newest one under a name. The table is shared by the whole program, so
 * the tests register names of their own and keep those factories in local scopes. The last two
 * tests skip the lookup and drive a factory directly through create, copy and destroy, counting
 * live objects to see that each construction is matched.
 */
#include "nelvo/io/factory.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

namespace factory_test {

namespace {

using nelvo::AbstractFactory;
using nelvo::Factory;
using nelvo::find_factory;

// A class whose io::Object part does not start the object, so that the
// factory's pointer conversions matter.
struct Payload {
    virtual ~Payload() = default;
    int weight = 3;
};

// Payload comes first among the bases, so a Widget pointer and its io::Object pointer normally
// differ in address.
struct Widget : Payload, nelvo::io::Object {
    static constexpr const char type_name[] = "class nelvo::test::Widget";
    void write(nelvo::io::OStream&) const override {}
    void read(nelvo::io::IStream&) override {}
    static int alive;
    Widget() { ++alive; }
    // Counts up like the default constructor, because the destructor counts down for copies too.
    // Payload(other) must be named here: without it the base would be default-constructed and a
    // copy's weight would fall back to 3.
    Widget(const Widget& other) : Payload(other), nelvo::io::Object(other) { ++alive; }
    ~Widget() override { --alive; }
};
int Widget::alive = 0;

// The deleted copy constructor leaves its factory able to create and destroy, but not to copy.
struct Unique : nelvo::io::Object {
    Unique() = default;
    Unique(const Unique&) = delete;
    void write(nelvo::io::OStream&) const override {}
    void read(nelvo::io::IStream&) override {}
};

Factory<Widget> widget_factory;

// Every type name that the game's streams write must find its factory in this
// program, which is linked from the static libraries: a dropped registration
// fails here instead of reading back as a skipped object. Each class that
// becomes serialisable adds its name.
const std::vector<std::string> required_type_names = {
    "class nelvo::brannoc::core::Profile",
    "class nelvo::brannoc::core::CampaignPlayer",
    "class nelvo::brannoc::logic::StaticObj",
    "class nelvo::brannoc::logic::AnimatedObj",
    "class nelvo::brannoc::logic::CompoundObj",
    "class nelvo::brannoc::logic::DynamicObj",
    "class nelvo::brannoc::core::PlayResult",
    "class nelvo::brannoc::core::ScoreLevelResult",
    "class nelvo::brannoc::logic::TasksListGroups",
    "class nelvo::brannoc::logic::TasksListTitles",
    "class nelvo::brannoc::logic::NecessaryObjectsTitles",
    "class nelvo::brannoc::logic::NecessaryObjectsImages",
    "class nelvo::brannoc::logic::NecessaryObjectsPairs",
    "class nelvo::brannoc::logic::NecessaryObjectsKeys",
    "class nelvo::brannoc::logic::NecessaryObjectsDifferences",
    "class nelvo::brannoc::logic::TasksListPairs",
    "class nelvo::brannoc::logic::TasksListDifferences",
    "class nelvo::brannoc::logic::TasksListImages",
    "class nelvo::brannoc::logic::Mission",
    "class nelvo::brannoc::logic::Plane",
    "class nelvo::brannoc::core::MaskData",
};

TEST(FactoryTable, EveryRequiredNameIsRegistered)
{
    for (const std::string& name : required_type_names) {
        AbstractFactory* factory = find_factory(name);
        ASSERT_NE(factory, nullptr) << name;
        // find_factory also accepts a long name for a short registration, so a non-null result
        // alone would not prove that this exact spelling was registered.
        EXPECT_EQ(factory->name(), name);
    }
}

TEST(FactoryTable, NewerRegistrationShadowsTheOlder)
{
    const char* name = "class nelvo::test::Shadowed";
    Factory<Widget> older(name);
    {
        Factory<Widget> newer(name);
        EXPECT_EQ(find_factory(name), &newer);
        EXPECT_EQ(newer.previous(), &older);
    }
    EXPECT_EQ(find_factory(name), &older);

    // Destroyed out of order: the chain stays whole.
    auto first = std::make_unique<Factory<Widget>>(name);
    auto second = std::make_unique<Factory<Widget>>(name);
    // Removes the entry in the middle of the chain: second must then link straight to older
    // instead of to the destroyed factory.
    first.reset();
    EXPECT_EQ(find_factory(name), second.get());
    EXPECT_EQ(second->previous(), &older);
    second.reset();
    EXPECT_EQ(find_factory(name), &older);
}

TEST(FactoryTable, LongNamespacesFindShortRegistrations)
{
    struct Case {
        const char* registered;
        const char* asked;
        bool found;
    };
    // Shortening works one way, from the asked name to the registered one, and replaces every long
    // part at once: windows::windows::Q2 finds win::win::Q2, but windows::windows::Q misses the
    // half-shortened win::windows::Q.
    const Case cases[] = {
        {"class win::g::X", "class windows::graphics::X", true},
        {"class windows::graphics::Y", "class win::g::Y", false},
        {"class math::sg::d3d::Z", "class mathematics::scene_graph::direct3d::Z", true},
        {"class win::windows::Q", "class windows::windows::Q", false},
        {"class win::win::Q2", "class windows::windows::Q2", true},
        {"class nelvo::test::Known", "class nelvo::test::Unknown", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        // Lives for one round of the loop, so no case can be answered by the registration of
        // another.
        Factory<Widget> factory(c.registered);
        EXPECT_EQ(find_factory(c.asked), c.found ? &factory : nullptr);
    }
    EXPECT_EQ(find_factory("class nelvo::test::Nowhere"), nullptr);
    EXPECT_EQ(find_factory(""), nullptr);
}

TEST(FactoryTable, UnnamedFactoriesAreNotRegistered)
{
    Factory<Widget> local("");
    EXPECT_EQ(find_factory(""), nullptr);
}

TEST(Factory, CreatesCopiesAndDestroysThroughTheObjectPart)
{
    ASSERT_EQ(Widget::alive, 0);
    void* made = widget_factory.create();
    // The void pointer holds the address of the io::Object part. It must be cast back to exactly
    // that type first; casting it straight to Widget would give a wrong address.
    auto* object = static_cast<nelvo::io::Object*>(made);
    auto* widget = dynamic_cast<Widget*>(object);
    ASSERT_NE(widget, nullptr);
    // Any value other than the default 3 shows that the copy below took its weight from the
    // source.
    widget->weight = 11;

    void* storage = widget_factory.allocate();
    void* copied = widget_factory.uninitialized_copy(storage, made);
    auto* copy = dynamic_cast<Widget*>(static_cast<nelvo::io::Object*>(copied));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->weight, 11);
    // The whole Widget starts at the storage, while the returned pointer refers to its io::Object
    // part.
    EXPECT_EQ(static_cast<void*>(copy), storage);
    EXPECT_EQ(Widget::alive, 2);

    // The copy was built in storage obtained separately, so its destructor and the release of the
    // memory are two steps, in this order.
    copy->~Widget();
    ::operator delete(storage);
    widget_factory.destroy(made);
    widget_factory.destroy(nullptr);
    EXPECT_EQ(Widget::alive, 0);
}

TEST(Factory, CopyRefusalMessage)
{
    Factory<Unique> factory("");
    void* made = factory.create();
    try {
        // The null storage is never written to, since the refusal comes before any construction.
        factory.uninitialized_copy(nullptr, made);
        // ADD_FAILURE lets the test run on to the destroy call below, where FAIL would return and
        // leak the object.
        ADD_FAILURE() << "nothing thrown";
    } catch (const nelvo::FactoryExc& error) {
        EXPECT_STREQ(error.what(), "Factory<n::Factory::uninitialized_copy(): The factory does not "
                                   "support this method.> not found");
        EXPECT_EQ(error.value(), 0);
    }
    factory.destroy(made);
}

} // namespace

} // namespace factory_test
