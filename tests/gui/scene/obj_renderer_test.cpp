// The object renderers over objects of the tests' own added to a demo level,
// their pictures made in memory: what is drawn and where, the flame of a lit
// light source, the tip lights' countdown on the game clock, a dynamic
// object's quad following its state's picture, shadows beneath their run,
// and the place renderer of the level editor.
#include "gui/scene/obj_renderer.h"

#include "gui/scene/obj_pictures_fixture.h"
#include "gui/scene/scene_view_helpers.h"
#include "gui/screen_system.h"

#include "logic/place.h"
#include "logic/dynamic_obj.h"
#include "logic/game_action.h"
#include "logic/tasks_list.h"
#include "logic/obj_data.h"
#include "nelvo/brisko/animation_spot.h"
#include "support/config_guard.h"
#include "support/fixed_obj.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace obj_renderer_test {

namespace {

namespace gui = nelvo::brannoc::gui;
namespace core = nelvo::brannoc::core;
namespace logic = nelvo::brannoc::logic;
using testing_support::FixedObj;
using view_test::argb;

// Corners come from the model's perspective fit, which is exact to a
// twentieth of a pixel.
void expect_near(const logic::Point& actual, const logic::Point& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 0.1);
    EXPECT_NEAR(actual.y, expected.y, 0.1);
}

// The number of recorded calls that draw at (x, y).
int drawn_at(const std::vector<std::string>& calls, int x, int y)
{
    // The " @" in front and the space behind hold the match to the whole position, so 46,5 is not
    // found in a call at 46,56. A draw at a fractional place is not counted.
    const std::string at = " @" + std::to_string(x) + "," + std::to_string(y) + " ";
    int count = 0;
    for (const std::string& call : calls)
        count += call.find(at) != std::string::npos;
    return count;
}

class ObjRendererThreads : public testing_support::ObjPicturesFixture {
protected:
    void SetUp() override
    {
        ObjPicturesFixture::SetUp();
        // Without acceleration the pictures are blitted at whole pixels, which is what drawn_at()
        // looks for.
        user.set("screen/@acceleration_3d", false);
    }
    // A placement in the level's first window and plane.
    static logic::AnimationKey key_at(float x, float y, bool visible = true, std::int32_t level = 0)
    {
        return logic::AnimationKey(0, 0, logic::Point(x, y), level, visible);
    }
    // A dynamic object's description with one presentation per state.
    void add_dynamic_description(const std::string& name, const std::vector<std::string>& presentations)
    {
        auto data = std::make_shared<logic::DynamicObjData>();
        data->name = name;
        for (const std::string& presentation : presentations)
            data->add_presentation(presentation);
        // Registered through the fixture, so TearDown takes it out of the objects data again.
        add_description(name, data);
    }
    // A dynamic object of that description, one state per presentation, all
    // at key, in its first state, added to the game.
    std::shared_ptr<logic::DynamicObj> add_dynamic(const std::string& name, const std::vector<std::string>& states,
                                                   const logic::AnimationKey& key)
    {
        auto obj = std::make_shared<logic::DynamicObj>();
        obj->set_name(name);
        for (const std::string& presentation : states)
            obj->add_state({presentation, key, false});
        // The states hold this key too, so going to the next state changes the picture and not the
        // place.
        obj->set_placement(key);
        // Adding the object to the game also gives it a renderer on the desktop; the tests ask
        // renderer_of() for it straight afterwards, without a step.
        desktop()->game().add_object(obj);
        objects.push_back(obj);
        return obj;
    }
    logic::Point scene(const logic::AnimationKey& key) { return gui::scene_point(desktop()->game(), key); }
    std::shared_ptr<FixedObj> add_fixed(const std::string& name, const std::string& presentation,
                                        const logic::AnimationKey& key)
    {
        auto obj = std::make_shared<FixedObj>(name, presentation, key);
        desktop()->game().add_object(obj);
        objects.push_back(obj);
        return obj;
    }
    std::shared_ptr<gui::ObjRenderer> renderer_of(const logic::Obj& obj)
    {
        // Null when the desktop has no renderer for the object, or one of another kind.
        return std::dynamic_pointer_cast<gui::ObjRenderer>(desktop()->renderer_of(&obj));
    }

    // As a member it is made before SetUp runs and destroyed after TearDown, so the setting holds
    // for the whole test.
    testing_support::ConfigGuard user{nelvo::brisko::user_config()};
    // Kept by the game too; this list only names them.
    std::vector<std::shared_ptr<logic::Obj>> objects;
};

