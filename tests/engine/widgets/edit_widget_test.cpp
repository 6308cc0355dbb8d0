/*
 * Drives an edit widget with scripted keys, characters, pointer events and frame ticks, then reads
 * its public fields to see what came of them. Most tests build a fresh rig, which sends input
 * through the widget manager to the focused edit, and a recording listener can veto or log what
 * happens. A table of short scripts covers editing, selection, clipboard and undo; separate tests
 * cover scrolling, measuring cost, pointer, blinking, system caret and painting. The clipboard and
 * the caret recorder belong to the whole process, so both have to be put back after use.
 */
#include "engine/graphics/Graphics.h"
#include "engine/widgets/EditListener.h"
#include "engine/widgets/EditWidget.h"
#include "engine/widgets/WidgetManager.h"
#include "nelvo/codepage.h"
#include "platform/caret.h"
#include "platform/message_box.h"
#include "support/fake_font.h"
#include "support/recording_image.h"
#include "support/test_app.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace edit_widget_test {

namespace {

using testing_support::FakeFont;
using testing_support::TestApp;
using testing_support::Trace;
using Vivra::IntRect;
using Strings = std::vector<std::string>;

constexpr int32_t kShift = 16;
constexpr int32_t kCtrl = 17;
constexpr int32_t kLeft = 37;
constexpr int32_t kRight = 39;
constexpr int32_t kBackspace = 8;
constexpr int32_t kDelete = 46;
constexpr int32_t kHome = 36;
constexpr int32_t kEnd = 35;
constexpr int32_t kEnter = 13;
// These four arrive as characters, not as keys: Ctrl with a letter yields the letter's place in
// the alphabet, so C is 3 and Z is 26. Scripts therefore send them with type(), while the codes
// above go through key() or with().
constexpr char16_t kCopy = 3;
constexpr char16_t kPaste = 22;
constexpr char16_t kCut = 24;
constexpr char16_t kUndo = 26;

// Logs submissions and refuses what the test names.
class RecordingListener : public Vivra::EditListener {
public:
    Strings calls;
    // The defaults of this field and the next match nothing the scripts send, so a listener
    // refuses nothing until a test sets one of them.
    int32_t refusedKey = -1;
    char16_t refusedChar = 0;
    std::u16string refusedTextPart;   // any text holding it is refused

    void OnEditSubmitted(int32_t id, const std::u16string& text) override
    {
        // Id and text are joined into one line so that a row can state a submission as a plain
        // string, such as "OnEditSubmitted 5 abc".
        calls.push_back("OnEditSubmitted " + std::to_string(id) + " " + nelvo::to_utf8(text));
    }
    bool AcceptsKey(int32_t, int32_t key) override { return key != refusedKey; }
    bool AcceptsChar(int32_t, char16_t c) override { return c != refusedChar; }
    bool AcceptsText(int32_t, const std::u16string& text) override
    {
        // The empty part has to be tested first: find() of an empty string returns 0, not npos, so
        // without it a listener with no refusal set would refuse every text.
        return refusedTextPart.empty() || text.find(refusedTextPart) == std::u16string::npos;
    }
};

// The headless clipboard is one text for the process: each test puts back
// what it found.
class ClipboardGuard {
public:
    ClipboardGuard() : m_saved(platform::GetClipboardText()) {}
    ~ClipboardGuard() { platform::SetClipboardText(m_saved); }

private:
    std::string m_saved;
};

// A focused 400 × 30 edit at (10, 10) with the fixed-metric font, fed through
// the widget manager as the application feeds it.
struct Rig {
    // Declared first, so the clipboard is saved before the other members exist and restored after
    // they are destroyed.
    ClipboardGuard clipboard;
    Trace trace;
    TestApp app{trace};
    Vivra::WidgetManager root{&app};
    RecordingListener listener;
    Vivra::EditWidget edit{5, &listener};

