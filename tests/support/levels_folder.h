#pragma once
// Points the setting "levels/@dir" (the folder of "campaign.xml") at a
// folder for the life of the object, then puts the old value back.
#include "nelvo/brisko/config.h"

#include <string>

namespace testing_support {

class LevelsFolder {
public:
    explicit LevelsFolder(const std::string& folder)
        : m_had(nelvo::brisko::app_config().exists(key)),
          m_old(nelvo::brisko::app_config().get(key, ""))
    {
        set(folder);
    }
    ~LevelsFolder()
    {
        // A key that was missing goes back to the default's text.
        set(m_had ? m_old : std::string("data/logic/levels"));
    }
    LevelsFolder(const LevelsFolder&) = delete;
    LevelsFolder& operator=(const LevelsFolder&) = delete;

    static void set(const std::string& folder) { nelvo::brisko::app_config().set(key, folder); }

    // The folder of the campaign fixture.
    static std::string fixture() { return BRANNOC_TEST_DATA; }

private:
    static constexpr char key[] = "levels/@dir";
    bool m_had;
    std::string m_old;
};

} // namespace testing_support
