#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace JSON {

// An exact decimal number: sign, 96-bit unsigned coefficient and a power-of-ten scale from 0 to 28
// (value = ±coefficient ÷ 10^scale).
class Decimal
{
public:
    static constexpr int maxScale = 28;

    Decimal() = default;

    // Reads an optional sign, digits with at most one decimal point, and an optional exponent.
    // Digits beyond what the coefficient holds are rounded half to even.
    // Raises error 13 (type mismatch) for text that is not such a number, and error 6 (overflow) when
    // the integer part does not fit 96 bits.
    static Decimal parse(std::u16string_view text);
    // Whether `text` is a number exactly as appendTo writes it (so that parsing and writing it gives it
    // back): no "+", no exponent, no leading zeros, no trailing fractional zeros, no "-0", and at most 28
    // digits. Most numbers in files are.
    static bool isCanonical(std::u16string_view text);

    bool isNegative() const { return m_negative; }
    bool isZero() const { return m_coefficient[0] == 0 && m_coefficient[1] == 0 && m_coefficient[2] == 0; }
    int scale() const { return m_scale; }

    // Plain decimal notation: no "+", no exponent, no trailing fractional zeros, "." as the point,
    // and no sign on zero.
    std::u16string toString() const;
    void appendTo(std::u16string& out) const;

private:
    static std::optional<Decimal> parseShort(std::u16string_view text);

    // Least significant 32 bits first.
    std::array<uint32_t, 3> m_coefficient {};
    uint8_t m_scale = 0;
    bool m_negative = false;
};

} // namespace JSON
