#include "nelvo/brisko/skin.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using nelvo::brisko::Skin;

TEST(SkinSettings, TextsFileIsEmptyUntilSet)
{
    EXPECT_EQ("", nelvo::brisko::skin_texts_file());
    nelvo::brisko::set_skin_texts_file("data/en.xml");
    EXPECT_EQ("data/en.xml", nelvo::brisko::skin_texts_file());
    nelvo::brisko::set_skin_texts_file(nullptr);
    EXPECT_EQ("", nelvo::brisko::skin_texts_file());
}

TEST(Skin, TheMainSkinExistsOnlyWhileMade)
{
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
    skin.set_value("menu/x/@time", u"3.9");
    skin.set_value("menu/x/@neg", u"-3.9");
    skin.set_value("menu/x/@plus", u"+12");
    skin.set_value("menu/x/@word", u"soon");
    skin.set_value("menu/x/@spaced", u" 4");
    skin.set_value("menu/x/@huge", u"1e20");

    EXPECT_TRUE(skin.value_exist("menu/x/@time"));
    EXPECT_TRUE(skin.value_exist("menu/x", "neg"));
    EXPECT_FALSE(skin.value_exist("menu/x/@missing"));
    EXPECT_THROW(skin.value_exist("menu/x/time"), std::runtime_error);

    EXPECT_EQ(skin.int_value("menu/x", "time"), 3);
    EXPECT_EQ(skin.int_value("menu/x", "neg"), -3);
    EXPECT_EQ(skin.int_value("menu/x", "plus"), 12);
    EXPECT_EQ(skin.raw_value("menu/x", "word"), "soon");
    EXPECT_EQ(skin.raw_value("menu/x", "missing"), "");
    for (const char* attribute : {"word", "spaced", "missing", "huge"}) {
        SCOPED_TRACE(attribute);
        try {
            skin.int_value("menu/x", attribute);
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
    EXPECT_EQ(skin.text("menu/missing"), u"menu/missing");
}

} // namespace
