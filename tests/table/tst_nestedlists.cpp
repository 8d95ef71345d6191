#include "CsvReader.h"
#include "TableMemory.h"
#include "TableReadings.h"

#include "table/TableBuilder.h"
#include "table/TableLayout.h"

#include <QRandomGenerator>
#include <QtTest>

#include <map>
#include <memory>

using namespace Table;

namespace {

// What one conversion wrote: every table's CSV by name ("" the records table, then "items", …), in the
// order they were written.
struct Tables
{
    std::vector<std::pair<std::string, std::string>> csv;
    std::string error;
    int scratchFiles = 0;
    TableSummary summary;
};

Tables convert(const std::string& json, const TableOptions& given, Reading reading = Reading::AsTheProgramDoes)
{
    const TableOptions options = optionsFor(given, reading);
    Tables tables;
    MemoryInput in = inputFor(json, reading);
    MemoryOutput records;
    std::vector<std::unique_ptr<MemoryOutput>> related;
    std::vector<std::string> names;
    try {
        tables.summary = writeTable(in, records, options, memoryScratch(&tables.scratchFiles), {},
            [&](const std::string& name) -> OutputBytes& {
                names.push_back(name);
                return *related.emplace_back(std::make_unique<MemoryOutput>());
            });
    } catch (const TableError& error) {
        tables.error = error.what();
    }
    tables.csv.emplace_back("", records.text);
    for (size_t index = 0; index < related.size(); ++index)
        tables.csv.emplace_back(names[index], related[index]->text);
    return tables;
}

TableOptions layout(const QString& mode)
{
    TableOptions options;
    if (mode == "tables")
        options.arrays = TableOptions::Arrays::Tables;
    else if (mode.startsWith("unwind "))
        options.unwind = mode.mid(7).toStdString();
    return options;
}

QStringList flattened(const Tables& tables)
{
    QStringList list;
    for (const auto& [name, csv] : tables.csv)
        list << QString::fromStdString(name) << QString::fromStdString(csv);
    return list;
}

// Random records whose lists hold objects (or are empty): what the columns layout and the related tables
// can both show, cell for cell.
class RandomNesting
{
public:
    explicit RandomNesting(quint32 seed)
        : m_random(seed)
    {
    }
    std::string record() { return object(0, false); }

private:
    int below(int bound) { return static_cast<int>(m_random.bounded(bound)); }
    std::string object(int depth, bool inList)
    {
        // Names apart (a repeated one keeps the later value in columns, both rows in tables); one that holds
        // the separator.
        static const char* const names[] = { "a", "b", "l", "m", "n.x" };
        std::string json = "{";
        // A list's elements have a field at least: an empty one is a cell in columns, a bare row in tables.
        const int members = below(4) + (inList ? 1 : 0);
        const int first = below(static_cast<int>(std::size(names)));
        for (int member = 0; member < members; ++member) {
            if (member > 0)
                json += ',';
            json += std::string("\"") + names[static_cast<size_t>(first + member) % std::size(names)]
                + "\":" + value(depth + 1);
        }
        return json + "}";
    }
    std::string value(int depth)
    {
        switch (below(depth > 3 ? 3 : 6)) {
        case 0:
            return std::to_string(below(1000));
        case 1:
            return "\"t" + std::to_string(below(50)) + ",\\\"q\\\"\"";
        case 2:
            return "null";
        case 3:
            return object(depth, false);
        case 4: {
            std::string json = "[";
            for (int element = below(4); element > 0; --element)
                json += object(depth, true) + (element > 1 ? "," : "");
            return json + "]";
        }
        default:
            return "true";
        }
    }
    QRandomGenerator m_random;
};

using Cells = std::map<std::string, std::string>;

// The rows of a CSV table as cells by column name, empty ones left out.
std::vector<Cells> rowsOf(const std::string& csv, std::vector<std::string>* header = nullptr)
{
    std::vector<std::vector<std::string>> rows;
    if (!readCsv(csv, ",", rows) || rows.empty())
        return {};
    if (header)
        *header = rows.front();
    std::vector<Cells> cells;
    for (size_t row = 1; row < rows.size(); ++row) {
        Cells& line = cells.emplace_back();
        for (size_t column = 0; column < rows.front().size(); ++column) {
            if (!rows[row][column].empty())
                line[rows.front()[column]] = rows[row][column];
        }
    }
    return cells;
}

} // namespace

// Lists inside records: numbered columns, tables of their own, or a row an element.
class TestNestedLists : public QObject
{
    Q_OBJECT

private slots:
    void shapes_data();
    void shapes();
    void tablesJoinBackIntoTheColumns_data();
    void tablesJoinBackIntoTheColumns();
    void relatedTablesWarnAndLimit();
    void repeatedNamesDropRelatedRowsToo();
    void wideListsAreNamed();
};

