// Tweakable values for the live tweaking test; the test knows their lines.
#include "tests/engine/devtools/modval_fixture.h"

#include "engine/devtools/ModVal.h"

namespace modval_fixture {

int SixteenInHex() { return VIVRA_M(0x10); }
double TwoAndAHalf() { return VIVRA_M(2.5f); }
const char* TabbedText() { return VIVRA_M("a\tb"); }
int OneOrTwo(bool first) { return first ? VIVRA_M(1) : VIVRA_M(2); }

} // namespace modval_fixture
