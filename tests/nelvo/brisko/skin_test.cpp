#include "nelvo/brisko/skin.h"

#include <gtest/gtest.h>

namespace {

TEST(SkinSettings, TextsFileIsEmptyUntilSet)
{
    EXPECT_EQ("", nelvo::brisko::skin_texts_file());
    nelvo::brisko::set_skin_texts_file("data/en.xml");
    EXPECT_EQ("data/en.xml", nelvo::brisko::skin_texts_file());
    nelvo::brisko::set_skin_texts_file(nullptr);
    EXPECT_EQ("", nelvo::brisko::skin_texts_file());
}

} // namespace
