#include "nelvo/brisko/xml_node_reader.h"

#include "nelvo/brisko/basic_spot.h"
#include "nelvo/brisko/control.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace xml_node_reader_test {

namespace {

using nelvo::brisko::xml::Cell;
using nelvo::brisko::xml::XmlNodeReader;
using Point = nelvo::math::Point2<int>;

std::string layout_file(const char* name)
{
    return std::string(BRANNOC_TEST_DATA) + "/xml_table/" + name;
}

// A spot of a fixed size that counts its moves.
struct Item : nelvo::brisko::BasicSpot {
    int moves = 0;
    Item(int w, int h) { set_dimensions({w, h}); }
    void on_moved() override { ++moves; }
};

struct Placement {
    const char* cell;
    int width;
    int height;
    Point expected;
};

struct LayoutCase {
    const char* file;
    std::vector<Placement> items;
};

TEST(XmlNodeReader, PlacesItemsInTheirCells)
{
    const LayoutCase cases[] = {
        // One span of all four cells, owned by (0, 0): its item grows both
        // columns and both rows and stays at the origin.
        {"merged.xml", {{"", 30, 15, {10, 20}}}},
        // Columns of 30, 40 and 50 under one span of three: the centred item
        // sits in the middle of all 120 pixels.
        {"text_span.xml",
         {{"text", 20, 5, {150, 200}},
          {"a", 30, 10, {100, 205}},
          {"b", 40, 10, {130, 205}},
          {"c", 50, 10, {170, 205}}}},
        // The later "a" is no part of the first one's span: the item goes to
        // the first, and the column of the later one stays 0 wide.
        {"reused_name.xml", {{"a", 10, 10, {0, 0}}, {"b", 5, 5, {10, 0}}}},
        // 5 more than its two columns: each grows by 3 (x1 13, x2 36); the
        // line beyond the span (x3 40) stays, so the third column shrinks.
        {"widen.xml",
         {{"wide", 35, 5, {0, 0}},
          {"x", 10, 5, {0, 5}},
          {"y", 20, 5, {13, 5}},
          {"w", 10, 5, {36, 5}}}},
        // 7 wide, centred in 20 from 100: 100 + 10 − 3.
        {"centred.xml", {{"item", 7, 3, {107, 0}}, {"ruler", 20, 3, {100, 3}}}},
        // Paddings of 4 all round, then 1 left, 2 top (the row's), 3 right.
        {"padding.xml", {{"all", 10, 10, {4, 4}}, {"sides", 10, 10, {18 + 1, 2}}}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::unique_ptr<Item>> items;
        {
            XmlNodeReader reader(layout_file(c.file), "layout/table");
            for (const Placement& p : c.items) {
                items.push_back(std::make_unique<Item>(p.width, p.height));
                reader.set_cell(items.back().get(), p.cell);
            }
        }
        for (std::size_t i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(c.items[i].cell);
            EXPECT_EQ(items[i]->position(), c.items[i].expected);
            EXPECT_EQ(items[i]->moves, 1);
        }
    }
}

TEST(XmlNodeReader, PlacesControlsAsItPlacesSpots)
{
    nelvo::brisko::Control title;
    title.set_dimensions({20, 5});
    nelvo::brisko::Control replaced;
    replaced.set_dimensions({30, 10});
    Item spot(40, 10);
    spot.set_position({-1, -1});
    spot.moves = 0;
    {
        XmlNodeReader reader(layout_file("text_span.xml"), "layout/table");
        reader.set_cell(&title, "text");
        // The later content of a cell takes its place: the spot is dropped.
        reader.set_cell(&spot, "b");
        reader.set_cell(&replaced, "b");
    }
    // The span of 120 pixels is the widest columns' sum: 0, 30 and 0 wide.
    EXPECT_EQ(title.position(), Point(100 + 15 - 10, 200));
    EXPECT_EQ(replaced.position(), Point(100, 205));
    EXPECT_EQ(spot.moves, 0);
}

TEST(XmlNodeReader, EqualNeighbouringNamesFormOneSpan)
{
    XmlNodeReader merged(layout_file("merged.xml"), "layout/table");
    const auto& rows = merged.rows();
    ASSERT_EQ(rows.size(), 2u);
    const Cell* owner = rows[0][0].get();
    for (const auto& row : rows) {
        for (const auto& cell : row) {
            EXPECT_EQ(cell->owner, owner);
            EXPECT_EQ(cell->column_count, 2);
            EXPECT_EQ(cell->row_count, 2);
        }
    }
    EXPECT_EQ(owner->right_cell, rows[0][1].get());
    EXPECT_EQ(owner->bottom_cell, rows[1][0].get());
    // Columns share their lines down the grid, rows along it.
    EXPECT_EQ(rows[1][1]->left, rows[0][0]->right);
    EXPECT_EQ(rows[1][1]->top, rows[0][1]->bottom);
    EXPECT_EQ(*rows[1][1]->right, 10);
    EXPECT_EQ(*rows[1][1]->bottom, 20);

    XmlNodeReader reused(layout_file("reused_name.xml"), "layout/table");
    const auto& row = reused.rows().at(0);
    EXPECT_EQ(row[0]->column_count, 1);
    EXPECT_EQ(row[2]->name, "a");
    EXPECT_EQ(row[2]->owner, row[2].get());
}

TEST(XmlNodeReader, CellsTakeTheRowsAttributesUnlessTheyHaveTheirOwn)
{
    struct Expected {
        int horizontal;
        int vertical;
    };
    // Row "right": "top" keeps right; "center" both; "vcenter" only the
    // vertical; an unknown word nothing. Row "bottom": left, hcenter, none.
    const std::map<std::string, Expected> expected = {
        {"top", {2, 0}},     {"center", {1, 1}},  {"vcenter", {2, 1}},  {"unknown", {2, 0}},
        {"bottom", {0, 2}},  {"left", {0, 2}},    {"hcenter", {1, 2}},  {"plain", {0, 2}},
    };
    XmlNodeReader reader(layout_file("align.xml"), "layout/table");
    int seen = 0;
    for (const auto& row : reader.rows()) {
        for (const auto& cell : row) {
            SCOPED_TRACE(cell->name);
            const Expected& e = expected.at(cell->name);
            EXPECT_EQ(cell->horizontal_alignment, e.horizontal);
            EXPECT_EQ(cell->vertical_alignment, e.vertical);
            ++seen;
        }
    }
    EXPECT_EQ(seen, 8);

    XmlNodeReader paddings(layout_file("padding.xml"), "layout/table");
    const Cell& all = *paddings.rows().at(0).at(0);
    EXPECT_EQ((std::vector<int>{all.padding_left, all.padding_top, all.padding_right, all.padding_bottom}),
              (std::vector<int>{4, 4, 4, 4}));
    const Cell& sides = *paddings.rows().at(0).at(1);
    EXPECT_EQ((std::vector<int>{sides.padding_left, sides.padding_top, sides.padding_right, sides.padding_bottom}),
              (std::vector<int>{1, 2, 3, 5}));
}

TEST(XmlNodeReader, AMissingFileOrTablePlacesNothing)
{
    const std::pair<std::string, std::string> sources[] = {
        {layout_file("no_such_layout.xml"), "layout/table"},
        {layout_file("merged.xml"), "layout/no_table"},
    };
    for (const auto& [file, path] : sources) {
        SCOPED_TRACE(file + " " + path);
        Item item(10, 10);
        item.set_position({5, 6});
        item.moves = 0;
        {
            XmlNodeReader reader(file, path);
            EXPECT_TRUE(reader.rows().empty());
            reader.set_cell(&item, "");
        }
        EXPECT_EQ(item.moves, 0);
        EXPECT_EQ(item.position(), Point(5, 6));
    }
}

TEST(XmlNodeReader, ARowShorterThanTheFirstIsReportedAndNothingIsPlaced)
{
    testing_support::TempDir dir;
    testing_support::LogCapture log(dir.path() + "/log.txt");
    Item item(10, 10);
    {
        XmlNodeReader reader(layout_file("short_row.xml"), "layout/table");
        EXPECT_TRUE(reader.rows().empty());
        reader.set_cell(&item, "a");
    }
    EXPECT_EQ(item.moves, 0);
    const std::string text = log.text();
    EXPECT_NE(text.find("'layout/table'"), std::string::npos) << text;
    EXPECT_NE(text.find("short_row.xml"), std::string::npos) << text;
}

TEST(XmlNodeReader, LaysOutOncePerChangeOfTheCells)
{
    Item first(10, 10);
    Item second(10, 10);
    {
        XmlNodeReader reader(layout_file("text_span.xml"), "layout/table");
        reader.set_cell(&first, "a");
        reader.layout();
        EXPECT_EQ(first.moves, 1);
        // A name no cell carries changes nothing.
        reader.set_cell(&second, "nothing");
    }
    EXPECT_EQ(first.moves, 1);
    EXPECT_EQ(second.moves, 0);

    {
        XmlNodeReader reader(layout_file("text_span.xml"), "layout/table");
        reader.set_cell(&first, "a");
        reader.layout();
        reader.set_cell(&second, "b");
    }
    EXPECT_EQ(first.moves, 3);
    EXPECT_EQ(second.moves, 1);
}

TEST(XmlNodeReader, LayoutFilesAreReadOnceAndKept)
{
    testing_support::TempDir dir;
    const std::string file = dir.path() + "/kept.xml";
    EXPECT_TRUE(nelvo::brisko::xml::cached_node_list(file)->empty());
    {
        std::FILE* out = std::fopen(file.c_str(), "w");
        ASSERT_NE(out, nullptr);
        std::fputs("<layout><table/></layout>", out);
        std::fclose(out);
    }
    // Still the empty list read before the file existed.
    auto kept = nelvo::brisko::xml::cached_node_list(file);
    EXPECT_TRUE(kept->empty());
    EXPECT_EQ(nelvo::brisko::xml::cached_node_list(file), kept);
    nelvo::brisko::xml::clear_cached_node_lists();
    EXPECT_EQ(nelvo::brisko::xml::cached_node_list(file)->size(), 1u);
    nelvo::brisko::xml::clear_cached_node_lists();
}

} // namespace

} // namespace xml_node_reader_test
