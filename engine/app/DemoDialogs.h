#pragma once
// The two dialogs of demo playback ("Marker List" and "Jump To Time") ask the
// player through a presenter: a list of texts in, a chosen item or none out;
// a text with its default in, a text or a cancel out. The on-screen presenter
// needs the engine's list and edit widgets; until they exist the default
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

// The presenter in use (the headless default unless one was set).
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
