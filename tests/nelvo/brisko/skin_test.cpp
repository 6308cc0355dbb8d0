/*
 * Checks how a skin stores values and texts under element paths, converts them on request, and
 * finds and caches images. Content enters through set_value, set_text or load, and typed getters
 * then parse the stored text, falling back to a default or throwing, depending on the type. The
 * file names, the main and common skins, the published property managers and the image loader are
 * process-wide, so tests that change them put them back. With managers published, a successful
 * read also registers the value as a property, whose later edits win over the file. That link
 * needs the managers in place before the skins are used, and the skins destroyed before the
 * managers are withdrawn.
 */
#include "nelvo/brisko/skin.h"

#include "nelvo/brisko/path_manager.h"
#include "nelvo/brisko/property_file.h"
#include "nelvo/brisko/property_managers.h"
#include "engine/images/MemoryImage.h"
#include "support/env_guard.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace skin_test {

namespace {

using nelvo::brisko::Skin;

TEST(SkinSettings, TextsFileIsEmptyUntilSet)
{
    EXPECT_EQ("", nelvo::brisko::skin_texts_file());
    nelvo::brisko::set_skin_texts_file("data/en.xml");
    EXPECT_EQ("data/en.xml", nelvo::brisko::skin_texts_file());
    // Null clears the setting instead of failing, and the getter then returns an empty string.
    // This also keeps the name from leaking into later tests.
    nelvo::brisko::set_skin_texts_file(nullptr);
    EXPECT_EQ("", nelvo::brisko::skin_texts_file());
}

std::string fixture(const char* name)
{
    // The macro is wrapped in a std::string first so that the + operators join strings, not
    // character pointers.
    return std::string(BRANNOC_TEST_DATA) + "/skin/" + name;
}

TEST(SkinSettings, DefaultsAndSetters)
{
    EXPECT_EQ("properties/resources.xml", nelvo::brisko::resources_file());
    EXPECT_EQ("data/", nelvo::brisko::data_folder());
    nelvo::brisko::set_skin_file("a.xml");
    nelvo::brisko::set_common_skin_file("b.xml");
    EXPECT_EQ("a.xml", nelvo::brisko::skin_file());
    EXPECT_EQ("b.xml", nelvo::brisko::common_skin_file());
    // Besides checking that null means empty, this leaves no file name behind for a later
    // create_skin() to pick up.
    nelvo::brisko::set_skin_file(nullptr);
    nelvo::brisko::set_common_skin_file(nullptr);
    EXPECT_EQ("", nelvo::brisko::skin_file());
    EXPECT_EQ("", nelvo::brisko::common_skin_file());
}

TEST(Skin, TheMainSkinExistsOnlyWhileMade)
{
    // Gives a known start, whichever tests ran earlier in the same process.
    nelvo::brisko::destroy_skin();
    EXPECT_EQ(nelvo::brisko::skin(), nullptr);
    Skin& made = nelvo::brisko::create_skin();
    EXPECT_EQ(nelvo::brisko::skin(), &made);
    made.set_value("a/@b", u"1");
    // A new skin starts empty.
    Skin& again = nelvo::brisko::create_skin();
    EXPECT_FALSE(again.value_exist("a/@b"));
    nelvo::brisko::destroy_skin();
    EXPECT_EQ(nelvo::brisko::skin(), nullptr);
}

TEST(Skin, ValuesConvertOrThrowWithBothNames)
{
    Skin skin;
    // Reading as int cuts the fraction towards zero: 3.9 gives 3 and -3.9 gives -3, where rounding
    // would give 4 and -4. A leading plus is accepted, a leading blank is not, and 1e20 is a
    // number but too large for an int.
    skin.set_value("menu/x/@time", u"3.9");
    skin.set_value("menu/x/@neg", u"-3.9");
    skin.set_value("menu/x/@plus", u"+12");
    skin.set_value("menu/x/@word", u"soon");
    skin.set_value("menu/x/@spaced", u" 4");
    skin.set_value("menu/x/@huge", u"1e20");

    EXPECT_TRUE(skin.value_exist("menu/x/@time"));
    EXPECT_TRUE(skin.value_exist("menu/x", "neg"));
    EXPECT_FALSE(skin.value_exist("menu/x/@missing"));
    // The one-argument form needs the "/@" before the attribute. A path without it is an error,
    // not an answer of false.
    EXPECT_THROW(skin.value_exist("menu/x/time"), std::runtime_error);

    EXPECT_EQ(skin.int_value("menu/x", "time"), 3);
    EXPECT_EQ(skin.int_value("menu/x", "neg"), -3);
    EXPECT_EQ(skin.int_value("menu/x", "plus"), 12);
    EXPECT_EQ(skin.raw_value("menu/x", "word"), "soon");
    // A missing value reads as an empty string here, while int_value below throws for the same
    // attribute.
    EXPECT_EQ(skin.raw_value("menu/x", "missing"), "");
    for (const char* attribute : {"word", "spaced", "missing", "huge"}) {
        SCOPED_TRACE(attribute);
        try {
            skin.int_value("menu/x", attribute);
            // A non-fatal failure, so the remaining attributes are still tried.
            ADD_FAILURE() << "nothing thrown";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), std::string("Attempt to read incorrect value of parameter '") + attribute +
                                        "' on a path 'menu/x'");
        }
    }
}

