#pragma once
// A profile property for tests, registered under its own factory name so
// that golden bytes of the profiles file do not depend on the campaign
// progress record: its body is one u32.
#include "Core/profiles.h"
#include "nelvo/io/factory.h"
#include "nelvo/io/stream.h"

#include <cstdint>

namespace testing_support {

class TestProperty : public nelvo::brannoc::core::ProfileProperty {
public:
    static constexpr const char type_name[] = "class testing_support::TestProperty";

    TestProperty() = default;
    explicit TestProperty(std::uint32_t value) : value(value) {}

    // The body: the value as a u32.
    void write(nelvo::io::OStream& stream) const override { stream << value; }
    void read(nelvo::io::IStream& stream) override { stream >> value; }

    std::uint32_t value = 0;
};

inline nelvo::Factory<TestProperty> test_property_factory;

} // namespace testing_support
