// The key table of the input state.
#include "nelvo/brisko/events.h"

namespace nelvo::brisko {

void Input::set_key_state(int key, bool down)
{
    // Window messages carry the key in a 32-bit word: a code past the table
    // is not stored.
    if (key >= 0 && key < key_count)
        m_key_down[key] = down;
}

bool Input::key_down(int key) const
{
    return key >= 0 && key < key_count && m_key_down[key];
}

} // namespace nelvo::brisko
