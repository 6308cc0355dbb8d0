// The logo sequence: fade in, hold and fade out per logo at a time step of
// 0.033 s, skipped by a key press, and stalled while nothing is drawn.
#include "nelvo/brisko/logo_fader_screen.h"

#include "support/screen_fixture.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace logo_fader_screen_test {

namespace {

using nelvo::brisko::LogoFaderScreen;

// Records the alpha of every draw.
struct RecordingLogo : nelvo::brisko::LogoFaderObject {
    void draw(Vivra::Graphics*, float alpha) override { alphas.push_back(alpha); }
    std::vector<float> alphas;
};

class LogoFaderTest : public ::testing::Test, public testing_support::ScreenFixture {
protected:
    LogoFaderTest()
    {
        logos.set_time_step(0.033f);
        logos.set_on_finish([this] {
            ++finished;
            system.pop_screen();
        });
        frame.Allocate(800, 600);
    }

    void start()
    {
        system.push_screen(&logos);
        system.calculate();   // the first step
    }
    // A draw, then a calculation.
    void step()
    {
        // The draw comes first because the timer moves at most once per draw, however many
        // calculations run; start() has already made the calculation that the first draw shows.
        draw();
        system.calculate();
    }
    void draw()
    {
        Vivra::Graphics g(&frame);
        logos.control()->draw(&g);
    }

    Vivra::MemoryImage frame;
    LogoFaderScreen logos{&system};
    std::shared_ptr<RecordingLogo> first = std::make_shared<RecordingLogo>();
    std::shared_ptr<RecordingLogo> second = std::make_shared<RecordingLogo>();
    int finished = 0;
};

TEST_F(LogoFaderTest, WithoutLogosTheFirstCalculationFinishes)
{
    start();
    EXPECT_EQ(finished, 1);
    system.calculate();
    EXPECT_FALSE(system.has_screen(&logos));
}

TEST_F(LogoFaderTest, EachLogoFadesInHoldsAndFadesOut)
{
    logos.add_object(first);
    logos.add_object(second);
    start();
    // At step n of the fade in, the alpha is n × 0.033 / 2: step 60 gives 0.99, and step 61 would
    // give 1.0065, which is held at 1. The loop makes draws 1 to 60, the call after it the 61st.
    for (int i = 1; i < 61; ++i)
        step();
    draw();
    ASSERT_EQ(first->alphas.size(), 61u);
    EXPECT_NEAR(first->alphas[0], 0.033f / 2, 1e-4);
    EXPECT_LT(first->alphas[59], 1.0f);
    EXPECT_FLOAT_EQ(first->alphas[60], 1.0f) << "full after 61 steps";
    system.calculate();
    // The calculation above completed step 61, so this loop makes draws 62 to 182.
    for (int i = 62; i < 183; ++i)
        step();
    EXPECT_TRUE(second->alphas.empty());
    // The 183rd step's draw ends the first logo without drawing it.
    const std::size_t drawn = first->alphas.size();
    draw();
    EXPECT_EQ(first->alphas.size(), drawn);
    system.calculate();
    draw();
    ASSERT_EQ(second->alphas.size(), 1u);
    EXPECT_NEAR(second->alphas[0], 0.033f / 2, 1e-4) << "the second fades in at once";
    EXPECT_EQ(finished, 0);
    // The second logo's whole run ends the sequence.
    for (int i = 0; i < 182; ++i)
        step();
    EXPECT_EQ(finished, 0);
    draw();
    EXPECT_EQ(finished, 1);
}

TEST_F(LogoFaderTest, AKeyPressDuringTheHoldSkipsTheRest)
{
    logos.add_object(first);
    logos.add_object(second);
    start();
    for (int i = 1; i < 80; ++i)
        step();
    ASSERT_FLOAT_EQ(first->alphas.back(), 1.0f);
    send(256, 32, 0);
    EXPECT_EQ(finished, 1);
    // draw() goes straight to the screen's control, so these steps still reach it after the
    // callback popped the screen; they must neither finish again nor start the second logo.
    for (int i = 0; i < 5; ++i)
        step();
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(second->alphas.empty());
}

TEST_F(LogoFaderTest, CalculationsWithoutDrawsDoNotMoveTheTimer)
{
    logos.add_object(first);
    start();
    system.calculate();
    system.calculate();
    draw();
    system.calculate();
    system.calculate();
    draw();
    // Five calculations ran, the one in start() included, but only the first after each draw
    // counts, so the second alpha stands at two time steps, not five.
    ASSERT_EQ(first->alphas.size(), 2u);
    EXPECT_NEAR(first->alphas[0], 0.033f / 2, 1e-4);
    EXPECT_NEAR(first->alphas[1], 0.066f / 2, 1e-4);
}

TEST_F(LogoFaderTest, ALogoImageIsDrawnAtItsAlphaOverBlack)
{
    auto white = std::make_shared<Vivra::MemoryImage>();
    white->Allocate(10, 10);
    std::fill_n(white->Pixels(), 100, 0xFFFFFFFFu);
    white->NotifyBitsChanged();
    nelvo::brisko::ImageLogoFaderObject logo(white);
    std::fill_n(frame.Pixels(), 800 * 600, 0xFF000000u);
    Vivra::Graphics g(&frame);
    logo.draw(&g, 0.5f);
    // Half of 255 is 127.5, hence 128 give or take one. Pixel (5, 5) lies inside the 10 × 10 logo;
    // (20, 5) lies outside and must stay black.
    EXPECT_NEAR(int(frame.Pixels()[5 * 800 + 5] & 0xFF), 128, 1);
    EXPECT_EQ(frame.Pixels()[5 * 800 + 20], 0xFF000000u);
    EXPECT_EQ(g.GetColor().a, 255) << "the colour is restored";
}

} // namespace

} // namespace logo_fader_screen_test
