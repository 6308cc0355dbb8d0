// The list widget: its lines and their colours, the rows it paints, hover
// and clicks through the widget manager, and scrolling through a scroll bar
// by the wheel and by the thumb.
#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"
#include "engine/widgets/ListWidget.h"
#include "engine/widgets/ScrollbarWidget.h"
#include "engine/widgets/WidgetManager.h"
#include "support/fake_font.h"
#include "support/recording_listeners.h"
#include "support/test_app.h"
#include "widget_paint_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace list_widget_test {

namespace {

using testing_support::CallLog;
using testing_support::calls_of;
using Vivra::Color;
using Vivra::IntRect;

// Every character 10 pixels wide; rows of 20 pixels, baseline 16 below the
// top of the row.
class RowFont : public testing_support::FakeFont {
public:
    explicit RowFont(int32_t rowHeight = 20, int32_t rowAscent = 16)
    {
        height = rowHeight;
        ascent = rowAscent;
    }
};

std::u16string Line(int i)
{
    std::string text = "line " + std::to_string(i);
    return std::u16string(text.begin(), text.end());
}

// A list of id 9, 100 × 108 at (0, 0) in a manager of a test application,
// holding count lines "line 0", "line 1", …
struct ListScene {
    testing_support::Trace trace;
    testing_support::TestApp app{trace};
    CallLog log;
    testing_support::RecordingListListener listener{log};
    RowFont font;
    Vivra::WidgetManager root{&app};
    Vivra::ListWidget list{9, &font, &listener};

    explicit ListScene(int count)
    {
        root.SetPointerMapping(IntRect(0, 0, 800, 600), IntRect(0, 0, 800, 600));
        list.SetBounds(0, 0, 100, 108);
        for (int i = 0; i < count; ++i)
            list.InsertLine(Line(i));
        root.AttachChild(&list);
    }
    ~ListScene() { root.DetachAllChildren(false, true); }

    // Paints the list on a memory image; the texts the font drew.
    std::vector<std::u16string> PaintedTexts()
    {
        font.paints.clear();
        Vivra::MemoryImage image;
        image.Allocate(100, 108);
        Vivra::Graphics g(&image);
        list.Paint(&g);
        return font.Texts();
    }
};

TEST(ListWidget, LinesKeepTheirOrderAndTheColourOfTheirInsertion)
{
    ListScene s(0);
    const Color red(255, 0, 0);
    const Color blue(0, 0, 255);
    EXPECT_EQ(s.list.InsertLine(u"alpha"), 0);
    s.list.SetColourAt(Vivra::ListWidget::COLOUR_NEW_LINE, red);
    EXPECT_EQ(s.list.InsertLine(u"beta"), 1);
    s.list.SetColourAt(Vivra::ListWidget::COLOUR_NEW_LINE, blue);
    EXPECT_EQ(s.list.InsertLine(u"gamma"), 2);
    EXPECT_EQ(s.list.lines, (std::vector<std::u16string>{u"alpha", u"beta", u"gamma"}));
    EXPECT_EQ(s.list.lineColours, (std::vector<Color>{Color(0, 0, 0), red, blue}));
    EXPECT_EQ(s.list.LineCount(), 3);
    EXPECT_EQ(s.list.GetLine(1), u"beta");

    s.list.InsertLine(u"beta");
    const struct {
        const char16_t* text;
        int32_t found;
    } finds[] = {{u"beta", 1}, {u"Beta", -1}, {u"bet", -1}, {u"beta ", -1}, {u"", -1}, {u"gamma", 2}};
    for (const auto& find : finds)
        EXPECT_EQ(s.list.FindLine(find.text), find.found) << std::string(find.text, find.text + 5);

    s.list.SetColourOfLine(u"gamma", red);
    s.list.SetColourOfLine(u"delta", blue);   // no such line
    EXPECT_EQ(s.list.lineColours[2], red);
    s.list.ReplaceLine(0, u"omega");
    EXPECT_EQ(s.list.GetLine(0), u"omega");
}

TEST(ListWidget, RowsOutsideTheLinesAreLeftAlone)
{
    ListScene s(3);
    s.list.hoveredLine = 2;
    s.list.SelectLine(2);
    for (int32_t index : {-1, 3, 100, -7}) {
        SCOPED_TRACE(index);
        s.list.EraseLine(index);
        s.list.ReplaceLine(index, u"x");
        s.list.SetLineColour(index, Color(1, 2, 3));
        EXPECT_EQ(s.list.GetLine(index), u"");
        EXPECT_EQ(s.list.LineCount(), 3);
    }
    // Erasing a real row leaves the hovered and selected indices as they were.
    s.list.EraseLine(1);
    EXPECT_EQ(s.list.lines, (std::vector<std::u16string>{Line(0), Line(2)}));
    EXPECT_EQ(s.list.lineColours.size(), 2u);
    EXPECT_EQ(s.list.hoveredLine, 2);
    EXPECT_EQ(s.list.selectedLine, 2);
    EXPECT_EQ(s.PaintedTexts(), (std::vector<std::u16string>{Line(0), Line(2)}));

    s.list.ClearLines();
    EXPECT_EQ(s.list.LineCount(), 0);
    EXPECT_EQ(s.list.hoveredLine, -1);
    EXPECT_EQ(s.list.selectedLine, -1);
}

TEST(ListWidget, SizesAndThePage)
{
    ListScene s(0);
    EXPECT_EQ(s.list.page, 5.0);   // (108 − 8) / 20
    EXPECT_EQ(s.list.WidestLineWidth(), 16);
    EXPECT_EQ(s.list.ContentHeight(), 8);
    s.list.InsertLine(u"ab");
    s.list.InsertLine(u"abcd");
    s.list.InsertLine(u"a");
    EXPECT_EQ(s.list.WidestLineWidth(), 56);
    EXPECT_EQ(s.list.ContentHeight(), 68);

    const struct {
        int32_t height;
        double page;
    } pages[] = {{118, 5.5}, {29, 1.05}, {28, 1.0}, {10, 1.0}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.height);
        s.list.SetBounds(0, 0, 100, p.height);
        EXPECT_EQ(s.list.page, p.page);
    }
}

