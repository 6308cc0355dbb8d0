/*
 * Each change first saves the variable's current state; the destructor replays the saves, so one
 * object can cover several variables.
 */
#pragma once
// Sets environment variables for one test and puts the old values back after.
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

class EnvGuard {
public:
    EnvGuard() = default;
    ~EnvGuard()
    {
        // Newest first, for names changed twice: A=1 set to 2, then 3, saves 1 and 2, and ends
        // back at 1.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

    void set(const std::string& name, const std::string& value)
    {
        remember(name);
        setenv(name.c_str(), value.c_str(), 1);
    }
    void unset(const std::string& name)
    {
        remember(name);
        unsetenv(name.c_str());
    }

private:
    void remember(const std::string& name)
    {
        const char* old = std::getenv(name.c_str());
        // Copied before the change, as setenv may invalidate old; nullopt marks an unset variable,
        // distinct from an empty one.
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

} // namespace testing_support
