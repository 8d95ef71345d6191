/*
 * Holds the records table and the related tables that lists of objects make, finding each related
 * table by its parent's index and list key and giving it a name no other table has. mark() and
 * dropRows() remove, from every table at once, the rows made between two marks. After each record,
 * recordEnded() counts it and may move related tables' held rows to scratch files. finish() writes
 * the records table first, then each related table that got records, in the order made; warnings()
 * and relatedTables() follow that same order.
 */
#include "TableSet.h"

#include "GroupedDigits.h"

#include <algorithm>
#include <stdexcept>

namespace Table {

TableSet::TableSet(const TableOptions& options, const ScratchFactory& scratch, TableBuilder::Rows rows)
    : m_options(options)
    , m_relatedOptions(options)
    , m_scratch(scratch)
    , m_records(options, scratch, rows)
{
    // Each related table gets a quarter of the row memory, never less than one byte: 128 KiB gives
    // 32 KiB.
    m_relatedOptions.rowMemory = std::max<size_t>(1, options.rowMemory / 4);
}

TableSet::Related& TableSet::related(size_t parent, const std::string& listKey, const std::string& name)
{
    // The value reserved is the index the new table will get, so a repeated parent and key returns
    // the existing table at once.
    const auto [found, isNew] = m_relatedByList.try_emplace(std::to_string(parent) + '\0' + listKey, m_related.size());
    if (!isNew)
        return m_related[found->second];
    if (m_related.size() == m_options.maxTables) {
        // The reserved entry is erased before throwing, so the map never points past the end of
        // m_related.
        m_relatedByList.erase(found);
        throw TableError("record " + groupedDigits(m_records.rowsMade() + 1) + " makes more than "
            + groupedDigits(m_options.maxTables) + " related tables; the first over them is \"" + name + "\"");
    }
    std::string unique = name;
    // Two lists whose paths join to the same name get "items.parts", then "items.parts (2)",
    // "items.parts (3)".
    for (int number = 2; m_relatedByName.contains(unique); ++number)
        unique = name + " (" + std::to_string(number) + ")";
    m_relatedByName.emplace(unique, m_related.size());
    // Indexes are counted from 1, because a parent of 0 means the records table.
    Related& made = m_related.emplace_back(
        m_related.size() + 1, parent, listKey, unique, m_relatedOptions, m_scratch, rowsKept());
    made.table.setName(unique);
    return made;
}

std::vector<RelatedTable> TableSet::relatedTables() const
{
    std::vector<RelatedTable> tables;
    for (const Related& related : m_related) {
        // Tables that got no records are left out, as finishAll() writes none of them.
        if (related.table.records() > 0)
            tables.push_back(
                { related.name, related.parent == 0 ? std::string() : m_related[related.parent - 1].name });
    }
    return tables;
}

const std::string& TableSet::renamed(TableBuilder& table, const std::string& tableName, const std::string& key)
{
    auto [found, isNew] = m_renamed.try_emplace(tableName + '\0' + key);
    // Once a table and key have a new name, it is reused and the warning is not repeated.
    if (!isNew)
        return found->second;
    std::string name;
    // The loop runs at least once, because name starts empty: "_row" becomes "_row.1", or "_row.2"
    // if "_row.1" is already a column.
    for (int number = 1; name.empty() || table.hasColumn(name); ++number)
        name = key + m_options.keySeparator + std::to_string(number);
    found->second = name;
    m_warnings.push_back(TableWarning { TableWarning::Kind::RenamedKey,
        (tableName.empty() ? std::string() : "in the table \"" + tableName + "\", ") + "the key \"" + key
            + "\" is written as \"" + name + "\": the table makes a column \"" + key + "\"" });
    return found->second;
}

TableSet::Mark TableSet::mark() const
{
    Mark mark { m_records.rowsMade(), {} };
    for (const Related& related : m_related)
        mark.related.push_back(related.table.rowsMade());
    return mark;
}

void TableSet::dropRows(const Mark& first, const Mark& end)
{
    m_records.dropRows(first.records, end.records);
    // A table made after a mark had made no rows at it.
    for (size_t index = 0; index < m_related.size(); ++index) {
        // A mark taken before a table existed has no entry for it, so that table counts as having
        // had 0 rows.
        const uint64_t from = index < first.related.size() ? first.related[index] : 0;
        const uint64_t to = index < end.related.size() ? end.related[index] : 0;
        m_related[index].table.dropRows(from, to);
    }
}

void TableSet::recordEnded()
{
    ++m_recordsEnded;
    balanceMemory();
}

void TableSet::balanceMemory()
{
    if (m_related.empty())
        return;
    const auto held = [](const TableBuilder& table) { return table.heldBytes(); };
    size_t total = 0;
    for (const Related& related : m_related)
        total += held(related.table);
    // With 128 KiB of row memory, spilling starts above 64 KiB and stops once at most 32 KiB is
    // still held.
    const size_t budget = m_options.rowMemory / 2;
    if (total <= budget)
        return;
    std::vector<TableBuilder*> tables;
    for (Related& related : m_related)
        tables.push_back(&related.table);
    // The largest tables go first, so the fewest tables release their rows.
    std::sort(tables.begin(), tables.end(),
        [&](const TableBuilder* first, const TableBuilder* second) { return held(*first) > held(*second); });
    // Down to half, so that the next records do not spill again at once.
    for (TableBuilder* table : tables) {
        if (total <= budget / 2)
            break;
        total -= held(*table);
        table->releaseRows();
    }
}

std::vector<TableWarning> TableSet::warnings() const
{
    std::vector<TableWarning> warnings = m_records.warnings();
    warnings.insert(warnings.end(), m_warnings.begin(), m_warnings.end());
    for (const Related& related : m_related) {
        for (TableWarning warning : related.table.warnings()) {
            warning.text = "in the table \"" + related.name + "\", " + warning.text;
            warnings.push_back(std::move(warning));
        }
    }
    return warnings;
}

template <typename Target, typename RelatedTarget>
void TableSet::finishAll(Target& target, const RelatedTarget& related)
{
    // Related tables made without a place to go would be lost without a word.
    if (!m_related.empty() && !related)
        throw std::logic_error("related tables without an output");
    // The records table is written before any related table is asked for its output.
    m_records.finish(target);
    for (Related& table : m_related) {
        if (table.table.records() > 0)
            table.table.finish(related(table.name));
    }
}

void TableSet::finish(OutputBytes& out, const RelatedOutput& related)
{
    finishAll(out, related);
}

void TableSet::finish(RowSink& sink, const RelatedSink& related)
{
    finishAll(sink, related);
}

} // namespace Table