TEST(ListWidget, PaintDrawsOnlyTheRowsInView)
{
    ListScene s(100);
    std::vector<std::u16string> firstRows;
    for (int i = 0; i <= 6; ++i)
        firstRows.push_back(Line(i));
    EXPECT_EQ(s.PaintedTexts(), firstRows);

    // Scrolled by a fraction: the rows start above the inset.
    s.list.OnScrolled(0, 10.5);
    std::vector<std::u16string> laterRows;
    for (int i = 10; i <= 16; ++i)
        laterRows.push_back(Line(i));
    EXPECT_EQ(s.PaintedTexts(), laterRows);
    ASSERT_FALSE(s.font.paints.empty());
    EXPECT_EQ(s.font.paints[0].x, 4);
    EXPECT_EQ(s.font.paints[0].y, -6 + 16);   // trunc(−0.5 × 20) + 4, then the ascent
    EXPECT_EQ(s.font.paints[1].y, 14 + 16);
    // The text is clipped to the inside of the inset.
    EXPECT_EQ(s.font.paints[0].clip, IntRect(4, 4, 92, 100));

    // Near the end the last line ends the rows.
    s.list.OnScrolled(0, 97);
    EXPECT_EQ(s.PaintedTexts(), (std::vector<std::u16string>{Line(97), Line(98), Line(99)}));
}

TEST(ListWidget, TextPlacesAndColours)
{
    ListScene s(0);
    s.list.InsertLine(u"abc");
    s.list.InsertLine(u"abc");
    s.list.InsertLine(u"abc");
    s.list.SelectLine(1);
    s.list.hoveredLine = 2;
    const struct {
        int32_t alignment;
        int32_t x;
    } places[] = {{Vivra::ListWidget::ALIGN_LEFT, 4}, {Vivra::ListWidget::ALIGN_CENTRE, 35},
                  {Vivra::ListWidget::ALIGN_RIGHT, 66}, {7, 66}};
    for (const auto& place : places) {
        SCOPED_TRACE(place.alignment);
        s.list.alignment = place.alignment;
        s.PaintedTexts();
        ASSERT_EQ(s.font.paints.size(), 3u);
        EXPECT_EQ(s.font.paints[0].x, place.x);
    }
    EXPECT_EQ(s.font.paints[0].color, Color(0, 0, 0));
    EXPECT_EQ(s.font.paints[1].color, Color(255, 255, 255));   // selected
    EXPECT_EQ(s.font.paints[2].color, Color(0, 192, 0));       // hovered

    // A table of five colours leaves the selected line in its own colour.
    s.list.colours.resize(5);
    s.PaintedTexts();
    EXPECT_EQ(s.font.paints[1].color, Color(0, 0, 0));

    // A line height of the list's own drops the text by half the difference.
    s.list.lineHeight = 26;
    s.PaintedTexts();
    EXPECT_EQ(s.font.paints[1].y, 4 + 26 + 16 + 3);
}

