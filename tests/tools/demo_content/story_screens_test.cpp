// The story screens between the levels as a player reads them: the
// scenario scene writes its line of story in black where the skin puts it,
// so every scenario picture of the campaign must be light there; and the
// page buttons of the quest dialog and the scenario scene are bare pictures
// (no caption is written on them), so each must show which way it turns.
#include "engine/imagelib/ImageLib.h"
#include "nelvo/brisko/xml_path_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace story_screens_test {

namespace {

const std::string kRun = BRANNOC_DEMO_CONTENT;

std::unique_ptr<ImageLib::Image> read_png(const std::string& path)
{
    return std::unique_ptr<ImageLib::Image>(ImageLib::ReadPngImage(kRun + "/" + path));
}

// Perceived brightness, 0 to 255.
double luminance(std::uint32_t argb)
{
    return 0.299 * double((argb >> 16) & 0xFF) + 0.587 * double((argb >> 8) & 0xFF) + 0.114 * double(argb & 0xFF);
}

std::string file_text(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The picture file of an image resource id, from the resource manifest.
std::string image_path(const std::string& manifest, const std::string& id)
{
    std::smatch found;
    const std::regex image("<Image id=\"" + std::regex_replace(id, std::regex(R"([/\-])"), R"(\$&)") +
                           "\" path=\"([^\"]+)\"");
    return std::regex_search(manifest, found, image) ? "data/" + found[1].str() : std::string();
}

TEST(DemoStoryScreens, EveryScenarioLineStandsOnALightGround)
{
    nelvo::brisko::XmlPathMap skin;
    ASSERT_TRUE(skin.load(kRun + "/data/skin_en.xml"));
    int x = -1, y = -1, width = -1;
    ASSERT_EQ(std::sscanf(skin.get("scenario-action/text/@position").c_str(), "%d,%d", &x, &y), 2);
    int height = 0;
    ASSERT_EQ(std::sscanf(skin.get("scenario-action/text/@dimensions").c_str(), "%d,%d", &width, &height), 2);

    // Every scenario scene the campaign plays.
    std::vector<std::string> pictures;
    nelvo::brisko::XmlPathMap campaign;
    ASSERT_TRUE(campaign.load(kRun + "/data/logic/levels/campaign.xml"));
    for (const auto& [key, value] : campaign.entries())
        if (value == "scenario_action" && key.size() > 6 && key.compare(key.size() - 6, 6, "/@type") == 0)
            pictures.push_back(campaign.get(key.substr(0, key.size() - 6) + "/@image"));
    ASSERT_FALSE(pictures.empty());

    // The first line of the text, 18 pixels of the body face: black letters
    // need a ground well above middle grey to be read.
    for (const std::string& picture : pictures) {
        SCOPED_TRACE(picture);
        const auto image = read_png(picture);
        ASSERT_NE(image, nullptr);
        ASSERT_LE(x + width, image->width);
        ASSERT_LE(y + 18, image->height);
        double sum = 0;
        for (int row = y; row < y + 18; ++row)
            for (int column = x; column < x + width; ++column)
                sum += luminance(image->bits[std::size_t(row) * std::size_t(image->width) + std::size_t(column)]);
        EXPECT_GE(sum / (18.0 * width), 160.0);
    }
}

TEST(DemoStoryScreens, PageButtonsShowWhichWayTheyTurn)
{
    const std::string manifest = file_text(kRun + "/data/resources.xml");
    struct Pair {
        const char* next;
        const char* back;  // empty: the screen has no Back
    };
    const Pair screens[] = {{"menu/quest_dialog/next", "menu/quest_dialog/prev"},
                            {"menu/scenario-action/next", ""}};
    for (const Pair& screen : screens)
        for (const char* state : {"normal", "active", "selected", "disabled"}) {
            std::vector<std::unique_ptr<ImageLib::Image>> looks;
            for (const char* id : {screen.next, screen.back}) {
                if (!*id)
                    continue;
                const std::string path = image_path(manifest, std::string(id) + "/" + state);
                SCOPED_TRACE(std::string(id) + "/" + state + ": " + path);
                ASSERT_FALSE(path.empty());
                auto image = read_png(path);
                ASSERT_NE(image, nullptr);
                // A mark in the middle that stands out from the panel at its
                // left edge: at least a fifth of the middle half differs by
                // 50 or more in brightness.
                const double panel = luminance(image->bits[std::size_t(image->height / 2) * std::size_t(image->width) + 6]);
                int marked = 0, counted = 0;
                for (int row = image->height / 4; row < image->height * 3 / 4; ++row)
                    for (int column = image->width / 4; column < image->width * 3 / 4; ++column, ++counted)
                        marked += std::abs(luminance(image->bits[std::size_t(row) * std::size_t(image->width) +
                                                                 std::size_t(column)]) - panel) >= 50.0;
                EXPECT_GE(marked * 5, counted);
                looks.push_back(std::move(image));
            }
            // Next and Back are not the same picture.
            if (looks.size() == 2) {
                ASSERT_EQ(looks[0]->PixelCount(), looks[1]->PixelCount());
                int differing = 0;
                for (std::size_t i = 0; i < looks[0]->PixelCount(); ++i)
                    differing += looks[0]->bits[i] != looks[1]->bits[i];
                EXPECT_GE(differing, int(looks[0]->PixelCount() / 10)) << state;
            }
        }
}

} // namespace

} // namespace story_screens_test
