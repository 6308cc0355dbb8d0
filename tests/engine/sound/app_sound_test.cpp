// The application's sound manager: made by Initialize, played through
// PlaySound, its system volume the mixer's master volume.
#include "engine/sound/DSoundManager.h"

#include "support/sound_fixtures.h"
#include "support/test_app.h"

#include <gtest/gtest.h>

namespace app_sound_test {

namespace {

using namespace testing_support;

// A test application whose main window is a handle the sound stand-in takes.
class SoundApp : public TestApp {
public:
    explicit SoundApp(Trace& trace) : TestApp(trace)
    {
        // Initialize makes the manager only where none was set.
        delete soundManager;
        soundManager = nullptr;
    }
    void CreateMainWindow() override
    {
        TestApp::CreateMainWindow();
        mainWindow = SoundBed::Window();
    }
};

TEST(AppSound, InitializeMakesTheManagerThatPlaySoundStarts)
{
    SoundBed bed;
    bed.files.Add("tone.wav", WaveFile(FmtChunk(1, 1, 44100, 16) + Chunk("data", Pcm16({1000, -1000}))));
    Trace trace;
    SoundApp app(trace);
    app.Initialize();
    app.mainWindow = nullptr;  // not a window the window layer knows
    auto* manager = dynamic_cast<Vivra::DSoundManager*>(app.soundManager);
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->HasDevice());
    EXPECT_FALSE(manager->UsesFmod());
    EXPECT_DOUBLE_EQ(manager->EffectsVolume(), app.GetSoundVolume());

    ASSERT_TRUE(manager->LoadSoundSlot(0, "tone"));
    app.SetSoundVolume(1.0);
    app.PlaySound(0);
    EXPECT_EQ(bed.Render(2), (std::vector<std::int16_t>{1000, 1000, -1000, -1000}));

    app.SetSystemVolume(0.25);
    EXPECT_DOUBLE_EQ(bed.mixer.MasterVolume(), 0.25);
    EXPECT_DOUBLE_EQ(app.GetSystemVolume(), 0.25);
}

TEST(AppSound, WithSoundSwitchedOffTheManagerHasNoDevice)
{
    SoundBed bed;
    Trace trace;
    SoundApp app(trace);
    app.soundEnabled = false;
    app.Initialize();
    app.mainWindow = nullptr;
    auto* manager = dynamic_cast<Vivra::DSoundManager*>(app.soundManager);
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(manager->HasDevice());
    EXPECT_EQ(platform::DSoundCallCount("DirectSoundCreate"), 0);
}

} // namespace

} // namespace app_sound_test
