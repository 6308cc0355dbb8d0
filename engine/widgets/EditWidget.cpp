/*
 * Turns keys, typed characters and pointer events into changes of one line of text, its cursor and
 * its selection, and paints the result. Keys and characters meet in HandleEditKey: BeginKeyEdit
 * records the state, one step changes text, cursor or anchor, and FinishKeyEdit applies the pixel
 * limit, clamps the indices, scrolls, asks the listener and stores the undo state. Pointer
 * handlers bypass that path and set cursor and anchor through CharIndexAt. Painting and hit
 * testing both measure from scrollOffset, which KeepCursorVisible moves.
 */
#include "engine/widgets/EditWidget.h"

#include "engine/app/VivraAppBase.h"
#include "engine/font/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/util/TextUtil.h"
#include "engine/widgets/EditListener.h"
#include "engine/widgets/FallbackFont.h"
#include "engine/widgets/WidgetCursor.h"
#include "engine/widgets/WidgetManager.h"
#include "nelvo/codepage.h"
#include "platform/caret.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace Vivra {

namespace {

enum : int32_t {
    kKeyBackspace = 8,
    kKeyEnter = 13,
    kKeyShift = 16,
    kKeyCtrl = 17,
    kKeyEnd = 35,
    kKeyHome = 36,
    kKeyLeft = 37,
    kKeyRight = 39,
    kKeyDelete = 46,
};

// Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z as the characters they type.
enum : char16_t { kCharCopy = 3, kCharPaste = 22, kCharCut = 24, kCharUndo = 26 };

// Text and the cursor stay this far inside the edges.
constexpr int32_t kTextInset = 4;
// The system caret stays this far inside the application's screen.
constexpr int32_t kCaretMargin = 10;
constexpr int32_t kFallbackPoints = 10;
// The application's text cursor (an I-beam).
constexpr int32_t kTextCursor = 3;

const int32_t kEditColours[][3] = {
    {255, 255, 255},   // background
    {0, 0, 0},         // outline
    {0, 0, 0},         // text
    {0, 0, 0},         // cursor and selection
    {255, 255, 255},   // selected text
};

int32_t Length(const std::u16string& text) { return int32_t(std::min<size_t>(text.size(), INT32_MAX)); }

} // namespace

// The listener's defaults ------------------------------------------------------------------

void EditListener::OnEditSubmitted(int32_t, const std::u16string&) {}
bool EditListener::AcceptsKey(int32_t, int32_t) { return true; }
bool EditListener::AcceptsChar(int32_t, char16_t) { return true; }
bool EditListener::AcceptsText(int32_t, const std::u16string&) { return true; }

// The edit ---------------------------------------------------------------------------------

EditWidget::EditWidget(int32_t id_, EditListener* listener_) : id(id_), listener(listener_)
{
    SetColourTableRGB(kEditColours, int32_t(sizeof kEditColours / sizeof kEditColours[0]));
}

// Deletes whatever font is set, so a font assigned from outside must be heap-made and belong to
// this edit alone.
EditWidget::~EditWidget() { delete font; }

VivraAppBase* EditWidget::Application() const
{
    if (manager && manager->application)
        return manager->application;
    return gVivraApp;
}

// Without a manager no key counts as held, so a detached edit has neither Shift selection nor Ctrl
// word jumps.
bool EditWidget::KeyHeld(int32_t key) const { return manager && manager->keyStates[key] != 0; }

Font* EditWidget::EnsureFont()
{
    if (!font)
        font = CreateFallbackFont(*this, kFallbackPoints);
    return font;
}

// A count past the end is cut to the length. This does not make the font, so every width is 0
// until a key or a paint has made one.
int32_t EditWidget::PrefixWidth(int32_t count)
{
    if (!font || count <= 0)
        return 0;
    return font->MeasureText(text.substr(0, size_t(std::min(count, Length(text)))));
}

// Negative left of the scroll offset: with 10-pixel characters and scrollOffset 3, index 5 gives
// 20 and index 1 gives -20.
int32_t EditWidget::OffsetX(int32_t index) { return PrefixWidth(index) - PrefixWidth(scrollOffset); }

bool EditWidget::FontHasGlyph(char16_t c) { return !font || font->MeasureChar(c) != 0; }

bool EditWidget::ListenerAcceptsChar(char16_t c) { return !listener || listener->AcceptsChar(id, c); }

