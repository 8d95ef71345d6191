#pragma once

#include "JsonValue.h"
#include "TextWindow.h"
#include "ValueReader.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace JSON {

// Builds the values a ValueReader reads.
class TreeSink
{
public:
    void key(std::u16string_view part) { m_key.append(part); }
    void dropEntry() { m_key.clear(); }
    void beginObject() { open(JsonMap()); }
    void beginArray() { open(JsonList()); }
    void endContainer();
    void beginString() { m_string.clear(); }
    void stringPart(std::u16string_view part) { m_string.append(part); }
    void endString() { add(JsonValue(std::move(m_string))); }
    void number(const Decimal& number) { add(JsonValue(number)); }
    void numberText(std::u16string_view text) { add(JsonValue(Decimal::parse(text))); }
    void boolean(bool value) { add(JsonValue(value)); }
    void null() { add(JsonValue(JsonValue::Null {})); }
    void empty() { add(JsonValue()); }

    // The last value read whole.
    std::optional<JsonValue> takeValue() { return std::exchange(m_value, std::nullopt); }

private:
    struct Frame
    {
        JsonValue value;
        std::u16string name; // its name in the object that holds it
    };
    void open(JsonValue container);
    void add(JsonValue value);

    std::vector<Frame> m_open;
    std::u16string m_key;
    std::u16string m_string;
    std::optional<JsonValue> m_value;
};

// The reader for a text held whole, giving each value as a tree. Positions are 1-based UTF-16 code-unit
// indices. The reader refers to the text it was given (like a string view): the text must outlive it and
// stay unchanged.
class Reader
{
public:
    static constexpr int maxDepth = ValueReader<TreeSink>::maxDepth;

    explicit Reader(const std::u16string& text);
    Reader(std::u16string&&) = delete;

    // Reads the next value from `position` and leaves the position just past what it consumed.
    // Returns a map or a list, or nothing when nothing is left to read.
    std::optional<JsonValue> ReadJsonText(int32_t& position);

    // The log of the last ReadJsonText call: entries each ending in CR LF, or "Invalid JSON" alone.
    std::u16string ReadErrors() const;

    // Where the first number too large for a value started, of every call so far (see ValueReader).
    std::optional<int32_t> firstNumberTooLarge() const;

    // Calls `pace` with the read position as reading moves on (see ValueReader::setPacer).
    void setPacer(int32_t interval, std::function<void(int32_t)> pace);

private:
    TextWindow m_window;
    TreeSink m_sink;
    ValueReader<TreeSink> m_reader;
};

} // namespace JSON
