/*
 * Shows the stages of a ReportFlow in one 400 by 300 window whose widgets are rebuilt for each
 * stage. Buttons and the close message only call the flow, which decides the next stage.
 * UpdateOnce drives a running upload, asks about a retry after a failure, and calls ShowStage when
 * the flow's stage is no longer the one shown. So widgets are replaced from the update loop and
 * not from inside a button's own callback. ReporterApp owns the widgets and the fonts that they
 * draw with, while the flow belongs to the caller.
 */
#include "engine/crash/reporter/ReporterWindows.h"

#include "engine/app/VivraAppBase.h"
#include "engine/font/SysFont.h"
#include "engine/graphics/Graphics.h"
#include "engine/widgets/ButtonWidget.h"
#include "engine/widgets/EditListener.h"
#include "engine/widgets/EditWidget.h"
#include "engine/widgets/ScrollListener.h"
#include "engine/widgets/ScrollbarWidget.h"
#include "engine/widgets/WidgetManager.h"
#include "nelvo/codepage.h"
#include "platform/message_box.h"
#include "platform/window.h"

#include <memory>
#include <string>
#include <vector>

namespace Vivra {
namespace CrashHandler {

namespace {

// These ids come back in OnButtonReleased, where the check box counts as a button too.
enum ButtonId : int32_t {
    kSendReport = 1,
    kCloseNow,
    kContinue,
    kAbortDetails,
    kAbortUpload,
    kAttachDemo,
};
constexpr int32_t kReportScrollbar = 20;
constexpr int32_t kCommentEdit = 30;

const Color kFace(212, 208, 200);
const Color kField(255, 255, 255);
const Color kInk(0, 0, 0);
const Color kGreyInk(128, 128, 128);
const Color kEdge(128, 128, 128);

// Label, hovered label, dark edge, light edge, shadow, face.
const int32_t kButtonColours[6][3] = {{0, 0, 0}, {0, 0, 160}, {64, 64, 64}, {255, 255, 255}, {160, 160, 160},
                                      {212, 208, 200}};
// Field, border, text, selection, selected text.
const int32_t kEditColours[5][3] = {{255, 255, 255}, {128, 128, 128}, {0, 0, 0}, {10, 36, 106}, {255, 255, 255}};

const char16_t kErrorHeader[] = u"An unexpected error has occured!";
const char16_t kDetailsHeader[] = u"Please help out by providing as much information as you can about this crash.";
const char16_t kConnectionFailed[] = u"Failed to connect to server.";

// Splits at '\n' and drops one '\r' before it. Empty lines are kept, also the one after a final
// newline: "a\r\nb\n" gives "a", "b" and "". An empty report gives one empty line.
std::vector<std::u16string> split_report(const std::string& report)
{
    std::vector<std::u16string> lines;
    size_t start = 0;
    while (start <= report.size()) {
        size_t end = report.find('\n', start);
        if (end == std::string::npos)
            end = report.size();
        std::string line = report.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(nelvo::from_utf8(line));
        // When no newline was left, end is the size, so start passes it and the loop stops.
        start = end + 1;
    }
    return lines;
}

// The windows' background.
class Face : public Widget {
public:
    void Paint(Graphics* g) override
    {
        g->SetColor(kFace);
        g->FillRect(0, 0, width, height);
    }
};

// A word-wrapped text, on the face or in a white field with a border.
class TextBlock : public Widget {
public:
    TextBlock(std::u16string text, Font* font, bool field) : m_text(std::move(text)), m_font(font), m_field(field) {}

    void SetText(const std::u16string& text)
    {
        // UpdateOnce sets the progress text on every update, so an unchanged text must not cause a
        // redraw.
        if (text != m_text) {
            m_text = text;
            FlagRedraw();
        }
    }