TEST(Skin, AMissingTextShowsItsKey)
{
    Skin skin;
    skin.set_text("menu/title", u"\u0418\u0433\u0440\u0430");
    EXPECT_EQ(skin.text("menu/title"), u"\u0418\u0433\u0440\u0430");
    // The key itself comes back, converted to UTF-16, so a missing text shows up on the screen
    // instead of leaving a blank.
    EXPECT_EQ(skin.text("menu/missing"), u"menu/missing");
}

TEST(SkinFile, KeysKeepTheRootElementAndTextsSitUnderTheirElement)
{
    Skin skin;
    skin.load(fixture("skin.xml"), fixture("texts.xml"));
    EXPECT_EQ(skin.raw_value("menu/main/play", "position"), "12,34");
    // The root element "menu" is part of each key, so the same path without it finds nothing.
    EXPECT_EQ(skin.raw_value("main/play", "position"), "");
    EXPECT_EQ(skin.text("menu/greeting"), u"Hello, %name%!");
    // Texts come from the texts file only.
    EXPECT_EQ(skin.text("menu/window_name"), u"menu/window_name");
    EXPECT_EQ(skin.raw_value("menu/a", "y"), "1");

    Skin values_only;
    values_only.load(fixture("skin.xml"), "");
    EXPECT_EQ(values_only.text("menu/greeting"), u"menu/greeting");
    // A missing file leaves the skin empty and is no error.
    values_only.load(fixture("missing.xml"), fixture("missing.xml"));
    // The values of the first load are still there: loading a file that does not exist does not
    // clear what the skin already holds.
    EXPECT_EQ(values_only.raw_value("menu/main/play", "position"), "12,34");
}

