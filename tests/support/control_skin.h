#pragma once
// The controls' fixture: the skin tests/data/skin/controls.xml with its texts,
// made the main skin over a resource manager that holds its images and
// fonts, the two layout property managers published over a private program
// and per-user folder, and a recording sound manager. Everything is taken
// back when the object goes.
//
// Resources (every image one solid colour, so that drawings show which one
// was drawn):
//   menu/buttons/wide/{normal,active,selected,disabled}   100 × 40
//   menu/buttons/wide/font (every look), .../disabled/font (its own)
//   menu/buttons/centred/{normal,selected} 60 × 20, .../active 80 × 30, no
//     disabled image, no font
//   menu/test/masked/{normal,active,selected,disabled}    40 × 40
//   menu/test/masked/input_mask  30 × 30, opaque but for pixel (5, 5)
//   menu/test/check/{normal,...,checked-disabled}          30 × 30
//   menu/test/logo  16 × 8
//   caption_font (the caption's font by id)
#include "engine/images/MemoryImage.h"
#include "nelvo/brisko/path_manager.h"
#include "nelvo/brisko/property_file.h"
#include "nelvo/brisko/property_managers.h"
#include "nelvo/brisko/resource_manager.h"
#include "nelvo/brisko/skin.h"
#include "support/env_guard.h"
#include "support/fake_font.h"
#include "support/recording_sound_manager.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace testing_support {

// Drawing an opaque image onto a transparent canvas may round each channel
// down by one: a drawn pixel matches its image's colour within 1.
inline ::testing::AssertionResult drawn_as(std::uint32_t drawn, std::uint32_t expected)
{
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int((drawn >> shift) & 0xFF);
        const int b = int((expected >> shift) & 0xFF);
        if (std::abs(a - b) > 1) {
            char text[64];
            std::snprintf(text, sizeof text, "drawn %08X, expected %08X", drawn, expected);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

// Resources put in by hand, without a manifest.
class FixtureResources : public nelvo::brisko::ResourceManager {
public:
    FixtureResources() : nelvo::brisko::ResourceManager(nullptr) {}

    // A w × h image of one colour (ARGB) under id.
    Vivra::MemoryImage* add_image(const std::string& id, int w, int h, std::uint32_t argb)
    {
        auto* image = new Vivra::MemoryImage();
        image->Allocate(w, h);
        std::uint32_t* pixels = image->Pixels();
        for (int i = 0; i < w * h; ++i)
            pixels[i] = argb;
        image->NotifyBitsChanged();
        auto record = std::make_unique<ImageRes>();
        record->id = id;
        record->image = image;
        record->image.ownsImage = true;
        m_imageMap[id] = std::move(record);
        return image;
    }
    FakeFont* add_font(const std::string& id)
    {
        auto record = std::make_unique<FontRes>();
        record->id = id;
        auto font = std::make_unique<FakeFont>();
        FakeFont* kept = font.get();
        record->font = std::move(font);
        m_fontMap[id] = std::move(record);
        return kept;
    }
};

class ControlSkin {
public:
    // The images' colours, by resource id.
    std::map<std::string, std::uint32_t> colors;

    ControlSkin()
    {
        m_env.set("XDG_DATA_HOME", m_home.path());
        nelvo::brisko::PathManager::reset_for_testing(m_program.path() + "/game");
        nelvo::brisko::PathManager::set_postfix("p");
        language.open(m_program.path() + "/data/properties_en.xml");
        common.open(m_program.path() + "/xml/properties.xml");
        nelvo::brisko::set_property_managers(&common, &language);
        // No manifest: the resources below are put in by hand.
        nelvo::brisko::set_resources_file(m_program.path() + "/resources.xml");
        const std::string data = std::string(BRANNOC_TEST_DATA) + "/skin/";
        nelvo::brisko::set_skin_file((data + "controls.xml").c_str());
        nelvo::brisko::set_skin_texts_file((data + "controls_texts.xml").c_str());
        nelvo::brisko::create_skin(&resources);

        std::uint32_t shade = 0xFF102030;
        const auto add = [&](const std::string& id, int w, int h) {
            colors[id] = shade;
            resources.add_image(id, w, h, shade);
            shade += 0x00080808;
        };
        for (const char* state : {"normal", "active", "selected", "disabled"}) {
            add(std::string("menu/buttons/wide/") + state, 100, 40);
            add(std::string("menu/test/masked/") + state, 40, 40);
        }
        add("menu/buttons/centred/normal", 60, 20);
        add("menu/buttons/centred/active", 80, 30);
        add("menu/buttons/centred/selected", 60, 20);
        for (const char* state : {"normal", "active", "selected", "disabled", "checked-normal", "checked-active",
                                  "checked-selected", "checked-disabled"})
            add(std::string("menu/test/check/") + state, 30, 30);
        Vivra::MemoryImage* mask = resources.add_image("menu/test/masked/input_mask", 30, 30, 0xFF000000);
        mask->Pixels()[5 + 5 * 30] = 0x00FFFFFF;
        mask->NotifyBitsChanged();
        add("menu/test/logo", 16, 8);
        font = resources.add_font("menu/buttons/wide/font");
        disabled_font = resources.add_font("menu/buttons/wide/disabled/font");
        caption_font = resources.add_font("caption_font");
    }
    ~ControlSkin()
    {
        // Saved while the per-user folder is still the test's.
        language.flush();
        common.flush();
        nelvo::brisko::destroy_skin();
        nelvo::brisko::set_skin_file(nullptr);
        nelvo::brisko::set_skin_texts_file(nullptr);
        nelvo::brisko::set_resources_file("properties/resources.xml");
        nelvo::brisko::set_property_managers(nullptr, nullptr);
        nelvo::brisko::PathManager::reset_for_testing("");
    }
    ControlSkin(const ControlSkin&) = delete;
    ControlSkin& operator=(const ControlSkin&) = delete;

    std::uint32_t color(const std::string& id) const { return colors.at(id); }

    TempDir m_home;
    TempDir m_program;
    EnvGuard m_env;
    nelvo::brisko::BriskoPropertyManager common;
    nelvo::brisko::BriskoPropertyManager language;
    FixtureResources resources;
    RecordingSoundManager sounds;
    FakeFont* font = nullptr;
    FakeFont* disabled_font = nullptr;
    FakeFont* caption_font = nullptr;
};

} // namespace testing_support