    void Paint(Graphics* g) override
    {
        if (m_field) {
            g->SetColor(kField);
            g->FillRect(0, 0, width, height);
            g->SetColor(kEdge);
            g->DrawRect(0, 0, width - 1, height - 1);
        }
        g->SetFont(m_font);
        g->SetColor(disabled ? kGreyInk : kInk);
        // The text keeps 4 pixels from each side, so a block 24 high has 16 for its line.
        g->WriteWordWrapped(IntRect(4, 4, width - 8, height - 8), m_text);
    }

private:
    std::u16string m_text;
    Font* m_font;
    bool m_field;
};

// Draws the bar flat in the reporter's colours: a track and, unless the bar is disabled, a thumb
// at the offset and length that the base class works out.
class ReportScrollbar : public ScrollbarWidget {
public:
    using ScrollbarWidget::ScrollbarWidget;

    void Paint(Graphics* g) override
    {
        g->SetColor(Color(236, 233, 216));
        g->FillRect(0, 0, width, height);
        if (!disabled)
            PaintBevelBox(g, 0, GetThumbOffset(), width, GetThumbLength());
    }
    void PaintBevelBox(Graphics* g, int32_t boxX, int32_t boxY, int32_t boxWidth, int32_t boxHeight) override
    {
        g->SetColor(kFace);
        g->FillRect(boxX, boxY, boxWidth, boxHeight);
        g->SetColor(kEdge);
        g->DrawRect(boxX, boxY, boxWidth - 1, boxHeight - 1);
    }
};

// The report, read-only, one line per row, with a scroll bar and the wheel.
class ReportView : public Widget, public ScrollListener {
public:
    // The bar names this view as its listener and reports positions to OnScrolled. Its total and
    // page are set in SetBounds, so the view needs bounds before it can scroll.
    ReportView(const std::string& report, Font* font) : m_lines(split_report(report)), m_font(font)
    {
        m_bar = new ReportScrollbar(kReportScrollbar, this);
        m_bar->SetColourTableRGB(kButtonColours, 6);
        AttachChild(m_bar);
    }
    ~ReportView() override
    {
        // The view owns the bar through a plain pointer; it is taken out of the child list before
        // it is deleted, so that the list keeps no dead pointer.
        DetachChild(m_bar);
        delete m_bar;
    }

    void SetBounds(int32_t newX, int32_t newY, int32_t newWidth, int32_t newHeight) override
    {
        // This comes first because VisibleRows, used for the page below, reads the height that it
        // sets.
        Widget::SetBounds(newX, newY, newWidth, newHeight);
        m_bar->SetBoundsAndLayout(newWidth - kBarWidth - 1, 1, kBarWidth, newHeight - 2);
        m_bar->SetTotal(double(m_lines.size()));
        m_bar->SetPage(double(VisibleRows()));
    }

    void Paint(Graphics* g) override
    {
        g->SetColor(kField);
        g->FillRect(0, 0, width, height);
        g->SetColor(kEdge);
        g->DrawRect(0, 0, width - 1, height - 1);
        g->SetFont(m_font);
        g->SetColor(kInk);
        const int32_t advance = m_font->LineAdvance();
        // Only whole rows are drawn, starting at m_first; the second test ends the loop early when
        // the report runs out before the view is full.
        for (int32_t row = 0; row < VisibleRows() && m_first + size_t(row) < m_lines.size(); ++row)
            g->DrawString(m_lines[m_first + size_t(row)], 4, 3 + m_font->Ascent() + row * advance);
    }

    void OnScrolled(int32_t, double position) override
    {
        m_first = position > 0 ? size_t(position) : 0;
        FlagRedraw();
    }