bool EditWidget::AcceptsTyped(char16_t c)
{
    VivraAppBase* app = Application();
    const bool extended = !app || app->extendedCharacters;
    bool inRange;
    if (c <= 0xFF)
        inRange = c >= 32 && c <= (extended ? 255 : 127);
    else
        inRange = extended;
    // Only a character the font can show: a blank width means no glyph.
    const bool drawn = !font || font->MeasureText(std::u16string(1, c)) >= 1;
    return inRange && drawn && ListenerAcceptsChar(c);
}

// One key's or character's edit: what the text, cursor and selection were
// before it, and what its step decided of the selection and the undo step.
struct EditWidget::KeyEdit {
    bool shift;
    bool ctrl;
    // Cleared unless Shift is held; a step that keeps the selection sets it false.
    bool clearSelection;
    // Whether the text as it was becomes the undo step.
    bool startsUndoStep = false;
    std::u16string oldText;
    int32_t oldCursor;
    int32_t oldAnchor;
    bool selection;
    // The selection's ends (both the cursor without one).
    int32_t low;
    int32_t high;
    int32_t length;
};

// Characters are tested before keys. OnCharTyped passes key 0 and OnKeyPressed character 0, which
// match none of the constants, so one call takes one branch. Past the modifier test every branch
// reaches FinishKeyEdit, even for a refused character.
void EditWidget::HandleEditKey(int32_t key, char16_t character)
{
    // A modifier edits nothing itself; BeginKeyEdit reads its held state with the key that
    // follows.
    if (key == kKeyShift || key == kKeyCtrl)
        return;
    EnsureFont();
    KeyEdit edit = BeginKeyEdit();
    if (character == kCharCopy || character == kCharCut) {
        CopySelection(character == kCharCut, edit);
    } else if (character == kCharPaste) {
        PasteClipboard(edit);
    } else if (character == kCharUndo) {
        SwapUndo(edit);
    } else if (key == kKeyLeft || key == kKeyRight) {
        key == kKeyLeft ? MoveLeft(edit) : MoveRight(edit);
    } else if (key == kKeyHome || key == kKeyEnd) {
        cursor = key == kKeyHome ? 0 : edit.length;
    } else if (key == kKeyBackspace || key == kKeyDelete) {
        key == kKeyBackspace ? EraseBackward(edit) : EraseForward(edit);
    } else if (key == kKeyEnter) {
        if (listener)
            listener->OnEditSubmitted(id, text);
    } else if (AcceptsTyped(character)) {
        TypeCharacter(character, edit);
    } else {
        edit.clearSelection = false;   // a refused character leaves the selection
    }
    FinishKeyEdit(edit);
}

EditWidget::KeyEdit EditWidget::BeginKeyEdit()
{
    KeyEdit edit;
    edit.shift = KeyHeld(kKeyShift);
    edit.ctrl = KeyHeld(kKeyCtrl);
    edit.clearSelection = !edit.shift;
    // A held Shift pins the selection's start before the step moves the cursor: from cursor 3,
    // Shift and Right give anchor 3 and cursor 4. If the cursor stays put, FinishKeyEdit drops the
    // anchor again.
    if (edit.shift && anchor == -1)
        anchor = cursor;
    edit.oldText = text;
    edit.oldCursor = cursor;
    edit.oldAnchor = anchor;
    edit.selection = HasSelection();
    edit.low = edit.selection ? std::min(cursor, anchor) : cursor;
    edit.high = edit.selection ? std::max(cursor, anchor) : cursor;
    edit.length = Length(text);
    return edit;
}

// Relies on edit.low and edit.high, which describe the text before the step, so it must run before
// any other change to the text.
void EditWidget::RemoveSelection(KeyEdit& edit)
{
    text.erase(size_t(edit.low), size_t(edit.high - edit.low));
    cursor = edit.low;
    anchor = -1;
    edit.startsUndoStep = true;
}

void EditWidget::CopySelection(bool cut, KeyEdit& edit)
{
    if (!edit.selection)
        return;
    if (VivraAppBase* app = Application())
        app->CopyToClipboard(ToNarrow(text.substr(size_t(edit.low), size_t(edit.high - edit.low))));
    if (cut)
        RemoveSelection(edit);
    else
        edit.clearSelection = false;
}