TEST_F(ObjRendererThreads, AnObjectThatIsNotShownDrawsNeitherItselfNorItsShadow)
{
    add_solid("t_cup.png", 128, 128, argb(255, 50, 50, 50));
    add_shadow("t_cup_shadow", 30, 10, {});
    auto cup = add_fixed("t_cup", "t_cup.png", key_at(311, 177, false));
    cup->set_shadow("t_cup_shadow", {0, 0});
    const auto renderer = renderer_of(*cup);
    ASSERT_NE(renderer, nullptr);
    renderer->update(0);
    EXPECT_TRUE(record([&](Vivra::Graphics* g) {
                    renderer->pre_draw(g);
                    renderer->draw(g);
                }).empty());
    // A tip for an object that is hidden and lies in no container has nothing to point at, so no
    // lights are owed.
    renderer->start_tip_lights();
    EXPECT_EQ(renderer->tips_left(), 0u);

    // Inside a container, the container is pointed at instead.
    add_solid("t_cupboard.png", 128, 128, argb(255, 60, 40, 20));
    add_dynamic_description("t_cupboard", {"t_cupboard.png"});
    auto cupboard = add_dynamic("t_cupboard", {"t_cupboard.png"}, key_at(500, 177));
    // The cup stays hidden, but now has a parent that is shown. The three lights go to the
    // cupboard's renderer and the cup's own count stays at 0.
    cup->set_parent(cupboard, {cup->placement()});
    renderer->start_tip_lights();
    EXPECT_EQ(renderer->tips_left(), 0u);
    EXPECT_EQ(renderer_of(*cupboard)->tips_left(), 3u);
    // Taken out again, so the last part tests a free object on the scene.
    cup->set_parent({}, {});

    // Shown: the shadow with its offset (the place words, two floats), then
    // the object.
    cup->placement().visible = true;
    const float offset[2] = {5, -2};
    logic::MaterialObj::PlaceWords words;
    // The words carry the bits of the two floats. Assigning 5 and -2 to them would store integers,
    // which read back as quite different floats.
    std::memcpy(words.data(), offset, sizeof(offset));
    cup->set_shadow("t_cup_shadow", words);
    const logic::Point at = scene(cup->placement());
    const std::vector<std::string> calls = record([&](Vivra::Graphics* g) {
        renderer->pre_draw(g);
        renderer->draw(g);
    });
    ASSERT_EQ(calls.size(), 2u);
    // The offsets are whole, so truncating the place first and then adding 5 or taking 2 gives the
    // same pixel as truncating the sum, as long as both stay positive. The shadow comes from
    // pre_draw() and is therefore the first call.
    EXPECT_EQ(drawn_at(calls, static_cast<int>(at.x) + 5, static_cast<int>(at.y) - 2), 1) << calls[0];
    EXPECT_EQ(drawn_at(calls, static_cast<int>(at.x), static_cast<int>(at.y)), 1) << calls[1];
}

