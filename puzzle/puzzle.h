#pragma once
// The jigsaw puzzle mini-game: a picture cut along the coloured areas of a
// mask, its pieces scattered around the picture's frame, dragged back home
// with the left button. A piece dropped near home flies there; the game is
// complete when every piece has arrived.
//
//     auto settings = std::make_shared<PuzzleSettings>(list, "puzzle1", where, attached);
//     nelvo::puzzle::Puzzle game;
//     game.create(settings);        // cuts and scatters
//     game.on_select_press();       // catches the piece under the pointer
//     game.step(0.033f);            // the piece follows the pointer
#include "nelvo/brisko/mini_game.h"
#include "nelvo/math/point2.h"

#include <memory>
#include <vector>

namespace nelvo::puzzle {

class Piece;
class PuzzleSettings;

class Puzzle : public nelvo::brisko::MiniGameBase {
public:
    Puzzle();
    ~Puzzle() override;

    // Takes PuzzleSettings; anything else is an error.
    void create(const std::shared_ptr<nelvo::brisko::MiniGameSettingsBase>& settings) override;
    void destroy() override;
    void draw(Vivra::Graphics* graphics) override;
    void on_select_press() override;
    void on_select_release() override;
    void on_context_press() override;
    void on_context_release() override;
    // Every piece arrived (at once for a picture without pieces).
    bool is_complete() override;
    void on_update(float dt) override;

    math::Point2<int> image_pos() const;
    // The pointer in the screen's coordinates.
    math::Point2<int> mouse_position() const;
    const std::shared_ptr<PuzzleSettings>& settings() const;
    // The piece a press would catch: the last loose piece whose opaque pixel
    // lies under the pointer.
    std::shared_ptr<Piece> top_piece_under_mouse() const;

    // The pieces in cutting order (their drawing order).
    const std::vector<std::shared_ptr<Piece>>& pieces() const;

    class Impl_;

private:
    std::unique_ptr<Impl_> m_impl;
};

} // namespace nelvo::puzzle