// Filters the clipboard into one line: reading stops at the first line break, and characters the
// font or the listener refuses are dropped singly. If nothing remains, the text stays, a selected
// part included. The pixel limit is applied later, in FinishKeyEdit.
void EditWidget::PasteClipboard(KeyEdit& edit)
{
    VivraAppBase* app = Application();
    const std::u16string clip = nelvo::widen(app ? app->GetClipboardText() : std::string());
    std::u16string insertion;
    for (char16_t c : clip) {
        if (c == u'\r' || c == u'\n')
            break;
        if (FontHasGlyph(c) && ListenerAcceptsChar(c))
            insertion += c;
    }
    if (insertion.empty())
        return;
    if (edit.selection) {
        text.replace(size_t(edit.low), size_t(edit.high - edit.low), insertion);
        cursor = edit.low;
        anchor = -1;
    } else {
        text.insert(size_t(cursor), insertion);
    }
    cursor += Length(insertion);
    edit.startsUndoStep = true;
}

// Exchanges the current state with the stored one, so a second Ctrl+Z brings the change back.
// startsUndoStep stays false; otherwise FinishKeyEdit would overwrite the state just stored.
void EditWidget::SwapUndo(KeyEdit& edit)
{
    lastEditPosition = -1;
    std::swap(text, undoText);
    std::swap(cursor, undoCursor);
    std::swap(anchor, undoAnchor);
    edit.clearSelection = false;
}

// Ctrl passes the separators left of the cursor, then the word before them: in "foo bar" from 7 it
// stops at 4, then at 0. Without Ctrl and Shift a selection collapses to its left end. A plain
// step may reach -1, which FinishKeyEdit clamps.
void EditWidget::MoveLeft(const KeyEdit& edit)
{
    if (edit.ctrl) {
        while (cursor > 0 && !IsWordChar(text[size_t(cursor - 1)]))
            --cursor;
        while (cursor > 0 && IsWordChar(text[size_t(cursor - 1)]))
            --cursor;
    } else if (!edit.shift && anchor != -1) {
        cursor = std::min(cursor, anchor);
    } else {
        --cursor;
    }
}

// With Ctrl in "foo bar" from 0, the first loop stops at 2, the second at 3, and the last step
// reaches 4, the start of "bar". With a selection and no Shift, the larger of cursor and anchor
// replaces that last step. FinishKeyEdit clamps a step past the end.
void EditWidget::MoveRight(const KeyEdit& edit)
{
    const int32_t length = edit.length;
    // Both skips look at the character after the one at the cursor and
    // stop at the end of the text.
    if (edit.ctrl && cursor < length - 1) {
        while (cursor + 1 < length && IsWordChar(text[size_t(cursor + 1)]))
            ++cursor;
        while (cursor + 1 < length && !IsWordChar(text[size_t(cursor + 1)]))
            ++cursor;
    }
    if (!edit.shift && anchor != -1)
        cursor = std::max(cursor, anchor);
    else
        ++cursor;
}

void EditWidget::EraseBackward(KeyEdit& edit)
{
    if (text.empty())
        return;
    if (edit.selection) {
        RemoveSelection(edit);
    } else if (cursor > 0) {
        text.erase(size_t(cursor - 1), 1);
        --cursor;
        anchor = -1;
        if (cursor != lastEditPosition)
            edit.startsUndoStep = true;
        // Stores where the cursor will stand after the next Backspace of a run. From cursor 5 the
        // first leaves 4 and stores 3; the second leaves 3, matches, and joins the same undo step.
        lastEditPosition = edit.oldCursor - 2;
    } else {
        anchor = -1;
    }
}

void EditWidget::EraseForward(KeyEdit& edit)
{
    if (text.empty())
        return;
    if (edit.selection) {
        RemoveSelection(edit);
    } else if (cursor < edit.length) {
        text.erase(size_t(cursor), 1);
        if (cursor != lastEditPosition)
            edit.startsUndoStep = true;
        // Delete leaves the cursor in place, so the next Delete of a run finds the same position
        // and starts no new undo step.
        lastEditPosition = cursor;
    }
}

