#pragma once
// Functions whose bodies hold tweakable values (modval_fixture.cpp).
namespace modval_fixture {

int SixteenInHex();
double TwoAndAHalf();
const char* TabbedText();
int OneOrTwo(bool first);

} // namespace modval_fixture
