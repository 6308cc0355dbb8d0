/*
 * Turns a table element of a layout file into a grid of cells and moves the items put into it to
 * their places. The constructor reads styles and names, ties neighbouring cells to shared line
 * coordinates and joins equal names into spans. set_cell() stores an item by name and marks the
 * grid as not laid out; layout(), called directly or by the destructor, sets the lines from the
 * item sizes and then positions the items. Parsed node lists sit in a process-wide cache behind
 * one mutex.
 */
#include "nelvo/brisko/xml_node_reader.h"

#include "nelvo/brisko/basic_spot.h"
#include "nelvo/brisko/control.h"
#include "nelvo/brisko/int_list.h"
#include "nelvo/codepage.h"
#include "nelvo/log.h"

#include "engine/graphics/Truncate.h"

#include <algorithm>
#include <cstddef>
#include <mutex>

namespace nelvo::brisko::xml {

namespace {

std::mutex& cache_mutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, std::shared_ptr<const NodeList>>& cache()
{
    static std::map<std::string, std::shared_ptr<const NodeList>> lists;
    return lists;
}

// Alignment and paddings, as a row gives them to its cells.
struct CellStyle {
    std::int32_t horizontal = 0;
    std::int32_t vertical = 0;
    std::int32_t padding_left = 0;
    std::int32_t padding_right = 0;
    std::int32_t padding_top = 0;
    std::int32_t padding_bottom = 0;
};

// A word touches just the axis it names, except "center", which sets both; an unknown word changes
// nothing. A row with "vcenter" and a cell with "right" give the cell horizontal 2 and vertical 1.
void read_alignment(const std::u16string& word, CellStyle& style)
{
    if (word == u"left")
        style.horizontal = 0;
    else if (word == u"hcenter")
        style.horizontal = 1;
    else if (word == u"right")
        style.horizontal = 2;
    else if (word == u"top")
        style.vertical = 0;
    else if (word == u"vcenter")
        style.vertical = 1;
    else if (word == u"bottom")
        style.vertical = 2;
    else if (word == u"center")
        style.horizontal = style.vertical = 1;
}

// The node's "align" and padding attributes over style; "padding" comes last
// and wins over the single sides.
void read_style(const Node& node, CellStyle& style)
{
    const auto find = [&](const char* name) {
        auto it = node.m_attributes.find(name);
        return it == node.m_attributes.end() ? nullptr : &*it;
    };
    if (const Node::Attribute* align = find("align"))
        read_alignment(align->second, style);
    const std::pair<const char*, std::int32_t CellStyle::*> sides[] = {
        {"padding_left", &CellStyle::padding_left},
        {"padding_right", &CellStyle::padding_right},
        {"padding_top", &CellStyle::padding_top},
        {"padding_bottom", &CellStyle::padding_bottom},
    };
    // Absent attributes leave the inherited value: under a row with padding 10, a cell with
    // padding_left 4 gets 4 on the left and 10 on the other sides.
    for (const auto& [name, field] : sides)
        if (const Node::Attribute* padding = find(name))
            style.*field = attr_int(*padding);
    if (const Node::Attribute* padding = find("padding"))
        style.padding_left = style.padding_right = style.padding_top = style.padding_bottom = attr_int(*padding);
}

// Grid arithmetic is done in 64 bits and wrapped to the 32 of the lines, so
// that any sizes a layout file gives stay defined.
std::int32_t wrap(std::int64_t value) { return Vivra::WrapToInt32(value); }

std::shared_ptr<std::int32_t> new_line(std::int32_t at) { return std::make_shared<std::int32_t>(at); }

} // namespace

// The lock is held while the file is read, so threads asking for one file share a single list.
// std::mutex is not recursive: building a NodeList must not come back into this function.
std::shared_ptr<const NodeList> cached_node_list(const std::string& file_name)
{
    std::lock_guard<std::mutex> lock(cache_mutex());
    // A new name gets a null pointer, which marks a list not built yet. If the constructor throws,
    // the null stays and the next call tries again.
    std::shared_ptr<const NodeList>& kept = cache()[file_name];
    if (!kept)
        kept = std::make_shared<const NodeList>(file_name);
    return kept;
}

void clear_cached_node_lists()
{
    std::lock_guard<std::mutex> lock(cache_mutex());
    // Callers that still hold a list keep it alive through their own shared_ptr.
    cache().clear();
}

// A new cell is a span of one, its own owner and corner on every side. layout() and padded_size()
// compare these pointers with the cell itself to tell single cells from spans. The line pointers
// stay null until link_lines().
Cell::Cell() : owner(this), left_cell(this), right_cell(this), top_cell(this), bottom_cell(this) {}

struct XmlNodeReader::Table {
    std::vector<std::vector<std::shared_ptr<Cell>>> rows;
    std::map<std::string, Cell*> names;
    std::int32_t origin_x = 0;
    std::int32_t origin_y = 0;
    bool laid_out = false;
    // Cells in the first row; every row has at least this many.
    std::size_t columns = 0;

