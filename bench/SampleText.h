/*
 * Builds benchmark JSON lines deterministically: one seed and size give the same text, grown
 * record by record until it reaches or passes targetSize.
 */
#pragma once

#include <cstddef>
#include <random>
#include <string>

// A seeded text of typical records, one per line: flat and nested objects, arrays, strings with
// escapes, integers and decimals.
inline std::u16string makeRecordsText(size_t targetSize, unsigned seed = 20261213)
{
    std::mt19937 random(seed);
    // pick(n) gives 0 to n-1 by modulo.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Escapes are kept as JSON source, so the backslashes reach the text.
    static const char* const names[] = { "Ann", "Bo \\\"Jr\\\"", "Chloe", "D\\u00e9j\\u00e0", "Eve/Adam", "Fay\\tLee" };
    static const char* const cities[] = { "Oslo", "Lima", "Kyiv", "Quito", "Perth" };
    std::string text;
    // The spare 512 leaves room for the last record, which ends past targetSize.
    text.reserve(targetSize + 512);
    for (int id = 1; text.size() < targetSize; ++id) {
        text += "{\"id\":" + std::to_string(id);
        text += ",\"name\":\"" + std::string(names[pick(6)]) + "\"";
        // The fraction is unpadded: picks 12 and 5 give 12.5, never 12.05.
        text += ",\"price\":" + std::to_string(pick(100000)) + "." + std::to_string(pick(100));
        text += ",\"ratio\":-0." + std::to_string(pick(1000000));
        text += ",\"active\":" + std::string(pick(2) ? "true" : "false");
        text += ",\"note\":null";
        text += ",\"tags\":[\"t" + std::to_string(pick(50)) + "\",\"t" + std::to_string(pick(50)) + "\","
            + std::to_string(pick(9)) + "]";
        text += ",\"address\":{\"city\":\"" + std::string(cities[pick(5)]) + "\",\"zip\":\""
            + std::to_string(10000 + pick(89999)) + "\",\"geo\":{\"lat\":" + std::to_string(pick(90))
            + ".25,\"lon\":" + std::to_string(pick(180)) + ".5}}";
        text += ",\"comment\":\"line one\\nline two with some more words in it\"}\n";
    }
    // Each byte becomes one UTF-16 unit, which holds because the text is ASCII.
    return std::u16string(text.begin(), text.end());
}
