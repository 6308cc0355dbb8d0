// The developer tools' gate: off by default, Ctrl+Alt+D toggles nothing and
// the keys that reload values, write dumps and switch acceleration do
// nothing, live or during demo playback; allowed, they act.
#include "engine/app/VivraAppBase.h"
#include "engine/devtools/PerfTimer.h"
#include "engine/util/Folders.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace developer_keys_test {

namespace {

// The gate is tested by sending the same keys to one app twice, first with the developer tools
// forbidden and then allowed. The app records its message boxes instead of showing them, and the
// fixture sends its files to a temporary folder. Key states are written straight into the
// manager's array, so each combination must be set before its key is sent and cleared afterwards.
// The performance timer and the writable folder belong to the whole process and are put back at
// the end.
class GateApp : public testing_support::TestApp {
public:
    using TestApp::TestApp;
    using VivraAppBase::DispatchQueuedMessage;
    int ShowMessageA(const std::string& text, const std::string& caption, platform::UINT) override
    {
        shown.push_back(caption + ": " + text);
        return platform::IDOK;
    }
    std::vector<std::string> shown;
};

class DeveloperGateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = Vivra::WritableFolder();
        Vivra::SetWritableFolder(dir.path());
        // The sink holds a pointer to this fixture, so TearDown has to put the previous one back
        // before the fixture is destroyed.
        m_previousSink = platform::SetMessageBoxSink([this](const platform::MessageBoxRequest& request) {
            boxes.push_back(request.caption);
            return platform::IDOK;
        });
    }
    void TearDown() override
    {
        platform::SetMessageBoxSink(m_previousSink);
        Vivra::SetWritableFolder(m_previous);
        // A check that fails midway could leave the timer running for later tests. A quiet start
        // clears it without running it.
        if (Vivra::PerfTimer::IsRunning())
            Vivra::PerfTimer::Start(true);
    }

    void KeyDown(int key)
    {
        platform::MSG message{};
        message.message = platform::WM_KEYDOWN;
        message.wParam = platform::WPARAM(key);
        app.DispatchQueuedMessage(message);
    }

    testing_support::TempDir dir;
    testing_support::Trace trace;
    // The app takes the trace in its constructor, so the trace must be declared before it.
    GateApp app{trace};
    std::vector<std::string> boxes;

private:
    std::string m_previous;
    platform::MessageBoxSink m_previousSink;
};

TEST_F(DeveloperGateTest, OffByDefault)
{
    EXPECT_FALSE(app.DeveloperToolsAllowed());
}

TEST_F(DeveloperGateTest, TheTogglesAndKeysActOnlyWhenAllowed)
{
    uint8_t* keys = app.manager->keyStates;
    // Forbidden comes first, so nothing an allowed pass leaves behind can make the forbidden one
    // seem to act.
    for (bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        app.SetDeveloperToolsAllowed(allowed);
        app.developerKeysOn = false;
        app.shown.clear();
        boxes.clear();

        keys[platform::VK_CONTROL] = keys[platform::VK_MENU] = 1;
        KeyDown('D');
        // Control is released but Alt stays down, which turns the next key into Alt+R.
        keys[platform::VK_CONTROL] = 0;
        EXPECT_EQ(app.developerKeysOn, allowed);

        // Alt+R: a reload that finds nothing clears the keys.
        keys[platform::VK_A] = 1;
        // The return value is false in both passes, so the marker set in VK_A is what tells
        // whether the reload was tried.
        EXPECT_FALSE(app.OnDebugKey(platform::VK_R));
#ifdef VIVRA_DEVELOPER_TOOLS
        EXPECT_EQ(keys[platform::VK_A], allowed ? 0 : 1);
#else
        EXPECT_EQ(keys[platform::VK_A], 1);  // nothing to reload in this build
#endif
        keys[platform::VK_MENU] = 0;
        keys[platform::VK_A] = 0;

        EXPECT_EQ(app.OnDebugKey(platform::VK_F8), allowed);
        EXPECT_EQ(app.shown.size(), allowed ? 1u : 0u);
        if (allowed) {
            // The 25 characters stop after the "O" of "On" or "Off", so the check holds for either
            // display mode.
            EXPECT_EQ(app.shown[0].substr(0, 25), "Video Stats: 3D-Mode is O");
        }

        // The first F2 starts the timer and the second stops it and shows the results, hence the
        // second message. Both calls return false even when they act, unlike F8.
        EXPECT_FALSE(app.OnDebugKey(platform::VK_F2));
        EXPECT_EQ(Vivra::PerfTimer::IsRunning(), allowed);
        EXPECT_FALSE(app.OnDebugKey(platform::VK_F2));
        EXPECT_FALSE(Vivra::PerfTimer::IsRunning());
        EXPECT_EQ(app.shown.size(), allowed ? 2u : 0u);

        // Shift+F11 during demo playback reaches the keys through the
        // window procedure.
        Vivra::DeleteTree(dir / "_dump");
        // The dump folder was deleted just before, so a page found below was written in this pass.
        // The demo flag and Shift are cleared again before the check, as the next pass uses the
        // same app.
        app.playingDemo = true;
        keys[platform::VK_SHIFT] = 1;
        app.HandleWindowMessage(nullptr, platform::WM_KEYDOWN, platform::VK_F11, 0);
        keys[platform::VK_SHIFT] = 0;
        app.playingDemo = false;
        EXPECT_EQ(testing_support::path_exists(dir / "_dump/imagelist.html"), allowed);
    }
}

} // namespace

} // namespace developer_keys_test