    Rig()
    {
        app.width = 800;
        app.height = 600;
        // Both rectangles are equal, so pointer positions are not scaled. A pointer x of 35 is x
        // 25 inside the edit, whose left edge is at 10.
        root.SetPointerMapping(IntRect(0, 0, 800, 600), IntRect(0, 0, 800, 600));
        edit.font = new FakeFont;
        edit.SetBounds(10, 10, 400, 30);
        root.AttachChild(&edit);
        // Input is handed to the manager rather than to the edit, so the edit needs the focus to
        // receive keys and characters.
        root.GiveFocus(&edit);
    }
    // Members are destroyed in reverse order, the edit before the manager. Detaching here keeps
    // the manager from holding a pointer to an edit that is already gone.
    ~Rig() { root.DetachAllChildren(false, true); }

    void key(int32_t k)
    {
        root.HandleKeyDown(k);
        root.HandleKeyUp(k);
    }
    // The modifier stays down for the whole press and release of the other key and is let go
    // afterwards, so the next key of the script is a plain one again.
    void with(int32_t modifier, int32_t k)
    {
        root.HandleKeyDown(modifier);
        key(k);
        root.HandleKeyUp(modifier);
    }
    void type(const std::u16string& text)
    {
        for (char16_t c : text)
            root.HandleChar(c);
    }
    // Writes the fields directly, so neither the listener nor the pixel limit has a say in the
    // starting state. An anchor of -1 means no selection; otherwise the selection lies between
    // anchor and cursor, whichever is smaller.
    void set(const std::u16string& text, int32_t cursor, int32_t anchor = -1)
    {
        edit.text = text;
        edit.cursor = cursor;
        edit.anchor = anchor;
    }
};

// Comparing as UTF-8 lets a failing row print its text readably.
std::string Utf8(const std::u16string& text) { return nelvo::to_utf8(text); }

TEST(EditWidget, ScriptedKeysAndCharacters)
{
    struct Row {
        const char* what;
        // Runs on a rig of its own; the fields below are the state expected once it has finished.
        std::function<void(Rig&)> script;
        std::u16string text;
        int32_t cursor;
        int32_t anchor;
        const char* clipboard;   // null: not checked
        Strings calls;
    };
    // The space is at index 5, so the word starts are 0 and 6 and the end is 11, the stops the
    // Ctrl+arrow rows expect. Some scripts capture this string by reference, which holds because
    // they run inside this function.
    const std::u16string eleven = u"hello world";
    const Row rows[] = {
        {"three characters then Ctrl+Z", [](Rig& r) { r.type(u"abc"); r.type({kUndo}); }, u"", 0, -1, nullptr, {}},
        {"a second Ctrl+Z brings them back", [](Rig& r) { r.type(u"abc"); r.type({kUndo, kUndo}); }, u"abc", 3, -1,
         nullptr, {}},
        {"Ctrl+C copies exactly the selection and keeps it",
         [&](Rig& r) { r.set(eleven, 4, 2); r.type({kCopy}); }, eleven, 4, 2, "ll", {}},
        {"Ctrl+X removes exactly the selection",
         [&](Rig& r) { r.set(eleven, 4, 2); r.type({kCut}); }, u"heo world", 2, -1, "ll", {}},
        {"Ctrl+C without a selection copies nothing",
         [&](Rig& r) { r.set(eleven, 4); platform::SetClipboardText("kept"); r.type({kCopy}); }, eleven, 4, -1,
         "kept", {}},
        {"Backspace at 0", [](Rig& r) { r.set(u"abc", 0); r.key(kBackspace); }, u"abc", 0, -1, nullptr, {}},
        {"Backspace at 0 leaves the undo step alone",
         [](Rig& r) { r.type(u"ab"); r.key(kHome); r.key(kBackspace); r.type({kUndo}); }, u"", 0, -1, nullptr, {}},
        {"the 100-pixel limit at the end drops the new character",
         [](Rig& r) { r.edit.maxPixels = 100; r.set(u"abcdefghij", 10); r.type(u"k"); }, u"abcdefghij", 10, -1,
         nullptr, {}},
        {"in the middle it drops the last character",
         [](Rig& r) { r.edit.maxPixels = 100; r.set(u"abcdefghij", 5); r.type(u"X"); }, u"abcdeXfghi", 6, -1,
         nullptr, {}},
        {"a limit that cuts below the selection's end pulls the anchor in",
         [](Rig& r) {
             // Three characters of 10 pixels fit into 30, but set() still stores all six.
             // Shift+Left would give cursor 5 and anchor 6, both past the cut; both come back to
             // 3, and a selection without width is reported as anchor -1.
             r.edit.maxPixels = 30;
             r.set(u"abcdef", 6);
             r.with(kShift, kLeft);
         },
         u"abc", 3, -1, nullptr, {}},
        {"a paste stops at the first CR",
         [](Rig& r) { platform::SetClipboardText("one\r\ntwo"); r.set(u"ab", 1); r.type({kPaste}); }, u"aoneb", 4,
         -1, nullptr, {}},
        {"a paste stops at the first LF",
         [](Rig& r) { platform::SetClipboardText("x\ny\rz"); r.set(u"ab", 2); r.type({kPaste}); }, u"abx", 3, -1,
         nullptr, {}},
        {"a paste replaces the selection, without refused characters",
         [](Rig& r) {
             // The selection "bc" goes, the hyphen is dropped and "12" goes in at 1, which puts
             // the cursor at 3.
             r.listener.refusedChar = u'-';
             platform::SetClipboardText("1-2");
             r.set(u"abcd", 1, 3);
             r.type({kPaste});
         },
         u"a12d", 3, -1, nullptr, {}},
        {"Shift+Left twice from the end selects two",
         [](Rig& r) { r.set(u"abc", 3); r.root.HandleKeyDown(kShift); r.key(kLeft); r.key(kLeft); }, u"abc", 1, 3,
         nullptr, {}},
        {"then Left without Shift goes to the selection's start",
         [](Rig& r) {
             r.set(u"abc", 3);
             r.root.HandleKeyDown(kShift);
             r.key(kLeft);
             r.key(kLeft);
             // Shift has to be released before the last Left. The selection then runs from 1 to 3,
             // and the plain Left only drops it: the cursor stays at 1 instead of moving on to 0.
             r.root.HandleKeyUp(kShift);
             r.key(kLeft);
         },
         u"abc", 1, -1, nullptr, {}},
        {"Right without Shift goes to the selection's end",
         [](Rig& r) { r.set(u"abcdef", 1, 4); r.key(kRight); }, u"abcdef", 4, -1, nullptr, {}},
        {"after ReplaceText a character replaces everything",
         [](Rig& r) { r.edit.ReplaceText(u"old text", true); r.type(u"n"); }, u"n", 1, -1, nullptr, {}},
        {"characters below 32 are refused",
         [](Rig& r) { r.set(u"ab", 2); r.type({0x1F, 0x07, 0x0D}); }, u"ab", 2, -1, nullptr, {}},
        {"a refused character keeps the selection",
         [](Rig& r) { r.set(u"abcd", 3, 1); r.type({0x1F}); }, u"abcd", 3, 1, nullptr, {}},
        {"consecutive typing is one undo step; moving starts another",
         [](Rig& r) { r.type(u"ab"); r.key(kLeft); r.type(u"xy"); r.type({kUndo}); }, u"ab", 1, -1, nullptr, {}},
        {"consecutive Backspaces are one undo step",
         [](Rig& r) { r.set(u"hello", 5); r.key(kBackspace); r.key(kBackspace); r.key(kBackspace);
                      // A single undo brings back the three removed characters together, from "he"
                      // to "hello", with the cursor at 5 again.
                      r.type({kUndo}); },
         u"hello", 5, -1, nullptr, {}},
        {"consecutive Deletes are one undo step",
         [](Rig& r) { r.set(u"hello", 1); r.key(kDelete); r.key(kDelete); r.type({kUndo}); }, u"hello", 1, -1,
         nullptr, {}},
        {"Delete removes the selection",
         [](Rig& r) { r.set(u"hello", 4, 1); r.key(kDelete); }, u"ho", 1, -1, nullptr, {}},
        {"an AcceptsKey veto leaves the edit",
         [](Rig& r) { r.listener.refusedKey = kLeft; r.set(u"abc", 3); r.key(kLeft); }, u"abc", 3, -1, nullptr,
         {}},
        {"an AcceptsText veto restores text, cursor and anchor",
         [](Rig& r) { r.listener.refusedTextPart = u"x"; r.set(u"abcd", 3, 1); r.type(u"x"); }, u"abcd", 3, 1,
         nullptr, {}},
        {"Enter submits", [](Rig& r) { r.set(u"abc", 1); r.key(kEnter); }, u"abc", 1, -1, nullptr,
         {"OnEditSubmitted 5 abc"}},
        {"Ctrl+Left jumps to the word's start", [&](Rig& r) { r.set(eleven, 11); r.with(kCtrl, kLeft); }, eleven, 6,
         -1, nullptr, {}},
        {"Ctrl+Left twice reaches 0 and stays",
         [&](Rig& r) { r.set(eleven, 11); r.with(kCtrl, kLeft); r.with(kCtrl, kLeft); r.with(kCtrl, kLeft); },
         eleven, 0, -1, nullptr, {}},
        {"Ctrl+Right jumps to the next word", [&](Rig& r) { r.set(eleven, 0); r.with(kCtrl, kRight); }, eleven, 6,
         -1, nullptr, {}},
        {"Ctrl+Right twice reaches the end and stays",
         [&](Rig& r) { r.set(eleven, 0); r.with(kCtrl, kRight); r.with(kCtrl, kRight); r.with(kCtrl, kRight); },
         eleven, 11, -1, nullptr, {}},
        {"Ctrl+Right over trailing non-word characters stops at the end",
         [](Rig& r) { r.set(u"ab!!", 0); r.with(kCtrl, kRight); }, u"ab!!", 4, -1, nullptr, {}},
        {"Home and End", [](Rig& r) { r.set(u"abc", 1); r.key(kEnd); }, u"abc", 3, -1, nullptr, {}},
        {"Home", [](Rig& r) { r.set(u"abc", 2); r.key(kHome); }, u"abc", 0, -1, nullptr, {}},
        {"Shift+Home selects to the start",
         [](Rig& r) { r.set(u"abc", 2); r.with(kShift, kHome); }, u"abc", 0, 2, nullptr, {}},
        {"Cyrillic is accepted", [](Rig& r) { r.type(u"\u0410\u044F"); }, u"\u0410\u044F", 2, -1, nullptr, {}},
        {"Cyrillic is refused with the extended switch off",
         [](Rig& r) { r.app.extendedCharacters = false; r.type(u"\u0410a"); }, u"a", 1, -1, nullptr, {}},
        {"U+00E9 is refused with the switch off, accepted with it on",
         [](Rig& r) {
             // The switch counts at the moment a character arrives: the first U+00E9 is dropped,
             // the plain "~" passes, and the same U+00E9 is taken once the switch is on.
             r.app.extendedCharacters = false;
             r.type(u"\u00E9~");
             r.app.extendedCharacters = true;
             r.type(u"\u00E9");
         },
         u"~\u00E9", 2, -1, nullptr, {}},
        {"a Cyrillic selection copies and pastes back unchanged",
         [](Rig& r) {
             r.set(u"\u041F\u0440\u0438\u0432\u0435\u0442", 6, 0);
             r.type({kCopy});
             // End drops the selection. Without it the paste would replace the copied word and the
             // text would stay at six characters instead of twelve.
             r.key(kEnd);
             r.type({kPaste});
         },
         u"\u041F\u0440\u0438\u0432\u0435\u0442\u041F\u0440\u0438\u0432\u0435\u0442", 12, -1,
         "\xCF\xF0\xE8\xE2\xE5\xF2", {}},
        {"a selection without windows-1251 bytes copies as the empty text",
         [](Rig& r) { platform::SetClipboardText("old"); r.set(u"a\u4E2D", 2, 0); r.type({kCopy}); }, u"a\u4E2D", 2,
         0, "", {}},
    };
    for (const Row& row : rows) {
        // The rows share the assertions below, so this names the row that failed.
        SCOPED_TRACE(row.what);
        // A new rig for each row keeps undo steps, held modifiers, refusals and clipboard text
        // from reaching the next one.
        Rig rig;
        row.script(rig);
        EXPECT_EQ(Utf8(rig.edit.text), Utf8(row.text));
        EXPECT_EQ(rig.edit.cursor, row.cursor);
        EXPECT_EQ(rig.edit.anchor, row.anchor);
        // The pointer is tested, not the text, so "" is a real expectation: the last row demands
        // that "old" was replaced by an empty clipboard.
        if (row.clipboard) {
            EXPECT_EQ(platform::GetClipboardText(), row.clipboard);
        }
        // Compared for every row, so an empty list also asserts that the script submitted nothing.
        EXPECT_EQ(rig.listener.calls, row.calls);
    }
}

TEST(EditWidget, ScrollingStopsWhereTheOffsetCannotAdvance)
{
    Rig rig;
    // One 10-pixel character in a 10-pixel edit: it never fits, and the
    // offset cannot pass it.
    rig.edit.SetBounds(10, 10, 10, 30);
    rig.set(u"a", 1);
    // With 8 pixels taken by the margins, 2 are left for a 10-pixel character. The call has to
    // return although no offset makes it fit, with either value of the flag.
    rig.edit.KeepCursorVisible(true);
    EXPECT_EQ(rig.edit.scrollOffset, 0);
    rig.edit.KeepCursorVisible(false);
    EXPECT_EQ(rig.edit.scrollOffset, 0);

    // 100 wide leaves 92 pixels: End on 15 characters scrolls by ten.
    rig.edit.SetBounds(10, 10, 100, 30);
    // Fifteen characters need 150 pixels. After one step of ten, five characters or 50 pixels
    // remain before the cursor, which fits into 92.
    rig.set(u"abcdefghijklmno", 0);
    rig.key(kEnd);
    EXPECT_EQ(rig.edit.scrollOffset, 10);
    rig.key(kHome);
    EXPECT_EQ(rig.edit.scrollOffset, 0);
}

// Counts the characters every measurement goes through: the work an edit
// does on its text, the same on every machine.
class CountingFont : public FakeFont {
public:
    explicit CountingFont(size_t& measured) : m_measured(&measured) {}
    int32_t MeasureText(const std::u16string& text) override
    {
        *m_measured += text.size();
        return FakeFont::MeasureText(text);
    }
    // The copy keeps the same counter pointer, so text measured through a clone is counted too.
    std::unique_ptr<Vivra::Font> Clone() const override { return std::make_unique<CountingFont>(*this); }

private:
    // Not owned: the counter is a local variable of the test.
    size_t* m_measured;
};

TEST(EditWidget, LongPasteIsMeasuredAFewTimesPerCharacter)
{
    // A clipboard another program filled with 20000 characters. Cutting it
    // to the limit, scrolling to its end and placing the cursor by the
    // pointer each measure a bounded number of characters per character
    // pasted, never a measurement per character cut or passed.
    const size_t pasted = 20000;
    // The budget is 2,000,000 characters. Measuring the whole remaining text again for each
    // character cut would come to about 20000 × 20000 / 2, or 200 million, so quadratic work
    // overshoots it a hundredfold.
    const size_t budget = 100 * pasted;
    {
        Rig rig;
        size_t measured = 0;
        // The edit holds a plain pointer, so assigning a new font would not free the rig's one.
        delete rig.edit.font;
        rig.edit.font = new CountingFont(measured);
        platform::SetClipboardText(std::string(pasted, 'a'));
        rig.edit.maxPixels = 100;
        rig.type({kPaste});
        EXPECT_EQ(rig.edit.text, std::u16string(10, u'a'));
        EXPECT_EQ(rig.edit.cursor, 10);
        EXPECT_LT(measured, budget);
    }
    {
        Rig rig;
        size_t measured = 0;
        delete rig.edit.font;
        rig.edit.font = new CountingFont(measured);
        platform::SetClipboardText(std::string(pasted, 'a'));
        // No pixel limit is set this time, so the full text stays and scrolling has the long way
        // to go. An offset of 19960 would still leave 40 characters, 400 pixels, and so needs one
        // more step.
        rig.type({kPaste});
        EXPECT_EQ(rig.edit.text.size(), pasted);
        EXPECT_EQ(rig.edit.cursor, 20000);
        // 400 wide leaves 392 pixels: steps of ten stop where 30 characters
        // (300 pixels) are left before the cursor.
        EXPECT_EQ(rig.edit.scrollOffset, 19970);
        EXPECT_LT(measured, budget);

        // Starts the count again, so that Home and the click are held to a budget of their own.
        measured = 0;
        rig.key(kHome);
        EXPECT_EQ(rig.edit.scrollOffset, 0);
        rig.root.HandlePointerDown(35, 20, 1);
        rig.root.HandlePointerUp(35, 20, 1);
        EXPECT_EQ(rig.edit.cursor, 2);
        EXPECT_LT(measured, budget);
    }
}

TEST(EditWidget, PointerPlacesTheCursorAndSelects)
{
    Rig rig;
    rig.set(u"hello world", 0);
    // Between two characters the midpoint + 5 decides.
    EXPECT_EQ(rig.edit.CharIndexAt(20, 0), 2);
    // Indices 1 and 2 lie at text offsets 10 and 20, with the midpoint at 15; adding 5 puts the
    // border at 20, so 19 still gives 1.
    EXPECT_EQ(rig.edit.CharIndexAt(19, 0), 1);
    EXPECT_EQ(rig.edit.CharIndexAt(0, 0), 0);
    // Far beyond the text the index stops at its length.
    EXPECT_EQ(rig.edit.CharIndexAt(500, 0), 11);

    // A double click on "hello" (local x 25) selects the word.
    rig.root.HandlePointerDown(35, 20, 1);
    rig.root.HandlePointerUp(35, 20, 1);
    EXPECT_EQ(rig.edit.cursor, 2);
    EXPECT_EQ(rig.edit.anchor, -1);
    // The last argument is the click count. The first click only placed the cursor at 2; the
    // second takes the word around it, 0 to 5, with the cursor at its end.
    rig.root.HandlePointerDown(35, 20, 2);
    rig.root.HandlePointerUp(35, 20, 2);
    EXPECT_EQ(rig.edit.anchor, 0);
    EXPECT_EQ(rig.edit.cursor, 5);

    // A drag from local x 15 to 65 selects 1 to 6.
    rig.root.HandlePointerDown(25, 20, 1);
    rig.root.HandlePointerMove(75, 20);
    rig.root.HandlePointerUp(75, 20, 1);
    // By the same borders, 15 lies below 20 and gives 1, while 65 lies between 60 and 70 and gives
    // 6. The anchor stays where the button went down.
    EXPECT_EQ(rig.edit.anchor, 1);
    EXPECT_EQ(rig.edit.cursor, 6);

    EXPECT_EQ(rig.app.GetCursorKind(), 3);   // the text cursor while over it
    rig.root.HandlePointerMove(700, 500);
    EXPECT_EQ(rig.app.GetCursorKind(), 0);
}

TEST(EditWidget, CursorBlinksEvery41TicksWhileFocused)
{
    Rig rig;
    EXPECT_TRUE(rig.edit.cursorShown);
    for (int i = 0; i < 40; ++i)
        rig.root.TickFrame();
    EXPECT_TRUE(rig.edit.cursorShown);
    // The 41st tick is the one that flips the cursor; the 40 before it must not.
    rig.root.TickFrame();
    EXPECT_FALSE(rig.edit.cursorShown);
    for (int i = 0; i < 41; ++i)
        rig.root.TickFrame();
    EXPECT_TRUE(rig.edit.cursorShown);

    rig.root.GiveFocus(nullptr);
    EXPECT_FALSE(rig.edit.cursorShown);
    // More than two blink periods, so a blink still running without the focus would be noticed.
    for (int i = 0; i < 100; ++i)
        rig.root.TickFrame();
    EXPECT_FALSE(rig.edit.cursorShown);
}

TEST(EditWidget, PenComputersGetASystemCaretKeptInsideTheScreen)
{
    Strings calls;
    platform::SetCaretRecorderForTesting([&](const std::string& line) { calls.push_back(line); });
    {
        Rig rig;
        // The rig has already focused the edit. The focus is taken away so that gaining it again
        // happens with the tablet switch on and the new bounds in place.
        rig.root.GiveFocus(nullptr);
        rig.app.tabletPC = true;
        // Placed so that both coordinates need correcting on the 800 × 600 screen: the caret is
        // expected at (10, 590), 10 pixels in from the left and the bottom edge.
        rig.edit.SetBounds(2, 595, 100, 20);
        rig.root.GiveFocus(&rig.edit);
        rig.root.TickFrame();
        rig.root.GiveFocus(nullptr);
    }
    // The recorder writes into a local vector, so it must be removed before the test returns. It
    // stays installed until the rig is gone, so caret calls made during teardown would show up in
    // the list as well.
    platform::SetCaretRecorderForTesting(nullptr);
    EXPECT_EQ(calls, (Strings{"CreateCaret 1x20", "SetCaretPos 10,590", "ShowCaret", "SetCaretPos 10,590",
                              "HideCaret", "DestroyCaret"}));
}

TEST(EditWidget, PaintFillsTheSelectionAndDrawsTheOutline)
{
    testing_support::RecordingImage image(100, 30);
    Vivra::EditWidget edit(1, nullptr);
    // Kept under the fake's own type so that the test can read the recorded paints.
    auto* font = new FakeFont;
    edit.font = font;
    edit.SetBounds(0, 0, 100, 30);
    edit.text = u"hello";
    edit.cursor = 4;
    edit.anchor = 1;
    edit.cursorShown = true;
    // No manager is involved here, so the focus is set by hand.
    edit.hasFocus = true;
    Vivra::Graphics g(&image);
    edit.Paint(&g);
    // The selection from 1 to 4 starts at 4 + 1 × 10 = 14 and is 30 wide; its top is (30 - 25) / 2
    // = 2 and its height the font's 25. The outline is given as 99 × 29 so that its last column
    // and row still fall inside 100 × 30.
    EXPECT_EQ(image.calls, (Strings{"FillRect (0,0,100,30) #255,255,255,255 m0",
                                    "FillRect (14,2,30,25) #0,0,0,255 m0", "DrawRect (0,0,99,29) #0,0,0,255 m0"}));
    ASSERT_EQ(font->paints.size(), 2u);
    // The text, then the same text in the selected colour clipped to the
    // selection; the baseline sits at (30 - 25) / 2 + 20.
    EXPECT_EQ(font->paints[0].x, 4);
    EXPECT_EQ(font->paints[0].y, 22);
    EXPECT_EQ(font->paints[0].color, Vivra::Color(0, 0, 0));
    EXPECT_EQ(font->paints[0].clip, IntRect(4, 0, 92, 30));
    EXPECT_EQ(font->paints[1].color, Vivra::Color(255, 255, 255));
    EXPECT_EQ(font->paints[1].clip, IntRect(14, 2, 30, 25));

    // Unfocused, nothing is filled and the text keeps its colour.
    image.calls.clear();
    // Both records are emptied so that the second paint is judged alone.
    font->paints.clear();
    edit.hasFocus = false;
    edit.Paint(&g);
    EXPECT_EQ(image.calls.size(), 2u);
    // The text is still painted twice without the focus; only the second pass loses its special
    // colour.
    EXPECT_EQ(font->paints[1].color, Vivra::Color(0, 0, 0));
}

} // namespace

} // namespace edit_widget_test