TEST_F(ObjRendererThreads, TheFlameShowsWhileTheLightIsOnAtTheFirePointWithTheObjectsScale)
{
    const auto lit = add_solid("t_stick.png", 128, 128, argb(255, 90, 60, 30), logic::Point(64, 64));
    // The light source belongs to the presentation, not to the object; the object only says
    // whether it is lit.
    lit->light_source = std::make_shared<logic::PresentationData::LightSource>();
    lit->light_source->fire_presentation = "t_fire.png";
    lit->light_source->fire_point = logic::Point(20, 10);
    // Four cells of 16 × 40 above each other.
    const auto fire = add_solid("t_fire.png", 16, 160, argb(255, 255, 200, 0), logic::Point(8, 30));
    // 160 rows of pixels in 4 cells give the cell height of 40 used in the sum below.
    fire->num_rows = 4;
    fire->play_time = 0.8f;
    fire->additive = true;

    logic::AnimationKey key = key_at(400, 300);
    // Scaled before the object is made, because the object is constructed with this key.
    ASSERT_TRUE(key.object_quad.set_scale(0.5f));
    auto stick = add_fixed("t_stick", "t_stick.png", key);
    const auto renderer = renderer_of(*stick);
    renderer->update(0);
    // The flame's spot exists, has its scale and is playing while the light is still off; only the
    // drawing leaves it out, hence the single call.
    ASSERT_NE(renderer->fire_spot(), nullptr);
    EXPECT_EQ(renderer->fire_spot()->scale(), 0.5f);
    EXPECT_TRUE(renderer->fire_spot()->is_playing());
    EXPECT_EQ(record([&](Vivra::Graphics* g) { renderer->draw(g); }).size(), 1u);

    stick->set_lit(true);
    renderer->update(0);
    // The picture is drawn at half size with its junction on the place:
    // its top-left corner at (-32, -32); the fire point (20, 10) at half
    // size is 10, 5 further. The flame's junction (8, 30) at half size is
    // taken away, and a quarter of the cell for the scaled cell's shift.
    const logic::Point expected = scene(key) + logic::Point(-32 + 10 - 4 - 4, -32 + 5 - 15 - 10);
    // Summed up, the flame stands 30 to the left of the place and 52 above it: -32 + 10 - 4 - 4
    // and -32 + 5 - 15 - 10.
    const auto spot = renderer->fire_spot()->position_f();
    EXPECT_NEAR(spot.x, expected.x, 0.05);
    EXPECT_NEAR(spot.y, expected.y, 0.05);
    EXPECT_EQ(record([&](Vivra::Graphics* g) { renderer->draw(g); }).size(), 2u);

    stick->set_lit(false);
    // No update comes between, so the draw itself has to look at the lit state; a flame switched
    // only in update() would still be drawn here.
    EXPECT_EQ(record([&](Vivra::Graphics* g) { renderer->draw(g); }).size(), 1u);
}

// Counts the tip lights it would start, with the game time of each.
class TipCounter : public gui::ObjRenderer {
public:
    using ObjRenderer::ObjRenderer;
    // One entry for each light, so its size is the number started so far.
    std::vector<float> started;

protected:
    std::shared_ptr<gui::BasicRenderer> make_tip(const std::shared_ptr<Vivra::MemoryImage>& picture,
                                                 const logic::ObjDrawingParams&) override
    {
        EXPECT_NE(picture, nullptr);
        started.push_back(desktop()->game_time());
        // No light is really made, and the renderer has to accept that: its countdown goes on just
        // the same.
        return nullptr;
    }
};

TEST_F(ObjRendererThreads, ATipGivesThreeLightsOneASecondOfGameTimeAndNoneInAPause)
{
    add_solid("t_bell.png", 128, 128, argb(255, 200, 200, 0));
    auto bell = add_fixed("t_bell", "t_bell.png", key_at(200, 200));
    // A second renderer for the bell, beside the desktop's own. It gets its updates only from the
    // calls below, so the count depends on nothing else.
    TipCounter counter(desktop(), bell);
    counter.update(0);
    // Drawn once before the tip, so that there is a picture to hand to make_tip(), which checks
    // for one.
    record([&](Vivra::Graphics* g) { counter.draw(g); });

    logic::Game& game = desktop()->game();
    const float t0 = game.time();
    counter.start_tip_lights();
    EXPECT_EQ(counter.tips_left(), 3u);
    counter.update(0);  // the first at the next update
    ASSERT_EQ(counter.started.size(), 1u);
    // The game's clock is moved first and the renderer looks at it afterwards. Half a second after
    // the first light is too early for the second; the next half makes it due.
    game.update(0.5f);
    counter.update(0.5f);
    EXPECT_EQ(counter.started.size(), 1u);
    game.update(0.5f);
    counter.update(0.5f);
    EXPECT_EQ(counter.started.size(), 2u);
    game.pause();
    // Three seconds go by outside, but the paused game's time stands still at t0 + 1, so no light
    // is due.
    game.update(3.0f);
    counter.update(0);
    EXPECT_EQ(counter.started.size(), 2u);
    game.resume();
    game.update(1.0f);
    counter.update(1.0f);
    // The third light came with the update before, at t0 + 2. This extra second shows that no
    // fourth follows.
    game.update(1.0f);
    counter.update(1.0f);
    ASSERT_EQ(counter.started.size(), 3u);
    EXPECT_FLOAT_EQ(counter.started[0], t0);
    EXPECT_FLOAT_EQ(counter.started[1], t0 + 1.0f);
    // t0 + 2 and not t0 + 5: the pause does not count towards the interval.
    EXPECT_FLOAT_EQ(counter.started[2], t0 + 2.0f);
    EXPECT_EQ(counter.tips_left(), 0u);
}