TEST(SkinFile, Conversions)
{
    using Point = nelvo::math::Point2<int>;
    Skin skin;
    skin.load(fixture("skin.xml"), "");
    struct BoolCase {
        const char* path;
        bool expected;
    };
    // The flag under "yes" holds the text "yes", as string_value shows further down, and still
    // reads as false. A missing flag is false too, with no exception, unlike a missing number.
    for (const BoolCase& c : {BoolCase{"menu/conv/upper", true}, BoolCase{"menu/conv/title", true},
                              BoolCase{"menu/conv/one", false}, BoolCase{"menu/conv/yes", false},
                              BoolCase{"menu/conv/missing", false}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(skin.bool_value(c.path, "flag"), c.expected);
    }
    EXPECT_EQ(skin.position("menu/main/play"), Point(12, 34));
    EXPECT_EQ(skin.offset("menu/main/play"), Point(12, 34));
    // Pairs that cannot be read give (0, 0) and do not throw, so a caller cannot tell them from a
    // real zero position.
    EXPECT_EQ(skin.position("menu/conv/short"), Point(0, 0));
    EXPECT_EQ(skin.position("menu/conv/long"), Point(0, 0));
    EXPECT_EQ(skin.position("menu/conv/missing"), Point(0, 0));
    const nelvo::math::Dimensions2<int> size = skin.dimensions("menu/main/play");
    EXPECT_EQ(size.width, 640);
    EXPECT_EQ(size.height, 480);

    struct ColorCase {
        const char* path;
        int r, g, b, a;
    };
    // The alpha of 128 shows that a fourth component is honoured, and the "short" row ends as
    // opaque black instead of an error.
    for (const ColorCase& c : {ColorCase{"menu/main/play", 255, 0, 0, 255}, ColorCase{"menu/conv/long", 255, 0, 0, 128},
                               ColorCase{"menu/conv/short", 0, 0, 0, 255}}) {
        SCOPED_TRACE(c.path);
        const Vivra::Color color = skin.color(c.path);
        EXPECT_EQ(color.r, c.r);
        EXPECT_EQ(color.g, c.g);
        EXPECT_EQ(color.b, c.b);
        EXPECT_EQ(color.a, c.a);
    }
    EXPECT_EQ(skin.int_value("menu/conv/plus", "number"), 3);
    // The same attribute gives -3 as an int and -3.9 as a float: the int getter drops the fraction
    // instead of refusing it.
    EXPECT_EQ(skin.int_value("menu/conv/minus", "number"), -3);
    EXPECT_FLOAT_EQ(skin.float_value("menu/conv/minus", "number"), -3.9f);
    EXPECT_EQ(skin.string_value("menu/conv/yes", "flag"), "yes");
    EXPECT_EQ(skin.string_value("menu/conv/yes", "missing"), "");
}

TEST(SkinFile, ErrorTexts)
{
    Skin skin;
    skin.load(fixture("skin.xml"), "");
    try {
        skin.float_value("menu/a", "x");
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Attempt to read incorrect value of parameter 'x' on a path 'menu/a'");
    }
    try {
        skin.value_exist("menu/a");
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Invalid path at attempt to check up existence of attribute");
    }
    // The element has y but no x, so the float error above comes from an absent attribute, not
    // from text that fails to convert.
    EXPECT_TRUE(skin.value_exist("menu/a/@y"));
    EXPECT_FALSE(skin.value_exist("menu/a/@x"));
}

TEST(SkinFile, FormatTextReplacesOnlyWhatWasThere)
{
    Skin skin;
    // An empty skin name loads no values; formatting needs only the texts.
    skin.load("", fixture("texts.xml"));
    EXPECT_EQ(skin.format_text("menu/greeting", {{u"%name%", u"Ann"}}), u"Hello, Ann!");
    // The value holds its own placeholder: only the two original ones go.
    EXPECT_EQ(skin.format_text("menu/score", {{u"%n%", u"<%n%>"}}), u"<%n%> of <%n%>");
    // An empty placeholder (with an empty value) is skipped instead of
    // matching everywhere for ever.
    EXPECT_EQ(skin.format_text("menu/score", {{u"", u""}, {u"%n%", u"2"}}), u"2 of 2");
    // Replacement also runs on the key that stands in for a missing text, so "menu/missing"
    // becomes "menu/found".
    EXPECT_EQ(skin.format_text("menu/missing", {{u"missing", u"found"}}), u"menu/found");
}

// Two published property managers, the per-user folder <home>/p/ and the
// settings and skins taken back afterwards.
class SkinPropertiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The user folder has to be redirected before the path manager is reset and the property
        // files are opened, so that what flush() writes lands in the temporary home.
        m_env.set("XDG_DATA_HOME", m_home.path());
        nelvo::brisko::PathManager::reset_for_testing(m_program.path() + "/game");
        nelvo::brisko::PathManager::set_postfix("p");
        m_language.open(m_program.path() + "/data/properties_en.xml");
        m_common.open(m_program.path() + "/xml/properties.xml");
        // The order matters: common first, then language. The main skin registers its values with
        // the language manager and the common skin with the common one.
        nelvo::brisko::set_property_managers(&m_common, &m_language);
    }
    void TearDown() override
    {
        // The skins go first, while the managers they register with are still published. The
        // managers are members of this fixture, so the global pointers must be cleared before it
        // is destroyed.
        nelvo::brisko::destroy_skin();
        nelvo::brisko::destroy_common_skin();
        nelvo::brisko::set_skin_file(nullptr);
        nelvo::brisko::set_common_skin_file(nullptr);
        nelvo::brisko::set_skin_texts_file(nullptr);
        nelvo::brisko::set_property_managers(nullptr, nullptr);
        nelvo::brisko::PathManager::reset_for_testing("");
    }
    testing_support::TempDir m_home;
    testing_support::TempDir m_program;
    testing_support::EnvGuard m_env;
    // Declared after the folders and the environment guard, so the managers are destroyed while
    // those are still in place.
    nelvo::brisko::BriskoPropertyManager m_common;
    nelvo::brisko::BriskoPropertyManager m_language;
};