    Cell& at(std::size_t r, std::size_t c) const { return *rows[r][c]; }
    // The owner of the span named name, about to get new content; null when
    // no cell carries the name.
    Cell* take(const std::string& name)
    {
        const auto found = names.find(name);
        if (found == names.end())
            return nullptr;
        laid_out = false;
        return found->second;
    }
    void link_lines();
    void make_spans();
};

// Gives neighbouring cells the same integer for the edge they share, so writing one cell's right
// moves the edge for the whole column. Two rows of two columns need three vertical and three
// horizontal lines. All start at the origin until layout() spreads them. Needs at least one row
// and one column.
void XmlNodeReader::Table::link_lines()
{
    Cell& first = at(0, 0);
    first.left = new_line(origin_x);
    first.right = new_line(origin_x);
    first.top = new_line(origin_y);
    first.bottom = new_line(origin_y);
    for (std::size_t c = 1; c < columns; ++c) {
        Cell& cell = at(0, c);
        cell.left = at(0, c - 1).right;
        cell.right = new_line(origin_x);
        cell.top = first.top;
        cell.bottom = first.bottom;
    }
    for (std::size_t r = 1; r < rows.size(); ++r) {
        Cell& head = at(r, 0);
        head.left = first.left;
        head.right = first.right;
        head.top = at(r - 1, 0).bottom;
        head.bottom = new_line(origin_y);
        // The row above already holds this column's right line, and the cell to the left this
        // row's bottom line, so the linking order matters. Cells beyond the column count get no
        // lines.
        for (std::size_t c = 1; c < columns; ++c) {
            Cell& cell = at(r, c);
            cell.left = at(r, c - 1).right;
            cell.top = at(r - 1, c).bottom;
            cell.right = at(r - 1, c).right;
            cell.bottom = at(r, c - 1).bottom;
        }
    }
}

// Walks in reading order; the first cell of a name owns its span. The extent is measured along the
// owner's row and column only. For rows "a a b" and "a a c" the first cell gets column_count 2 and
// row_count 2, and the cells it covers point back to it.
void XmlNodeReader::Table::make_spans()
{
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < columns; ++c) {
            Cell& cell = at(r, c);
            // Covered cells end here, and so does a separate later block of the same name, which
            // gets no span of its own.
            if (names.count(cell.name))
                continue;
            std::size_t c_end = c;
            while (c_end + 1 < columns && at(r, c_end + 1).name == cell.name)
                ++c_end;
            std::size_t r_end = r;
            while (r_end + 1 < rows.size() && at(r_end + 1, c).name == cell.name)
                ++r_end;
            for (std::size_t rr = r; rr <= r_end; ++rr) {
                for (std::size_t cc = c; cc <= c_end; ++cc) {
                    Cell& covered = at(rr, cc);
                    covered.owner = &cell;
                    covered.column_count = std::int32_t(c_end - c + 1);
                    covered.row_count = std::int32_t(r_end - r + 1);
                }
            }
            cell.right_cell = &at(r, c_end);
            cell.bottom_cell = &at(r_end, c);
            names[cell.name] = &cell;
        }
    }
}

