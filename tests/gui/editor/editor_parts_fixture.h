#pragma once
// A headless game for the level editor's free parts: the empty test level
// (one 800 × 600 window, one plane) whose windows and planes a test replaces,
// object descriptions of its own, and pictures made in memory, served by
// file name through the game's descriptions reader and an image cache.
#include "Core/obj_images_cache.h"
#include "Core/objs_data_reader.h"
#include "engine/images/MemoryImage.h"
#include "logic/Game.h"
#include "logic/obj_data.h"
#include "logic/presentation_data.h"
#include "support/test_game_creator.h"
#include "support/test_image_loader.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace testing_support {

class EditorPartsFixture : public ::testing::Test {
protected:
    using Point = nelvo::brannoc::logic::Point;

    void SetUp() override
    {
        reader().set_image_loader(loader);
        loader->serve_any([this](const std::string& path) -> std::shared_ptr<Vivra::Image> {
            const std::string name = path.substr(path.rfind('/') + 1);
            const auto found = pictures.find(name);
            return found == pictures.end() ? nullptr : found->second;
        });
        images.set_objs_data(&reader());
        game.init(creator, nullptr);
    }

    nelvo::brannoc::core::ObjsDataReader& reader() { return creator.reader(); }
    nelvo::brannoc::logic::ObjsDataManager::Data& data() { return *game.objs_data(); }

    // One window and the planes at the given positions, all 800 × 600.
    void set_layout(const nelvo::brannoc::logic::LevelWindow& window, const std::vector<Point>& planes)
    {
        game.windows().clear();
        game.windows().add(window);
        game.planes().clear();
        for (const Point& p : planes)
            game.planes().add(std::make_shared<nelvo::brannoc::logic::Plane>(p, Point(800, 600)));
    }

    // A presentation with a w × h opaque picture and that anchor.
    void add_picture(const std::string& name, int w, int h, Point anchor)
    {
        auto presentation = std::make_shared<nelvo::brannoc::logic::PresentationData>();
        presentation->file_name = name;
        presentation->junction_point = anchor;
        data().presentations[name] = presentation;
        pictures[name] = make_image(w, h, [](int, int) { return 0xFF808080u; });
    }
    // A static description showing that presentation.
    void add_static(const std::string& name, const std::string& presentation)
    {
        auto description = std::make_shared<nelvo::brannoc::logic::StaticObjData>();
        description->name = name;
        description->presentation = presentation;
        data().objects[name] = description;
    }

    TestGameCreator creator;
    nelvo::brannoc::logic::Game game;
    std::shared_ptr<TestImageLoader> loader = std::make_shared<TestImageLoader>();
    nelvo::brannoc::core::ObjImagesCache images;
    std::map<std::string, std::shared_ptr<Vivra::Image>> pictures;
};

} // namespace testing_support
