#pragma once
// The pipe game: a board of pipe elements, some of which the player turns a
// quarter at a time (left button clockwise, right button back). It is solved
// when water flows from the first into the second cell of every required
// pair; elements the water reaches light up.
//
//     auto game = std::make_unique<nelvo::pipe::PipeConnection>();
//     game->create(std::make_shared<nelvo::pipe::PipeSettings>(list, "pipe_1", mouse, notify));
//     ... every frame: game->step(dt); game->draw(g); if (game->is_complete()) ...
//
// Orientations of turnable cells come from the C-library generator, row by
// row, then again (at most ten times) while the board starts solved.
#include "nelvo/brisko/mini_game.h"
#include "nelvo/math/point2.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vivra {
class Image;
}

namespace nelvo::pipe {

class PipeElement;
class PipeSettings;

class PipeConnection : public brisko::MiniGameBase {
public:
    PipeConnection();
    ~PipeConnection() override;

    // Builds the board; throws the settings' runtime error "Could not load
    // image: <file>" when a turnable element misses a turn strip, its up or
    // its down image.
    void create(const std::shared_ptr<brisko::MiniGameSettingsBase>& settings) override;
    // Releases the settings and the elements; loaded images stay.
    void destroy() override;
    // Idle elements first, then moving ones over them.
    void draw(Vivra::Graphics* graphics) override;
    void on_select_press() override;
    void on_select_release() override;
    void on_context_press() override;
    void on_context_release() override;
    // Every required pair connected (no pairs: true); false before create.
    bool is_complete() override;
    void on_update(float dt) override;

    // The element under the mouse, or null.
    std::shared_ptr<PipeElement> element_under_cursor() const;
    // The image file, loaded once per game through the skin (not kept in the
    // skin's cache); null when it cannot be loaded.
    std::shared_ptr<Vivra::Image> image(const std::string& file);
    // Whether the water of some required pair enters cell through one of its
    // openings.
    bool is_reached(math::Point2<std::int32_t> cell) const;

    // An element's state or orientation changed: where the water goes is
    // found again when next asked.
    void board_changed();

    // Null before create.
    const std::shared_ptr<PipeSettings>& settings() const;
    // One per cell, row by row.
    const std::vector<std::shared_ptr<PipeElement>>& elements() const;
    // The element of a cell, null off the board.
    std::shared_ptr<PipeElement> element(math::Point2<std::int32_t> cell) const;

private:
    class Impl_;
    std::unique_ptr<Impl_> m_impl;
};

} // namespace nelvo::pipe
