/*
 * Answers whether a text is new, from a mutex-guarded set.
 */
#include "nelvo/once_texts.h"

namespace nelvo {

bool OnceTexts::first_time(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_texts.count(text) != 0)
        return false;
    // With bound 2, a third distinct text keeps answering true.
    if (m_texts.size() < m_bound)
        m_texts.insert(text);
    return true;
}

void OnceTexts::forget()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_texts.clear();
}

} // namespace nelvo