void TestNestedLists::shapes_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("mode"); // "columns", "tables" or "unwind KEY"
    QTest::addColumn<QStringList>("tables"); // name, CSV, name, CSV, …

    const QString orders = R"([{"id":1,"items":[{"sku":"A","qty":2},{"sku":"B","qty":1}],"total":3},
        {"id":2,"items":[{"sku":"C","qty":5}],"total":5}])";
    QTest::newRow("order lines, columns")
        << orders << "columns"
        << QStringList { "",
               "id,items.1.sku,items.1.qty,items.2.sku,items.2.qty,total\r\n1,A,2,B,1,3\r\n2,C,5,,,5\r\n" };
    QTest::newRow("order lines, tables")
        << orders << "tables"
        << QStringList { "", "_row,id,total\r\n1,1,3\r\n2,2,5\r\n", "items",
               "_row,_parent,items.#,sku,qty\r\n1,1,1,A,2\r\n2,1,2,B,1\r\n3,2,1,C,5\r\n" };
    QTest::newRow("order lines, unwound")
        << orders << "unwind items"
        << QStringList { "", "id,items.sku,items.qty,total\r\n1,A,2,3\r\n1,B,1,3\r\n2,C,5,5\r\n" };

    const QString twoDeep = R"([{"id":1,"items":[{"sku":"A","parts":[{"p":"x"},{"p":"y"}]},{"sku":"B"}]},
        {"id":2,"items":[{"sku":"C","parts":[{"p":"z"}]}]}])";
    QTest::newRow("lists two deep, tables")
        << twoDeep << "tables"
        << QStringList { "", "_row,id\r\n1,1\r\n2,2\r\n", "items",
               "_row,_parent,items.#,sku\r\n1,1,1,A\r\n2,1,2,B\r\n3,2,1,C\r\n", "items.parts",
               "_row,_parent,parts.#,p\r\n1,1,1,x\r\n2,1,2,y\r\n3,3,1,z\r\n" };
    QTest::newRow("lists two deep, unwound")
        << twoDeep << "unwind items"
        << QStringList { "", "id,items.sku,items.parts.1.p,items.parts.2.p\r\n1,A,x,y\r\n1,B,,\r\n2,C,z,\r\n" };

    // An empty list keeps its row, and says it was there.
    const QString emptyAndMissing = R"([{"id":1,"items":[]},{"id":2},{"id":3,"items":[{"sku":"A"}]}])";
    QTest::newRow("empty and missing lists, columns")
        << emptyAndMissing << "columns" << QStringList { "", "id,items,items.1.sku\r\n1,[],\r\n2,,\r\n3,,A\r\n" };
    QTest::newRow("empty and missing lists, tables") << emptyAndMissing << "tables"
                                                     << QStringList { "", "_row,id,items\r\n1,1,[]\r\n2,2,\r\n3,3,\r\n",
                                                            "items", "_row,_parent,items.#,sku\r\n1,3,1,A\r\n" };
    QTest::newRow("empty and missing lists, unwound")
        << emptyAndMissing << "unwind items" << QStringList { "", "id,items.sku\r\n1,\r\n2,\r\n3,A\r\n" };

    // Lists of anything but objects stay in the row, as compact JSON with numbers as written.
    const QString notObjects
        = R"([{"tags":["a","b"],"coords":[[1,2.50],[3,4e2]],"mixed":[1,{"k":"v\n\u0001"},null,true]}])";
    QTest::newRow("lists of values and arrays, tables")
        << notObjects << "tables"
        << QStringList { "",
               "_row,tags,coords,mixed\r\n1,\"[\"\"a\"\",\"\"b\"\"]\",\"[[1,2.50],[3,4e2]]\","
               "\"[1,{\"\"k\"\":\"\"v\\n\\u0001\"\"},null,true]\"\r\n" };
    QTest::newRow("lists of values and arrays, unwound")
        << notObjects << "unwind tags"
        << QStringList { "",
               "tags,coords.1.1,coords.1.2,coords.2.1,coords.2.2,mixed.1,mixed.2.k,mixed.3,mixed.4\r\n"
               "a,1,2.50,3,4e2,1,\"v\n\x01\",,true\r\nb,1,2.50,3,4e2,1,\"v\n\x01\",,true\r\n" };

    const QString firstOnly = R"([{"id":1,"items":[{"sku":"A"}]},{"id":2}])";
    QTest::newRow("a list in the first record only, tables")
        << firstOnly << "tables"
        << QStringList { "", "_row,id\r\n1,1\r\n2,2\r\n", "items", "_row,_parent,items.#,sku\r\n1,1,1,A\r\n" };
    const QString laterOnly = R"([{"id":1},{"id":2,"items":[{"sku":"A"}],"total":9}])";
    QTest::newRow("a list in a later record only, columns")
        << laterOnly << "columns" << QStringList { "", "id,items.1.sku,total\r\n1,,\r\n2,A,9\r\n" };
    QTest::newRow("a list in a later record only, tables")
        << laterOnly << "tables"
        << QStringList { "", "_row,id,total\r\n1,1,\r\n2,2,9\r\n", "items", "_row,_parent,items.#,sku\r\n1,2,1,A\r\n" };
    QTest::newRow("a list in a later record only, unwound")
        << laterOnly << "unwind items" << QStringList { "", "id,items.sku,total\r\n1,,\r\n2,A,9\r\n" };

    // Data keys named like the columns a table makes are renamed, not mixed with them.
    QTest::newRow("keys named like made columns, tables")
        << R"([{"_row":"x","items":[{"_parent":"p","items.#":"n","v":1}]}])"
        << "tables"
        << QStringList { "", "_row,_row.1\r\n1,x\r\n", "items",
               "_row,_parent,items.#,_parent.1,items.#.1,v\r\n1,1,1,p,n,1\r\n" };

    const QString inAnObject = R"([{"order":{"lines":[{"n":1},{"n":2}],"paid":true}}])";
    QTest::newRow("a list inside an object, tables")
        << inAnObject << "tables"
        << QStringList { "", "_row,order.paid\r\n1,true\r\n", "order.lines",
               "_row,_parent,order.lines.#,n\r\n1,1,1,1\r\n2,1,2,2\r\n" };
    QTest::newRow("a list inside an object, unwound")
        << inAnObject << "unwind order.lines" << QStringList { "", "order.lines.n,order.paid\r\n1,true\r\n2,true\r\n" };
    // The later of two lists of one name is the one kept, as for any repeated name.
    QTest::newRow("a repeated list, unwound") << R"([{"items":[{"n":1}],"id":7,"items":[{"n":2},{"n":3}]}])"
                                              << "unwind items" << QStringList { "", "id,items.n\r\n7,2\r\n7,3\r\n" };
    // One name for two lists in different places: the later gets a name of its own.
    QTest::newRow("one name for two lists, tables")
        << R"([{"a":{"b":[{"x":1}]}},{"a":[{"b":[{"x":2}]}]}])"
        << "tables"
        << QStringList { "", "_row\r\n1\r\n2\r\n", "a.b", "_row,_parent,a.b.#,x\r\n1,1,1,1\r\n", "a",
               "_row,_parent,a.#\r\n1,2,1\r\n", "a.b (2)", "_row,_parent,b.#,x\r\n1,1,1,2\r\n" };
}