void EditWidget::TypeCharacter(char16_t character, KeyEdit& edit)
{
    if (!edit.selection) {
        text.insert(size_t(cursor), 1, character);
        // Typing continues a run when it goes in right after the previous character: after one at
        // index 4, one at 5 joins its undo step and one at 9 starts another.
        if (cursor != lastEditPosition + 1)
            edit.startsUndoStep = true;
        lastEditPosition = cursor;
    } else {
        text.replace(size_t(edit.low), size_t(edit.high - edit.low), 1, character);
        cursor = edit.low;
        edit.startsUndoStep = true;
    }
    // A capital typed with Shift got an anchor in BeginKeyEdit; left in place, it would select the
    // letter just typed.
    anchor = -1;
    ++cursor;
    // Scrolls by single characters first, so typing at the right edge does not jump by the
    // ten-character steps FinishKeyEdit asks for.
    KeepCursorVisible(false);
}

// The order matters. The limit cuts the text, cursor and anchor are clamped to what remains, the
// view follows, and then the listener judges the text as it would stay. It is asked after mere
// cursor moves too. The undo state is stored only for an accepted text.
void EditWidget::FinishKeyEdit(const KeyEdit& edit)
{
    if (maxPixels > 0 && font && font->MeasureText(text) > maxPixels) {
        // The longest start that fits, found by halving: a long paste cut one
        // character a measurement would take time by the square of its length.
        size_t fits = 0, over = text.size();
        // The start of length over is too wide throughout. With 10-pixel characters, a length of 8
        // and a limit of 45, middle goes 4, 6, 5 and fits ends at 4.
        while (over - fits > 1) {
            const size_t middle = fits + (over - fits) / 2;
            if (font->MeasureText(text.substr(0, middle)) <= maxPixels)
                fits = middle;
            else
                over = middle;
        }
        text.resize(fits);
        while (!text.empty() && font->MeasureText(text) > maxPixels)
            text.pop_back();
    }
    cursor = std::max(0, std::min(cursor, Length(text)));
    // The limit may have cut the text below the selection's other end.
    if (anchor != -1)
        anchor = std::max(0, std::min(anchor, Length(text)));
    if (cursor != edit.oldCursor) {
        blinkCounter = 0;
        cursorShown = true;
    }
    KeepCursorVisible(true);
    // An anchor equal to the cursor selects nothing, yet MoveLeft and MoveRight test only for -1
    // and would collapse instead of moving, so it is cleared.
    if (edit.clearSelection || anchor == cursor)
        anchor = -1;

    if (listener && !listener->AcceptsText(id, text)) {
        text = edit.oldText;
        cursor = edit.oldCursor;
        anchor = edit.oldAnchor;
    } else if (edit.startsUndoStep) {
        undoText = edit.oldText;
        undoCursor = edit.oldCursor;
        undoAnchor = edit.oldAnchor;
    }
    FlagRedraw();
}

// In "foo bar" with the cursor at 5, anchor walks back to 4 and cursor forward to 6; the last step
// makes it 7, as a selection ends one past its last character. At the end of the text nothing
// changes.
void EditWidget::SelectWordAtCursor()
{
    const int32_t length = Length(text);
    if (cursor >= length || cursor < 0)
        return;
    anchor = cursor;
    while (anchor > 0 && IsWordChar(text[size_t(anchor - 1)]))
        --anchor;
    while (cursor < length - 1 && IsWordChar(text[size_t(cursor + 1)]))
        ++cursor;
    ++cursor;
}

// Bypasses FinishKeyEdit: the listener is not asked, the pixel limit is not applied and the undo
// state keeps its value. An empty text leaves cursor and anchor both 0, which HasSelection counts
// as none.
void EditWidget::ReplaceText(const std::u16string& newText, bool fromStart)
{
    text = newText;
    cursor = Length(text);
    anchor = 0;
    if (fromStart)
        scrollOffset = 0;
    else
        KeepCursorVisible(true);
    FlagRedraw();
}

bool EditWidget::IsWordChar(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
           (c >= 0x0410 && c <= 0x044F) || c == u'_';
}

// Passes each character whose middle plus 5 pixels is not beyond the point. With 10-pixel
// characters from offset 0 the thresholds are 10, 20, 30, so px 19 gives index 1 and px 20 gives
// index 2.
int32_t EditWidget::CharIndexAt(int32_t px, int32_t)
{
    int32_t answer = 0;
    const int32_t length = Length(text);
    int32_t before = 0;   // the width from the scroll offset up to i
    for (int32_t i = std::max(scrollOffset, 0); i < length; ++i) {
        const int32_t through = OffsetX(i + 1);
        // Widths only grow along the text: past the first character the
        // point does not reach, none further is reached either.
        if ((int64_t(before) + through) / 2 + 5 > px)
            break;
        answer = i + 1;
        before = through;
    }
    return answer;
}

