#pragma once
// Places screen items in a grid described by a table element of an XML
// layout file. Every child element of the table is a row and every child of
// a row a cell; attributes of a row ("align", "padding", "padding_left", ...)
// are defaults for its cells, and a cell's own attributes override them. A
// cell's "cn" names it: neighbouring cells of one name form one span, and
// items are put into cells by name.
//
//     {
//         nelvo::brisko::xml::XmlNodeReader table("data/layouts/talk.xml", "talk/table");
//         table.set_cell(&portrait, "face");
//         table.set_cell(&speech, "text");     // a spot or a control
//     }   // laid out and placed here
//
// Placing happens when the reader is destroyed: column widths and row heights
// come from the items' sizes, spans grow where their item needs more room,
// and each item is moved to its aligned place in its cell.
#include "nelvo/brisko/xml_node.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace nelvo::brisko {
class BasicSpot;
class Control;
} // namespace nelvo::brisko

namespace nelvo::brisko::xml {

// The node list of the file, read on first use and kept for the life of the
// process. A file that cannot be read gives an empty list (kept as well).
std::shared_ptr<const NodeList> cached_node_list(const std::string& file_name);
// Forgets every kept list, so that a changed file is read again (tests and
// tools that rewrite one file).
void clear_cached_node_lists();

class Cell {
public:
    Cell();
    Cell(const Cell&) = delete;
    Cell& operator=(const Cell&) = delete;

    std::string name;
    // 0 left / top, 1 centre, 2 right / bottom.
    std::int32_t horizontal_alignment = 0;
    std::int32_t vertical_alignment = 0;
    std::int32_t padding_left = 0;
    std::int32_t padding_right = 0;
    std::int32_t padding_top = 0;
    std::int32_t padding_bottom = 0;
    // Grid lines, shared with the neighbouring cells of the row and column.
    std::shared_ptr<std::int32_t> left;
    std::shared_ptr<std::int32_t> top;
    std::shared_ptr<std::int32_t> right;
    std::shared_ptr<std::int32_t> bottom;
    // Not owned; at most one is set.
    Control* control = nullptr;
    BasicSpot* spot = nullptr;
    // The span: its owner, and for an owner the cells at its corners (left
    // and top are the owner itself, right ends its first row, bottom its
    // first column).
    Cell* owner;
    Cell* left_cell;
    Cell* right_cell;
    Cell* top_cell;
    Cell* bottom_cell;
    std::int32_t column_count = 1;
    std::int32_t row_count = 1;
};

class XmlNodeReader {
public:
    // Builds the grid of the table element at path in the file. A missing
    // file or element leaves the grid empty: nothing is ever placed. So does
    // a table with a row shorter than its first row, with a warning.
    XmlNodeReader(const std::string& file_name, const std::string& path);
    // Lays the grid out unless it is laid out since the last change.
    ~XmlNodeReader();
    XmlNodeReader(const XmlNodeReader&) = delete;
    XmlNodeReader& operator=(const XmlNodeReader&) = delete;

    // Puts the item into the span of the cell named name, in place of what
    // was there; a name no cell carries does nothing.
    void set_cell(BasicSpot* spot, const std::string& name);
    void set_cell(Control* control, const std::string& name);
    // Sizes the columns and rows and moves every item into place.
    void layout();

    // The grid, row by row; empty when nothing can be placed.
    const std::vector<std::vector<std::shared_ptr<Cell>>>& rows() const;

private:
    struct Table;
    std::unique_ptr<Table> m_table;
};

} // namespace nelvo::brisko::xml
