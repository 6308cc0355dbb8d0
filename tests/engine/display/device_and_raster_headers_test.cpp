// The 3D device's and the rasteriser's headers in one unit: the rasteriser's
// texture type and the device's texture upload keep apart names.
#include "engine/display/D3DInterface.h"
#include "engine/raster/TriangleFill.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace device_and_raster_headers_test {

namespace {

TEST(DeviceAndRasterHeaders, MeetInOneUnit)
{
    const uint32_t texel = 0xFF102030u;
    const Vivra::FillTexture texture{&texel, 1, 1};
    EXPECT_EQ(texture.pixelCount, 1u);
    const auto upload = &Vivra::UploadTexture;
    EXPECT_NE(upload, nullptr);
}

} // namespace

} // namespace device_and_raster_headers_test
