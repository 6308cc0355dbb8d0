#pragma once
// The engine's message box: a header line, a word-wrapped body, an optional
// footer line and up to two DialogButtons (ids 1000 and 1001), drawn over a
// dark, shadowed panel, movable with the pointer and optionally modal.
//
// Life cycle: the application makes a dialog, registers it under its id and
// attaches it to the widget manager; the dialog then attaches its buttons to
// the manager beside itself, just above it (they are not its children, so
// their bounds are in the manager's coordinates). A button release sets the
// result and reaches the DialogListener (the application). The application
// closes the dialog by its id: it leaves the manager, taking its buttons
// along, and is deleted at the loop's next safe point.
//
// RunUntilAnswered waits for the answer by running the application's loop.
// The dialog may be closed and deleted during that loop, so the result and an
// "alive" mark live in a small record that the waiting caller holds too.
#include "engine/widgets/ButtonListener.h"
#include "engine/widgets/Widget.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace Vivra {

class DialogButton;
class DialogListener;
class Font;
class VivraAppBase;

class Dialog : public Widget, public ButtonListener {
public:
    // The result of a dialog nobody answered yet.
    static constexpr int32_t kNoAnswer = std::numeric_limits<int32_t>::max();
    static constexpr int32_t kFirstButtonId = 1000;
    static constexpr int32_t kSecondButtonId = 1001;

    enum ColourIndex : int32_t {
        COLOUR_HEADER = 0,
        COLOUR_BODY = 1,
        COLOUR_FOOTER = 2,
        COLOUR_BUTTON_LABEL = 3,           // the buttons' colour 0
        COLOUR_BUTTON_LABEL_HOVERED = 4,   // the buttons' colour 1
        COLOUR_FACE = 5,
        COLOUR_OUTLINE = 6,
    };

    // The application's dialog-listener part (null without an application).
    DialogListener* listener;
    DialogButton* firstButton = nullptr;    // owned; id 1000
    DialogButton* secondButton = nullptr;   // owned; id 1001
    std::u16string header;
    std::u16string footer;   // with button mode 3 the only button's label instead
    std::u16string body;
    // 1 "YES" and "NO", 2 "OK" and "CANCEL", 3 one button labelled with the
    // footer; any other value no buttons.
    int32_t buttonMode;
    Font* headerFont = nullptr;   // owned; made when first needed
    Font* bodyFont = nullptr;     // owned; made when first needed
    int32_t bodyJustification = 0;
    int32_t bodyLineSpacingOffset = 0;
    int32_t buttonHeight = 24;
    int32_t panelInsetLeft = 0;
    int32_t panelInsetTop = 0;
    int32_t panelInsetRight = 0;
    int32_t panelInsetBottom = 0;
    int32_t contentInsetLeft = 24;
    int32_t contentInsetTop = 24;
    int32_t contentInsetRight = 24;
    int32_t contentInsetBottom = 24;
    int32_t headerGap = 10;   // between the header and the body
    bool dragging = false;
    int32_t dragX = 0;        // the grab point inside the dialog
    int32_t dragY = 0;
    int32_t id;
    bool isModal;
    int32_t buttonGap = 8;          // between the two buttons
    int32_t buttonSideInset = 0;    // extra inset of a button pair

    Dialog(int32_t id, bool modal, const std::u16string& header, const std::u16string& body,
           const std::u16string& footer, int32_t buttonMode);
    ~Dialog() override;

    // The height the dialog needs at this width.
    virtual int32_t NeededHeight(int32_t width);
    // Whether it keeps the widgets below it from input: the modal flag.
    virtual bool BlocksOthers();
    // Runs the application's loop step by step until the loop ends, the
    // dialog leaves the manager or is deleted, or it has an answer; then,
    // when asked and the dialog still lives, the application closes it.
    // Answers the result (kNoAnswer when none came).
    virtual int32_t RunUntilAnswered(bool closeAfterwards);

    // The button that answered (1000 or 1001), or kNoAnswer.
    int32_t Result() const;
    void SetResult(int32_t result);

    void OnAttachedToManager(WidgetManager* root) override;
    void OnDetachedFromManager(WidgetManager* root) override;
    void Paint(Graphics* g) override;
    void OnStackingChanged() override;
    void SetColourAt(int32_t index, const Color& colour) override;
    void SetBounds(int32_t newX, int32_t newY, int32_t newWidth, int32_t newHeight) override;
    void OnPointerPressButton(int32_t localX, int32_t localY, int32_t button, int32_t clickCount) override;
    void OnPointerReleaseButton(int32_t localX, int32_t localY, int32_t button, int32_t clickCount) override;
    void OnPointerDrag(int32_t localX, int32_t localY) override;

    void OnButtonPressed(int32_t buttonId) override;
    void OnButtonReleased(int32_t buttonId) override;

private:
    struct Answer {
        int32_t result = kNoAnswer;
        bool alive = true;   // cleared by the destructor
    };

    // Makes the missing fonts (the header's 14 points, the body's 12).
    void EnsureFonts();
    VivraAppBase* Application() const;

    std::shared_ptr<Answer> m_answer;
};

} // namespace Vivra