// Copies what it needs out of the nodes, so the grid does not refer to them afterwards. An early
// return leaves rows empty, which layout() takes as nothing to do.
XmlNodeReader::XmlNodeReader(const std::string& file_name, const std::string& path)
    : m_table(std::make_unique<Table>())
{
    Table& table = *m_table;
    const std::shared_ptr<const NodeList> nodes = cached_node_list(file_name);
    const NodePtr element = find_node(*nodes, path);
    if (!element)
        return;

    // The origin stays 0, 0 unless the list has exactly two numbers.
    const auto position = element->m_attributes.find("position");
    if (position != element->m_attributes.end()) {
        std::vector<std::int32_t> origin;
        parse_int_list(origin, narrow(position->second));
        if (origin.size() == 2) {
            table.origin_x = origin[0];
            table.origin_y = origin[1];
        }
    }

    for (const NodePtr& row_node : element->m_children) {
        CellStyle defaults;
        read_style(*row_node, defaults);
        std::vector<std::shared_ptr<Cell>>& row = table.rows.emplace_back();
        for (const NodePtr& cell_node : row_node->m_children) {
            auto cell = std::make_shared<Cell>();
            // A fresh copy of the row's style, so one cell's attributes do not carry over to the
            // next.
            CellStyle style = defaults;
            read_style(*cell_node, style);
            cell->horizontal_alignment = style.horizontal;
            cell->vertical_alignment = style.vertical;
            cell->padding_left = style.padding_left;
            cell->padding_right = style.padding_right;
            cell->padding_top = style.padding_top;
            cell->padding_bottom = style.padding_bottom;
            const auto cn = cell_node->m_attributes.find("cn");
            if (cn != cell_node->m_attributes.end())
                cell->name = narrow(cn->second);
            row.push_back(std::move(cell));
        }
    }
    if (table.rows.empty())
        return;

    // The grid's columns are the first row's cells. A row with fewer would
    // leave cells of the grid missing, so such a table places nothing.
    table.columns = table.rows.front().size();
    const bool short_row = std::any_of(table.rows.begin(), table.rows.end(),
                                       [&](const auto& row) { return row.size() < table.columns; });
    if (short_row)
        log_warning << "Layout table '" << path << "' in '" << file_name
                    << "' has a row with fewer cells than its first row; nothing is placed" << std::endl;
    // link_lines() starts from cell (0, 0) and indexes each row up to columns, so both cases must
    // stop here.
    if (short_row || table.columns == 0) {
        table.rows.clear();
        table.columns = 0;
        return;
    }
    table.link_lines();
    table.make_spans();
}

// Items handed to set_cell() must still exist here, unless layout() ran after the last change. The
// destructor is defined where Table is complete, as unique_ptr needs in order to delete it.
XmlNodeReader::~XmlNodeReader()
{
    if (!m_table->laid_out)
        layout();
}

const std::vector<std::vector<std::shared_ptr<Cell>>>& XmlNodeReader::rows() const { return m_table->rows; }

// Clearing the other pointer keeps at most one kind of item in the cell; a null item empties it.
// The size is read in layout(), not here, so the item may still change until then.
void XmlNodeReader::set_cell(BasicSpot* spot, const std::string& name)
{
    if (Cell* cell = m_table->take(name)) {
        cell->control = nullptr;
        cell->spot = spot;
    }
}

void XmlNodeReader::set_cell(Control* control, const std::string& name)
{
    if (Cell* cell = m_table->take(name)) {
        cell->spot = nullptr;
        cell->control = control;
    }
}

namespace {

struct Size {
    std::int64_t width = 0;
    std::int64_t height = 0;
};

Size content_size(const Cell& cell)
{
    if (cell.control) {
        const math::Dimensions2<int> d = cell.control->dimensions();
        return {d.width, d.height};
    }
    if (cell.spot) {
        const math::Dimensions2<int> d = cell.spot->dimensions();
        return {d.width, d.height};
    }
    return {};
}

void move_content(Cell& cell, std::int32_t x, std::int32_t y)
{
    if (cell.control)
        cell.control->set_position({x, y});
    else if (cell.spot)
        cell.spot->set_position({x, y});
}

bool has_content(const Cell& cell) { return cell.control || cell.spot; }

// The content size with the paddings of each axis the cell does not span.
Size padded_size(const Cell& cell)
{
    Size size = content_size(cell);
    // An item 40 wide with paddings 5 and 7 asks for 52. A cell without an item measures 0 but
    // still asks for its paddings.
    if (cell.left_cell == &cell && cell.right_cell == &cell)
        size.width += std::int64_t(cell.padding_left) + cell.padding_right;
    if (cell.top_cell == &cell && cell.bottom_cell == &cell)
        size.height += std::int64_t(cell.padding_top) + cell.padding_bottom;
    return size;
}

// Where an item of the given size goes in [from, to): 0 at the start, 2 at
// the end, 1 in the middle.
std::int32_t align(std::int32_t alignment, std::int64_t from, std::int64_t to, std::int64_t size)
{
    // The middle halves room and size separately: from 10 to 110 with size 35 gives 50 - 17 + 10 =
    // 43. An item larger than its room sticks out at the end, at the start or on both sides,
    // depending on the alignment.
    switch (alignment) {
    case 0:
        return wrap(from);
    case 2:
        return wrap(to - size);
    default:
        return wrap((to - from) / 2 - size / 2 + from);
    }
}

} // namespace

