#pragma once
// The chain game's state and the rules that read the board, shared by the
// game's per-frame part (wobbin.cpp) and its board part (wobbin_board.cpp).
#include "wobbin/wobbin.h"

#include <map>

namespace nelvo::wobbin {

class Wobbin::Impl_ {
public:
    explicit Impl_(Wobbin* owner) : owner(owner) {}

    // Runs: the elements that complete a run with an element of type placed
    // at cell, walking back then forth along orientation; empty when too few.
    Elements chain(math::Point2<int> cell, std::int32_t type, std::int32_t orientation) const;
    bool would_chain(math::Point2<int> cell, std::int32_t type, std::int32_t orientation) const;
    // A board without runs that allows a move; false after too many stuck ones.
    bool build_board();
    bool is_stuck() const;
    void find_hint();
    void clear_hint();
    // The preview of the current line at its nearest aligned position, when
    // that lies within threshold pixels.
    WobbinMatch match_line(std::int32_t threshold) const;
    // The line's elements back on the board from its start cell on.
    void place_line(WobbinLine& line);

    // Per-frame steps, in their order.
    void drag();
    void move_lines(float dt);
    void check_runs();
    void show_preview();
    void update_elements(float dt);
    void remove_and_refill();

    bool on_board(math::Point2<int> cell) const;
    std::shared_ptr<WobbinElement>& at(math::Point2<int> cell);
    const std::shared_ptr<WobbinElement>& at(math::Point2<int> cell) const;
    math::Point2<int> cursor() const;
    bool any_run() const;

    Wobbin* owner;
    std::shared_ptr<WobbinSettings> settings;
    std::int32_t consumed = 0;
    bool catching = false;
    math::Point2<int> catch_point;
    math::Point2<int> drag_direction;
    Lines lines;
    // The line the player drags; it stays in lines.
    std::shared_ptr<WobbinLine> current_line;
    math::Dimensions2<int> cell_size;
    bool check_pending = false;
    WobbinMatch match;
    bool disappearing = false;
    std::vector<std::weak_ptr<WobbinElement>> hint;
    float last_consume_time = 0.0f;
    std::map<std::string, std::shared_ptr<Vivra::Image>> images;
    Elements board;
};

} // namespace nelvo::wobbin
