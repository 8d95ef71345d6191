#pragma once

#include "TableMemory.h"

#include "table/TableLayout.h"

#include <string>

// How a test reads: as the program does; with windows and row memory so small that every input crosses
// window boundaries, large-array splitting and scratch files; and besides with so small a limit for
// values read whole that a lone object is searched for its records as it is read.
// Windows of a line or a few, read a byte at a time, besides, let simdjson's batches end in the middle of
// a value.
enum class Reading { AsTheProgramDoes, InTinyWindows, InLineWindows, InSmallWindows, WithTinyValues };
constexpr Reading everyWindowSize[]
    = { Reading::AsTheProgramDoes, Reading::InTinyWindows, Reading::InLineWindows, Reading::InSmallWindows };
constexpr Reading everyReading[] = { Reading::AsTheProgramDoes, Reading::InTinyWindows, Reading::InLineWindows,
    Reading::InSmallWindows, Reading::WithTinyValues };
constexpr size_t tinyValueLimit = 120;

inline const char* nameOf(Reading reading)
{
    return reading == Reading::AsTheProgramDoes ? "as the program does"
        : reading == Reading::InTinyWindows     ? "in tiny windows"
        : reading == Reading::InLineWindows     ? "in windows of a line"
        : reading == Reading::InSmallWindows    ? "in small windows"
                                                : "with tiny values";
}

// `given`, with the window, row memory and value limit of `reading`.
inline Table::TableOptions optionsFor(const Table::TableOptions& given, Reading reading)
{
    Table::TableOptions options = given;
    if (reading != Reading::AsTheProgramDoes) {
        options.windowBytes = reading == Reading::InSmallWindows ? 80 : reading == Reading::InLineWindows ? 24 : 16;
        options.rowMemory = 8;
    }
    if (reading == Reading::WithTinyValues && given.valueLimit == Table::TableOptions().valueLimit)
        options.valueLimit = tinyValueLimit;
    return options;
}

// Whether the output of `reading` is one rows may go straight into, as a file the program writes is; the
// others take only what is written.
inline bool writesStraight(Reading reading)
{
    return reading == Reading::AsTheProgramDoes || reading == Reading::InTinyWindows
        || reading == Reading::InSmallWindows;
}

// `json`, given as `reading` reads it.
inline MemoryInput inputFor(const std::string& json, Reading reading)
{
    return MemoryInput(json,
        reading == Reading::AsTheProgramDoes    ? json.size() + 1
            : reading == Reading::InLineWindows ? 1
                                                : 3);
}
