#pragma once

#include <optional>
#include <string_view>

namespace Workbook {

// The value of a JSON number when a spreadsheet cell can hold it exactly: at most 15 significant digits
// (what a double keeps and a spreadsheet shows) and within a spreadsheet's range. Any other number is
// best kept as the text it was written as.
std::optional<double> exactNumber(std::string_view json);

} // namespace Workbook
