#pragma once

#include "TextLine.h"

#include <string_view>

namespace Main {

// Cuts the compact JSON text of one value apart at colons and commas: member names are appended to
// the header line, values to the data line, every field followed by the delimiter. A text heuristic,
// not a tree walk; `openArray` carries an array left open from one fragment to the next.
// Never fails: every text gives a result.
void FlattenFragment(std::u16string_view sFragment, std::u16string_view sDelimiter, TextLine& sHeaderLine,
    TextLine& sDataLine, bool& bOpenArray);

} // namespace Main