    // The wheel and the keys reach the focus: the view takes it.
    bool AcceptsFocus() override { return true; }
    // Three lines a call, whatever the size of delta: a positive one goes towards the start of the
    // report.
    void OnWheel(int32_t delta) override { m_bar->SetPosition(m_bar->position - (delta > 0 ? 3 : -3)); }
    void OnKeyPressed(int32_t key) override
    {
        const double page = double(VisibleRows());
        switch (key) {
        case int32_t(platform::VK_UP): m_bar->SetPosition(m_bar->position - 1); break;
        case int32_t(platform::VK_DOWN): m_bar->SetPosition(m_bar->position + 1); break;
        case int32_t(platform::VK_PRIOR): m_bar->SetPosition(m_bar->position - page); break;
        case int32_t(platform::VK_NEXT): m_bar->SetPosition(m_bar->position + page); break;
        default: break;
        }
    }

private:
    static constexpr int32_t kBarWidth = 16;

    // The 6 pixels are the margins above and below the rows: at a height of 168 and an advance of
    // 13, 162 / 13 gives 12 rows. A font without an advance gives 0 instead of a division by zero.
    int32_t VisibleRows() const
    {
        const int32_t advance = m_font->LineAdvance();
        return advance > 0 ? (height - 6) / advance : 0;
    }

    std::vector<std::u16string> m_lines;
    Font* m_font;
    ReportScrollbar* m_bar = nullptr;
    size_t m_first = 0;
};

// Joins the flow to the window: it turns widget events into calls of the flow and the flow's stage
// into widgets. It decides nothing about sending itself.
class ReporterApp : public VivraAppBase, public EditListener {
public:
    ReporterApp(ReportFlow& flow, std::string clipboard) : m_flow(flow), m_clipboard(std::move(clipboard))
    {
        companyName = "Vivra";
        productName = "CrashReporter";
        windowTitle = u"Fatal Error!";
        // ShowStage places its widgets by fixed numbers that count on this size: 8 + 384 + 8 is
        // 400, and the bottom buttons end 8 above 300.
        width = 400;
        height = 300;
        windowed = true;
        soundEnabled = false;
        singleInstance = false;
    }

    // Runs before the members and the base are destroyed, so the widgets leave the manager while
    // it and the fonts they point to still exist.
    ~ReporterApp() override { ClearWindow(); }

    // The reporter keeps no settings and takes no options.
    void LoadSettings() override {}
    void SaveSettings() override {}
    void ReadCommandLine() override {}

    void LifecycleHook() override
    {
        // The fonts must be made before ShowStage, which hands their pointers to the text blocks
        // and copies m_plain for buttons and the edit field.
        m_bold = std::make_unique<SysFont>(this, "DejaVu Sans", 9, 0, true, false, false);
        m_mono = std::make_unique<SysFont>(this, "DejaVu Sans Mono", 8, 0, false, false, false);
        m_plain = std::make_unique<SysFont>(this, "DejaVu Sans", 8, 0, false, false, false);
        // The report goes to the clipboard (the application's copy; the map
        // names are in the file only).
        if (m_flow.ApplicationPresent())
            platform::SetClipboardText(m_clipboard);
        ShowStage();
    }

    void UpdateOnce() override
    {
        VivraAppBase::UpdateOnce();
        // The progress window's timers: 20 ms and one second.
        if (m_flow.CurrentStage() == ReportFlow::Stage::Progress) {
            // The counts take an update as 10 ms, so 2 make the 20 ms and 100 the second.
            // m_updates is not set back for a retry, so the first second of a new try can be
            // shorter.
            if (++m_updates % 2 == 0)
                m_flow.PollTransfer();
            if (m_updates % 100 == 0)
                m_flow.SecondTick();
            if (m_progressText)
                m_progressText->SetText(nelvo::from_utf8(m_flow.ProgressText()));
        }
        // Tested after the poll, so a failure that the poll finds is asked about in the same
        // update. Every answer but Retry cancels.
        if (m_flow.CurrentStage() == ReportFlow::Stage::Failed) {
            const int answer = platform::MessageBoxW(mainWindow, kConnectionFailed, u"Connection Failed",
                                                     platform::MB_RETRYCANCEL);
            if (answer == platform::IDRETRY)
                m_flow.Retry();
            else
                m_flow.Cancel();
        }
        // If a retry has put the flow back to Progress, the stage equals m_shown again and the
        // window stays as it is.
        if (m_flow.CurrentStage() != m_shown)
            ShowStage();
    }

