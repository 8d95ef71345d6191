/*
 * TreeSink turns the begin, part and end calls it receives into nested JsonValues, with a stack of
 * open containers and a pending key. Reader ties a text window, one sink and a ValueReader
 * together, and converts between the reader's 64-bit positions and the 32-bit positions it
 * exposes.
 */
#include "JsonReader.h"

#include <algorithm>
#include <limits>

namespace JSON {
namespace {

constexpr size_t maxPosition = std::numeric_limits<int32_t>::max();

} // namespace

void TreeSink::open(JsonValue container)
{
    Frame& frame = m_open.emplace_back();
    frame.value = std::move(container);
    // The pending key is moved into the frame so that keys inside the container cannot overwrite
    // it; endContainer restores it when the container is added to its parent.
    frame.name = std::move(m_key);
    m_key.clear();
}

void TreeSink::endContainer()
{
    Frame frame = std::move(m_open.back());
    m_open.pop_back();
    m_key = std::move(frame.name);
    add(std::move(frame.value));
}

void TreeSink::add(JsonValue value)
{
    // With no container open, the value is a top-level value and waits for takeValue.
    if (m_open.empty()) {
        m_value = std::move(value);
        return;
    }
    JsonValue& container = m_open.back().value;
    // Adding to a map can raise DuplicateKey.
    if (container.kind() == JsonKind::Map)
        container.mutableMap().add(std::move(m_key), std::move(value));
    else
        container.mutableList().append(std::move(value));
    m_key.clear();
}

// Positions are 32-bit here: the text is read up to the last one.
Reader::Reader(const std::u16string& text)
    : m_window(std::u16string_view(text).substr(0, std::min(text.size(), maxPosition)))
    , m_reader(m_window, m_sink)
{
}

std::optional<JsonValue> Reader::ReadJsonText(int32_t& position)
{
    int64_t at = position;
    const bool read = m_reader.readValue(at);
    // Positions past the int32 range are clamped to its maximum.
    position = static_cast<int32_t>(std::min<int64_t>(at, std::numeric_limits<int32_t>::max()));
    // The value is taken even when reading fails, so it is cleared and a later call cannot return
    // it.
    std::optional<JsonValue> value = m_sink.takeValue();
    return read ? std::move(value) : std::nullopt;
}

std::u16string Reader::ReadErrors() const
{
    if (m_reader.readNothing())
        return u"Invalid JSON";
    const std::u16string_view whole = m_window.whole();
    std::u16string errors;
    for (const auto& entry : m_reader.log()) {
        errors += entry.text;
        // restFrom is 1-based; the rest of the text from that position is appended after the
        // entry's message.
        if (entry.restFrom > 0 && static_cast<uint64_t>(entry.restFrom) <= whole.size())
            errors.append(whole.substr(static_cast<size_t>(entry.restFrom - 1)));
        errors += u"\r\n";
    }
    return errors;
}

std::optional<int32_t> Reader::firstNumberTooLarge() const
{
    if (const auto start = m_reader.firstNumberTooLarge())
        return static_cast<int32_t>(*start);
    return std::nullopt;
}

void Reader::setPacer(int32_t interval, std::function<void(int32_t)> pace)
{
    // An empty `pace` is passed on as empty. Wrapping it in the lambda would make a non-empty
    // std::function.
    if (!pace) {
        m_reader.setPacer(interval, {});
        return;
    }
    m_reader.setPacer(interval, [pace = std::move(pace)](int64_t position) { pace(static_cast<int32_t>(position)); });
}

} // namespace JSON
