// The generated resources as the game loads them: both groups to the end
// without a message, every font painting the sample text, every sound
// decoding to the length it was made with.
#include "engine/fonts/ImageFont.h"
#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"
#include "engine/images/SharedImage.h"
#include "tests/tools/demo_content/demo_content.h"
#include "tools/make_demo_content/sounds.h"
#include "tools/make_demo_content/tables.h"

#include <algorithm>
#include <cstdlib>

namespace resources_test {

namespace {

using demo_testing::ContentTest;

class DemoResources : public ContentTest {};

TEST_F(DemoResources, InitAndCommonLoadToTheEndWithoutAMessage)
{
    // The skin reads the manifest and its language variant, which the
    // content does not have (no error for the skin).
    nelvo::brisko::create_skin(&resources);
    load_group("Init");
    load_group("Common");
    EXPECT_EQ(resources.loaded_count(), resources.total_count());
    EXPECT_NE(resources.LookupFont("DebugFont"), nullptr);
    EXPECT_TRUE(app.messages.empty()) << app.messages.front();
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
}

// The demo's pictures are gradients: the 3D display must keep them in 32
// bits, where an opaque picture would otherwise take 16 (bands, and greys
// turned green).
TEST_F(DemoResources, OpaquePicturesAskTheThreeDDisplayForThirtyTwoBits)
{
    nelvo::brisko::create_skin(&resources);
    load_group("Init");
    load_group("Common");
    for (const char* id : {"menu/options-screen/background", "menu/main/background", "menu/buttons/big/normal"}) {
        SCOPED_TRACE(id);
        Vivra::SharedImageHandle handle = resources.LookupImage(id);
        Vivra::MemoryImage* image = handle.Get();
        ASSERT_NE(image, nullptr);
        EXPECT_NE(image->acceleratedHints & Vivra::MemoryImage::HINT_PREFER_A8R8G8B8, 0u);
    }
}

// Each glyph of the sample leaves ink inside its own advance (widened by
// two pixels for bearings), white painted on black.
TEST_F(DemoResources, EveryFontPaintsTheSampleText)
{
    const std::u16string sample = u"Brannoc \u0401\u0436";
    for (const demo::FontRow& row : demo::font_rows()) {
        SCOPED_TRACE(row.file);
        Vivra::ImageFont font(&app, "data/fonts/" + row.file + ".txt");
        ASSERT_TRUE(font.Data()->loaded);
        const int32_t width = font.MeasureText(sample) + 20;
        const int32_t height = font.Height() + 20;
        Vivra::MemoryImage target(app);
        std::vector<uint32_t> black(size_t(width) * size_t(height), 0xFF000000u);
        target.SetPixels(black.data(), width, height, true);
        Vivra::Graphics g(&target);
        font.PaintText(&g, 10, 10 + font.Ascent(), sample, Vivra::Color(255, 255, 255),
                       Vivra::IntRect(0, 0, width, height));
        const uint32_t* pixels = target.Pixels();
        for (size_t i = 0; i < sample.size(); ++i) {
            if (sample[i] == u' ')
                continue;
            const int32_t left = 10 + font.MeasureText(sample.substr(0, i)) - 2;
            const int32_t right = 10 + font.MeasureText(sample.substr(0, i + 1)) + 2;
            int ink = 0;
            for (int32_t y = 10; y < 10 + font.Height(); ++y)
                for (int32_t x = std::max(left, 0); x < std::min(right, width); ++x)
                    ink += (pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFF) > 128;
            EXPECT_GT(ink, 3) << "glyph " << i;
        }
    }
    EXPECT_TRUE(app.messages.empty()) << app.messages.front();
}

TEST_F(DemoResources, EverySoundDecodesToItsLengthAndIsNotSilent)
{
    Vivra::DSoundManager manager(testing_support::SoundBed::Window(), false);
    int32_t id = 0;
    for (const demo::SoundRow& row : demo::sound_rows()) {
        SCOPED_TRACE(row.file);
        const std::string path = "data/" + row.file;
        const bool ogg = path.compare(path.size() - 4, 4, ".ogg") == 0;
        ASSERT_TRUE(ogg ? manager.LoadOggSound(id, path) : manager.LoadWavFile(id, path));
        const platform::WAVEFORMATEX format = testing_support::SlotFormat(manager, id);
        EXPECT_EQ(format.nChannels, 1);
        EXPECT_EQ(format.nSamplesPerSec, uint32_t(demo::kSoundRate));
        EXPECT_EQ(format.wBitsPerSample, 16);
        const size_t samples = row.notes.size() * size_t(row.note_seconds * demo::kSoundRate);
        const std::string bytes = testing_support::SlotBytes(manager, id);
        EXPECT_EQ(bytes.size(), samples * 2);
        int loudest = 0;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            loudest = std::max(loudest, std::abs(int(int16_t(uint16_t(uint8_t(bytes[i])) |
                                                            uint16_t(uint8_t(bytes[i + 1])) << 8))));
        EXPECT_GT(loudest, 4000);
        ++id;
    }
}

} // namespace

} // namespace resources_test
