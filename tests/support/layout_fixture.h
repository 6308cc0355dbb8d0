#pragma once
// Named controls with their layout from the fixture skin "skin/layout.xml"
// and their properties in published managers; the language manager's file
// is "xml/lang.xml" of a program folder of the test's own, saved to the
// per-user folder <home>/p/. Everything set here is reset afterwards.
#include "nelvo/brisko/path_manager.h"
#include "nelvo/brisko/property_file.h"
#include "nelvo/brisko/property_managers.h"
#include "nelvo/brisko/skin.h"
#include "support/env_guard.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <string>

namespace testing_support {

class LayoutFixture {
public:
    LayoutFixture()
    {
        m_env.set("XDG_DATA_HOME", home.path());
        nelvo::brisko::PathManager::reset_for_testing(program.path() + "/game");
        nelvo::brisko::PathManager::set_postfix("p");
        language.open(program / "xml/lang.xml");
        nelvo::brisko::set_property_managers(&common, &language);
        const std::string file = std::string(BRANNOC_TEST_DATA) + "/skin/layout.xml";
        nelvo::brisko::set_skin_file(file.c_str());
        nelvo::brisko::create_skin();
    }
    ~LayoutFixture()
    {
        // Nothing is saved on the way out (the managers flush when destroyed).
        common.set_modified(false);
        language.set_modified(false);
        nelvo::brisko::destroy_skin();
        nelvo::brisko::set_skin_file(nullptr);
        nelvo::brisko::set_property_managers(nullptr, nullptr);
        nelvo::brisko::PathManager::reset_for_testing("");
    }
    LayoutFixture(const LayoutFixture&) = delete;
    LayoutFixture& operator=(const LayoutFixture&) = delete;

    // Where flush writes the language manager's file.
    std::string saved_language_file() const { return home / "p/xml/lang.xml"; }

    TempDir home;
    TempDir program;
    EnvGuard m_env;
    nelvo::brisko::BriskoPropertyManager common;
    nelvo::brisko::BriskoPropertyManager language;
};

} // namespace testing_support
