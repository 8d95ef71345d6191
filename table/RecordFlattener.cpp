#include "RecordFlattener.h"

#include "JsonText.h"

#include <charconv>

namespace Table {

namespace ondemand = simdjson::ondemand;

std::string describe(simdjson::error_code error, const char* context)
{
    switch (error) {
    case simdjson::UTF8_ERROR:
        return "invalid UTF-8";
    case simdjson::DEPTH_ERROR:
        return "nesting too deep";
    case simdjson::UNCLOSED_STRING:
        return "a string is not closed";
    case simdjson::STRING_ERROR:
        return "invalid string";
    case simdjson::NUMBER_ERROR:
        return "invalid number";
    case simdjson::T_ATOM_ERROR:
    case simdjson::F_ATOM_ERROR:
    case simdjson::N_ATOM_ERROR:
        return "invalid literal";
    case simdjson::EMPTY:
        return "expected a value";
    default:
        return context;
    }
}

bool isJsonNumber(std::string_view text)
{
    size_t at = 0;
    const auto digits = [&] {
        const size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
            ++at;
        return at > start;
    };
    if (at < text.size() && text[at] == '-')
        ++at;
    if (at < text.size() && text[at] == '0')
        ++at;
    else if (!digits())
        return false;
    if (at < text.size() && text[at] == '.') {
        ++at;
        if (!digits())
            return false;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            ++at;
        if (!digits())
            return false;
    }
    return at == text.size();
}

namespace {

std::string_view trimmed(std::string_view token)
{
    while (!token.empty() && isJsonSpace(token.back()))
        token.remove_suffix(1);
    return token;
}

// Unescapes the JSON string whose text starts at `text`, just after its opening quote, into `out`; a
// surrogate escape without its other half becomes U+FFFD, and `lone` gets where the first one starts.
// False for an escape that is not one.
bool unescapeReplacing(const char* text, std::string& out, const char*& lone)
{
    const auto hex = [](const char* at, uint32_t& value) {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexDigit(at[i]);
            if (digit < 0)
                return false;
            value = value * 16 + static_cast<uint32_t>(digit);
        }
        return true;
    };
    static const std::string_view escapes = "\"\\/bfnrt";
    static const std::string_view meanings = "\"\\/\b\f\n\r\t";
    for (const char* at = text;;) {
        const char c = *at;
        if (c == '"')
            return true;
        if (c != '\\') {
            out += c;
            ++at;
            continue;
        }
        const char kind = at[1];
        if (kind != 'u') {
            const size_t which = escapes.find(kind);
            if (which == std::string_view::npos)
                return false;
            out += meanings[which];
            at += 2;
            continue;
        }
        uint32_t code = 0;
        if (!hex(at + 2, code))
            return false;
        uint32_t low = 0;
        if (code >= 0xD800 && code <= 0xDBFF && at[6] == '\\' && at[7] == 'u' && hex(at + 8, low) && low >= 0xDC00
            && low <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00));
            at += 12;
            continue;
        }
        if (code >= 0xD800 && code <= 0xDFFF) {
            if (!lone)
                lone = at;
            code = 0xFFFD;
        }
        appendUtf8(out, code);
        at += 6;
    }
}

} // namespace

RecordFlattener::RecordFlattener(const TableOptions& options)
    : m_separator(options.keySeparator)
    , m_separatorHasDigit(options.keySeparator.find_first_of("0123456789") != std::string::npos)
{
}

std::string_view RecordFlattener::repaired(const char* afterQuote)
{
    std::string& text = m_repaired.emplace_back();
    if (!unescapeReplacing(afterQuote, text, m_loneSurrogate))
        failAt("invalid string", here());
    return text;
}

template <typename Value> std::string_view RecordFlattener::stringOf(Value& value)
{
    std::string_view text;
    const auto error = value.get_string().get(text);
    if (error != simdjson::STRING_ERROR) {
        check(error, "invalid string");
        return text;
    }
    std::string_view token;
    check(simdjson::simdjson_result<std::string_view>(value.raw_json_token()).get(token), "invalid string");
    return repaired(token.data() + 1);
}

void RecordFlattener::document(ondemand::document_reference doc)
{
    m_doc = &doc;
    ondemand::json_type type;
    check(doc.type().get(type), "expected a value");
    if (type == ondemand::json_type::array) {
        ondemand::array records;
        check(doc.get_array().get(records), "expected an array");
        for (auto element : records) {
            ondemand::value value;
            check(element.get(value), "expected a value, ',' or ']'");
            record(value);
        }
    } else {
        record(doc);
    }
    m_doc = nullptr;
}

void RecordFlattener::record(ondemand::document_reference doc)
{
    m_doc = &doc;
    record<ondemand::document_reference>(doc);
    m_doc = nullptr;
}

void RecordFlattener::setLeadingCells()
{
    if (!m_table)
        return;
    for (const LeadingCell& cell : m_leadingCells)
        m_table->setCell(cell.key, cell.text, cell.kind);
}

