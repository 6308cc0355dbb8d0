#pragma once
// A game clock summed from frame steps, left running for hours or days: the
// steps that bring it there and the time it must then show, worked out by
// hand. The level's clock and the mini-games' are held to the same cases.

namespace testing_support {

struct LongPlayClockCase {
    float start;     // a first step that brings the clock there
    int frames;      // then this many steps of 16 ms
    float expected;  // start + frames x 0.016
    float tolerance;
};

constexpr float long_play_frame_step = 0.016f;

constexpr LongPlayClockCase long_play_clock_cases[] = {
    {0.0f, 225000, 3600.0f, 0.01f},         // an hour of 16 ms frames
    {524288.0f, 1000, 524304.0f, 0.0625f},  // 2^19 s, about six days in, then 16 s more
};

} // namespace testing_support
