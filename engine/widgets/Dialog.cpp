/*
 * Lays out, paints and runs a message box. The constructor makes the buttons its mode asks for,
 * with the dialog as their listener; attaching hands them to the manager, and SetBounds,
 * OnStackingChanged and SetColourAt pass later changes on to them. A button release stores the
 * result in the shared answer record before the listener is told, and RunUntilAnswered checks that
 * record between loop steps. NeededHeight, SetBounds and Paint work from the same insets, so a
 * layout change has to be made in all three.
 */
#include "engine/widgets/Dialog.h"

#include "engine/app/VivraAppBase.h"
#include "engine/font/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/widgets/DialogButton.h"
#include "engine/widgets/DialogListener.h"
#include "engine/widgets/FallbackFont.h"
#include "engine/widgets/WidgetCursor.h"
#include "engine/widgets/WidgetManager.h"

#include <algorithm>

namespace Vivra {

namespace {

constexpr int32_t kHeaderPoints = 14;
constexpr int32_t kBodyPoints = 12;
// Space between the parts of the layout, and above the button row.
constexpr int32_t kPartGap = 8;
// The panel's outline sits this far inside the dialog; the shadow fills the
// strip outside it on the right and at the bottom.
constexpr int32_t kPanelMargin = 12;
// Dragging keeps the dialog at most this far outside the manager and the grab
// point this far inside the dialog.
constexpr int32_t kDragMargin = 8;

// Rows are indexed by Dialog::ColourIndex.
const int32_t kColours[][3] = {
    {255, 255, 255},   // header text
    {255, 255, 0},     // body text
    {255, 255, 255},   // footer text
    {0, 0, 0},         // button label
    {0, 0, 0},         // hovered button label
    {80, 80, 80},      // panel face
    {255, 255, 255},   // panel outline
};

// When low exceeds high, low wins. A dialog too large for its manager is therefore held at its
// left or top limit while dragged.
int32_t Clamp(int32_t value, int32_t low, int32_t high) { return std::max(low, std::min(value, high)); }

// A missing font measures nothing.
int32_t HeightOf(const Font* font) { return font ? font->Height() : 0; }
int32_t AscentOf(const Font* font) { return font ? font->Ascent() : 0; }
int32_t PaddingOf(const Font* font) { return font ? font->AscentPadding() : 0; }
int32_t AdvanceOf(const Font* font) { return font ? font->LineAdvance() : 0; }

} // namespace

Dialog::Dialog(int32_t id_, bool modal, const std::u16string& header_, const std::u16string& body_,
               const std::u16string& footer_, int32_t buttonMode_)
    : listener(gVivraApp), header(header_), footer(footer_), body(body_), buttonMode(buttonMode_), id(id_),
      isModal(modal), m_answer(std::make_shared<Answer>())
{
    const char16_t* firstLabel = nullptr;
    const char16_t* secondLabel = nullptr;
    if (buttonMode == 1) {
        firstLabel = u"YES";
        secondLabel = u"NO";
    } else if (buttonMode == 2) {
        firstLabel = u"OK";
        secondLabel = u"CANCEL";
    } else if (buttonMode == 3) {
        // Points into the footer member, which is already initialised here; the label takes its
        // own copy of the text below.
        firstLabel = footer.c_str();
    }
    if (firstLabel) {
        firstButton = new DialogButton(kFirstButtonId, this);
        firstButton->label = firstLabel;
    }
    if (secondLabel) {
        secondButton = new DialogButton(kSecondButtonId, this);
        secondButton->label = secondLabel;
    }
    translucent = true;
    hasTransparentParts = true;
    SetColourTableRGB(kColours, int32_t(sizeof kColours / sizeof kColours[0]));
}

Dialog::~Dialog()
{
    // Marks the record first; a caller waiting in RunUntilAnswered holds it too and learns from it
    // that the dialog is gone.
    m_answer->alive = false;
    for (DialogButton* button : {firstButton, secondButton}) {
        // The buttons hang on the manager, not on the dialog, so one that is still attached must
        // be taken out before it is deleted.
        if (button && button->parent)
            button->parent->DetachChild(button);
        delete button;
    }
    delete headerFont;
    delete bodyFont;
}

VivraAppBase* Dialog::Application() const
{
    if (manager && manager->application)
        return manager->application;
    return gVivraApp;
}

// Called by both NeededHeight and Paint, as either may come first. A font set beforehand is kept.
void Dialog::EnsureFonts()
{
    if (!headerFont)
        headerFont = CreateFallbackFont(*this, kHeaderPoints);
    if (!bodyFont)
        bodyFont = CreateFallbackFont(*this, kBodyPoints);
}

int32_t Dialog::Result() const { return m_answer->result; }

void Dialog::SetResult(int32_t result) { m_answer->result = result; }

// Adds up the parts from top to bottom. With the default insets, a dialog with buttons and no text
// needs 48 + 8 + 24 = 80; with text above, the button row gets a second gap of 8.
int32_t Dialog::NeededHeight(int32_t dialogWidth)
{
    EnsureFonts();
    int32_t needed = contentInsetTop + contentInsetBottom + panelInsetTop + panelInsetBottom;
    bool anything = false;
    if (!header.empty()) {
        needed += HeightOf(headerFont) - PaddingOf(headerFont);
        anything = true;
    }
    if (!body.empty()) {
        if (!header.empty())
            needed += headerGap;
        if (bodyFont) {
            Graphics measuring;
            measuring.SetFont(bodyFont);
            // Must equal the width of the body area in Paint, or the text would wrap differently
            // from what was measured. The 4 is the 2 pixels Paint leaves on either side: a width
            // of 400 gives 400 - 48 - 4 = 348.
            const int32_t wrapWidth =
                dialogWidth - contentInsetLeft - contentInsetRight - panelInsetLeft - panelInsetRight - 4;
            needed += MeasureWrappedHeight(&measuring, wrapWidth, body, AdvanceOf(bodyFont) + bodyLineSpacingOffset);
        }
        anything = true;
    }
    if (!footer.empty() && buttonMode != 3) {
        if (anything)
            needed += kPartGap;
        // The footer is drawn in the header font, so that font's line advance is counted.
        needed += AdvanceOf(headerFont);
        anything = true;
    }
    if (firstButton) {
        if (anything)
            needed += kPartGap;
        needed += kPartGap + buttonHeight;
    }
    return needed;
}

bool Dialog::BlocksOthers() { return isModal; }

// Without an application there is no loop to run, and the current result is returned at once.
int32_t Dialog::RunUntilAnswered(bool closeAfterwards)
{
    // Held here, the record outlives the dialog: once the dialog is gone only
    // the record is read.
    const std::shared_ptr<Answer> answer = m_answer;
    VivraAppBase* app = Application();
    const int32_t dialogId = id;
    if (app) {
        // The alive test must come first: a loop step may have deleted the dialog, and manager is
        // one of its members.
        while (answer->alive && manager && answer->result == kNoAnswer) {
            bool updated = false;
            if (!app->LoopStep(&updated))
                break;
        }
        // Closing by id must not reach another dialog registered under it
        // meanwhile.
        if (closeAfterwards && answer->alive && app->FindDialog(dialogId) == this)
            app->CloseDialog(dialogId);
    }
    return answer->result;
}

void Dialog::OnAttachedToManager(WidgetManager* root)
{
    Widget::OnAttachedToManager(root);
    for (DialogButton* button : {firstButton, secondButton}) {
        if (button)
            root->AttachChild(button);
    }
}

void Dialog::OnDetachedFromManager(WidgetManager* root)
{
    Widget::OnDetachedFromManager(root);
    for (DialogButton* button : {firstButton, secondButton}) {
        if (button)
            root->DetachChild(button);
    }
}

void Dialog::OnStackingChanged()
{
    if (!manager)
        return;
    // Restores the order dialog, first button, second button from back to front after the dialog
    // has moved in the stack.
    if (firstButton)
        manager->PlaceChildAbove(firstButton, this);
    if (secondButton)
        manager->PlaceChildAbove(secondButton, firstButton ? static_cast<Widget*>(firstButton) : this);
}

void Dialog::SetColourAt(int32_t index, const Color& colour)
{
    Widget::SetColourAt(index, colour);
    const int32_t buttonIndex = index == COLOUR_BUTTON_LABEL ? 0 : index == COLOUR_BUTTON_LABEL_HOVERED ? 1 : -1;
    if (buttonIndex < 0)
        return;
    for (DialogButton* button : {firstButton, secondButton}) {
        if (button)
            button->SetColourAt(buttonIndex, colour);
    }
}

void Dialog::SetBounds(int32_t newX, int32_t newY, int32_t newWidth, int32_t newHeight)
{
    Widget::SetBounds(newX, newY, newWidth, newHeight);
    // The buttons use the manager's coordinates, so the dialog's own x and y are added. A height
    // of 200 with the defaults puts the row at y + 152.
    const int32_t rowY = y + height - contentInsetBottom - panelInsetBottom - buttonHeight;
    if (firstButton && secondButton) {
        // For a width of 400 this is (400 - 48 - 8) / 2 = 172: the first button starts at x + 24
        // and the second at x + 204, ending at x + 376, just at the right inset.
        const int32_t buttonWidth = (width - panelInsetLeft - contentInsetLeft - contentInsetRight - panelInsetRight -
                                     2 * buttonSideInset - buttonGap) /
                                    2;
        firstButton->SetBounds(x + panelInsetLeft + contentInsetLeft + buttonSideInset, rowY, buttonWidth,
                               buttonHeight);
        secondButton->SetBounds(firstButton->x + buttonWidth + buttonGap, rowY, buttonWidth, buttonHeight);
    } else if (firstButton) {
        firstButton->SetBounds(x + panelInsetLeft + contentInsetLeft, rowY,
                               width - contentInsetRight - panelInsetRight - panelInsetLeft - contentInsetLeft,
                               buttonHeight);
    }
}

void Dialog::Paint(Graphics* g)
{
    EnsureFonts();
    g->SetColor(GetColourAt(COLOUR_OUTLINE));
    g->DrawRect(kPanelMargin, kPanelMargin, width - 2 * kPanelMargin - 1, height - 2 * kPanelMargin - 1);
    g->SetColor(GetColourAt(COLOUR_FACE));
    g->FillRect(kPanelMargin + 1, kPanelMargin + 1, width - 2 * kPanelMargin - 2, height - 2 * kPanelMargin - 2);
    g->SetColor(Color(0, 0, 0, 128));
    // The two half-transparent strips meet without overlapping: the right one ends at height - 12,
    // where the bottom one begins. An overlap would show as a darker corner.
    g->FillRect(width - kPanelMargin, 2 * kPanelMargin, kPanelMargin, height - 3 * kPanelMargin);
    g->FillRect(2 * kPanelMargin, height - kPanelMargin, width - 2 * kPanelMargin, kPanelMargin);

    int32_t top = contentInsetTop + panelInsetTop;
    if (!header.empty()) {
        // The text is placed by its ascent less the padding; the rest of the font height follows
        // below, so the header takes the same height as in NeededHeight.
        top += AscentOf(headerFont) - PaddingOf(headerFont);
        g->SetColor(GetColourAt(COLOUR_HEADER));
        g->SetFont(headerFont);
        PaintCentredText(g, top, header);
        top += HeightOf(headerFont) - AscentOf(headerFont) + headerGap;
    }

    int32_t bodyHeight = 0;
    if (bodyFont) {
        g->SetFont(bodyFont);
        g->SetColor(GetColourAt(COLOUR_BODY));
        const IntRect area(panelInsetLeft + 2 + contentInsetLeft, top,
                           width - contentInsetRight - panelInsetLeft - contentInsetLeft - panelInsetRight - 4, 0);
        // The height the wrapped body took decides where the footer goes.
        bodyHeight =
            PaintTextSpan(g, area, body, AdvanceOf(bodyFont) + bodyLineSpacingOffset, bodyJustification);
    }

    if (!footer.empty() && buttonMode != 3) {
        g->SetFont(headerFont);
        g->SetColor(GetColourAt(COLOUR_FOOTER));
        PaintCentredText(g, top + bodyHeight + kPartGap + AdvanceOf(headerFont), footer);
    }
}

void Dialog::OnPointerPressButton(int32_t localX, int32_t localY, int32_t, int32_t clickCount)
{
    // The second press of a double click starts no drag.
    if (clickCount != 1)
        return;
    SetApplicationCursor(*this, CURSOR_DRAGGING);
    dragging = true;
    dragX = localX;
    dragY = localY;
}

void Dialog::OnPointerDrag(int32_t localX, int32_t localY)
{
    if (!dragging)
        return;
    const int32_t areaWidth = manager ? manager->Width() : 0;
    const int32_t areaHeight = manager ? manager->Height() : 0;
    // Local coordinates count from the dialog's present corner. With x 500, grab point 30 and
    // pointer 50, the wanted x is 520; a dialog 300 wide in an area of 800 stops at 508.
    const int32_t newX = Clamp(x - dragX + localX, -kDragMargin, areaWidth + kDragMargin - width);
    const int32_t newY = Clamp(y - dragY + localY, -kDragMargin, areaHeight + kDragMargin - height);
    // The pointer keeps its place on the dialog where the dialog could follow
    // it; where it could not, the grab point slides.
    dragX = Clamp(x - newX + localX, kDragMargin, width - kDragMargin - 1);
    dragY = Clamp(y - newY + localY, kDragMargin, height - kDragMargin - 1);
    MoveTo(newX, newY);
}

void Dialog::OnPointerReleaseButton(int32_t, int32_t, int32_t, int32_t)
{
    if (!dragging)
        return;
    SetApplicationCursor(*this, CURSOR_NORMAL);
    dragging = false;
}

void Dialog::OnButtonPressed(int32_t buttonId)
{
    if (buttonId != kFirstButtonId && buttonId != kSecondButtonId)
        return;
    if (listener)
        listener->OnDialogButtonPressed(id, buttonId);
}

void Dialog::OnButtonReleased(int32_t buttonId)
{
    if (buttonId != kFirstButtonId && buttonId != kSecondButtonId)
        return;
    // Stored before the listener is called, so that the listener can already read the result or
    // replace it with SetResult.
    SetResult(buttonId);
    if (listener)
        listener->OnDialogButtonReleased(id, buttonId);
}

} // namespace Vivra
