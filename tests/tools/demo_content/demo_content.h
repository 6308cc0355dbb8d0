#pragma once
// What the demo content tests share: the content the build wrote into the
// run folder, that folder as the working folder (content paths are relative
// to the game's folder), and the skins and resources of the game's start-up
// built over it and taken down afterwards.
#include "nelvo/brisko/path_manager.h"
#include "nelvo/brisko/resource_manager.h"
#include "nelvo/brisko/skin.h"
#include "support/test_app.h"
#include "tests/engine/fonts/font_fixture.h"
#include "tests/engine/resources/resource_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace demo_testing {

inline std::string run_folder() { return BRANNOC_DEMO_CONTENT; }

// A test application that keeps the fatal messages (a font descriptor's
// errors among them) instead of showing them.
class ContentApp : public testing_support::TestApp {
public:
    explicit ContentApp(testing_support::Trace& trace) : TestApp(trace) {}
    void ShowFatalA(const std::string& text) override { messages.push_back(text); }
    std::vector<std::string> messages;
};

// The run folder as working folder, the game's skin settings, the main and
// common skins over the wrapper's resource manager. Nothing is loaded yet.
class ContentTest : public ::testing::Test {
protected:
    ContentTest() : app(trace), cwd(run_folder()), resources(&app)
    {
        delete app.soundManager;
        app.soundManager = new Vivra::DSoundManager(testing_support::SoundBed::Window(), false);
        nelvo::brisko::set_skin_file("data/skin_en.xml");
        nelvo::brisko::set_skin_texts_file("data/en.xml");
        nelvo::brisko::set_common_skin_file("data/common_skin.xml");
        nelvo::brisko::set_resources_file("data/resources.xml");
        nelvo::brisko::set_skin_folder("en");
    }
    ~ContentTest() override
    {
        nelvo::brisko::destroy_skin();
        nelvo::brisko::destroy_common_skin();
        nelvo::brisko::set_skin_file(nullptr);
        nelvo::brisko::set_skin_texts_file(nullptr);
        nelvo::brisko::set_common_skin_file(nullptr);
        nelvo::brisko::set_resources_file("properties/resources.xml");
        nelvo::brisko::set_skin_folder(nullptr);
    }

    // Every resource of the group, one per call as the loading screen does;
    // fails the test on an exception.
    void load_group(const std::string& group)
    {
        resources.start_group(group);
        try {
            while (resources.load_next()) {
            }
        } catch (const std::exception& error) {
            ADD_FAILURE() << group << ": " << error.what() << ": " << resources.GetErrorText();
        }
        EXPECT_TRUE(resources.IsGroupLoaded(group)) << group;
    }

    testing_support::Trace trace;
    testing_support::SoundSurroundings sound;
    ContentApp app;
    font_testing::ScopedWorkingFolder cwd;
    font_testing::BoxRecorder boxes;
    nelvo::brisko::ResourceManager resources;
};

} // namespace demo_testing
