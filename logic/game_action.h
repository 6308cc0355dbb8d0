#pragma once
// Game actions: how the running game and its objects tell the scene view what
// has just happened. An action is a code and an optional payload; the game
// sends it through the action function its creator gave it, and the view
// offers it to the session's listener lists before it reacts itself. The
// send returns only when everyone has handled it, so the sender may read the
// payload afterwards to learn what a listener decided:
//
//     auto data = std::make_shared<GameActionData_BadClick>();
//     game.send_action(GameActionType::bad_click, data);
//     if (data->counts_as_error) ...
#include "logic/obj_drawing_params.h"

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>

namespace nelvo::brannoc::logic {

class CompoundObj;
class DynamicObj;
class MaterialObj;

// The action codes, as the view and stored demos know them.
enum class GameActionType : std::int32_t {
    reserved_0 = 0,             // never sent
    loaded_with_flag = 1,       // a saved game read with its notify flag set
    reserved_2 = 2,             // never sent
    animation = 3,              // GameActionAnimation
    light_source_changed = 4,   // GameActionLightSourceChange
    objects_created = 5,        // bare GameActionData
    foul = 6,                   // no payload
    run_mini_game = 7,          // GameActionRunMiniGame
    take_obj = 8,               // GameActionTakeObj
    dyn_obj_unlock = 9,         // GameActionDynObjUnlock
    dyn_obj_state_changed = 10, // GameActionData_DynObj
    ghost_appeared = 11,        // no payload
    dyn_obj_activated = 12,     // GameActionData_DynObj
    compound_obj_changed = 13,  // GameActionCompoundObjChanged
    tip_used = 14,              // no payload
    mini_game_complete = 15,    // no payload
    gears_notice = 16,          // no payload
    puzzle_notice = 17,         // no payload
    pipe_notice = 18,           // no payload
    wobbin_notice = 19,         // no payload; the chain-matching game
    bad_click = 20,             // GameActionData_BadClick
    player_click = 21,          // GameActionData_OnClick
    fairy_appear = 22,          // a payload kind of the scene view
};

// The number of action codes.
inline constexpr std::int32_t game_action_type_count = 23;

constexpr std::int32_t action_code(GameActionType type) { return static_cast<std::int32_t>(type); }

// The base of every payload; a bare one is the payload of objects_created.
class GameActionData {
public:
    virtual ~GameActionData() = default;
};

// A click in the scene, offered to the listeners before the game sees it.
class GameActionData_OnClick : public GameActionData {
public:
    bool pass_to_game = true;  // a listener clears it to keep the click from the game
};

class GameActionData_BadClick : public GameActionData {
public:
    bool counts_as_error = true;  // a listener clears it to make the miss free
};

class GameActionData_DynObj : public GameActionData {
public:
    explicit GameActionData_DynObj(std::weak_ptr<DynamicObj> obj) : obj(std::move(obj)) {}

    std::weak_ptr<DynamicObj> obj;
};

// The raw object pointers of the payloads below are valid while the action
// is handled: the emitting object lives through the send.
class GameActionTakeObj : public GameActionData {
public:
    GameActionTakeObj(MaterialObj* obj, bool to_inventory) : obj(obj), to_inventory(to_inventory) {}

    MaterialObj* obj;
    bool to_inventory;
};

class GameActionLightSourceChange : public GameActionData {
public:
    explicit GameActionLightSourceChange(std::weak_ptr<MaterialObj> obj) : obj(std::move(obj)) {}

    std::weak_ptr<MaterialObj> obj;
};

// A dynamic object was unlocked; the view shows the opening and then calls
// on_done.
class GameActionDynObjUnlock : public GameActionData {
public:
    GameActionDynObjUnlock(DynamicObj* obj, std::function<bool()> on_done)
        : obj(obj), on_done(std::move(on_done)) {}

    DynamicObj* obj;
    std::function<bool()> on_done;
    bool done_taken = false;
};

// A locked dynamic object asks for its mini-game; on_done gets true when the
// mini-game was won.
class GameActionRunMiniGame : public GameActionData {
public:
    GameActionRunMiniGame(std::string mini_game_type, std::string mini_game_id,
                          std::function<void(bool)> on_done)
        : mini_game_type(std::move(mini_game_type)), mini_game_id(std::move(mini_game_id)),
          on_done(std::move(on_done)) {}

    std::string mini_game_type;
    std::string mini_game_id;
    std::function<void(bool)> on_done;
    bool done_taken = false;
};

class GameActionAnimation : public GameActionData {
public:
    GameActionAnimation(std::string animation, const AnimationKey& placement, float time)
        : animation(std::move(animation)), placement(placement), time(time) {}

    std::string animation;
    AnimationKey placement;
    float time;  // seconds
};

class GameActionCompoundObjChanged : public GameActionData {
public:
    explicit GameActionCompoundObjChanged(CompoundObj* obj) : obj(obj) {}

    CompoundObj* obj;
};

class GameAction {
public:
    GameAction(std::int32_t type, std::shared_ptr<GameActionData> data)
        : data(std::move(data)), type(type) {}
    GameAction(GameActionType type, std::shared_ptr<GameActionData> data)
        : GameAction(action_code(type), std::move(data)) {}

    bool is(GameActionType kind) const { return type == action_code(kind); }

    std::shared_ptr<GameActionData> data;  // empty for the kinds without payload
    std::int32_t type;
};

// One list of handlers per action code. The session keeps one for its whole
// life; tutorial lessons and renderers subscribe while they are active.
//
// A handler may subscribe and unsubscribe handlers, itself included, while a
// list is being dispatched: an entry unsubscribed during the walk is not
// called any more, one subscribed during the walk is called from the next
// action on, and a handler is destroyed only after every walk has ended.
class GameActionListeners {
public:
    using Handler = std::function<void(const GameAction&)>;

    // Names one subscription; a default handle names none.
    class Handle {
    public:
        Handle() = default;
        bool empty() const { return m_id == 0; }
        friend bool operator==(const Handle& a, const Handle& b) { return a.m_id == b.m_id; }
        friend bool operator!=(const Handle& a, const Handle& b) { return !(a == b); }

    private:
        friend class GameActionListeners;
        explicit Handle(std::uint64_t id) : m_id(id) {}
        std::uint64_t m_id = 0;
    };

    GameActionListeners() = default;
    GameActionListeners(const GameActionListeners&) = delete;
    GameActionListeners& operator=(const GameActionListeners&) = delete;

    // Appends a copy of handler to the list of type. A code outside 0..22
    // throws std::out_of_range.
    Handle subscribe(std::int32_t type, Handler handler);
    Handle subscribe(GameActionType type, Handler handler)
    {
        return subscribe(action_code(type), std::move(handler));
    }
    // Removes the entry; a handle in no list is ignored.
    void unsubscribe(const Handle& handle);
    // Calls the handlers of action.type in subscription order. An empty
    // handler throws std::bad_function_call; a code outside 0..22 has no list.
    void dispatch(const GameAction& action);

    // Subscriptions in the list of type (0 outside 0..22).
    std::size_t size(std::int32_t type) const;
    std::size_t size(GameActionType type) const { return size(action_code(type)); }

private:
    struct Entry {
        std::uint64_t id;
        Handler handler;
        bool live;
    };
    using List = std::list<Entry>;

    class WalkGuard;
    void erase_dead();

    std::array<List, game_action_type_count> m_lists;
    std::uint64_t m_next_id = 1;
    int m_walks = 0;        // dispatches in progress, nested ones included
    bool m_dead = false;    // entries unsubscribed during a walk wait for its end
};

} // namespace nelvo::brannoc::logic
