#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Workbook {

// Text as a worksheet cell holds it, so that a reader that follows the format (ECMA-376's `_xHHHH_`
// escapes) gets back exactly the text given: a character XML cannot hold that the writing library leaves
// as it is (NUL, U+FFFE, U+FFFF) becomes `_xHHHH_`, and a `_` that starts what would read as an escape
// becomes `_x005F_`. Other control characters are the library's to escape. `utf8` is valid UTF-8.
void appendCellText(std::string_view utf8, std::string& out);

// How long a text is where limits count it: in UTF-16 units, as Excel counts, and in characters, as the
// writing library counts what it is given.
size_t utf16Length(std::string_view utf8);
size_t characterCount(std::string_view utf8);
// How wide a text shows, in characters of a Latin text: East Asian wide and full-width characters, and
// emoji, count two.
size_t displayWidth(std::string_view utf8);

} // namespace Workbook
