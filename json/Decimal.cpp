/*
 * Converts number text to a Decimal made of a sign, a 96-bit coefficient and a scale, and writes a
 * Decimal back as plain text. parse first tries parseShort, which reads up to 18 plain digits
 * straight into 64 bits. Otherwise splitNumber breaks the text into sign, digits and exponent, and
 * leading zeros are skipped. parse then picks a scale, and roundDigits builds the coefficient in a
 * 128-bit Wide with half-to-even rounding; fractional digits are given up until the coefficient
 * fits 96 bits. appendTo produces digits last to first by repeated division by 10, and isCanonical
 * checks whether text already has the shape appendTo writes.
 */
#include "Decimal.h"

#include "Error.h"

#include <algorithm>
#include <optional>

namespace JSON {
namespace {

constexpr int maxCoefficientDigits = 29; // 2^96 - 1 = 79228162514264337593543950335
// Exponent digits are accumulated with this ceiling, so a long exponent such as
// "1e99999999999999999999" cannot overflow int64.
constexpr int64_t exponentCap = 1'000'000'000'000;

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The parts of a number text: the mantissa digits (point removed) and the power of ten to apply.
struct NumberParts
{
    bool negative = false;
    std::u16string_view integerDigits;
    std::u16string_view fractionDigits;
    int64_t exponent = 0;
};

size_t countDigits(std::u16string_view text, size_t from)
{
    size_t end = from;
    while (end < text.size() && isDigit(text[end]))
        ++end;
    return end - from;
}

// Splits a number text into its parts, or nothing when it is not a number.
std::optional<NumberParts> splitNumber(std::u16string_view text)
{
    NumberParts parts;
    size_t i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        parts.negative = text[i++] == u'-';
    // May be empty, as in ".5"; the check after the fraction requires a digit on at least one side
    // of the point.
    parts.integerDigits = text.substr(i, countDigits(text, i));
    i += parts.integerDigits.size();
    if (i < text.size() && text[i] == u'.') {
        ++i;
        parts.fractionDigits = text.substr(i, countDigits(text, i));
        i += parts.fractionDigits.size();
    }
    if (parts.integerDigits.empty() && parts.fractionDigits.empty())
        return std::nullopt;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
            negativeExponent = text[i++] == u'-';
        const size_t digits = countDigits(text, i);
        if (digits == 0)
            return std::nullopt;
        // For "2.5e12" this accumulates 1 and then 12; past the cap the value stays at the cap.
        for (size_t k = i; k < i + digits; ++k)
            parts.exponent = std::min(parts.exponent * 10 + (text[k] - u'0'), exponentCap);
        parts.exponent = negativeExponent ? -parts.exponent : parts.exponent;
        i += digits;
    }
    // Any trailing character, such as a second point or a space, makes the whole text not a
    // number.
    if (i != text.size())
        return std::nullopt;
    return parts;
}

// A 128-bit accumulator, so a coefficient just past 96 bits can still be seen and compared.
struct Wide
{
    std::array<uint32_t, 4> limbs {};

