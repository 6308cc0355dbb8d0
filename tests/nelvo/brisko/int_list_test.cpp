// Integer lists of layout texts.
#include "nelvo/brisko/int_list.h"

#include <gtest/gtest.h>

namespace int_list_test {

namespace {

TEST(ParseIntListTest, Table)
{
    struct Case {
        const char* text;
        std::vector<std::int32_t> expected;
    };
    const Case cases[] = {
        {"10,20", {10, 20}},    {"10;20", {10, 20}}, {"10; 20", {10, 20}},
        {"10 20", {10, 0}},     {"", {}},            {"-3; 7; 9", {-3, 7, 9}},
        {"  4 ;x", {4}},        {"a; 1", {}},
    };
    for (const Case& c : cases) {
        // The 99 already in the list must be gone afterwards. No row expects it, not even the two
        // that expect an empty list, so a parser that only appended would fail every row.
        std::vector<std::int32_t> list = {99};
        nelvo::brisko::parse_int_list(list, c.text);
        EXPECT_EQ(list, c.expected) << '"' << c.text << '"';
    }
}

} // namespace

} // namespace int_list_test
