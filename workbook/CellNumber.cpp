#include "CellNumber.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace Workbook {
namespace {

constexpr int maxSignificantDigits = 15;
// The largest and the smallest magnitudes a spreadsheet cell holds.
constexpr double largest = 9.99999999999999e307;
constexpr double smallest = 2.2250738585072e-308;

// The digits from the first that is not zero to the last that is not.
int significantDigits(std::string_view mantissa)
{
    int counted = 0; // since the first digit that is not zero
    int significant = 0;
    for (const char c : mantissa) {
        if (c < '0' || c > '9' || (counted == 0 && c == '0'))
            continue;
        ++counted;
        if (c != '0')
            significant = counted;
    }
    return significant;
}

} // namespace

std::optional<double> exactNumber(std::string_view json)
{
    const size_t exponent = json.find_first_of("eE");
    if (significantDigits(json.substr(0, exponent)) > maxSignificantDigits)
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(json.data(), json.data() + json.size(), value);
    if (error != std::errc() || end != json.data() + json.size() || !std::isfinite(value))
        return std::nullopt;
    const double magnitude = std::fabs(value);
    if (magnitude > largest || (magnitude != 0 && magnitude < smallest))
        return std::nullopt;
    return value;
}

} // namespace Workbook