TEST(ListWidget, HoverClicksAndTheCursorThroughTheManager)
{
    ListScene s(3);
    s.root.HandlePointerMove(50, 2);   // above the first row, still line 0
    EXPECT_EQ(s.list.hoveredLine, 0);
    EXPECT_EQ(s.app.GetCursorKind(), 1);
    s.root.HandlePointerMove(50, 43);   // (43 − 4) / 20 = 1.95
    s.root.HandlePointerMove(50, 44);
    s.root.HandlePointerDown(50, 44, 1);
    s.root.HandlePointerUp(50, 44, 1);
    s.root.HandlePointerDown(50, 44, 2);
    s.root.HandlePointerUp(50, 44, 2);
    s.root.HandlePointerMove(50, 64);   // below the last line
    EXPECT_EQ(s.app.GetCursorKind(), 0);
    s.root.HandlePointerDown(50, 64, 1);   // on no line
    s.root.HandlePointerUp(50, 64, 1);
    s.root.HandlePointerMove(50, 10);
    s.root.HandlePointerMove(500, 10);   // out of the list
    EXPECT_EQ(s.log, (CallLog{"OnListHoverChanged 9,-1,0", "OnListHoverChanged 9,0,1", "OnListHoverChanged 9,1,2",
                              "OnListLineClicked 9,2,1", "OnListLineClicked 9,2,2", "OnListHoverChanged 9,2,-1",
                              "OnListHoverChanged 9,-1,0", "OnListHoverChanged 9,0,-1"}));
    // Clicks leave the selection to the listener.
    EXPECT_EQ(s.list.selectedLine, -1);
    s.list.SelectLine(1);
    EXPECT_EQ(s.list.selectedLine, 1);
    s.list.SelectLine(-1);
    EXPECT_EQ(s.list.selectedLine, -1);

    s.log.clear();
    s.root.DetachChild(&s.list);
    EXPECT_EQ(s.log, CallLog{"OnListDetached 9"});
}

TEST(ListWidget, WithoutFontOrRowHeightThereAreNoRows)
{
    RowFont flat(0, 0);
    const struct {
        const char* what;
        Vivra::Font* font;
    } rows[] = {{"no font", nullptr}, {"a font of height 0", &flat}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        CallLog log;
        testing_support::RecordingListListener listener(log);
        Vivra::WidgetManager root(nullptr);
        root.SetPointerMapping(IntRect(0, 0, 800, 600), IntRect(0, 0, 800, 600));
        Vivra::ListWidget list(9, row.font, &listener);
        list.SetBounds(0, 0, 100, 108);
        root.AttachChild(&list);
        list.InsertLine(u"one");
        list.InsertLine(u"two");
        EXPECT_EQ(list.page, 1.0);
        EXPECT_EQ(list.ContentHeight(), 8);
        root.HandlePointerMove(50, 10);
        root.HandlePointerMove(50, 30);
        EXPECT_EQ(list.hoveredLine, -1);
        EXPECT_TRUE(log.empty());
        Vivra::MemoryImage image;
        image.Allocate(100, 108);
        Vivra::Graphics g(&image);
        list.Paint(&g);
        EXPECT_TRUE(flat.paints.empty());
        root.DetachAllChildren(false, true);
    }
    Vivra::ListWidget bare(1, nullptr, nullptr);
    bare.InsertLine(u"one");
    EXPECT_EQ(bare.WidestLineWidth(), 16);
    EXPECT_EQ(bare.lineHeight, -1);
}

// A list of 30 lines with a scroll bar at its right edge: the page is 5
// lines, the track 76 pixels and the thumb 13.
struct WiredScene : ListScene {
    Vivra::ScrollbarWidget bar{0, &list};

    WiredScene() : ListScene(0)
    {
        list.scrollbar = &bar;
        bar.SetBoundsAndLayout(100, 0, 16, 108);
        list.SetBounds(0, 0, 100, 108);   // passes the page to the bar
        for (int i = 0; i < 30; ++i)
            list.InsertLine(Line(i));
        root.AttachChild(&bar);
    }
};

