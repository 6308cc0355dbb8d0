#pragma once
// A reduced fraction, used for aspect ratios (width : height).
namespace Vivra {

class Ratio {
public:
    Ratio() = default;
    Ratio(int numerator, int denominator) { Set(numerator, denominator); }

    // Stores numerator / denominator reduced by their greatest common divisor.
    // A zero denominator gives n / 0 reduced to 1 / 0; 0 / 0 is kept as it is.
    void Set(int numerator, int denominator);

    int Numerator() const { return m_numerator; }
    int Denominator() const { return m_denominator; }

    bool operator==(const Ratio& other) const
    {
        return m_numerator == other.m_numerator && m_denominator == other.m_denominator;
    }
    bool operator!=(const Ratio& other) const { return !(*this == other); }

    // True when this ratio is narrower than other. Never true when either
    // denominator is 0.
    bool operator<(const Ratio& other) const;

private:
    int m_numerator = 1;
    int m_denominator = 1;
};

} // namespace Vivra
