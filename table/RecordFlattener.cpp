/*
 * Turns each record, read by simdjson's on-demand parser, into cells of a table: a member's key is
 * the names on its way joined with the key separator, an element's step is its number from 1, and
 * scalars are kept as written. Arrays may instead become related tables, one row per element with
 * its row, parent and place, or one named list may be unwound into a row per element, its record's
 * cells held until the record ends. Each record runs startRecord, walk, endRecord. The document
 * being read is held meanwhile so that a failure can be placed in the text.
 */
#include "RecordFlattener.h"

#include "ByteWords.h"
#include "JsonText.h"

#include <algorithm>
#include <charconv>

namespace Table {

namespace ondemand = simdjson::ondemand;

// Names the parse errors worth telling apart; any other is told by the caller's `context`, what
// was expected there.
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

// Checks the JSON number grammar over the whole text: an optional minus, a lone 0 or digits, then
// an optional fraction and exponent, each needing a digit. "-0.5e+3" passes; "1." and "+1" fail.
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
    // A leading zero stands alone: in "01" the scan stops after the 0, and the end check fails on
    // the 1.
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
    // Nothing may follow the number, not even whitespace.
    return at == text.size();
}

namespace {

// Writes `number` in decimal into the caller's buffer, which must outlive the view returned; 24
// bytes hold the 20 digits of any 64-bit value.
std::string_view numberText(std::array<char, 24>& digits, uint64_t number)
{
    return std::string_view(digits.data(),
        static_cast<size_t>(std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr - digits.data()));
}

// Only the end is trimmed.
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
    // Reads four hex digits at `at` into `value`; false at the first that is not one.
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
    // Paired by position: the escape n, sixth here, means the sixth meaning there, a newline.
    static const std::string_view escapes = "\"\\/bfnrt";
    static const std::string_view meanings = "\"\\/\b\f\n\r\t";
    for (const char* at = text;;) {
        const char c = *at;
        // The string ends at its first unescaped quote; escaped quotes are consumed two bytes at a
        // time below.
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
        // Any half left alone, high or low, becomes U+FFFD; `lone` keeps only the first one's
        // place, being set only while null.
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

// Related tables come first: with them no list is unwound. Rearranging is either way of turning
// arrays into rows. A separator holding a digit is noted, since only then can an element's number
// hold it.
RecordFlattener::RecordFlattener(const TableOptions& options)
    : m_listsAsTables(options.arrays == TableOptions::Arrays::Tables)
    , m_unwind(m_listsAsTables ? std::nullopt : options.unwind)
    , m_rearranging(m_listsAsTables || m_unwind)
    , m_separator(options.keySeparator)
    , m_separatorHasDigit(options.keySeparator.find_first_of("0123456789") != std::string::npos)
{
}

bool RecordFlattener::holdsKeySeparator(std::string_view name) const
{
    // Names are short: a call to search them costs more than looking at each byte.
    if (m_separator.size() == 1)
        return std::find(name.begin(), name.end(), m_separator.front()) != name.end();
    return name.find(m_separator) != std::string_view::npos;
}

// Unescapes by hand a string the parser refused, into text held until the record ends, and fails
// where the parser stands if an escape is not one.
std::string_view RecordFlattener::repaired(const char* afterQuote)
{
    // The view returned points into this held text; endRecord clears it.
    std::string& text = m_repaired.emplace_back();
    if (!unescapeReplacing(afterQuote, text, m_loneSurrogate))
        failAt("invalid string", here());
    return text;
}

// Returns a member's name and whether it holds the key separator, taking the name in place when it
// has no escape.
RecordFlattener::Name RecordFlattener::nameOf(ondemand::field& field)
{
    // Unescaping takes the key from the field: where its text starts is asked for first.
    const char* const nameText = field.key().raw();
    // Most names hold no escape: their text is their name, taken where it stands (the parser has checked
    // its bytes), without a copy. Its end, and a one-byte key separator in it, are looked for eight bytes
    // at a time: the text read is padded past its end.
    if (m_separator.size() == 1 && lowestFlagIsFirst) {
        const char separator = m_separator.front();
        bool holdsSeparator = false;
        // A word with neither quote nor backslash lies wholly inside the name, so any separator in
        // it counts.
        for (const char* at = nameText;; at += 8) {
            const uint64_t word = loadWord(at);
            const uint64_t separators = bytesEqual(word, separator);
            const uint64_t ends = bytesEqual(word, '"') | bytesEqual(word, '\\');
            if (ends == 0) {
                holdsSeparator = holdsSeparator || separators != 0;
                continue;
            }
            const size_t stop = firstFlagged(ends);
            // An escape sends the name to the parser's unescaping below.
            if (at[stop] == '\\')
                break;
            // Flags past the first match may be wrong; those before the end are not.
            holdsSeparator = holdsSeparator || (separators & ((uint64_t(1) << (stop * 8)) - 1)) != 0;
            return Name { std::string_view(nameText, static_cast<size_t>(at + stop - nameText)), holdsSeparator };
        }
    } else {
        // With a longer separator the end is found a byte at a time and the name searched whole.
        for (const char* at = nameText;; ++at) {
            if (*at == '"') {
                const std::string_view name(nameText, static_cast<size_t>(at - nameText));
                return Name { name, holdsKeySeparator(name) };
            }
            if (*at == '\\')
                break;
        }
    }
    std::string_view name;
    // The parser unescapes first; a string error falls back to unescaping by hand, which turns
    // lone surrogate halves into U+FFFD and still fails on a bad escape. Any other error fails
    // here.
    const auto error = field.unescaped_key().get(name);
    if (error == simdjson::STRING_ERROR)
        name = repaired(nameText);
    else
        check(error, "expected a member, ',' or '}'");
    return Name { name, holdsKeySeparator(name) };
}

template <typename Value> std::string_view RecordFlattener::numberOf(Value& value)
{
    // Kept exactly as written: no number is changed by passing through.
    std::string_view token;
    check(simdjson::simdjson_result<std::string_view>(value.raw_json_token()).get(token), "invalid number");
    // A top-level number's token runs to the end of its value's text: only whitespace may follow.
    token = trimmed(token);
    // The raw token is not parsed as a number, so its grammar is checked here, and a failure
    // points at the token.
    if (!isJsonNumber(token))
        failAt("invalid number", token.data());
    return token;
}

// Gives the canonical text of a true, false or null once the parser has confirmed it; a value that
// is not null fails as an invalid literal.
template <typename Value> std::string_view RecordFlattener::literalOf(Value& value, ondemand::json_type type)
{
    if (type == ondemand::json_type::boolean) {
        bool truth = false;
        check(value.get_bool().get(truth), "invalid literal");
        return truth ? "true" : "false";
    }
    bool null = false;
    check(value.is_null().get(null), "invalid literal");
    if (!null)
        failAt("invalid literal", here());
    return "null";
}

template <typename Value> std::string_view RecordFlattener::stringOf(Value& value)
{
    std::string_view text;
    const auto error = value.get_string().get(text);
    // Only a string error is repaired; other errors fail, and a good string is returned as the
    // parser gave it.
    if (error != simdjson::STRING_ERROR) {
        check(error, "invalid string");
        return text;
    }
    std::string_view token;
    check(simdjson::simdjson_result<std::string_view>(value.raw_json_token()).get(token), "invalid string");
    // The raw token starts at the opening quote; unescaping starts just past it.
    return repaired(token.data() + 1);
}

// A top-level array's elements are each a record; any other top-level value is one record. The
// document is held meanwhile so that failures can be placed.
void RecordFlattener::document(ondemand::document_reference doc)
{
    m_doc = &doc;
    ondemand::json_type type;
    check(doc.type().get(type), "expected a value");
    if (type == ondemand::json_type::array) {
        ondemand::array records;
        check(doc.get_array().get(records), "expected an array");
        for (auto element : records) {
            ondemand::value&& value = taken(element, "expected a value, ',' or ']'");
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

// Puts the cells a pointer's wildcards matched at a record's start. When rearranging, they go
// through rearrangedCell, so they are held with the record's other cells or set on the current
// table. Without a table nothing is set.
void RecordFlattener::setLeadingCells()
{
    if (!m_table)
        return;
    for (const LeadingCell& cell : m_leadingCells) {
        if (m_rearranging)
            rearrangedCell(cell.key, cell.text, cell.kind, false, {});
        else
            m_table->setCell(cell.key, cell.text, cell.kind);
    }
}

// Each record starts with an empty key and is counted. In table mode its row number is the rows
// made so far plus one, so the fourth follows three. The digits go into a member buffer so the
// cell's text outlives this call.
void RecordFlattener::startRecord()
{
    m_key.clear();
    ++m_count.records;
    if (m_listsAsTables && m_table) {
        m_row = m_table->rowsMade() + 1;
        m_table->setCell(rowColumn, numberText(m_recordRow, m_row), CellKind::Number);
    }
    setLeadingCells();
}

void RecordFlattener::endRecord()
{
    if (m_table && m_unwind) {
        const auto put = [&](size_t from, size_t to) {
            for (size_t at = from; at < to; ++at) {
                const HeldCell& cell = m_held[at];
                m_table->setCell(std::string_view(m_heldKeys).substr(cell.keyStart, cell.keyEnd - cell.keyStart),
                    cell.text, cell.kind, cell.holdsSeparator,
                    std::span<const size_t>(m_heldSteps).subspan(cell.stepsStart, cell.stepsEnd - cell.stepsStart));
            }
        };
        // Fewer than two element starts means no list was met, or an empty one: every held cell
        // makes one row.
        if (m_elementStarts.size() < 2) {
            put(0, m_held.size());
            m_table->endRecord();
        } else {
            // A row an element: the record's cells before the list, the element's, the record's after it.
            const size_t listStart = m_elementStarts.front();
            const size_t listEnd = m_elementStarts.back();
            // With held cells a, b, x1, y1, x2, c and starts {2, 4, 5}, the rows are a, b, x1, y1,
            // c and a, b, x2, c.
            for (size_t element = 0; element + 1 < m_elementStarts.size(); ++element) {
                put(0, listStart);
                put(m_elementStarts[element], m_elementStarts[element + 1]);
                put(listEnd, m_held.size());
                m_table->endRecord();
            }
        }
        // The held cells are emptied for the next record.
        m_held.clear();
        m_heldKeys.clear();
        m_heldSteps.clear();
        m_elementStarts.clear();
    } else if (m_table) {
        m_table->endRecord();
    }
    if (m_table && m_rearranging)
        m_tables->recordEnded();
    // Repaired strings are freed only now, because the held cells put above may point into them.
    m_repaired.clear();
    // A limit of zero means none. Only the table set the limit was given for counts, and
    // EnoughRecords is thrown once it holds that many records.
    if (m_recordLimit != 0 && m_tables && m_tables == m_limitedTables && m_tables->recordCount() >= m_recordLimit)
        throw EnoughRecords {};
}

void RecordFlattener::rearrangedCell(
    std::string_view key, std::string_view cell, CellKind kind, bool holdsSeparator, std::span<const size_t> steps)
{
    // In table mode the cell goes to the current table at once. The row column, and in a related
    // table the parent and place columns, go under the name the table set gives them for this
    // table.
    if (m_listsAsTables) {
        if (key == rowColumn || (!m_tableName.empty() && (key == parentColumn || key == m_placeKey))) {
            const std::string& name = m_tables->renamed(*m_table, m_tableName, std::string(key));
            m_table->setCell(name, cell, kind, holdsSeparator);
        } else {
            m_table->setCell(key, cell, kind, holdsSeparator, steps);
        }
        return;
    }
    // Otherwise the cell is held until endRecord: its key and steps are appended to one shared
    // string and vector, and the cell keeps only their offsets.
    HeldCell held { m_heldKeys.size(), 0, cell, kind, holdsSeparator, m_heldSteps.size(), 0 };
    m_heldKeys += key;
    held.keyEnd = m_heldKeys.size();
    m_heldSteps.insert(m_heldSteps.end(), steps.begin(), steps.end());
    held.stepsEnd = m_heldSteps.size();
    m_held.push_back(held);
}

// Makes a record of a bare top-level scalar, the text as written, under the key "value". Text that
// is neither a literal nor a number fails, and the failure is named by its first character.
void RecordFlattener::scalarRecord(std::string_view text)
{
    startRecord();
    m_key = "value";
    if (text == "true" || text == "false")
        setCell(text, CellKind::Boolean, false, 0);
    else if (text == "null")
        setCell(std::string_view(""), CellKind::Null, false, 0);
    else if (isJsonNumber(text))
        setCell(text, CellKind::Number, false, 0);
    else
        failAt(text.front() == 't' || text.front() == 'f' || text.front() == 'n' ? "invalid literal" : "invalid number",
            text.data());
    endRecord();
}

// A record that is an object is counted as one, so a caller can tell whether every record was an
// object. Any other value goes under "value": with a separator of ".", [1, 2] gives value.1 and
// value.2.
template <typename Value> void RecordFlattener::record(Value& value)
{
    ondemand::json_type type;
    check(value.type().get(type), "expected a value");
    startRecord();
    if (type == ondemand::json_type::object) {
        ++m_count.objects;
        walk(value, type, false, 0, false);
    } else {
        m_key = "value";
        walk(value, type, true, 0, false);
    }
    endRecord();
}

// Where the parser stands in the held document, or null without a document or when the parser
// cannot say.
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

// Walks a value, lengthening m_key by each name or element number and cutting it back to `base`
// after, so one string serves every cell. `hasPrefix` says whether a separator goes before the
// next step, which is not so before a record's own members. `depth` indexes m_stepEnds, the key's
// end after each step, with element steps flagged.
template <typename Value>
void RecordFlattener::walk(Value& value, ondemand::json_type type, bool hasPrefix, int depth, bool holdsSeparator)
{
    switch (type) {
    case ondemand::json_type::object: {
        // Nesting at maxNesting fails rather than recursing further.
        if (depth >= maxNesting)
            failAt("nesting too deep", here());
        ondemand::object object;
        check(value.get_object().get(object), "expected an object");
        const size_t base = m_key.size();
        bool empty = true;
        for (auto member : object) {
            ondemand::field&& field = taken(member, "expected a member, ',' or '}'");
            const Name name = nameOf(field);
            empty = false;
            m_key.resize(base);
            if (hasPrefix)
                m_key += m_separator;
            m_key += name.text;
            m_stepEnds[static_cast<size_t>(depth)] = m_key.size();
            child(field.value(), depth, holdsSeparator || name.holdsSeparator);
        }
        m_key.resize(base);
        // An empty object under a key is a cell of its own; a record that is an empty object gets
        // none.
        if (empty && hasPrefix)
            setCell("{}", CellKind::Container, holdsSeparator, depth);
        return;
    }
    case ondemand::json_type::array: {
        if (depth >= maxNesting)
            failAt("nesting too deep", here());
        ondemand::array array;
        check(value.get_array().get(array), "expected an array");
        if (m_rearranging) {
            if (m_listsAsTables) {
                tableArray(array, depth, holdsSeparator);
                return;
            }
            // Only the list whose whole key is the unwind name is unwound; other lists are
            // flattened by number.
            if (m_keyBase == 0 && m_key == *m_unwind) {
                unwindArray(array, depth, holdsSeparator);
                return;
            }
        }
        const size_t base = m_key.size();
        size_t index = 0;
        for (auto element : array) {
            ondemand::value&& item = taken(element, "expected a value, ',' or ']'");
            m_key.resize(base);
            m_key += m_separator;
            char digits[24];
            const std::string_view number(
                digits, static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, ++index).ptr - digits));
            m_key += number;
            m_stepEnds[static_cast<size_t>(depth)] = m_key.size() | elementStep;
            // An element's number can hold the separator only if the separator holds a digit: with
            // separator "1", element 11 does.
            child(item, depth, holdsSeparator || (m_separatorHasDigit && holdsKeySeparator(number)));
        }
        m_key.resize(base);
        // An empty array is always a "[]" cell, even when it is a record's whole value.
        if (index == 0)
            setCell("[]", CellKind::Container, holdsSeparator, depth);
        return;
    }
    case ondemand::json_type::string:
        setCell(stringOf(value), CellKind::Text, holdsSeparator, depth);
        return;
    case ondemand::json_type::number:
        setCell(numberOf(value), CellKind::Number, holdsSeparator, depth);
        return;
    case ondemand::json_type::boolean:
        setCell(literalOf(value, type), CellKind::Boolean, holdsSeparator, depth);
        return;
    case ondemand::json_type::null:
        literalOf(value, type); // checked: a null is an empty cell
        setCell(std::string_view(""), CellKind::Null, holdsSeparator, depth);
        return;
    }
    failAt("expected a value", here());
}

// A list in table mode: a list of objects only becomes rows of a related table, one per element,
// linked to this row. Any other non-empty list is one cell of its JSON text, and an empty one is
// "[]".
void RecordFlattener::tableArray(ondemand::array& array, int depth, bool holdsSeparator)
{
    // Read twice: what the elements are decides where they go.
    bool objects = true;
    size_t count = 0;
    for (auto element : array) {
        ondemand::value&& item = taken(element, "expected a value, ',' or ']'");
        ondemand::json_type type;
        check(item.type().get(type), "expected a value");
        objects = objects && type == ondemand::json_type::object;
        ++count;
    }
    if (count == 0) {
        setCell("[]", CellKind::Container, holdsSeparator, depth);
        return;
    }
    bool hasElements = false;
    // Back to the first element for the second pass.
    check(array.reset().get(hasElements), "expected a value, ',' or ']'");
    if (!objects) {
        std::string text;
        appendJsonArray(array, text, depth);
        setCell(keep(std::move(text)), CellKind::Text, holdsSeparator, depth);
        return;
    }
    TableSet::Related& related = m_tables->related(m_tableIndex, m_key, relatedName(depth));
    TableBuilder& table = related.table;
    // The row whose list this is, as it was; its elements' rows are the related table's.
    TableBuilder* const outer = std::exchange(m_table, &table);
    std::string outerName = std::exchange(m_tableName, related.name);
    const size_t outerIndex = std::exchange(m_tableIndex, related.index);
    // Each element's place in its list goes in a column named after the list's key with "#"
    // appended, such as items.# with separator ".".
    std::string outerPlace = std::exchange(m_placeKey, m_key + m_separator + "#");
    std::string outerKey = std::exchange(m_key, std::string());
    // The related table's keys start afresh at the elements' depth, so relatedName joins only the
    // steps inside it.
    const int outerBase = std::exchange(m_keyBase, depth + 1);
    // The outer row's number is the parent of each element's row.
    const uint64_t parent = m_row;
    std::array<char, 24> parentDigits;
    const std::string_view parentText = numberText(parentDigits, parent);
    uint64_t place = 0;
    for (auto element : array) {
        ondemand::value&& item = taken(element, "expected a value, ',' or ']'");
        // An element's row number is counted in the related table, across every list that table
        // takes.
        m_row = table.rowsMade() + 1;
        std::array<char, 24> rowDigits;
        std::array<char, 24> placeDigits;
        table.setCell(rowColumn, numberText(rowDigits, m_row), CellKind::Number);
        table.setCell(parentColumn, parentText, CellKind::Number);
        table.setCell(m_placeKey, numberText(placeDigits, ++place), CellKind::Number);
        m_key.clear();
        // Elements are known to be objects and are walked as such, so each member begins its own
        // key.
        walk(item, ondemand::json_type::object, false, depth + 1, false);
        table.endRecord();
    }
    // The outer row's state comes back for the cells after the list.
    m_table = outer;
    m_tableName = std::move(outerName);
    m_tableIndex = outerIndex;
    m_placeKey = std::move(outerPlace);
    m_key = std::move(outerKey);
    m_keyBase = outerBase;
    m_row = parent;
}

// Names a related table: the current table's name, then each step from the table's first step to
// `depth`, read out of m_key by m_stepEnds and joined with '.', whatever the separator. With
// separator "_", the key order_items at depth 2 gives "order.items".
std::string RecordFlattener::relatedName(int depth) const
{
    std::string name = m_tableName;
    size_t start = 0;
    for (int step = m_keyBase; step < depth; ++step) {
        const size_t end = m_stepEnds[static_cast<size_t>(step)] & ~elementStep;
        if (!name.empty())
            name += '.';
        name.append(m_key, start, end - start);
        // The next step starts past the separator after this one.
        start = end + m_separator.size();
    }
    if (depth == m_keyBase)
        name += m_key; // a record that is itself a list
    return name;
}

void RecordFlattener::unwindArray(ondemand::array& array, int depth, bool holdsSeparator)
{
    // A name given twice: the later list is the one kept.
    if (!m_elementStarts.empty()) {
        m_held.erase(m_held.begin() + static_cast<std::ptrdiff_t>(m_elementStarts.front()),
            m_held.begin() + static_cast<std::ptrdiff_t>(m_elementStarts.back()));
        m_elementStarts.clear();
    }
    // The first start is where the list's cells begin; each element adds where its cells end.
    m_elementStarts.push_back(m_held.size());
    for (auto element : array) {
        ondemand::value&& item = taken(element, "expected a value, ',' or ']'");
        ondemand::json_type type;
        check(item.type().get(type), "expected a value");
        // Under the list's own key: items.sku, not items.1.sku.
        walk(item, type, true, depth, holdsSeparator);
        m_elementStarts.push_back(m_held.size());
    }
}

void RecordFlattener::appendJsonString(std::string_view text, std::string& out)
{
    static constexpr char hexDigits[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            static const std::string_view shortForms = "\b\f\n\r\t";
            static const std::string_view letters = "bfnrt";
            const size_t which = shortForms.find(c);
            out += '\\';
            if (which != std::string_view::npos) {
                out += letters[which];
            } else {
                out += "u00";
                out += hexDigits[byte >> 4];
                out += hexDigits[byte & 15];
            }
        } else {
            out += c;
        }
    }
    out += '"';
}

// Writes a value back as compact JSON: names and strings unescaped, then escaped again, and
// numbers and literals as written. Depth is counted so that deep nesting fails as it does in walk.
template <typename Value> void RecordFlattener::appendJson(Value& value, std::string& out, int depth)
{
    if (depth >= maxNesting)
        failAt("nesting too deep", here());
    ondemand::json_type type;
    check(value.type().get(type), "expected a value");
    switch (type) {
    case ondemand::json_type::object: {
        ondemand::object object;
        check(value.get_object().get(object), "expected an object");
        out += '{';
        bool first = true;
        for (auto member : object) {
            ondemand::field&& field = taken(member, "expected a member, ',' or '}'");
            const std::string_view name = nameOf(field).text;
            if (!std::exchange(first, false))
                out += ',';
            appendJsonString(name, out);
            out += ':';
            ondemand::value memberValue = field.value();
            appendJson(memberValue, out, depth + 1);
        }
        out += '}';
        return;
    }
    case ondemand::json_type::array: {
        ondemand::array array;
        check(value.get_array().get(array), "expected an array");
        appendJsonArray(array, out, depth);
        return;
    }
    case ondemand::json_type::string:
        appendJsonString(stringOf(value), out);
        return;
    case ondemand::json_type::number:
        out += numberOf(value);
        return;
    case ondemand::json_type::boolean:
    case ondemand::json_type::null:
        out += literalOf(value, type);
        return;
    }
    failAt("expected a value", here());
}

// The elements are comma-separated, each one level deeper.
void RecordFlattener::appendJsonArray(ondemand::array& array, std::string& out, int depth)
{
    out += '[';
    bool first = true;
    for (auto element : array) {
        ondemand::value&& item = taken(element, "expected a value, ',' or ']'");
        if (!std::exchange(first, false))
            out += ',';
        appendJson(item, out, depth + 1);
    }
    out += ']';
}

// A member's or element's value has its type asked for and is walked one level deeper, with a
// separator before its next step.
void RecordFlattener::child(ondemand::value& value, int depth, bool holdsSeparator)
{
    ondemand::json_type type;
    check(value.type().get(type), "expected a value");
    walk(value, type, true, depth + 1, holdsSeparator);
}

} // namespace Table