TEST_F(ObjRendererThreads, ADynamicObjectsQuadFollowsTheSizeOfItsStatesPicture)
{
    add_solid("t_door_a.png", 128, 128, argb(255, 0, 90, 0));
    add_solid("t_door_b.png", 64, 32, argb(255, 0, 0, 90));
    add_dynamic_description("t_door", {"t_door_a.png", "t_door_b.png"});
    auto door = add_dynamic("t_door", {"t_door_a.png", "t_door_b.png"}, key_at(250, 120));
    const auto renderer = renderer_of(*door);

    // The quad is fitted in update(), before anything of the door is drawn. Without a junction,
    // corner 0 lies on the place and corner 2 is the picture's size away from it.
    renderer->update(0);
    expect_near(door->placement().object_quad.corner(0), logic::Point(0, 0));
    expect_near(door->placement().object_quad.corner(2), logic::Point(128, 128));
    record([&](Vivra::Graphics* g) { renderer->draw(g); });

    door->next_state();
    // The new state's size reaches the quad only with this update; until then it still has the 128
    // * 128 of the first picture.
    renderer->update(0);
    const logic::ObjDrawingParams& quad = door->placement().object_quad;
    expect_near(quad.corner(0), logic::Point(0, 0));
    expect_near(quad.corner(2), logic::Point(64, 32));
    record([&](Vivra::Graphics* g) { renderer->draw(g); });
    const auto cache = renderer->drawer().cache_of("t_door_b.png");
    ASSERT_NE(cache, nullptr);
    ASSERT_NE(cache->image, nullptr);
    // The second picture keeps its own 64 * 32. With the first state's quad left in place it would
    // have been stretched to that size.
    EXPECT_EQ(cache->image->Width(), 64);
    EXPECT_EQ(cache->image->Height(), 32);
    const logic::Box bounds = renderer->drawer().bounds();
    const logic::Point at = scene(door->placement());
    // The bounds come from the last draw and follow the new quad: from the place to 64 right and
    // 32 down.
    expect_near({bounds.left, bounds.top}, at);
    expect_near({bounds.right, bounds.bottom}, at + logic::Point(64, 32));
}

TEST_F(ObjRendererThreads, AStatePictureThatIsMissingKeepsTheQuad)
{
    add("t_chest_gone.png", nullptr, logic::Point(10, 10));
    add_dynamic_description("t_chest", {"t_chest_gone.png"});
    const logic::ObjDrawingParams before = key_at(250, 120).object_quad;
    auto chest = add_dynamic("t_chest", {"t_chest_gone.png"}, key_at(250, 120));
    renderer_of(*chest)->update(0);
    // No picture means no size to fit the quad to. Fitting it to nothing would collapse it, so it
    // has to stay exactly as it was placed.
    EXPECT_EQ(chest->placement().object_quad, before);
    EXPECT_TRUE(record([&](Vivra::Graphics* g) { renderer_of(*chest)->draw(g); }).empty());
}

TEST_F(ObjRendererThreads, ShadowsOfARunLieBeneathAllItsObjects)
{
    add_solid("t_pot.png", 128, 128, argb(255, 120, 0, 0));
    add_shadow("t_pot_shadow", 30, 10, {});
    for (float x : {311.0f, 411.0f}) {
        // Both pots get level 7, which puts them into the same run; the 100 pixels between them
        // keep their calls apart.
        auto pot = add_fixed("t_pot", "t_pot.png", key_at(x, 177, true, 7));
        pot->set_shadow("t_pot_shadow", {0, 0});
    }
    const logic::Point a = scene(key_at(311, 177)), b = scene(key_at(411, 177));
    // The whole desktop is drawn, since the order within a run is decided there and not in a
    // single renderer. The level's own calls are sorted out below by position.
    std::vector<std::string> calls = record([&](Vivra::Graphics* g) { desktop()->draw(g); });
    std::vector<std::string> ours;
    for (const std::string& call : calls)
        if (drawn_at({call}, static_cast<int>(a.x), static_cast<int>(a.y)) ||
            drawn_at({call}, static_cast<int>(b.x), static_cast<int>(b.y)))
            ours.push_back(call.find("(0,0,30,10)") != std::string::npos ? "shadow" : "object");
    // If each pot drew its shadow right before itself, the order would be shadow, object, shadow,
    // object, and the second shadow could fall across the first pot. A shadow is known by its
    // source box of 30 * 10.
    EXPECT_EQ(ours, (std::vector<std::string>{"shadow", "shadow", "object", "object"}));
}

