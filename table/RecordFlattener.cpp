#include "RecordFlattener.h"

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

} // namespace

RecordFlattener::RecordFlattener(const TableOptions& options)
    : m_separator(options.keySeparator)
{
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

template <typename Value> void RecordFlattener::record(Value& value)
{
    ondemand::json_type type;
    check(value.type().get(type), "expected a value");
    m_key.clear();
    ++m_count.records;
    if (type == ondemand::json_type::object) {
        ++m_count.objects;
        walk(value, type, false, 0);
    } else {
        m_key = "value";
        walk(value, type, true, 0);
    }
    if (m_table)
        m_table->endRecord();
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

void RecordFlattener::setCell(std::string_view cell, bool literal)
{
    if (m_table)
        m_table->setCell(m_key, cell, literal);
}

template <typename Value> void RecordFlattener::walk(Value& value, ondemand::json_type type, bool hasPrefix, int depth)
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
            std::string_view name;
            check(field.unescaped_key().get(name), "expected a member, ',' or '}'");
            empty = false;
            m_key.resize(base);
            if (hasPrefix)
                m_key += m_separator;
            m_key += name;
            child(field.value(), depth);
        }
        m_key.resize(base);
        if (empty && hasPrefix)
            setCell("{}");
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
            m_key.append(digits, std::to_chars(digits, digits + sizeof digits, ++index).ptr);
            child(item, depth);
        }
        m_key.resize(base);
        if (index == 0)
            setCell("[]");
        return;
    }
    case ondemand::json_type::string: {
        std::string_view text;
        check(value.get_string().get(text), "invalid string");
        setCell(text);
        return;
    }
    case ondemand::json_type::number: {
        // Kept exactly as written: no number is changed by passing through.
        std::string_view token;
        check(simdjson::simdjson_result<std::string_view>(value.raw_json_token()).get(token), "invalid number");
        token = trimmed(token);
        if (!isJsonNumber(token))
            failAt("invalid number", token.data());
        setCell(token, true);
        return;
    }
    case ondemand::json_type::boolean: {
        bool truth = false;
        check(value.get_bool().get(truth), "invalid literal");
        setCell(truth ? "true" : "false", true);
        return;
    }
    case ondemand::json_type::null: {
        bool null = false;
        check(value.is_null().get(null), "invalid literal");
        if (!null)
            failAt("invalid literal", here());
        setCell(std::string_view(""));
        return;
    }
    }
    failAt("expected a value", here());
}

void RecordFlattener::child(ondemand::value value, int depth)
{
    ondemand::json_type type;
    check(value.type().get(type), "expected a value");
    walk(value, type, true, depth + 1);
}

} // namespace Table
