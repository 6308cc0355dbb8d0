#pragma once
// The two dialogs of demo playback ("Marker List" and "Jump To Time") ask the
// player through a presenter: a list of texts in, a chosen item or none out;
// a text with its default in, a text or a cancel out. With a main window the
// default presenter shows them on screen as engine dialogs; without one it
// writes the list to the debug output and answers "cancel".
#include <cstdint>
#include <string>
#include <vector>

namespace Vivra {

class DemoDialogPresenter {
public:
    virtual ~DemoDialogPresenter() = default;
    // The index of the chosen item, or -1 when the dialog was closed.
    virtual int ChooseListItem(const std::string& title, const std::vector<std::string>& items) = 0;
    // False when cancelled; otherwise *text is the text the player left.
    virtual bool EditText(const std::string& title, const std::string& initial, std::string* text) = 0;
};

class VivraAppBase;

// The presenter on the engine's widgets: each question is a modal Dialog in
// the application's widget manager holding a list (a double click chooses)
// or an edit (OK or Enter takes the text), answered while the application's
// loop runs. The played run holds still meanwhile, and the widget manager's
// key states and the recorded pointer come back afterwards.
class WidgetDemoDialogs : public DemoDialogPresenter {
public:
    // The id the questions' dialog is registered under.
    static constexpr int32_t kDialogId = 0x7FFF0D10;

    // Null: the process's application at each question.
    explicit WidgetDemoDialogs(VivraAppBase* app = nullptr) : m_app(app) {}
    int ChooseListItem(const std::string& title, const std::vector<std::string>& items) override;
    bool EditText(const std::string& title, const std::string& initial, std::string* text) override;

private:
    VivraAppBase* m_app;
};

// The presenter in use: the one set, else the on-screen one while the
// application has a main window and a widget manager, else the headless one.
DemoDialogPresenter& CurrentDemoDialogPresenter();
// Installs presenter (null: the default again); answers the previous one, or
// null when it was the default. The caller keeps it alive while installed.
DemoDialogPresenter* SetDemoDialogPresenter(DemoDialogPresenter* presenter);

// The dialogs' texts and numbers, apart from any window.
// "%s (%02d:%02d:%02d)": the name and the time from the marker to the end.
std::string DemoMarkerText(const std::string& name, int32_t markerUpdate, int32_t totalUpdates, int32_t frameTime);
// Colon-separated fields, each added to 60 times the previous ("1:30" is 90);
// at most the first 500 characters count.
int64_t ParseDemoJumpSeconds(const std::string& text);

} // namespace Vivra