TEST_F(SkinPropertiesTest, ALivePropertyWinsOverTheSkinFile)
{
    // The named string keeps the pointer from c_str() valid for the whole test; a temporary would
    // be gone after the call.
    const std::string skin_file = fixture("skin.xml");
    nelvo::brisko::set_skin_file(skin_file.c_str());
    const std::string common_file = fixture("common.xml");
    nelvo::brisko::set_common_skin_file(common_file.c_str());
    Skin& skin = nelvo::brisko::create_skin();
    Skin& common = nelvo::brisko::create_common_skin();
    EXPECT_EQ(nelvo::brisko::common_skin(), &common);
    EXPECT_EQ(common.selector(), 1);

    EXPECT_EQ(skin.position("menu/main/play"), nelvo::math::Point2<int>(12, 34));
    // Reading the position has registered it, with the file's text, in the language manager only.
    ASSERT_NE(m_language.find_properties("menu/main/play"), nullptr);
    EXPECT_EQ(m_language.find_properties("menu/main/play")->find("position")->value(), "12,34");
    EXPECT_EQ(m_common.find_properties("menu/main/play"), nullptr);

    EXPECT_EQ(common.position("menu/cursor"), nelvo::math::Point2<int>(3, 4));
    EXPECT_NE(m_common.find_properties("menu/cursor"), nullptr);
    EXPECT_EQ(m_language.find_properties("menu/cursor"), nullptr);

    // The edited property is parsed with the same rules, and "; " separates the pair as well as a
    // comma does. Only the typed getter follows the edit; raw_value keeps returning the text from
    // the file.
    m_language.find_properties("menu/main/play")->find("position")->set_value("5; 6");
    EXPECT_EQ(skin.position("menu/main/play"), nelvo::math::Point2<int>(5, 6));
    EXPECT_EQ(skin.raw_value("menu/main/play", "position"), "12,34");

    // Asking about a value the file lacks leaves no empty set behind.
    EXPECT_FALSE(skin.value_exist("menu/nothing/@here"));
    EXPECT_EQ(m_language.find_properties("menu/nothing"), nullptr);
    // A value the file has is registered by the question.
    EXPECT_TRUE(skin.value_exist("menu/a/@y"));
    EXPECT_NE(m_language.find_properties("menu/a"), nullptr);

    // The manager was opened on a path in the program folder, but its changes are written to the
    // matching path under the user folder <home>/p/.
    m_language.flush();
    std::ifstream in(m_home / "p/data/properties_en.xml", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("position=\"5; 6\""), std::string::npos) << text.str();
}

TEST_F(SkinPropertiesTest, AGetterThatThrowsRegistersNothing)
{
    Skin& skin = nelvo::brisko::create_skin();
    skin.set_value("menu/logo/@scale", u"abc");
    skin.set_value("menu/logo/@huge", u"1e20");
    skin.set_value("menu/logo/@time", u"2.5");

    struct Case {
        const char* attribute;
        bool as_int;
    };
    // "abc" and the missing value fail for both types, while 1e20 fails only as an int, so it
    // appears once here and is read as a float later.
    for (const Case& c : {Case{"scale", false}, Case{"scale", true}, Case{"missing", false}, Case{"missing", true},
                          Case{"huge", true}}) {
        SCOPED_TRACE(std::string(c.attribute) + (c.as_int ? " as int" : " as float"));
        if (c.as_int)
            EXPECT_THROW(skin.int_value("menu/logo", c.attribute), std::runtime_error);
        else
            EXPECT_THROW(skin.float_value("menu/logo", c.attribute), std::runtime_error);
        const nelvo::properties::Properties* set = m_language.find_properties("menu/logo");
        // Either outcome is fine: no set at all for the element, or a set without the failed
        // attribute.
        EXPECT_TRUE(set == nullptr || set->find(c.attribute) == nullptr);
    }
    // A number that converts is registered as before, "huge" too once it is
    // read as the float it is.
    EXPECT_EQ(skin.int_value("menu/logo", "time"), 2);
    EXPECT_FLOAT_EQ(skin.float_value("menu/logo", "huge"), 1e20f);
    const nelvo::properties::Properties* set = m_language.find_properties("menu/logo");
    ASSERT_NE(set, nullptr);
    ASSERT_NE(set->find("time"), nullptr);
    EXPECT_EQ(set->find("time")->value(), "2.5");
    EXPECT_NE(set->find("huge"), nullptr);

    m_language.flush();
    std::ifstream in(m_home / "p/data/properties_en.xml", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("time=\"2.5\""), std::string::npos) << text.str();
    // The names whose reads failed must not reach the saved file either.
    EXPECT_EQ(text.str().find("scale"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("missing"), std::string::npos) << text.str();
}

} // namespace