    // Multiplies the 128-bit value by factor and adds addend, limb by limb from the lowest. A
    // carry out of the top limb is lost, but parse feeds at most 29 digits and 10^29 < 2^128.
    void mulAdd(uint32_t factor, uint32_t addend)
    {
        uint64_t carry = addend;
        for (auto& limb : limbs) {
            const uint64_t t = uint64_t { limb } * factor + carry;
            limb = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
    }
    // A zero top limb means the value is below 2^96, so it fits Decimal's three limbs.
    bool fits96() const { return limbs[3] == 0; }
    bool isOdd() const { return (limbs[0] & 1) != 0; }
};

// The mantissa digits as one sequence, without the decimal point.
class Digits
{
public:
    Digits(std::u16string_view integer, std::u16string_view fraction)
        : m_integer(integer)
        , m_fraction(fraction)
    {
    }
    int64_t size() const { return static_cast<int64_t>(m_integer.size() + m_fraction.size()); }
    // Index i runs over the integer digits first and then continues into the fraction digits.
    char16_t at(int64_t i) const
    {
        const auto n = static_cast<int64_t>(m_integer.size());
        return i < n ? m_integer[static_cast<size_t>(i)] : m_fraction[static_cast<size_t>(i - n)];
    }
    bool anyNonZeroFrom(int64_t i) const
    {
        for (; i < size(); ++i)
            if (at(i) != u'0')
                return true;
        return false;
    }

private:
    std::u16string_view m_integer;
    std::u16string_view m_fraction;
};

// The coefficient made of the first `keep` significant digits (zero-padded when there are fewer),
// rounded half to even on the digits dropped; also the value before rounding.
struct Rounded
{
    Wide truncated;
    Wide rounded;
};

// Digit `first` is the first significant digit. For example, with digits "135", first 0 and keep
// 2, the truncated value is 13, the dropped digit is 5 with nothing after it, and 13 is odd, so
// the rounded value is 14; for "125" it stays 12.
Rounded roundDigits(const Digits& digits, int64_t first, int64_t keep)
{
    Rounded result;
    // This can be less than keep, as for "1.5e2" with keep 3; the missing places become zeros,
    // giving 150.
    const int64_t available = digits.size() - first;
    for (int64_t k = 0; k < keep; ++k)
        result.truncated.mulAdd(10, k < available ? static_cast<uint32_t>(digits.at(first + k) - u'0') : 0);
    result.rounded = result.truncated;
    // A negative keep means the value is below a tenth of the last kept place, so it is zero. When
    // keep reaches available, no digit is dropped and nothing is rounded.
    if (keep < 0 || keep >= available)
        return result;
    const char16_t dropped = digits.at(first + keep);
    const bool roundUp
        = dropped > u'5' || (dropped == u'5' && (digits.anyNonZeroFrom(first + keep + 1) || result.truncated.isOdd()));
    if (roundUp)
        result.rounded.mulAdd(1, 1);
    return result;
}

} // namespace

// The common short form, at most 18 digits with an optional point and no exponent, read straight into
// 64 bits; anything else is left to the general path.
std::optional<Decimal> Decimal::parseShort(std::u16string_view text)
{
    size_t i = 0;
    // A leading "+" is also accepted. Only the first character is checked for a sign.
    const bool negative = !text.empty() && text[0] == u'-';
    if (!text.empty() && (text[0] == u'-' || text[0] == u'+'))
        ++i;
    uint64_t coefficient = 0;
    int digits = 0;
    int scale = -1; // no point seen yet
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (isDigit(c)) {
            // Eighteen digits keep the coefficient below 10^18, which fits uint64, and keep the
            // scale at most 18, within maxScale.
            if (++digits > 18)
                return std::nullopt;
            coefficient = coefficient * 10 + static_cast<uint64_t>(c - u'0');
            if (scale >= 0)
                ++scale;
        } else if (c == u'.' && scale < 0) {
            scale = 0;
        } else {
            // A second point, an exponent or any other character leaves the text to parse.
            return std::nullopt;
        }
    }
    // Rejects "", "-" and "."; parse then sends them through splitNumber, which also rejects them.
    if (digits == 0)
        return std::nullopt;
    Decimal result;
    result.m_coefficient = { static_cast<uint32_t>(coefficient), static_cast<uint32_t>(coefficient >> 32), 0 };
    result.m_scale = static_cast<uint8_t>(std::max(scale, 0));
    // "-0" and "-0.00" lose their sign.
    result.m_negative = negative && coefficient != 0;
    return result;
}

Decimal Decimal::parse(std::u16string_view text)
{
    if (const auto quick = parseShort(text))
        return *quick;
    const auto parts = splitNumber(text);
    if (!parts)
        throw RuntimeError(ErrorNumber::TypeMismatch);

    const Digits digits(parts->integerDigits, parts->fractionDigits);
    int64_t first = 0;
    // Leading zeros are skipped across the point, so for "0.0012" first is 3.
    while (first < digits.size() && digits.at(first) == u'0')
        ++first;
    Decimal result;
    if (first == digits.size())
        return result; // zero, written without a sign

    const int64_t significant = digits.size() - first;
    // The value is the significant digits times 10^exponent10. For "0.00123e1", digits is
    // "000123", significant is 3, exponent10 is 1 - 5 = -4, and integerDigits is -1, meaning one
    // zero stands between the point and the first significant digit.
    const int64_t exponent10 = parts->exponent - static_cast<int64_t>(parts->fractionDigits.size());
    const int64_t integerDigits = significant + exponent10;
    // More than 29 digits before the point exceed 2^96 - 1 whatever the rounding.
    if (integerDigits > maxCoefficientDigits)
        throw RuntimeError(ErrorNumber::Overflow);

    // The scale is the number of fractional digits, capped at 28 and then lowered so that the kept
    // digits, integerDigits + scale, number at most 29. For example, integerDigits 25 with scale
    // 10 is lowered by 6 to scale 4.
    int64_t scale = std::clamp<int64_t>(-exponent10, 0, maxScale);
    scale -= std::max<int64_t>(0, integerDigits + scale - maxCoefficientDigits);
    Wide coefficient;
    for (;;) {
        // For "0.00123e1" this gives keep = -1 + 4 = 3, coefficient 123 and scale 4, which is
        // 0.0123.
        const Rounded r = roundDigits(digits, first, integerDigits + scale);
        if (r.rounded.fits96()) {
            coefficient = r.rounded;
            break;
        }
        if (scale > 0) {
            --scale; // give up one fractional digit to make room
            continue;
        }
        // With no fractional digit left to give up, the unrounded value must fit, or the number is
        // too large.
        if (!r.truncated.fits96())
            throw RuntimeError(ErrorNumber::Overflow);
        coefficient = r.truncated; // rounding up would pass the largest coefficient, which is the nearest
        break;
    }
    // The rounded value fits 96 bits, so the fourth limb is zero and can be dropped.
    std::copy_n(coefficient.limbs.begin(), 3, result.m_coefficient.begin());
    result.m_scale = static_cast<uint8_t>(scale);
    // The sign is also kept when the digits round to zero, as for "-1e-40"; appendTo writes no
    // sign on zero.
    result.m_negative = parts->negative;
    return result;
}

