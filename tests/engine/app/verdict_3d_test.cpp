// How the application uses the 3D capability test's verdict: deciding
// acceleration at start-up, erasing "Is3D" after a first test, and the
// question of acceleration at exit.
#include "engine/display/D3DTester.h"
#include "engine/display/DDInterface.h"
#include "platform/ddraw_control.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "support/demo_support.h"
#include "support/env_guard.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace verdict_3d_test {

using namespace platform;
using testing_support::Trace;

namespace {

// Starts a test application over a dummy DirectDraw and checks how the outcome of the 3D test and
// the stored "Is3D" value together settle acceleration. The fixture points the configuration and
// card list folders at temporary directories. A test then writes a card list, may plant "Is3D",
// and calls Initialize, which makes the decision. Afterwards it reads the tester's fields, the
// registry and the number of devices created. Applications made within one test share a product
// name, so a later one finds what an earlier one stored.
class VerdictApp : public testing_support::TestApp {
public:
    VerdictApp(Trace& trace, const std::string& product) : TestApp(trace, product)
    {
        registryKey = companyName + "\\" + productName;
    }
    // Names the VivraAppBase version directly and so passes over TestApp, because these tests need
    // the display and tester that real start-up makes.
    void CreateMainWindow() override { VivraAppBase::CreateMainWindow(); }
    using VivraAppBase::RegistryReadInteger;
};

class Verdict3DTest : public ::testing::Test {
protected:
    Verdict3DTest()
    {
        m_env.set("XDG_CONFIG_HOME", m_config.path());
        // These states are shared by the whole process. Without the reset, devices created by an
        // earlier test would be included in the CreateDevice counts checked below.
        ResetDDrawForTesting();
        ResetWindowsForTesting();
        SetDesktopForTesting(RECT{0, 0, 1280, 800}, 1280, 800);
        Vivra::D3DTester::SetListFolderForTesting(m_lists.path());
    }
    ~Verdict3DTest() override
    {
        // A destructor's body runs before the members are destroyed, so the tester lets go of the
        // list folder while m_lists still exists.
        Vivra::D3DTester::SetListFolderForTesting("");
        ResetWindowsForTesting();
        ClearDesktopForTesting();
        ResetDDrawForTesting();
    }

    std::unique_ptr<VerdictApp> MakeApp()
    {
        // One product for the whole test: later runs find what earlier ones stored.
        auto app = std::make_unique<VerdictApp>(m_trace, m_product);
        app->width = 800;
        app->height = 600;
        return app;
    }
    void ListCard(const std::string& line)
    {
        // The stream is a temporary that closes at the end of the statement, so the list is
        // complete on disk before Initialize looks for it. Opening truncates, so a second call
        // replaces the list.
        std::ofstream(m_lists / "vhw.dat") << line << "\n";
    }
    void StoreIs3D(const VerdictApp& app, DWORD value)
    {
        HKEY key = nullptr;
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, ("SOFTWARE\\" + app.registryKey).c_str(), 0, nullptr, 0,
                                 KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueEx(key, "Is3D", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_SUCCESS);
        RegCloseKey(key);
    }

    Trace m_trace;
    const std::string m_product = testing_support::unique_product_name();
    testing_support::BoxRecorder m_boxes{IDYES};
    testing_support::ScopedExitHook m_exitHook;

private:
    testing_support::TempDir m_config;
    testing_support::TempDir m_lists;
    // Declared last and so destroyed first, before the folder its variable names.
    testing_support::EnvGuard m_env;
};

TEST_F(Verdict3DTest, ACleanVerdictTurnsAccelerationOnWhenTheGameLetsItDecide)
{
    ListCard("dummy software");
    auto app = MakeApp();
    app->decideAccelerationAutomatically = true;
    app->Initialize();
    ASSERT_NE(app->display, nullptr);
    ASSERT_NE(app->display->d3dTester, nullptr);
    EXPECT_EQ(app->display->d3dTester->failureReason, "");
    EXPECT_EQ(app->display->d3dTester->warning, "");
    EXPECT_TRUE(app->display->d3dTester->firstTest);
    EXPECT_TRUE(app->Is3DActive());
    EXPECT_TRUE(app->IsAccelerationUsable());
    EXPECT_EQ(DDrawCallCount("CreateDevice"), 2);  // the test's and the display's
}

TEST_F(Verdict3DTest, WithoutTheGamesLeaveNoTestRuns)
{
    ListCard("dummy software");
    auto app = MakeApp();
    app->Initialize();
    EXPECT_EQ(app->display->d3dTester, nullptr);
    EXPECT_FALSE(app->Is3DActive());
    EXPECT_FALSE(app->IsAccelerationUsable());
}

TEST_F(Verdict3DTest, AFirstTestWithAWarningStaysUnacceleratedAndErasesIs3D)
{
    // No card list: the dummy device is not a card the test knows.
    auto app = MakeApp();
    // The stored value alone brings the test about here: decideAccelerationAutomatically stays
    // unset, as in the test above, where no tester was made.
    StoreIs3D(*app, 1);
    app->Initialize();
    ASSERT_NE(app->display->d3dTester, nullptr);
    EXPECT_EQ(app->display->d3dTester->warning, "Unsupported video card: dummy software");
    EXPECT_TRUE(app->display->d3dTester->firstTest);
    EXPECT_FALSE(app->Is3DActive());
    // A warning is no failure: acceleration may still be chosen by hand.
    EXPECT_TRUE(app->IsAccelerationUsable());
    int32_t stored = 0;
    EXPECT_FALSE(app->RegistryReadInteger("Is3D", &stored));
}

TEST_F(Verdict3DTest, AStoredChoiceStandsOnALaterRunWithTheSameVerdict)
{
    ListCard("nothing like it");
    {
        // The first run stores a verdict with a warning.
        auto first = MakeApp();
        first->decideAccelerationAutomatically = true;
        first->Initialize();
        EXPECT_FALSE(first->Is3DActive());
    }
    // Restarts the call counts after the first run has ended, so the single CreateDevice expected
    // below belongs to the second run alone.
    ResetDDrawForTesting();
    SetDesktopForTesting(RECT{0, 0, 1280, 800}, 1280, 800);
    auto app = MakeApp();
    StoreIs3D(*app, 1);
    app->Initialize();
    ASSERT_NE(app->display->d3dTester, nullptr);
    EXPECT_FALSE(app->display->d3dTester->firstTest);
    EXPECT_EQ(DDrawCallCount("CreateDevice"), 1);  // the display's only
    // The user's choice holds, warning or not, and stays stored.
    EXPECT_TRUE(app->Is3DActive());
    int32_t stored = 0;
    EXPECT_TRUE(app->RegistryReadInteger("Is3D", &stored));
    EXPECT_EQ(stored, 1);
}

TEST_F(Verdict3DTest, ASwitchedOnDisplayWithACleanVerdictIsStoredWithoutAQuestion)
{
    // Part of the name is enough: "dummy" also matches the device "dummy software".
    ListCard("dummy");
    {
        auto app = MakeApp();
        app->decideAccelerationAutomatically = true;
        app->Initialize();
        ASSERT_TRUE(app->Is3DActive());
        app->accelerationSwitched = true;
    }
    EXPECT_TRUE(m_boxes.boxes.empty());
    // This application is never initialized, so the value it reads can only come from the run
    // before.
    auto later = MakeApp();
    int32_t stored = 0;
    EXPECT_TRUE(later->RegistryReadInteger("Is3D", &stored));
    EXPECT_EQ(stored, 1);
}

} // namespace

} // namespace verdict_3d_test
