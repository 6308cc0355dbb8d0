#include "logic/game_action.h"

#include <stdexcept>
#include <string>

namespace nelvo::brannoc::logic {

namespace {

bool valid_code(std::int32_t type) { return type >= 0 && type < game_action_type_count; }

} // namespace

// Counts the walk; the last walk to end drops the entries unsubscribed
// meanwhile, also when a handler throws.
class GameActionListeners::WalkGuard {
public:
    explicit WalkGuard(GameActionListeners& owner) : m_owner(owner) { ++m_owner.m_walks; }
    ~WalkGuard()
    {
        if (--m_owner.m_walks == 0 && m_owner.m_dead)
            m_owner.erase_dead();
    }
    WalkGuard(const WalkGuard&) = delete;
    WalkGuard& operator=(const WalkGuard&) = delete;

private:
    GameActionListeners& m_owner;
};

GameActionListeners::Handle GameActionListeners::subscribe(std::int32_t type, Handler handler)
{
    if (!valid_code(type))
        throw std::out_of_range("No game action has the code " + std::to_string(type));
    std::uint64_t id = m_next_id++;
    m_lists[static_cast<std::size_t>(type)].push_back(Entry{id, std::move(handler), true});
    return Handle(id);
}

void GameActionListeners::unsubscribe(const Handle& handle)
{
    if (handle.empty())
        return;
    for (List& list : m_lists) {
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->id != handle.m_id || !it->live)
                continue;
            if (m_walks > 0) {
                // The handler may be running right now: keep it until the
                // walk is over.
                it->live = false;
                m_dead = true;
            } else {
                list.erase(it);
            }
            return;
        }
    }
}

void GameActionListeners::dispatch(const GameAction& action)
{
    if (!valid_code(action.type))
        return;
    List& list = m_lists[static_cast<std::size_t>(action.type)];
    WalkGuard guard(*this);
    // Entries are not erased while a walk runs, so the next one stays valid
    // whatever the handler does; those added during the walk wait for the
    // next action.
    const std::uint64_t first_new = m_next_id;
    for (auto it = list.begin(); it != list.end();) {
        Entry& entry = *it++;
        if (!entry.live || entry.id >= first_new)
            continue;
        entry.handler(action);
    }
}

std::size_t GameActionListeners::size(std::int32_t type) const
{
    if (!valid_code(type))
        return 0;
    std::size_t count = 0;
    for (const Entry& entry : m_lists[static_cast<std::size_t>(type)])
        count += entry.live ? 1 : 0;
    return count;
}

void GameActionListeners::erase_dead()
{
    m_dead = false;
    for (List& list : m_lists)
        list.remove_if([](const Entry& entry) { return !entry.live; });
}

} // namespace nelvo::brannoc::logic