// The cursor must not be negative: the offset stops at 0, so the first loop would never end. That
// is why FinishKeyEdit clamps before calling. Scrolling left compares indices alone, while
// scrolling right needs a font to measure with.
void EditWidget::KeepCursorVisible(bool bigSteps)
{
    const int32_t step = bigSteps ? 10 : 1;
    while (cursor < scrollOffset) {
        scrollOffset = std::max(0, scrollOffset - step);
        FlagRedraw();
    }
    if (!font)
        return;
    // The offset moves by steps, to the first step at which the cursor is in
    // view; it cannot pass the last character, where the cursor is as far in
    // view as it gets. The step is found by halving: a long text measured
    // once a step would take time by the square of its length.
    if (width <= 8)
        return;
    const int32_t cursorWidth = PrefixWidth(cursor);
    // The 8 equals twice kTextInset, the width Paint keeps clear at the two sides.
    auto hidden = [&](int32_t offset) { return cursorWidth - PrefixWidth(offset) >= width - 8; };
    const int32_t last = Length(text) - 1;
    if (last <= scrollOffset || !hidden(scrollOffset))
        return;
    const int32_t from = scrollOffset;
    auto offsetAt = [&](int32_t steps) {
        return int32_t(std::min<int64_t>(last, int64_t(from) + int64_t(steps) * step));
    };
    // Rounds up. With 15 characters of 10 pixels, width 100, the cursor at the end and big steps
    // from 0, this is (14 + 9) / 10 = 2; one step already shows the cursor, so scrollOffset
    // becomes 10.
    const int32_t steps = (last - from + step - 1) / step;   // the last step reaches the last character
    int32_t shown = steps;
    if (!hidden(offsetAt(steps))) {
        int32_t stillHidden = 0;
        while (shown - stillHidden > 1) {
            const int32_t middle = stillHidden + (shown - stillHidden) / 2;
            if (hidden(offsetAt(middle)))
                stillHidden = middle;
            else
                shown = middle;
        }
    }
    scrollOffset = offsetAt(shown);
    FlagRedraw();
}

void EditWidget::FlagRedraw()
{
    if (!parent) {
        dirty = true;
        return;
    }
    // A see-through background needs what lies under the edit painted again.
    if (GetColourAt(0).a == 255)
        parent->FlagChildRedraw(this);
    else
        parent->FlagChildFullRedraw(this);
}

void EditWidget::Tick()
{
    Widget::Tick();
    if (!hasFocus)
        return;
    // Placed anew on each tick, so the caret follows an edit that has moved on the screen.
    PlaceSystemCaret();
    if (++blinkCounter > blinkPeriod) {
        cursorShown = !cursorShown;
        blinkCounter = 0;
        FlagRedraw();
    }
}

void EditWidget::Paint(Graphics* g)
{
    EnsureFont();
    g->SetColor(GetColourAt(0));
    g->FillRect(0, 0, width, height);

    if (font) {
        const int32_t fontHeight = font->Height();
        const int32_t top = (height - fontHeight) / 2;
        const int32_t baseline = top + font->Ascent();
        // substr throws on a start past the end, and setting the public text field directly leaves
        // scrollOffset as it was, hence the clamp.
        const std::u16string shown = text.substr(size_t(std::min(std::max(scrollOffset, 0), Length(text))));

        std::unique_ptr<Graphics> textPass = g->Clone();
        textPass->SetFont(font);
        textPass->IntersectClip(kTextInset, 0, width - 2 * kTextInset, height);
        textPass->SetColor(GetColourAt(2));
        textPass->DrawString(shown, kTextInset, baseline);

        // The cursor or the selection: the same text again, clipped to the
        // marked part and drawn over a fill when focused.
        int32_t cursorX = OffsetX(cursor);
        int32_t endX = HasSelection() ? OffsetX(anchor) : cursorX + 2;
        // In the hidden phase the start moves onto the bar's end: 30 becomes 32 against endX 32,
        // so the clip is 0 wide. With a selection only the edge at the cursor shifts, by 2 pixels.
        if (!cursorShown)
            cursorX += 2;
        const int32_t limit = std::max(0, width - 2 * kTextInset);
        cursorX = std::max(0, std::min(cursorX, limit));
        endX = std::max(0, std::min(endX, limit));
        std::unique_ptr<Graphics> markPass = g->Clone();
        markPass->SetFont(font);
        markPass->IntersectClip(std::min(cursorX, endX) + kTextInset, top, std::abs(endX - cursorX), fontHeight);
        if (hasFocus) {
            markPass->SetColor(GetColourAt(3));
            markPass->FillRect(0, 0, width, height);
            markPass->SetColor(GetColourAt(4));
        } else {
            // Without focus the same text is drawn over itself in its own colour, so neither
            // cursor nor selection shows.
            markPass->SetColor(GetColourAt(2));
        }
        markPass->DrawString(shown, kTextInset, baseline);
    }

    g->SetColor(GetColourAt(1));
    g->DrawRect(0, 0, width - 1, height - 1);
}

