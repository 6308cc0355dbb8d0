/*
 * Checks the table that maps library names to exported functions, using made-up modules in place
 * of real libraries. A ScopedModule registers a name for the length of its scope; LoadModule finds
 * it by file name, FindModuleFunction looks up a function through the handle, and FreeModule gives
 * the handle back. The functions returning 7 and 8 show which table answered.
 */
#include "platform/module.h"

#include <gtest/gtest.h>

namespace module_test {

namespace {

int Seven() { return 7; }
int Eight() { return 8; }

// Gives -1 for a name that is not found, which neither test function returns. The cast must match
// the real signature, int with no arguments, for the call to be valid.
int Call(const platform::Module* module, const char* name)
{
    auto function = reinterpret_cast<int (*)()>(platform::FindModuleFunction(module, name));
    return function ? function() : -1;
}

TEST(ModuleTable, NamesMatchByFileNameInAnyCase)
{
    platform::ScopedModule fake("probe.dll", platform::ModuleExports{platform::Export("Seven", &Seven)});
    // Folders are ignored with either kind of slash, and so is the case of the file name.
    for (const char* path : {"probe.dll", "PROBE.DLL", "C:\\Game\\Probe.Dll", "/opt/game/probe.dll"}) {
        SCOPED_TRACE(path);
        platform::Module* module = platform::LoadModule(path);
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(Call(module, "Seven"), 7);
        platform::FreeModule(module);
    }
    // A name that is only the beginning of a registered one does not match.
    EXPECT_EQ(platform::LoadModule("probe.dl"), nullptr);
    EXPECT_EQ(platform::LoadModule("other.dll"), nullptr);
}

TEST(ModuleTable, FunctionNamesAreExactAndMissingOnesAreNull)
{
    platform::ScopedModule fake("probe.dll", platform::ModuleExports{platform::Export("_J2K_Seven@0", &Seven)});
    platform::Module* module = platform::LoadModule("probe.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(Call(module, "_J2K_Seven@0"), 7);
    EXPECT_EQ(platform::FindModuleFunction(module, "_j2k_seven@0"), nullptr);
    EXPECT_EQ(platform::FindModuleFunction(module, "Eight"), nullptr);
    EXPECT_EQ(platform::FindModuleFunction(nullptr, "Seven"), nullptr);
    platform::FreeModule(module);
    platform::FreeModule(nullptr);
}

TEST(ModuleTable, ScopesNestAndRestoreWhatWasThere)
{
    {
        platform::ScopedModule outer("probe.dll", platform::ModuleExports{platform::Export("F", &Seven)});
        {
            // With std::nullopt the name is registered as one that cannot be loaded, which hides
            // the outer module.
            platform::ScopedModule refused("PROBE.dll", std::nullopt);
            EXPECT_EQ(platform::LoadModule("probe.dll"), nullptr);
            {
                platform::ScopedModule inner("probe.dll", platform::ModuleExports{platform::Export("F", &Eight)});
                platform::Module* module = platform::LoadModule("probe.dll");
                EXPECT_EQ(Call(module, "F"), 8);
                platform::FreeModule(module);
            }
            // The end of the inner scope brings back the refusal, not the outermost table.
            EXPECT_EQ(platform::LoadModule("probe.dll"), nullptr);
        }
        platform::Module* module = platform::LoadModule("probe.dll");
        EXPECT_EQ(Call(module, "F"), 7);
        platform::FreeModule(module);
    }
    EXPECT_EQ(platform::LoadModule("probe.dll"), nullptr);
}

TEST(ModuleTable, AnOpenHandleKeepsItsTableWhenTheNameIsReplaced)
{
    platform::ScopedModule first("probe.dll", platform::ModuleExports{platform::Export("F", &Seven)});
    platform::Module* module = platform::LoadModule("probe.dll");
    {
        // An empty export list differs from std::nullopt: the module loads, but no function is
        // found in it.
        platform::ScopedModule second("probe.dll", platform::ModuleExports{});
        EXPECT_EQ(Call(module, "F"), 7);
        platform::Module* emptied = platform::LoadModule("probe.dll");
        ASSERT_NE(emptied, nullptr);
        EXPECT_EQ(platform::FindModuleFunction(emptied, "F"), nullptr);
        platform::FreeModule(emptied);
    }
    platform::FreeModule(module);
}

} // namespace

} // namespace module_test
