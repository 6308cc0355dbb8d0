// Every failure code the platform layer declares is named by the engine's
// error-name table; where several names share one value, the table's one
// name for it is reported.
#include "engine/util/DirectXErrors.h"

#include "platform/hresult.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace hresult_names_test {

namespace {

TEST(DeclaredResults, EachMapsBackToItsName)
{
    // Shared generic values and the name reported for them.
    const std::map<std::string, std::string> shared = {
        {"E_NOTIMPL", "DDERR_UNSUPPORTED"},       {"DSERR_UNSUPPORTED", "DDERR_UNSUPPORTED"},
        {"E_FAIL", "DSERR_GENERIC"},              {"DDERR_GENERIC", "DSERR_GENERIC"},
        {"E_INVALIDARG", "DDERR_INVALIDPARAMS"},  {"DSERR_INVALIDPARAM", "DDERR_INVALIDPARAMS"},
        {"DDERR_OUTOFMEMORY", "E_OUTOFMEMORY"},   {"DSERR_OUTOFMEMORY", "E_OUTOFMEMORY"},
        {"E_NOINTERFACE", "DSERR_NOINTERFACE"},
    };
    int checked = 0;
#define CHECK_NAME(name, value)                                                                   \
    {                                                                                             \
        auto found = shared.find(#name);                                                          \
        EXPECT_EQ(Vivra::GetDirectXErrorString(platform::name),                                   \
                  found == shared.end() ? std::string(#name) : found->second);                    \
        ++checked;                                                                                \
    }
    PLATFORM_HRESULT_FAILURES(CHECK_NAME)
#undef CHECK_NAME
    EXPECT_GT(checked, 60);
}

} // namespace

} // namespace hresult_names_test