namespace {

// Counts the loads of each file; "missing" files load nothing.
class SkinImagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The loader captures this fixture, so TearDown has to withdraw it before the fixture is
        // destroyed. It records the name before deciding the result, so failed loads are counted
        // too.
        nelvo::brisko::set_image_loader_for_testing([this](const std::string& file) {
            m_loads.push_back(file);
            return file.find("missing") == std::string::npos ? std::make_shared<Vivra::MemoryImage>() : nullptr;
        });
    }
    void TearDown() override { nelvo::brisko::set_image_loader_for_testing(nullptr); }
    std::vector<std::string> m_loads;
    testing_support::TempDir m_folder;
};

TEST_F(SkinImagesTest, TheCacheKeepsEveryAnswerUnlessAskedNotTo)
{
    Skin skin;
    auto first = skin.image_file("pic.png", false);
    ASSERT_NE(first, nullptr);
    // The second call returns the same image object, and the single entry in m_loads shows that
    // the loader was not asked again.
    EXPECT_EQ(skin.image_file("pic.png", false), first);
    EXPECT_EQ(m_loads, std::vector<std::string>{"pic.png"});

    m_loads.clear();
    // With true as the second argument the cache does not answer: two calls for one name mean two
    // loads.
    skin.image_file("other.png", true);
    skin.image_file("other.png", true);
    EXPECT_EQ(m_loads.size(), 2u);

    // A missing file is an empty image, cached too.
    m_loads.clear();
    EXPECT_EQ(skin.image_file("missing.png", false), nullptr);
    // The null result is remembered like an image, so an absent file costs one attempt, not one
    // per request.
    EXPECT_EQ(skin.image_file("missing.png", false), nullptr);
    EXPECT_EQ(m_loads, std::vector<std::string>{"missing.png"});

    skin.clear_image_cache();
    m_loads.clear();
    // This name was cached by the first call of the test, so the new load proves that clearing
    // dropped it.
    skin.image_file("pic.png", false);
    EXPECT_EQ(m_loads, std::vector<std::string>{"pic.png"});
}

TEST_F(SkinImagesTest, ImagePathsStayInTheDataFolder)
{
    Skin skin;
    skin.set_value("menu/logo/@path", u"images/logo.png");
    skin.set_value("menu/bad/@path", u"../x.png");
    skin.set_value("menu/abs/@path", u"/etc/x.png");
    std::string raw;
    // The data folder is put in front of the attribute, "data/" + "images/logo.png", while raw
    // receives the attribute as written.
    EXPECT_EQ(skin.image_path("menu/logo", &raw), "data/images/logo.png");
    EXPECT_EQ(raw, "images/logo.png");
    EXPECT_NE(skin.image_at("menu/logo"), nullptr);
    // The skin folder's variant is tried first; this fake loads it.
    EXPECT_EQ(m_loads, std::vector<std::string>{nelvo::brisko::PathManager::resolve_data_path("data/images/logo.png")});

    m_loads.clear();
    testing_support::LogCapture log(m_folder / "log.txt");
    // A path that climbs out with ".." is refused before any load, as is the absolute one below.
    // The caller still gets the raw text, and the log quotes each refused path.
    EXPECT_EQ(skin.image_at("menu/bad", &raw), nullptr);
    EXPECT_EQ(raw, "../x.png");
    EXPECT_EQ(skin.image_at("menu/abs"), nullptr);
    EXPECT_TRUE(m_loads.empty());
    EXPECT_NE(log.text().find("'../x.png'"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("'/etc/x.png'"), std::string::npos) << log.text();
}

} // namespace

} // namespace skin_test
