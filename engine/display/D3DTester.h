#pragma once
// The result of the 3D capability test that the display runs when asked.
// Here yet: what the application base reads; the test itself joins with the
// 3D-test issue.
#include <string>

namespace Vivra {

class D3DTester {
public:
    virtual ~D3DTester() = default;

    std::string failureReason;  // empty when the test passed
    std::string warning;
    bool firstTest = false;     // this run made the first test on this machine
};

} // namespace Vivra