    void OnButtonReleased(int32_t id) override
    {
        switch (id) {
        case kSendReport: m_flow.SendReport(); break;
        case kCloseNow: m_flow.CloseNow(); break;
        case kContinue:
            // The text is read here because the edit field is gone once the next stage is shown.
            m_flow.Continue(nelvo::to_utf8(m_comment ? m_comment->text : std::u16string()), m_attachDemo);
            break;
        case kAbortDetails: m_flow.AbortDetails(); break;
        case kAbortUpload: m_flow.AbortUpload(); break;
        case kAttachDemo:
            // The check box is a button whose label carries the mark, so the flag changes first
            // and the label is made anew from it.
            m_attachDemo = !m_attachDemo;
            m_demoBox->label = DemoLabel();
            m_demoBox->FlagRedraw();
            break;
        default: break;
        }
    }

    // Closing the window does what the stage's own closing button does. Failed and Done have
    // nothing to abort, so the message is ignored there.
    void OnCloseMessage() override
    {
        switch (m_flow.CurrentStage()) {
        case ReportFlow::Stage::Error: m_flow.CloseNow(); break;
        case ReportFlow::Stage::Details: m_flow.AbortDetails(); break;
        case ReportFlow::Stage::Progress: m_flow.AbortUpload(); break;
        default: break;
        }
    }

    // The comment takes at most kMaxUserText characters.
    bool AcceptsChar(int32_t, char16_t) override
    {
        // The size counts UTF-16 units, so a character outside the basic plane takes two of the
        // limit.
        return !m_comment || m_comment->text.size() < kMaxUserText;
    }

private:
    // The manager gets the plain pointer and m_widgets the ownership. The result keeps its own
    // type so that callers can set it up further, and stays valid until ClearWindow.
    template <typename W>
    W* Add(W* widget, int32_t x, int32_t y, int32_t w, int32_t h)
    {
        widget->SetBounds(x, y, w, h);
        widgetManager->AttachChild(widget);
        m_widgets.emplace_back(widget);
        return widget;
    }

    ButtonWidget* AddButton(int32_t id, const char16_t* label, int32_t x, int32_t y, int32_t w, int32_t h)
    {
        auto* button = new ButtonWidget(id, this);
        button->label = label;
        button->labelFont = new SysFont(*m_plain);
        button->SetColourTableRGB(kButtonColours, 6);
        return Add(button, x, y, w, h);
    }

    // Detaches before deleting, so that the manager is not left with dead pointers. The three
    // plain pointers refer to widgets owned by m_widgets and must be cleared with them:
    // UpdateOnce, OnButtonReleased and AcceptsChar use null to tell that a field is not on show.
    void ClearWindow()
    {
        for (auto& widget : m_widgets)
            if (widget->manager)
                widgetManager->DetachChild(widget.get());
        m_widgets.clear();
        m_comment = nullptr;
        m_demoBox = nullptr;
        m_progressText = nullptr;
    }

    std::u16string DemoLabel() const
    {
        return std::u16string(m_attachDemo ? u"[x] " : u"[ ] ") +
               u"Attach the demo file (it holds your keystrokes and clipboard text)";
    }

