/*
 * Checks which music back end the application's base class makes for each combination of the sound
 * and FMOD settings, and that an update step drives the fades. Fake BASS and FMOD libraries stand
 * behind the real back ends for all the combinations.
 */
#include "engine/sound/BassMusicInterface.h"
#include "engine/sound/FModMusicInterface.h"

#include "support/fake_bass.h"
#include "support/fake_fmod.h"
#include "support/test_app.h"

#include <gtest/gtest.h>

namespace backend_choice_test {

namespace {

using testing_support::TestApp;
using testing_support::Trace;

TEST(MusicBackend, SoundAndTheFmodSettingChooseTheBackEnd)
{
    testing_support::ScopedFakeBass bass;
    testing_support::ScopedFakeFmod fmod;
    Trace trace;
    TestApp app(trace);
    EXPECT_TRUE(app.soundEnabled);
    EXPECT_FALSE(app.useFmod);
    struct Case {
        bool sound;
        bool fmod;
        const char* expected;
    };
    for (const Case& c : {Case{true, false, "bass"}, Case{true, true, "fmod"}, Case{false, true, "silent"},
                          Case{false, false, "silent"}}) {
        app.soundEnabled = c.sound;
        app.useFmod = c.fmod;
        // The qualified name calls the base class's factory without virtual dispatch, so an
        // override in the test application cannot answer in its place.
        std::unique_ptr<Vivra::MusicInterface> music(app.VivraAppBase::CreateMusicBackend(nullptr));
        ASSERT_NE(music, nullptr);
        // Sound off outranks the FMOD flag: {false, true} must give neither class, which counts as
        // silent here.
        const char* made = dynamic_cast<Vivra::BassMusicInterface*>(music.get())   ? "bass"
                           : dynamic_cast<Vivra::FModMusicInterface*>(music.get()) ? "fmod"
                                                                                   : "silent";
        EXPECT_STREQ(made, c.expected) << c.sound << c.fmod;
    }
}

TEST(MusicBackend, EveryUpdateStepTicksTheFades)
{
    Trace trace;
    TestApp app(trace);
    auto* music = new testing_support::FakeMusic(trace);
    app.musicInterface = music;
    app.UpdateOnce();
    app.UpdateOnce();
    EXPECT_EQ(music->fades, 2);
}

} // namespace

} // namespace backend_choice_test