TEST_F(ObjRendererThreads, APlaceRendererIsFinishedOutsideEditingAndDrawsItsPlacesCurrentState)
{
    add_solid("t_frame.png", 128, 128, argb(255, 7, 7, 7));
    add_solid("t_frame_open.png", 64, 64, argb(255, 9, 9, 9));
    add_dynamic_description("t_frame", {"t_frame.png", "t_frame_open.png"});
    // Bound to a dynamic object of the level, whose second state is shown.
    auto chest = add_dynamic("t_chest", {"t_frame.png", "t_frame_open.png"}, key_at(500, 90));
    chest->set_id("chest_1");
    // Moves the chest to state 1, which makes the place show its second placement and second
    // presentation.
    chest->next_state();
    logic::Place frame(key_at(150, 90, true, 3));
    frame.placements.push_back(key_at(210, 120, true, 5));
    // This id ties the place to the chest, whose current state then chooses among the placements;
    // the name below finds the description with the pictures.
    frame.parent_id = "chest_1";
    frame.obj_name = "t_frame";
    gui::PlaceRenderer place(desktop(), &frame);
    // 5 is the level of the second placement, not the 3 of the first, so the chest's state is
    // already used before any update.
    EXPECT_EQ(place.order(), 5);
    // Finished only tells that the renderer need not be kept; called directly, it still updates
    // and draws, as the lines below show.
    EXPECT_TRUE(place.is_finished());

    place.update(0);
    EXPECT_EQ(place.layer(), 0);
    const logic::Point at = scene(frame.placements[1]);
    const std::vector<std::string> calls = record([&](Vivra::Graphics* g) { place.draw(g); });
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(drawn_at(calls, static_cast<int>(at.x), static_cast<int>(at.y)), 1) << calls[0];
    // The state's quad took the size of its state's picture.
    EXPECT_NEAR(frame.placements[1].object_quad.size().x, 64, 0.01);

    // The renderer points to a Place it does not own. Once detached it has to draw nothing, just
    // like one made with no place at all.
    place.detach();
    EXPECT_TRUE(place.is_finished());
    EXPECT_TRUE(record([&](Vivra::Graphics* g) { place.draw(g); }).empty());
    gui::PlaceRenderer nowhere(desktop(), nullptr);
    EXPECT_TRUE(nowhere.is_finished());
    EXPECT_TRUE(record([&](Vivra::Graphics* g) { nowhere.draw(g); }).empty());
}

// Clicks reach the game as a player's: pressed and released at a desktop
// pixel.
void click(gui::ScreenSystem* system, int x, int y)
{
    // x lies in the low 16 bits and y above them: (100, 50) gives 100 + 50 * 65536 = 3276900. A
    // negative x would overwrite y, so both have to be on the screen.
    system->dispatch_input(0x200, 0, x | (y << 16));
    system->dispatch_input(0x201, 1, x | (y << 16));
    system->dispatch_input(0x202, 0, x | (y << 16));
}

