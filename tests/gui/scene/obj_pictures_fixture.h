#pragma once
// A demo level played on the game screen, with presentations of the tests'
// own added to its objects data and their pictures made in memory behind a
// test loader that counts its loads. Everything added goes at the end.
// The level-loading worker runs: suites over it are threaded ones.
#include "gui/game_screen_fixture.h"
#include "gui/picture_support.h"

#include "Core/objs_data_reader.h"
#include "Core/settings.h"
#include "logic/presentation_data.h"
#include "support/recording_image.h"
#include "support/test_image_loader.h"

#include "engine/graphics/Graphics.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// The calls of one drawing on a recording target of the screen's size.
inline std::vector<std::string> record_calls(const std::function<void(Vivra::Graphics*)>& draw)
{
    RecordingImage target(800, 600);
    Vivra::Graphics g(&target);
    draw(&g);
    return target.calls;
}

class ObjPicturesFixture : public GameScreenFixture {
protected:
    void SetUp() override
    {
        GameScreenFixture::SetUp();
        play(core::LevelID(0, 0, 0));
        old_loader = reader().image_loader();
        reader().set_image_loader(loader);
    }
    void TearDown() override
    {
        if (game) {
            auto& data = *desktop()->game().objs_data();
            for (const std::string& name : added)
                data.presentations.erase(name);
            for (const std::string& name : added_shadows)
                data.shadows.erase(name);
            for (const std::string& name : added_objects)
                data.objects.erase(name);
            reader().set_image_loader(old_loader);
        }
        GameScreenFixture::TearDown();
    }
    core::ObjsDataReader& reader() { return session().objs_data(); }
    static std::string path(const std::string& name)
    {
        return core::objects_images_folder.value() + "/" + name;
    }
    // A presentation of that name whose picture make builds at each load.
    std::shared_ptr<logic::PresentationData> add(const std::string& name, TestImageLoader::Maker make,
                                                 logic::Point junction = logic::Point())
    {
        auto pd = std::make_shared<logic::PresentationData>();
        pd->file_name = name;
        pd->junction_point = junction;
        desktop()->game().objs_data()->presentations[name] = pd;
        added.push_back(name);
        if (make)
            loader->add(path(name), std::move(make));
        return pd;
    }
    std::shared_ptr<logic::PresentationData> add_solid(const std::string& name, int w, int h, std::uint32_t pixel,
                                                       logic::Point junction = logic::Point())
    {
        return add(name, [=] { return view_test::solid(w, h, pixel); }, junction);
    }
    // A shadow of that name, its picture below "shadows/".
    std::shared_ptr<logic::ShadowData> add_shadow(const std::string& name, int w, int h, logic::Point junction)
    {
        auto sd = std::make_shared<logic::ShadowData>();
        sd->file_name = name;
        sd->junction_point = junction;
        desktop()->game().objs_data()->shadows[name] = sd;
        added_shadows.push_back(name);
        loader->add(path("shadows/" + name), [=] { return view_test::solid(w, h, view_test::argb(128, 0, 0, 0)); });
        return sd;
    }
    void add_description(const std::string& name, std::shared_ptr<logic::ObjData> data)
    {
        desktop()->game().objs_data()->objects[name] = std::move(data);
        added_objects.push_back(name);
    }
    static logic::ObjDrawingParams scaled(float scale)
    {
        logic::ObjDrawingParams params;
        EXPECT_TRUE(params.set_scale(scale));
        return params;
    }
    static std::vector<std::string> record(const std::function<void(Vivra::Graphics*)>& draw)
    {
        return record_calls(draw);
    }

    std::shared_ptr<TestImageLoader> loader = std::make_shared<TestImageLoader>();
    std::shared_ptr<core::ImageFileLoader> old_loader;
    std::vector<std::string> added;
    std::vector<std::string> added_shadows;
    std::vector<std::string> added_objects;
};

} // namespace testing_support
