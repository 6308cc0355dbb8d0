// The two dialogs of demo playback, "Marker List" and "Jump To Time": their
// texts and numbers, and the presenter that asks the player.
#include "engine/app/DemoDialogs.h"
#include "engine/app/DemoRecords.h"
#include "engine/app/VivraAppBase.h"

#include "platform/debug.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Vivra {

using namespace demo;

namespace {

// Asks the player where playback should go and stores the answer as an update number in
// fastForwardTarget. Both dialogs fetch the presenter at the moment of asking, wait in it for the
// answer, and call ResetTime whether or not one was given. The installed presenter is held here as
// a bare pointer that this code does not own; null stands for the default choice.
std::atomic<DemoDialogPresenter*> g_presenter{nullptr};

class HeadlessDemoDialogs : public DemoDialogPresenter {
public:
    int ChooseListItem(const std::string& title, const std::vector<std::string>& items) override
    {
        std::string text = title + ":\r\n";
        for (const std::string& item : items)
            text += "  " + item + "\r\n";
        platform::OutputDebugStringA(text.c_str());
        // Reads as a cancel in ShowMarkerList, so fastForwardTarget keeps its value.
        return -1;
    }
    bool EditText(const std::string&, const std::string&, std::string*) override { return false; }
};

} // namespace

// Presenter -------------------------------------------------------------------------------

DemoDialogPresenter& CurrentDemoDialogPresenter()
{
    // Both defaults live until the process ends, so the reference handed out stays good between
    // calls. onScreen is built without an application and looks up gVivraApp at each question.
    static HeadlessDemoDialogs headless;
    static WidgetDemoDialogs onScreen;
    if (DemoDialogPresenter* presenter = g_presenter.load())
        return *presenter;
    if (gVivraApp && gVivraApp->mainWindow && gVivraApp->widgetManager)
        return onScreen;
    return headless;
}

DemoDialogPresenter* SetDemoDialogPresenter(DemoDialogPresenter* presenter) { return g_presenter.exchange(presenter); }

std::string DemoMarkerText(const std::string& name, int32_t markerUpdate, int32_t totalUpdates, int32_t frameTime)
{
    // A marker past the end shows as zero. With 10000 total updates, a marker at 4000 and
    // frameTime 10, 6000 * 10 / 1000 gives 60 seconds, shown as (00:01:00).
    const int64_t seconds = std::max<int64_t>(0, (int64_t(totalUpdates) - markerUpdate) * frameTime / 1000);
    char clock[64];
    std::snprintf(clock, sizeof clock, " (%02d:%02d:%02d)", int(seconds / 3600), int(seconds / 60 % 60),
                  int(seconds % 60));
    return name + clock;
}

int64_t ParseDemoJumpSeconds(const std::string& text)
{
    const std::string limited = text.substr(0, 500);
    int64_t seconds = 0;
    size_t start = 0;
    for (;;) {
        const size_t colon = limited.find(':', start);
        const std::string field = limited.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        long value = std::strtol(field.c_str(), nullptr, 10);
        value = std::max<long>(-1000000000L, std::min<long>(1000000000L, value));
        // For "1:02:03" seconds goes 1, 62, 3723. An empty field counts as 0, so "5:" is 300.
        seconds = seconds * 60 + value;
        // Far beyond any demo: no further field can matter.
        seconds = std::max<int64_t>(-(int64_t(1) << 40), std::min<int64_t>(int64_t(1) << 40, seconds));
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    return seconds;
}

// Dialogs -------------------------------------------------------------------------------------

void VivraAppBase::ShowMarkerList()
{
    std::vector<std::string> items;
    std::vector<int32_t> updates;
    for (const DemoMarker& marker : demoMarkers) {
        if (marker.update <= updateCount)
            continue;
        items.push_back(DemoMarkerText(marker.name, marker.update, demoTotalUpdates, frameTime));
        updates.push_back(marker.update);
    }
    const int chosen = CurrentDemoDialogPresenter().ChooseListItem("Marker List", items);
    // A presenter can return any number, so the index is checked before use, and the marker must
    // still lie ahead of updateCount after the wait.
    if (chosen >= 0 && size_t(chosen) < updates.size() && updates[size_t(chosen)] > updateCount)
        fastForwardTarget = updates[size_t(chosen)];
    ResetTime();
}

void VivraAppBase::ShowJumpToTime()
{
    // The player's own setting of playback, not part of the recorded run:
    // read and stored in the registry directly, never through the demo.
    std::string initial;
    if (!registryKey.empty()) {
        uint8_t bytes[501] = {};
        platform::DWORD type = 0;
        platform::DWORD length = sizeof bytes - 1;
        if (RegistryReadLive("DemoJumpTime", &type, bytes, &length, platform::HKEY_CURRENT_USER) &&
            type == platform::REG_SZ)
            initial.assign(reinterpret_cast<const char*>(bytes), strnlen(reinterpret_cast<const char*>(bytes), length));
    }
    std::string text;
    if (CurrentDemoDialogPresenter().EditText("Jump To Time", initial, &text)) {
        // Cut before it is stored, so that the value fits the 500 bytes offered when it is read
        // back next time.
        text = text.substr(0, 500);
        if (!registryKey.empty())
            RegistryWriteLive("DemoJumpTime", platform::REG_SZ, reinterpret_cast<const uint8_t*>(text.data()),
                              platform::DWORD(text.size()));
        const int64_t seconds = ParseDemoJumpSeconds(text);
        // Counts back from the end, one second more than asked for. With 10000 total updates,
        // frameTime 10 and "1:30", 91 * 1000 / 10 is 9100 and the target is 900.
        fastForwardTarget =
            ClampToInt32(int64_t(demoTotalUpdates) - (seconds + 1) * 1000 / std::max(frameTime, 1));
    }
    ResetTime();
}

} // namespace Vivra
