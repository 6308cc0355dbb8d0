#pragma once
// The base of the controls that show something and take no input
// (StaticText, StaticImage). It adds nothing to Control: it names the kind.
#include "nelvo/brisko/control.h"

#include <string>

namespace nelvo::brisko {

class BasicStatic : public Control {
public:
    BasicStatic() = default;
    explicit BasicStatic(const std::string& name) : Control(name) {}
    BasicStatic(Control* parent, const std::string& name) : Control(parent, name) {}
};

} // namespace nelvo::brisko