TEST_F(ObjRendererThreads, AfterTheFirstFrameAClickOnAnOpaquePixelTakesTheObjectAndATransparentOneIsBad)
{
    logic::Game& game = desktop()->game();
    // Shapes can be hit only once their pictures are built, and the drawing builds them. Without
    // this frame and the step after it, the clicks below would find nothing.
    record([&](Vivra::Graphics* g) { desktop()->draw(g); });
    step();  // the game files the drawn shapes

    // An object the tasks list wants, and where its picture is solid and
    // where it is clear.
    std::shared_ptr<logic::MaterialObj> wanted;
    for (const auto& obj : game.objects()) {
        auto material = std::dynamic_pointer_cast<logic::MaterialObj>(obj);
        if (material && material->placement().visible && game.tasks_list()->accepts(*material)) {
            wanted = material;
            break;
        }
    }
    ASSERT_NE(wanted, nullptr);
    ASSERT_NE(std::dynamic_pointer_cast<gui::ObjShape>(wanted->shape()), nullptr);
    ASSERT_TRUE(wanted->shape()->is_ready());
    const gui::ObjDrawer& drawer = renderer_of(*wanted)->drawer();
    const std::shared_ptr<Vivra::MemoryImage> image = drawer.image();
    ASSERT_NE(image, nullptr);
    const logic::Point origin = drawer.position();
    // -1 means not found yet. The search keeps the first point of each kind, and the assertions
    // after it make sure that both exist.
    int solid_x = -1, solid_y = -1, clear_x = -1, clear_y = -1;
    for (int y = 0; y < image->Height(); ++y)
        for (int x = 0; x < image->Width(); ++x) {
            const std::uint32_t alpha = view_test::pixel(*image, x, y) >> 24;
            // A click has whole coordinates while the picture may start between pixels. With an
            // origin of 10.3, rounding up gives 11, which is 0.7 into pixel 0; rounding down to 10
            // would miss the picture.
            const int sx = static_cast<int>(std::ceil(origin.x)) + x, sy = static_cast<int>(std::ceil(origin.y)) + y;
            const logic::Point at(static_cast<float>(sx), static_cast<float>(sy));
            if (alpha > 10 && solid_x < 0 && drawer.hit_test(at))
                solid_x = sx, solid_y = sy;
            if (alpha <= 10 && clear_x < 0 && !drawer.hit_test(at))
                clear_x = sx, clear_y = sy;
        }
    ASSERT_GE(solid_x, 0);
    ASSERT_GE(clear_x, 0);

    std::vector<std::string> heard;
    std::vector<logic::GameActionListeners::Handle> handles;
    for (auto type : {logic::GameActionType::take_obj, logic::GameActionType::bad_click})
        handles.push_back(session().action_listeners().subscribe(type, [&heard, type](const logic::GameAction&) {
            heard.push_back(type == logic::GameActionType::take_obj ? "take" : "bad click");
        }));
    // The transparent pixel comes first, because the object is still untouched then; after a take
    // it would be on its way out.
    click(system(), clear_x, clear_y);
    EXPECT_EQ(heard, std::vector<std::string>{"bad click"});
    EXPECT_FALSE(game.pending_removal(wanted.get()));
    heard.clear();
    click(system(), solid_x, solid_y);
    EXPECT_EQ(heard, std::vector<std::string>{"take"});
    // A taken object is not gone at once: the game marks it for removal, which can be seen before
    // the next step.
    EXPECT_TRUE(game.pending_removal(wanted.get()));
    // The listeners hold a reference to heard, so they have to be unsubscribed before it goes out
    // of scope.
    for (const auto& handle : handles)
        session().action_listeners().unsubscribe(handle);
}

// Uses the plain game screen, since this test plays a level of another kind and needs no pictures
// of its own.
class ObjRendererPairsThreads : public testing_support::GameScreenFixture {};

TEST_F(ObjRendererPairsThreads, TheFirstObjectOfAPairIsDrawnWithItsContour)
{
    play(core::LevelID(0, 0, 0), "data/logic/levels/search_pairs_1");
    testing_support::ConfigGuard user(nelvo::brisko::user_config());
    user.set("screen/@acceleration_3d", false);
    logic::Game& game = desktop()->game();
    std::shared_ptr<logic::MaterialObj> first;
    for (const auto& obj : game.objects()) {
        auto material = std::dynamic_pointer_cast<logic::MaterialObj>(obj);
        // Takes the first visible object that is not the one named "scene", so a real item gets
        // the contour.
        if (material && material->placement().visible && material->name() != "scene") {
            first = material;
            break;
        }
    }
    ASSERT_NE(first, nullptr);
    auto renderer = std::dynamic_pointer_cast<gui::ObjRenderer>(desktop()->renderer_of(first.get()));
    ASSERT_NE(renderer, nullptr);
    const auto draw = [&] {
        return testing_support::record_calls([&](Vivra::Graphics* g) { renderer->draw(g); });
    };
    EXPECT_EQ(draw().size(), 1u);
    // Selected directly instead of by a click, so the test depends on neither hit tests nor input.
    game.pairs_procedure().set_selected(first);
    const std::vector<std::string> calls = draw();
    // The object first and its contour over it. The contour goes through BlitAt although
    // acceleration is off.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].rfind("BlitAt ", 0), 0u) << calls[1];
    EXPECT_NE(calls[1].find(" m1"), std::string::npos) << calls[1];
    game.pairs_procedure().set_selected({});
    // The selection is looked up at each draw, so the contour is gone at once, without an update.
    EXPECT_EQ(draw().size(), 1u);
}

} // namespace

} // namespace obj_renderer_test
