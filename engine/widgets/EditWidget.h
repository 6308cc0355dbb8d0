#pragma once
// The engine's single-line text field: wide text with a blinking cursor, a
// selection made with Shift or the pointer, word selection by double click,
// word jumps with Ctrl, cut, copy and paste through the application's
// clipboard, one level of undo and a limit in pixels. Every change is offered
// to an EditListener, which may veto keys, characters and the resulting text.
//
// Typed characters: one up to U+00FF passes when it lies in [32, 255] (with
// the application's extended-characters switch on) or [32, 127] (off); one
// above U+00FF passes only with the switch on. The font must give it a width
// and the listener must accept it. The clipboard holds windows-1251 text: a
// copy narrows the selection (a selection holding a character without a byte
// there copies as the empty text) and a paste widens through the same table.
#include "engine/widgets/Widget.h"

#include <cstdint>
#include <string>

namespace Vivra {

class EditListener;
class Font;
class VivraAppBase;

class EditWidget : public Widget {
public:
    static constexpr int32_t kDefaultBlinkPeriod = 40;

    int32_t id;
    std::u16string text;
    Font* font = nullptr;   // owned; the fallback font is made on first need
    EditListener* listener;
    bool cursorShown = false;           // the blink phase
    bool doubleClickPending = false;
    int32_t cursor = 0;                 // character index, 0 to the length
    int32_t anchor = -1;                // the selection's other end; -1 for none
    int32_t blinkCounter = 0;
    int32_t blinkPeriod = kDefaultBlinkPeriod;   // the phase flips after this many ticks + 1
    int32_t scrollOffset = 0;           // the first visible character
    int32_t maxPixels = -1;             // the text's widest; -1 for no limit
    std::u16string undoText;
    int32_t undoCursor = 0;
    int32_t undoAnchor = 0;
    // Where the previous single-character edit happened: consecutive typing,
    // Backspaces or Deletes make one undo step.
    int32_t lastEditPosition = 0;

    EditWidget(int32_t id, EditListener* listener);
    ~EditWidget() override;

    // The editing core: a key (with character 0) or a character (with key 0).
    virtual void HandleEditKey(int32_t key, char16_t character);
    virtual void SelectWordAtCursor();
    // Stores the text with all of it selected; fromStart scrolls to its start,
    // otherwise the cursor (at the end) is kept in view.
    virtual void ReplaceText(const std::u16string& newText, bool fromStart);
    virtual bool IsWordChar(char16_t c);
    // The cursor position for a click at (x, y) in local coordinates.
    virtual int32_t CharIndexAt(int32_t px, int32_t py);
    // Scrolls so that the cursor shows, by 10 characters at a time with
    // bigSteps, else by one.
    virtual void KeepCursorVisible(bool bigSteps);

    void FlagRedraw() override;
    void Tick() override;
    void Paint(Graphics* g) override;
    void SetBounds(int32_t newX, int32_t newY, int32_t newWidth, int32_t newHeight) override;
    bool AcceptsFocus() override;
    void OnFocusGained() override;
    void OnFocusLost() override;
    void OnCharTyped(char16_t character) override;
    void OnKeyPressed(int32_t key) override;
    void OnPointerEnter() override;
    void OnPointerLeave() override;
    void OnPointerPressButton(int32_t localX, int32_t localY, int32_t button, int32_t clickCount) override;
    void OnPointerReleaseButton(int32_t localX, int32_t localY, int32_t button, int32_t clickCount) override;
    void OnPointerDrag(int32_t localX, int32_t localY) override;

    // Whether a selection exists: an anchor that differs from the cursor.
    bool HasSelection() const { return anchor != -1 && anchor != cursor; }

private:
    // The application of the manager, else the process's one (may be null).
    VivraAppBase* Application() const;
    bool KeyHeld(int32_t key) const;
    // Makes the fallback font when there is none; answers the font (or null).
    Font* EnsureFont();
    // The width of the first count characters in the edit font (0 without one).
    int32_t PrefixWidth(int32_t count);
    // The x of a character index relative to the first visible character.
    int32_t OffsetX(int32_t index);
    // Whether a typed character passes the range test, the font and the listener.
    bool AcceptsTyped(char16_t c);
    // Whether the font draws the character (any character without a font).
    bool FontHasGlyph(char16_t c);
    bool ListenerAcceptsChar(char16_t c);
    // The system caret of a pen computer, placed at the edit's origin.
    void PlaceSystemCaret();

    // The steps of HandleEditKey, each for its keys or characters; the
    // edit they share records where the key began and what it decided.
    struct KeyEdit;
    KeyEdit BeginKeyEdit();
    void RemoveSelection(KeyEdit& edit);
    void CopySelection(bool cut, KeyEdit& edit);
    void PasteClipboard(KeyEdit& edit);
    void SwapUndo(KeyEdit& edit);
    void MoveLeft(const KeyEdit& edit);
    void MoveRight(const KeyEdit& edit);
    void EraseBackward(KeyEdit& edit);
    void EraseForward(KeyEdit& edit);
    void TypeCharacter(char16_t character, KeyEdit& edit);
    // The width limit, the cursor's blink and view, the listener's veto and
    // the undo step.
    void FinishKeyEdit(const KeyEdit& edit);
};

} // namespace Vivra
