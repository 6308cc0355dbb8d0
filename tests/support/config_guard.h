#pragma once
// Sets configuration values for one test and puts the tree back as it was
// when the guard goes: every key set through it gets its old text again, or
// leaves the tree when it was not there, and the kept values named by the
// test are loaded again from the restored tree.
//
//     testing_support::ConfigGuard config;
//     config.set("game/@auto_mission_complete", false, logic::auto_mission_complete);
//
// Tests run in any order (a shuffled run, one program for all of them), so a
// value one test sets must not reach the next.
#include "nelvo/brisko/config.h"
#include "nelvo/brisko/config_value.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

class ConfigGuard {
public:
    explicit ConfigGuard(nelvo::brisko::Config& tree = nelvo::brisko::app_config()) : m_tree(tree) {}
    ~ConfigGuard()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                m_tree.set(it->first, *it->second);
            else
                m_tree.erase(it->first);
        }
        for (nelvo::brisko::BasicConfigValue* value : m_reload)
            value->load();
    }
    ConfigGuard(const ConfigGuard&) = delete;
    ConfigGuard& operator=(const ConfigGuard&) = delete;

    template <class T>
    void set(const std::string& key, const T& value)
    {
        remember(key);
        m_tree.set(key, value);
    }
    void set(const std::string& key, const char* value) { set(key, std::string(value)); }

    // Sets key, then loads kept (the value that reads it) at once and again
    // once the tree is restored.
    template <class T>
    void set(const std::string& key, const T& value, nelvo::brisko::BasicConfigValue& kept)
    {
        set(key, value);
        reload(kept);
    }

    // Puts key back at the end, for a key the code under test sets.
    void keep(const std::string& key) { remember(key); }

    // Loads kept now and again at the end, for a value whose key the test
    // changed some other way.
    void reload(nelvo::brisko::BasicConfigValue& kept)
    {
        kept.load();
        m_reload.push_back(&kept);
    }

private:
    void remember(const std::string& key)
    {
        std::optional<std::string> old;
        if (m_tree.exists(key))
            old = m_tree.get(key, "");
        m_saved.emplace_back(key, std::move(old));
    }

    nelvo::brisko::Config& m_tree;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
    std::vector<nelvo::brisko::BasicConfigValue*> m_reload;
};

} // namespace testing_support