std::u16string Decimal::toString() const
{
    std::u16string out;
    appendTo(out);
    return out;
}

bool Decimal::isCanonical(std::u16string_view text)
{
    size_t at = text.size() > 0 && text[0] == u'-' ? 1 : 0;
    const size_t integerStart = at;
    const size_t integerDigits = countDigits(text, at);
    // The integer part is required, and it may start with zero only when it is the single digit
    // "0".
    if (integerDigits == 0 || (integerDigits > 1 && text[integerStart] == u'0'))
        return false;
    at += integerDigits;
    size_t fractionDigits = 0;
    if (at < text.size() && text[at] == u'.') {
        fractionDigits = countDigits(text, at + 1);
        // Here at is still on the point, so at + fractionDigits is the last fraction digit, which
        // must not be zero.
        if (fractionDigits == 0 || text[at + fractionDigits] == u'0')
            return false;
        at += 1 + fractionDigits;
    }
    // With at most 28 digits the coefficient stays below 10^28 < 2^96 and the scale stays at most
    // 28, so parse keeps every digit.
    if (at != text.size() || integerDigits + fractionDigits > 28)
        return false;
    // "-0" is written "0".
    return !(integerStart == 1 && fractionDigits == 0 && text[1] == u'0');
}

void Decimal::appendTo(std::u16string& out) const
{
    // Written from the last digit backwards: fractional digits (trailing zeros skipped), the point,
    // the integer digits, the sign.
    char16_t text[64];
    // At most 28 fraction digits, a point, 29 integer digits and a sign fit in 64 units.
    char16_t* const end = text + 64;
    char16_t* p = end;
    auto limbs = m_coefficient;
    // This is decided once: a value that fits 64 bits uses plain uint64 division, and otherwise
    // long division by 10 runs from the top limb down.
    const bool fitsIn64 = limbs[2] == 0;
    uint64_t small = (uint64_t { limbs[1] } << 32) | limbs[0];
    auto nextDigit = [&]() -> uint32_t {
        if (fitsIn64) {
            const auto digit = static_cast<uint32_t>(small % 10);
            small /= 10;
            return digit;
        }
        uint64_t remainder = 0;
        for (int i = 2; i >= 0; --i) {
            const uint64_t t = (remainder << 32) | limbs[static_cast<size_t>(i)];
            limbs[static_cast<size_t>(i)] = static_cast<uint32_t>(t / 10);
            remainder = t % 10;
        }
        return static_cast<uint32_t>(remainder);
    };
    auto exhausted = [&] { return fitsIn64 ? small == 0 : (limbs[0] == 0 && limbs[1] == 0 && limbs[2] == 0); };

    for (int i = 0; i < m_scale; ++i) {
        const uint32_t digit = nextDigit();
        // Digits are skipped while nothing has been written, which drops trailing fractional
        // zeros. For coefficient 1500 with scale 3, two zeros are skipped and then 5 is written,
        // giving "1.5".
        if (p != end || digit != 0)
            *--p = static_cast<char16_t>(u'0' + digit);
    }
    // The point is written only when some fractional digit was written.
    if (p != end)
        *--p = u'.';
    // The do-while writes at least one integer digit, so 5 with scale 1 gives "0.5".
    do
        *--p = static_cast<char16_t>(u'0' + nextDigit());
    while (!exhausted());
    if (m_negative && !isZero())
        *--p = u'-';
    out.append(p, static_cast<size_t>(end - p));
}

} // namespace JSON
