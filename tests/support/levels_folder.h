#pragma once
// Points the setting "levels/@dir" (the folder of "campaign.xml") at a
// folder for the life of the object, then puts the old value back.
#include "support/config_guard.h"

#include <string>

namespace testing_support {

class LevelsFolder {
public:
    explicit LevelsFolder(const std::string& folder) { set(folder); }

    // Points the setting elsewhere; the value before the object came back
    // all the same.
    void set(const std::string& folder) { m_config.set("levels/@dir", folder); }

    // The folder of the campaign fixture.
    static std::string fixture() { return BRANNOC_TEST_DATA; }

private:
    ConfigGuard m_config;
};

} // namespace testing_support