// The order of the passes matters: lines from single cells, then growth for spans, then placement
// on the final lines. The first two passes write each line but the origin's afresh, so a repeated
// layout() does not add to earlier growth.
void XmlNodeReader::layout()
{
    Table& table = *m_table;
    if (table.rows.empty())
        return;
    table.laid_out = true;

    // Goes from top to bottom, because a row's top is the bottom line just written for the row
    // above. Owners that span further down are left to the growth pass.
    for (const auto& row : table.rows) {
        std::int64_t height = 0;
        for (const auto& cell : row)
            if (cell->bottom_cell == cell.get())
                height = std::max(height, padded_size(*cell).height);
        Cell& head = *row.front();
        *head.bottom = wrap(*head.top + height);
    }
    for (std::size_t c = 0; c < table.columns; ++c) {
        std::int64_t width = 0;
        for (const auto& row : table.rows)
            if (row[c]->right_cell == row[c].get())
                width = std::max(width, padded_size(*row[c]).width);
        Cell& head = table.at(0, c);
        *head.right = wrap(*head.left + width);
    }

    // Spans grow, column by column of the span alike, until their item fits.
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        for (std::size_t c = 0; c < table.columns; ++c) {
            Cell& owner = table.at(r, c);
            if (owner.owner != &owner)
                continue;
            const Size size = content_size(owner);
            const std::int64_t excess_x = size.width - (std::int64_t(*owner.right_cell->right) - *owner.left_cell->left);
            if (excess_x > 0) {
                // Rounds up so that the shares cover the excess: 10 missing over 3 columns gives d
                // = 4.
                const std::int64_t d = (excess_x + owner.column_count - 1) / owner.column_count;
                // Line k lies behind k widened columns: with d = 4 the three right edges move by
                // 4, 8 and 12, which widens each column by 4.
                for (std::int32_t k = 1; k <= owner.column_count; ++k) {
                    std::int32_t& line = *table.at(r, c + std::size_t(k) - 1).right;
                    line = wrap(line + k * d);
                }
            }
            const std::int64_t excess_y = size.height - (std::int64_t(*owner.bottom_cell->bottom) - *owner.top_cell->top);
            if (excess_y > 0) {
                const std::int64_t d = (excess_y + owner.row_count - 1) / owner.row_count;
                for (std::int32_t k = 1; k <= owner.row_count; ++k) {
                    std::int32_t& line = *table.at(r + std::size_t(k) - 1, c).bottom;
                    line = wrap(line + k * d);
                }
            }
        }
    }

    for (const auto& row : table.rows) {
        for (std::size_t c = 0; c < table.columns; ++c) {
            Cell& cell = *row[c];
            if (!has_content(cell))
                continue;
            // The paddings shrink the box before the item is aligned in it, for spans as well.
            const Size size = content_size(cell);
            const std::int64_t left = std::int64_t(*cell.left_cell->left) + cell.padding_left;
            const std::int64_t right = std::int64_t(*cell.right_cell->right) - cell.padding_right;
            const std::int64_t top = std::int64_t(*cell.top_cell->top) + cell.padding_top;
            const std::int64_t bottom = std::int64_t(*cell.bottom_cell->bottom) - cell.padding_bottom;
            move_content(cell, align(cell.horizontal_alignment, left, right, size.width),
                         align(cell.vertical_alignment, top, bottom, size.height));
        }
    }
}

} // namespace nelvo::brisko::xml