void RecordFlattener::scalarRecord(std::string_view text)
{
    m_key = "value";
    ++m_count.records;
    setLeadingCells();
    if (text == "true" || text == "false")
        setCell(text, CellKind::Boolean, false, 0);
    else if (text == "null")
        setCell(std::string_view(""), CellKind::Null, false, 0);
    else if (isJsonNumber(text))
        setCell(text, CellKind::Number, false, 0);
    else
        failAt(text.front() == 't' || text.front() == 'f' || text.front() == 'n' ? "invalid literal" : "invalid number",
            text.data());
    if (m_table)
        m_table->endRecord();
}

template <typename Value> void RecordFlattener::record(Value& value)
{
    ondemand::json_type type;
    check(value.type().get(type), "expected a value");
    m_key.clear();
    ++m_count.records;
    setLeadingCells();
    if (type == ondemand::json_type::object) {
        ++m_count.objects;
        walk(value, type, false, 0, false);
    } else {
        m_key = "value";
        walk(value, type, true, 0, false);
    }
    if (m_table)
        m_table->endRecord();
    m_repaired.clear();
}

const char* RecordFlattener::here() const
{
    const char* at = nullptr;
    if (m_doc && m_doc->current_location().get(at) == simdjson::SUCCESS)
        return at;
    return nullptr;
}

void RecordFlattener::check(simdjson::error_code error, const char* context) const
{
    if (error != simdjson::SUCCESS)
        failAt(describe(error, context), here());
}

void RecordFlattener::setCell(std::string_view cell, CellKind kind, bool holdsSeparator, int depth)
{
    if (m_table) {
        m_table->setCell(
            m_key, cell, kind, holdsSeparator, std::span<const size_t>(m_stepEnds.data(), static_cast<size_t>(depth)));
    }
}

template <typename Value>
void RecordFlattener::walk(Value& value, ondemand::json_type type, bool hasPrefix, int depth, bool holdsSeparator)
{
    switch (type) {
    case ondemand::json_type::object: {
        if (depth >= maxNesting)
            failAt("nesting too deep", here());
        ondemand::object object;
        check(value.get_object().get(object), "expected an object");
        const size_t base = m_key.size();
        bool empty = true;
        for (auto member : object) {
            ondemand::field field;
            check(std::move(member).get(field), "expected a member, ',' or '}'");
            // Unescaping takes the key from the field: where its text starts is asked for first.
            const char* nameText = field.key().raw();
            std::string_view name;
            const auto error = field.unescaped_key().get(name);
            if (error == simdjson::STRING_ERROR)
                name = repaired(nameText);
            else
                check(error, "expected a member, ',' or '}'");
            empty = false;
            m_key.resize(base);
            if (hasPrefix)
                m_key += m_separator;
            m_key += name;
            m_stepEnds[static_cast<size_t>(depth)] = m_key.size();
            child(field.value(), depth, holdsSeparator || name.find(m_separator) != std::string_view::npos);
        }
        m_key.resize(base);
        if (empty && hasPrefix)
            setCell("{}", CellKind::Container, holdsSeparator, depth);
        return;
    }
    case ondemand::json_type::array: {
        if (depth >= maxNesting)
            failAt("nesting too deep", here());
        ondemand::array array;
        check(value.get_array().get(array), "expected an array");
        const size_t base = m_key.size();
        size_t index = 0;
        for (auto element : array) {
            ondemand::value item;
            check(element.get(item), "expected a value, ',' or ']'");
            m_key.resize(base);
            m_key += m_separator;
            char digits[24];
            const std::string_view number(digits, std::to_chars(digits, digits + sizeof digits, ++index).ptr - digits);
            m_key += number;
            m_stepEnds[static_cast<size_t>(depth)] = m_key.size();
            child(item, depth,
                holdsSeparator || (m_separatorHasDigit && number.find(m_separator) != std::string_view::npos));
        }
        m_key.resize(base);
        if (index == 0)
            setCell("[]", CellKind::Container, holdsSeparator, depth);
        return;
    }
    case ondemand::json_type::string:
        setCell(stringOf(value), CellKind::Text, holdsSeparator, depth);
        return;
    case ondemand::json_type::number: {
        // Kept exactly as written: no number is changed by passing through.
        std::string_view token;
        check(simdjson::simdjson_result<std::string_view>(value.raw_json_token()).get(token), "invalid number");
        // A top-level number's token runs to the end of its value's text: only whitespace may follow.
        token = trimmed(token);
        if (!isJsonNumber(token))
            failAt("invalid number", token.data());
        setCell(token, CellKind::Number, holdsSeparator, depth);
        return;
    }
    case ondemand::json_type::boolean: {
        bool truth = false;
        check(value.get_bool().get(truth), "invalid literal");
        setCell(truth ? "true" : "false", CellKind::Boolean, holdsSeparator, depth);
        return;
    }
    case ondemand::json_type::null: {
        bool null = false;
        check(value.is_null().get(null), "invalid literal");
        if (!null)
            failAt("invalid literal", here());
        setCell(std::string_view(""), CellKind::Null, holdsSeparator, depth);
        return;
    }
    }
    failAt("expected a value", here());
}

void RecordFlattener::child(ondemand::value value, int depth, bool holdsSeparator)
{
    ondemand::json_type type;
    check(value.type().get(type), "expected a value");
    walk(value, type, true, depth + 1, holdsSeparator);
}

} // namespace Table