void EditWidget::SetBounds(int32_t newX, int32_t newY, int32_t newWidth, int32_t newHeight)
{
    Widget::SetBounds(newX, newY, newWidth, newHeight);
    // Runs after the base call because the view test reads the width, and a narrower edit may no
    // longer show the cursor.
    KeepCursorVisible(false);
}

bool EditWidget::AcceptsFocus() { return true; }

void EditWidget::PlaceSystemCaret()
{
    VivraAppBase* app = Application();
    if (!app || !app->tabletPC)
        return;
    const WidgetPoint origin = GetScreenOrigin();
    const int32_t caretX = std::max(kCaretMargin, std::min(origin.x, app->width - kCaretMargin));
    const int32_t caretY = std::max(kCaretMargin, std::min(origin.y, app->height - kCaretMargin));
    platform::SetCaretPos(caretX, caretY);
}

void EditWidget::OnFocusGained()
{
    Widget::OnFocusGained();
    VivraAppBase* app = Application();
    if (app && app->tabletPC) {
        platform::CreateCaret(app->mainWindow, 1, height);
        PlaceSystemCaret();
        platform::ShowCaret(app->mainWindow);
    }
    cursorShown = true;
    blinkCounter = 0;
    FlagRedraw();
}

void EditWidget::OnFocusLost()
{
    Widget::OnFocusLost();
    VivraAppBase* app = Application();
    if (app && app->tabletPC) {
        platform::HideCaret(app->mainWindow);
        platform::DestroyCaret();
    }
    cursorShown = false;
    FlagRedraw();
}

void EditWidget::OnCharTyped(char16_t character) { HandleEditKey(0, character); }

void EditWidget::OnKeyPressed(int32_t key)
{
    // Letters arrive as characters.
    const bool letter = key >= 65 && key <= 89;
    // A key that HandleEditKey has no branch for arrives there with character 0, which
    // AcceptsTyped refuses, so text and selection stay. The listener's refusal stops only the
    // edit, not the base call below.
    if (!letter && (!listener || listener->AcceptsKey(id, key)))
        HandleEditKey(key, 0);
    Widget::OnKeyPressed(key);   // Tab moves the focus
}

void EditWidget::OnPointerEnter() { SetApplicationCursor(*this, kTextCursor); }

void EditWidget::OnPointerLeave() { SetApplicationCursor(*this, CURSOR_NORMAL); }

void EditWidget::OnPointerPressButton(int32_t localX, int32_t localY, int32_t, int32_t clickCount)
{
    anchor = -1;
    cursor = CharIndexAt(localX, localY);
    if (clickCount > 1) {
        doubleClickPending = true;
        SelectWordAtCursor();
    }
    FlagRedraw();
    KeepCursorVisible(false);
}

void EditWidget::OnPointerReleaseButton(int32_t localX, int32_t localY, int32_t, int32_t)
{
    if (anchor == cursor)
        anchor = -1;
    // A drag since the press may have moved the cursor, so the word is chosen again at the release
    // point.
    if (doubleClickPending) {
        anchor = -1;
        cursor = CharIndexAt(localX, localY);
        doubleClickPending = false;
        SelectWordAtCursor();
    }
    FlagRedraw();
}

void EditWidget::OnPointerDrag(int32_t localX, int32_t localY)
{
    // The first drag event pins the anchor at the pressed position before the cursor leaves it;
    // the release clears it if both meet again.
    if (anchor == -1)
        anchor = cursor;
    cursor = CharIndexAt(localX, localY);
    FlagRedraw();
    KeepCursorVisible(false);
}

} // namespace Vivra
