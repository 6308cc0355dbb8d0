#pragma once
// A list of events that several threads may append to, for tests that check
// the order in which an object calls its hooks and neighbours.
#include <mutex>
#include <string>
#include <vector>

namespace testing_support {

class Trace {
public:
    void add(std::string event)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_events.push_back(std::move(event));
    }
    std::vector<std::string> events() const
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_events;
    }
    void clear()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_events.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_events;
};

} // namespace testing_support