void TestNestedLists::shapes()
{
    QFETCH(QString, json);
    QFETCH(QString, mode);
    QFETCH(QStringList, tables);
    for (const Reading reading : everyReading) {
        const Tables written = convert(json.toStdString(), layout(mode), reading);
        QCOMPARE(QString::fromStdString(written.error), QString());
        QCOMPARE(flattened(written), tables);
        // Records, not rows: as many as the columns layout has rows.
        QCOMPARE(written.summary.records, convert(json.toStdString(), TableOptions()).summary.records);
    }
}

void TestNestedLists::tablesJoinBackIntoTheColumns_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= 8; ++seed)
        QTest::addRow("seed %u", seed) << seed;
}

void TestNestedLists::tablesJoinBackIntoTheColumns()
{
    // Every related row put back under its parent row, as items.<place>.<field>, gives the cells that the
    // columns layout gives the record.
    QFETCH(quint32, seed);
    RandomNesting random(seed);
    std::string json;
    for (int record = 0; record < 150; ++record)
        json += random.record() + "\n";
    const Tables columns = convert(json, layout("columns"));
    QCOMPARE(QString::fromStdString(columns.error), QString());
    const std::vector<Cells> expected = rowsOf(columns.csv.front().second);
    for (const Reading reading : everyWindowSize) {
        const Tables tables = convert(json, layout("tables"), reading);
        QCOMPARE(QString::fromStdString(tables.error), QString());
        // By table, by _row: the record it belongs to and the prefix its fields get there.
        std::map<std::string, std::map<std::string, std::pair<size_t, std::string>>> places;
        std::vector<Cells> joined;
        for (const auto& [name, csv] : tables.csv) {
            std::vector<std::string> header;
            const std::vector<Cells> rows = rowsOf(csv, &header);
            const bool records = name.empty();
            const std::string placeColumn = records ? std::string() : header.at(2);
            const std::string list = placeColumn.substr(0, placeColumn.size() - 2); // less ".#"
            std::string parent;
            for (const RelatedTable& related : tables.summary.relatedTables) {
                if (related.name == name)
                    parent = related.parent;
            }
            for (const Cells& row : rows) {
                std::pair<size_t, std::string> place { joined.size(), std::string() };
                if (records) {
                    joined.emplace_back();
                } else {
                    const auto& [record, prefix] = places.at(parent).at(row.at("_parent"));
                    place = { record, prefix + list + "." + row.at(placeColumn) + "." };
                }
                places[name][row.at("_row")] = place;
                for (const auto& [key, cell] : row) {
                    if (key != "_row" && key != "_parent" && key != placeColumn)
                        joined[place.first][place.second + key] = cell;
                }
            }
        }
        QCOMPARE(joined.size(), expected.size());
        for (size_t record = 0; record < expected.size(); ++record)
            QVERIFY2(joined[record] == expected[record],
                qPrintable(QStringLiteral("record %1, %2").arg(record + 1).arg(nameOf(reading))));
    }
}