    void ShowStage()
    {
        ClearWindow();
        m_shown = m_flow.CurrentStage();
        // The background covers the whole window, so it is added before the widgets that lie on
        // it.
        Add(new Face, 0, 0, width, height);
        switch (m_shown) {
        case ReportFlow::Stage::Error: {
            platform::SetWindowTextW(mainWindow, u"Fatal Error!");
            Add(new TextBlock(kErrorHeader, m_bold.get(), false), 8, 8, 384, 84);
            widgetManager->GiveFocus(Add(new ReportView(m_flow.Report(), m_mono.get()), 8, 92, 384, 168));
            if (m_flow.CanSend()) {
                // Without an application the button stays in view but cannot be pressed.
                AddButton(kSendReport, u"Send Report", 8, 268, 188, 24)->SetInactive(!m_flow.ApplicationPresent());
                AddButton(kCloseNow, u"Close Now", 204, 268, 188, 24);
            } else {
                AddButton(kCloseNow, u"Close Now", 8, 268, 384, 24);
            }
            break;
        }
        case ReportFlow::Stage::Details: {
            platform::SetWindowTextW(mainWindow, u"Error Details");
            Add(new TextBlock(kDetailsHeader, m_bold.get(), false), 8, 8, 384, 84);
            Add(new TextBlock(u"Your comment:", m_plain.get(), false), 8, 92, 384, 22);
            m_comment = Add(new EditWidget(kCommentEdit, this), 8, 114, 384, 24);
            m_comment->font = new SysFont(*m_plain);
            m_comment->SetColourTableRGB(kEditColours, 5);
            widgetManager->GiveFocus(m_comment);
            // A size of -1 means that no demo is offered: then there is no check box and
            // m_attachDemo stays false.
            if (m_flow.DemoSize() >= 0) {
                const std::string& demo = m_flow.Input().demoFile;
                // A path without a slash works too: rfind gives npos, which plus 1 wraps to 0 and
                // keeps the whole name.
                const std::string name = demo.substr(demo.rfind('/') + 1);
                Add(new TextBlock(nelvo::from_utf8("Demo file: " + name + " (" +
                                                   std::to_string(m_flow.DemoSize()) + " bytes)"),
                                  m_plain.get(), false),
                    8, 150, 384, 22);
                m_demoBox = AddButton(kAttachDemo, DemoLabel().c_str(), 8, 174, 384, 24);
            }
            AddButton(kContinue, u"Continue", 8, 268, 188, 24)->SetInactive(!m_flow.ApplicationPresent());
            AddButton(kAbortDetails, u"Abort", 204, 268, 188, 24);
            break;
        }
        case ReportFlow::Stage::Progress:
        case ReportFlow::Stage::Failed: {
            platform::SetWindowTextW(mainWindow, u"Submitting Report");
            // The small window's layout, in the middle of this one.
            m_progressText = Add(new TextBlock(nelvo::from_utf8(m_flow.ProgressText()), m_bold.get(), true), 80 + 24,
                                 118 + 10, 224 - 32, 24);
            // 72 + 96 + 72 makes the small window 240 wide, and 240 centred in 400 starts at 80.
            AddButton(kAbortUpload, u"Abort", 80 + 72, 118 + 36, 96, 22);
            break;
        }
        // The only call that ends the program: the buttons and the close message lead here through
        // the flow.
        case ReportFlow::Stage::Done: Terminate(); break;
        }
    }

    // Held by reference, so the flow must outlive the app.
    ReportFlow& m_flow;
    std::string m_clipboard;
    std::unique_ptr<SysFont> m_bold;
    std::unique_ptr<SysFont> m_mono;
    std::unique_ptr<SysFont> m_plain;
    // Owns the widgets of the current stage. Declared after the fonts, so it is destroyed before
    // them.
    std::vector<std::unique_ptr<Widget>> m_widgets;
    EditWidget* m_comment = nullptr;
    ButtonWidget* m_demoBox = nullptr;
    TextBlock* m_progressText = nullptr;
    bool m_attachDemo = false;
    // The stage whose widgets are on show; UpdateOnce compares the flow with it.
    ReportFlow::Stage m_shown = ReportFlow::Stage::Error;
    int m_updates = 0;
};

} // namespace

// Returns 0 however the flow ended, so the exit code does not tell whether a report was sent. The
// app is destroyed on return, before the caller's flow.
int RunReporterWindows(ReportFlow& flow, const std::string& clipboardReport)
{
    ReporterApp app(flow, clipboardReport);
    app.Initialize();
    app.Run();
    return 0;
}

} // namespace CrashHandler
} // namespace Vivra
