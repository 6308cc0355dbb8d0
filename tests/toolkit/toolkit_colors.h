#pragma once
// The colours of the toolkit demo's default skin (0xRRGGBB), shared by the
// tool that paints its images and the test that reads them back from a
// screenshot.
#include <cstdint>

namespace toolkit_demo {

constexpr std::uint32_t kBackground = 0x20507A;
constexpr std::uint32_t kButton = 0xD8A020;
constexpr int kButtonWidth = 200;
constexpr int kButtonHeight = 80;

} // namespace toolkit_demo