TEST(ListWidget, AWiredListScrollsByTheWheelAndTheThumb)
{
    WiredScene s;
    EXPECT_EQ(s.bar.total, 30.0);
    EXPECT_EQ(s.bar.page, 5.0);
    EXPECT_FALSE(s.bar.disabled);
    EXPECT_EQ(s.bar.GetThumbLength(), 13);

    // The wheel reaches the focus: five lines a notch, either way.
    s.root.GiveFocus(&s.list);
    s.root.HandleWheel(-120);
    EXPECT_EQ(s.bar.position, 5.0);
    EXPECT_EQ(s.list.scrollPosition, 5.0);
    s.root.HandleWheel(-1);
    s.root.HandleWheel(120);
    EXPECT_EQ(s.list.scrollPosition, 5.0);
    s.root.HandleWheel(120);
    EXPECT_EQ(s.list.scrollPosition, 0.0);

    // The thumb (16 to 28) dragged down by 32 pixels: 32 × 25 / 63 lines.
    s.root.HandlePointerDown(108, 20, 1);
    s.root.HandlePointerMove(108, 52);
    s.root.HandlePointerUp(108, 52, 1);
    EXPECT_DOUBLE_EQ(s.list.scrollPosition, 32.0 * 25.0 / 63.0);
    EXPECT_EQ(s.PaintedTexts().front(), Line(12));

    // Hover takes the scroll position into account.
    s.root.HandlePointerMove(50, 44);
    EXPECT_EQ(s.list.hoveredLine, 14);   // trunc(2 + 12.7)

    // Clearing the lines leaves nothing to scroll.
    s.list.ClearLines();
    EXPECT_EQ(s.bar.total, 0.0);
    EXPECT_EQ(s.list.scrollPosition, 0.0);
    EXPECT_TRUE(s.bar.disabled);
}

TEST(ListWidget, RestackingKeepsTheBarJustAboveTheList)
{
    WiredScene s;
    Vivra::Widget other;
    other.SetBounds(0, 0, 50, 50);
    s.root.AttachChild(&other);
    ASSERT_EQ(s.root.children, (Vivra::WidgetContainer::ChildList{&s.list, &s.bar, &other}));
    s.root.RaiseChild(&s.list);
    EXPECT_EQ(s.root.children, (Vivra::WidgetContainer::ChildList{&other, &s.list, &s.bar}));
    s.root.LowerChild(&s.list);
    EXPECT_EQ(s.root.children, (Vivra::WidgetContainer::ChildList{&s.list, &s.bar, &other}));
}

// The painted list on a surface: background, the selection bar kept inside
// the inset, and the outline over it. Legend: W white, N navy (the bar).
using widget_paint_test::WidgetPaintTest;

class ListLookTest : public WidgetPaintTest {};

TEST_F(ListLookTest, TheSelectionBarStaysInsideTheInset)
{
    Start(dd_image_test::k888);
    RowFont font(6, 4);
    Vivra::ListWidget list(1, &font, nullptr);
    list.SetBounds(0, 0, 5, 20);   // a page of 2 lines
    list.InsertLine(u"a");
    list.InsertLine(u"b");
    list.InsertLine(u"c");
    list.SelectLine(0);
    list.OnScrolled(0, 0.5);   // row 0 from y = 1 to 6, cut at 4
    auto legend = widget_paint_test::DefaultLegend();
    legend['N'] = Color(0, 0, 128);
    const char* rows = "W W W W W\n"
                       "W W W W W\n"
                       "W W W W W\n"
                       "W W W W W\n"
                       "W N N N W\n"
                       "W N N N W\n"
                       "W N N N W\n"
                       "W W W W W\n"
                       "W W W W W\n"
                       "W W W W W\n"
                       "W W W W W\n"
                       "W W W W W\n"
                       "W W W W W\n"
                       "W W W W W\n"
                       "W W W W W\n"
                       "W W W W W\n"
                       "W W W W W\n"
                       "W W W W W\n"
                       "W W W W W\n"
                       "W W W W W\n";
    EXPECT_EQ(Paint(list, nullptr), Grid(rows, dd_image_test::k888, legend));
}

} // namespace

} // namespace list_widget_test