void TestNestedLists::relatedTablesWarnAndLimit()
{
    // Renamed keys are said once a table; a record making more related tables than the limit fails there.
    TableOptions options = layout("tables");
    const Tables renamed = convert(R"([{"_row":1,"l":[{"_row":2}]},{"_row":3}])", options);
    QStringList warnings;
    for (const TableWarning& warning : renamed.summary.warnings)
        warnings << QString::fromStdString(warning.text);
    QCOMPARE(warnings,
        QStringList({ R"(the key "_row" is written as "_row.1": the table makes a column "_row")",
            R"(in the table "l", the key "_row" is written as "_row.1": the table makes a column "_row")" }));
    const std::vector<RelatedTable> related { { "l", "" } };
    QVERIFY(renamed.summary.relatedTables == related);

    options.maxTables = 2;
    const Tables tooMany = convert(R"([{"a":[{"x":1}],"b":[{"x":1}]},{"c":[{"x":1}]}])", options);
    QCOMPARE(QString::fromStdString(tooMany.error),
        QStringLiteral(R"(record 2 makes more than 2 related tables; the first over them is "c")"));
    // Each related table has its own column limit, named by its rows.
    options.maxTables = 100;
    options.maxColumns = 3;
    const Tables wide = convert(R"([{"l":[{"a":1,"b":2}]}])", options);
    QCOMPARE(QString::fromStdString(wide.error),
        QStringLiteral(R"(row 1 of the table "l" makes more than 3 columns; the first over them is "a")"));
}

void TestNestedLists::repeatedNamesDropRelatedRowsToo()
{
    // The earlier of two members of one name on the pointer's way goes, with the rows of its lists.
    TableOptions options = layout("tables");
    options.recordsAt = "/data";
    for (const Reading reading : everyReading) {
        const Tables tables
            = convert(R"({"data":[{"a":1,"l":[{"x":1}]}],"data":[{"a":2,"l":[{"x":2},{"x":3}]}]})", options, reading);
        QCOMPARE(QString::fromStdString(tables.error), QString());
        QCOMPARE(flattened(tables),
            QStringList({ "", "_row,a\r\n2,2\r\n", "l", "_row,_parent,l.#,x\r\n2,2,1,2\r\n3,2,2,3\r\n" }));
    }
}

void TestNestedLists::wideListsAreNamed()
{
    // The list that makes the most numbered columns is named once it makes more than 50; names of digits
    // in an object are not a list.
    const auto warningsOf = [](const std::string& json) {
        QStringList warnings;
        for (const TableWarning& warning : convert(json, TableOptions()).summary.warnings)
            warnings << QString::fromStdString(warning.text);
        return warnings;
    };
    const auto list = [](const std::string& key, int elements) {
        std::string json = "\"" + key + "\":[";
        for (int element = 1; element <= elements; ++element)
            json += element > 1 ? ",{\"n\":1}" : "{\"n\":1}"; // (one literal: GCC 12 warns of a false overlap)
        return json + "]";
    };
    QCOMPARE(warningsOf("[{" + list("items", 50) + "}]"), QStringList());
    QCOMPARE(warningsOf("[{" + list("small", 20) + "," + list("items", 51) + "}]"),
        QStringList { R"(the list "items" adds 51 columns)" });
    QCOMPARE(warningsOf(R"([{"order":{)" + list("lines", 60) + "}}]"),
        QStringList { R"(the list "order.lines" adds 60 columns)" });
    std::string years = R"([{"years":{)";
    for (int year = 1950; year < 2020; ++year)
        years += (year > 1950 ? "," : "") + ("\"" + std::to_string(year) + "\":1");
    QCOMPARE(warningsOf(years + "}}]"), QStringList());
}

QTEST_GUILESS_MAIN(TestNestedLists)
#include "tst_nestedlists.moc"
