// The playback dialogs on screen: a modal engine dialog holding a list of
// markers or an edit for the time, answered while the application's loop
// runs and the played run holds still.
#include "engine/app/DemoDialogs.h"
#include "engine/app/VivraAppBase.h"
#include "engine/font/Font.h"
#include "engine/widgets/Dialog.h"
#include "engine/widgets/EditListener.h"
#include "engine/widgets/EditWidget.h"
#include "engine/widgets/FallbackFont.h"
#include "engine/widgets/ListListener.h"
#include "engine/widgets/ListWidget.h"
#include "engine/widgets/ScrollbarWidget.h"
#include "engine/widgets/WidgetManager.h"
#include "nelvo/codepage.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace Vivra {

namespace {

constexpr int32_t kContentId = 100;
constexpr int32_t kContentPoints = 10;
constexpr int32_t kListRows = 12;
constexpr int32_t kScrollbarWidth = 16;
constexpr int32_t kEditHeight = 24;
// Space between the dialog's header and the content, and between the content
// and the buttons.
constexpr int32_t kContentGap = 8;

// One question on screen: the dialog, registered modal under the presenter's
// id, with the content between its header and its buttons. Run waits for the
// answer and leaves the dialog closed and the content detached; meanwhile the
// played run holds still, and the manager's key states and the recorded
// pointer come back afterwards.
class Question {
public:
    Question(VivraAppBase& app, const std::string& title, int32_t buttonMode, const std::u16string& footer)
        : m_app(app),
          m_dialog(app.CreateDialogWidget(WidgetDemoDialogs::kDialogId, true, nelvo::widen(title), u"", footer,
                                          buttonMode))
    {
        // The answer is read here; the application hears nothing of it.
        m_dialog->listener = nullptr;
    }

    Dialog& dialog() { return *m_dialog; }

    // The content's width for a dialog half the screen wide.
    int32_t ContentWidth() const
    {
        return m_app.width / 2 - m_dialog->panelInsetLeft - m_dialog->contentInsetLeft -
               m_dialog->contentInsetRight - m_dialog->panelInsetRight;
    }

    // Lays the dialog out around content of this height; the content's
    // place inside the dialog.
    IntRect Layout(int32_t contentHeight)
    {
        const int32_t width = m_app.width / 2;
        const int32_t height = m_dialog->NeededHeight(width) + contentHeight + kContentGap;
        m_dialog->SetBounds((m_app.width - width) / 2, std::max(0, (m_app.height - height) / 2), width, height);
        const int32_t top = height - m_dialog->contentInsetBottom - m_dialog->panelInsetBottom -
                            m_dialog->buttonHeight - kContentGap - contentHeight;
        return IntRect(m_dialog->panelInsetLeft + m_dialog->contentInsetLeft, top, ContentWidth(), contentHeight);
    }

    void Add(Widget* content)
    {
        m_dialog->AttachChild(content);
        m_contents.push_back(content);
    }

    // Shows the dialog and waits for its answer.
    int32_t Run(Widget* focus)
    {
        m_app.RegisterDialog(m_dialog);
        WidgetManager* manager = m_app.widgetManager;
        uint8_t keys[WidgetManager::kKeyCount];
        std::memcpy(keys, manager->keyStates, sizeof keys);
        const bool wasOpen = m_app.demoDialogOpen;
        m_app.demoDialogOpen = true;
        if (focus)
            manager->GiveFocus(focus);
        const int32_t answer = m_dialog->RunUntilAnswered(true);
        m_app.demoDialogOpen = wasOpen;
        // A dialog deleted meanwhile has let go of its children already.
        for (Widget* content : m_contents) {
            if (content->parent)
                content->parent->DetachChild(content);
        }
        std::memcpy(manager->keyStates, keys, sizeof keys);
        if (m_app.playingDemo && !wasOpen)
            manager->HandlePointerMove(m_app.demoLastX, m_app.demoLastY);
        return answer;
    }

private:
    VivraAppBase& m_app;
    Dialog* m_dialog;   // the application's once registered
    std::vector<Widget*> m_contents;
};

class Chooser : public ListListener {
public:
    explicit Chooser(Dialog& dialog) : m_dialog(dialog) {}
    int32_t chosen = -1;

    void OnListLineClicked(int32_t, int32_t line, int32_t clickCount) override
    {
        if (clickCount < 2 || line < 0)
            return;
        chosen = line;
        m_dialog.SetResult(Dialog::kFirstButtonId);
    }

private:
    Dialog& m_dialog;
};

class Submitter : public EditListener {
public:
    explicit Submitter(Dialog& dialog) : m_dialog(dialog) {}

    void OnEditSubmitted(int32_t, const std::u16string&) override { m_dialog.SetResult(Dialog::kFirstButtonId); }

private:
    Dialog& m_dialog;
};

} // namespace

int WidgetDemoDialogs::ChooseListItem(const std::string& title, const std::vector<std::string>& items)
{
    VivraAppBase* app = m_app ? m_app : gVivraApp;
    if (!app || !app->widgetManager)
        return -1;
    Question question(*app, title, 3, u"CLOSE");
    Chooser chooser(question.dialog());
    ListWidget list(kContentId, nullptr, &chooser);
    ScrollbarWidget scrollbar(kContentId + 1, &list);
    const std::unique_ptr<Font> font(CreateFallbackFont(*app->widgetManager, kContentPoints));
    list.font = font.get();
    list.scrollbar = &scrollbar;
    for (const std::string& item : items)
        list.InsertLine(nelvo::widen(item));
    const int32_t rows = std::max<int32_t>(1, std::min<int32_t>(kListRows, int32_t(items.size())));
    const IntRect place = question.Layout(rows * std::max(list.RowHeight(), 1) + 8);
    list.SetBounds(place.x, place.y, place.width - kScrollbarWidth, place.height);
    scrollbar.SetBoundsAndLayout(place.x + place.width - kScrollbarWidth, place.y, kScrollbarWidth, place.height);
    question.Add(&list);
    question.Add(&scrollbar);
    question.Run(nullptr);
    return chooser.chosen;
}

bool WidgetDemoDialogs::EditText(const std::string& title, const std::string& initial, std::string* text)
{
    VivraAppBase* app = m_app ? m_app : gVivraApp;
    if (!app || !app->widgetManager)
        return false;
    Question question(*app, title, 2, u"");
    Submitter submitter(question.dialog());
    EditWidget edit(kContentId, &submitter);
    edit.SetBoundsRect(question.Layout(kEditHeight));
    edit.ReplaceText(nelvo::widen(initial), true);
    question.Add(&edit);
    if (question.Run(&edit) != Dialog::kFirstButtonId)
        return false;
    *text = nelvo::narrow(edit.text);
    return true;
}

} // namespace Vivra
