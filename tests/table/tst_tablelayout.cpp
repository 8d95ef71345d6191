#include "CsvReader.h"
#include "TableMemory.h"

#include "table/TableLayout.h"

#include <QRandomGenerator>
#include <QtTest>

#include <map>

using namespace Table;

namespace {

struct Written
{
    std::string csv;
    std::string error; // the TableError's text; empty when none
    int scratchFiles = 0;
};

// Converts as the program does, or with windows and row memory so small that every input crosses window
// boundaries, large-array splitting and scratch files.
Written convert(const std::string& json, const TableOptions& given, bool tiny)
{
    TableOptions options = given;
    if (tiny) {
        options.windowBytes = 16;
        options.rowMemory = 8;
    }
    Written written;
    MemoryInput in(json, tiny ? 3 : json.size() + 1);
    MemoryOutput out;
    try {
        writeTable(in, out, options, memoryScratch(&written.scratchFiles));
    } catch (const TableError& error) {
        written.error = error.what();
    }
    written.csv = out.text;
    return written;
}

// Gives a few bytes at a time, then fails as a disk may.
class FailingInput : public MemoryInput
{
public:
    FailingInput(std::string text, size_t failAt)
        : MemoryInput(std::move(text), 5)
        , m_failAt(failAt)
    {
    }
    size_t read(char* into, size_t capacity) override
    {
        if (m_given >= m_failAt)
            throw std::runtime_error("the disk went away");
        const size_t got = MemoryInput::read(into, capacity);
        m_given += got;
        return got;
    }

private:
    size_t m_failAt;
    size_t m_given = 0;
};

std::string utf8(const QString& text)
{
    return text.toStdString();
}

} // namespace

// The records table: one row per record, the union of the keys as the header, RFC 4180 fields.
class TestTableLayout : public QObject
{
    Q_OBJECT

private slots:
    void writesTheTable_data();
    void writesTheTable();
    void refusesWhatIsNotStrictJson_data();
    void refusesWhatIsNotStrictJson();
    void aFailedReadStopsTheTable_data();
    void aFailedReadStopsTheTable();
    void roundTrip_data();
    void roundTrip();
};

void TestTableLayout::writesTheTable_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QByteArray>("csv");
    QTest::newRow("array of records") << QByteArray(R"([{"a":1,"b":"x"},{"a":2,"b":"y"}])") << ","
                                      << "." << QByteArray("a,b\r\n1,x\r\n2,y\r\n");
    QTest::newRow("JSON Lines, a key first seen late") << QByteArray("{\"a\":1}\n{\"b\":2}\n{\"a\":3,\"c\":4}\n") << ","
                                                       << "." << QByteArray("a,b,c\r\n1,,\r\n,2,\r\n3,,4\r\n");
    QTest::newRow("concatenated values") << QByteArray(R"({"a":1}{"a":2} {"a":3})") << ","
                                         << "." << QByteArray("a\r\n1\r\n2\r\n3\r\n");
    QTest::newRow("nested objects and arrays") << QByteArray(R"({"a":{"b":1,"c":[true,null]},"t":["x","y"]})") << ","
                                               << "." << QByteArray("a.b,a.c.1,a.c.2,t.1,t.2\r\n1,true,,x,y\r\n");
    QTest::newRow("key separator") << QByteArray(R"({"a":{"b":[5]}})") << ","
                                   << "/" << QByteArray("a/b/1\r\n5\r\n");
    QTest::newRow("numbers as written")
        << QByteArray(R"({"n":1.50,"e":1e3,"E":-2.5E-3,"z":-0,"big":123456789012345678901234567890})") << ","
        << "." << QByteArray("n,e,E,z,big\r\n1.50,1e3,-2.5E-3,-0,123456789012345678901234567890\r\n");
    QTest::newRow("quoting, several-character delimiter")
        << QByteArray(R"({"a":"x | y","b":"say \"hi\"","c":"line\nbreak","d":"|","e":"cr\r"})") << " | "
        << "."
        << QByteArray("a | b | c | d | e\r\n\"x | y\" | \"say \"\"hi\"\"\" | \"line\nbreak\" | | | \"cr\r\"\r\n");
    QTest::newRow("a field running on into a several-character delimiter")
        << QByteArray(R"({"a":"x |","b":"| y","c":" "})") << " | "
        << "." << QByteArray("a | b | c\r\n\"x |\" | | y |  \r\n");
    QTest::newRow("a number holding the delimiter") << QByteArray(R"({"n":1.5,"t":true,"e":2e3})") << "e"
                                                    << "." << QByteArray("nete\"e\"\r\n1.5e\"true\"e\"2e3\"\r\n");
    QTest::newRow("quoting in the header") << QByteArray(R"({"a,b":1,"q\"":2})") << ","
                                           << "." << QByteArray("\"a,b\",\"q\"\"\"\r\n1,2\r\n");
    QTest::newRow("records that are not objects")
        << QByteArray("7\n[1,[2,3]]\n\"s\"\n") << ","
        << "." << QByteArray("value,value.1,value.2\r\n7,,\r\n1,,\r\n,2,3\r\ns,,\r\n");
    QTest::newRow("a repeated member: the later value") << QByteArray(R"({"a":1,"b":0,"a":2})") << ","
                                                        << "." << QByteArray("a,b\r\n2,0\r\n");
    QTest::newRow("a dotted name beside a nested key") << QByteArray(R"({"a.b":1,"a":{"b":2}})") << ","
                                                       << "." << QByteArray("a.b\r\n2\r\n");
    QTest::newRow("empty object and array cells") << QByteArray(R"({"o":{},"l":[],"s":""})") << ","
                                                  << "." << QByteArray("o,l,s\r\n{},[],\r\n");
    QTest::newRow("escapes and characters") << QByteArray(R"({"caf\u00e9":"\u00e9\t\ud83d\ude00\/"})") << ","
                                            << "." << QByteArray("caf\xC3\xA9\r\n\xC3\xA9\t\xF0\x9F\x98\x80/\r\n");
    QTest::newRow("byte-order mark skipped") << QByteArray("\xEF\xBB\xBF{\"a\":1}") << ","
                                             << "." << QByteArray("a\r\n1\r\n");
    QTest::newRow("only whitespace: nothing") << QByteArray(" \r\n\t\n") << ","
                                              << "." << QByteArray();
    QTest::newRow("empty file: nothing") << QByteArray() << ","
                                         << "." << QByteArray();
    QTest::newRow("empty array: nothing") << QByteArray(" [ ] ") << ","
                                          << "." << QByteArray();
    QTest::newRow("a record without members") << QByteArray("{}") << ","
                                              << "." << QByteArray("\r\n\r\n");
    QTest::newRow("a record without members among others") << QByteArray("{\"a\":1,\"b\":2}\n{}\n") << ";"
                                                           << "." << QByteArray("a;b\r\n1;2\r\n;\r\n");
    QTest::newRow("pretty-printed array")
        << QByteArray("[\n  {\n    \"a\": 1\n  },\n  {\n    \"b\": \"]\"\n  }\n]\n") << ","
        << "." << QByteArray("a,b\r\n1,\r\n,]\r\n");
    QTest::newRow("strings holding brackets and commas") << QByteArray(R"([{"a":"[,{"},{"a":"\"],\\"}])") << ","
                                                         << "." << QByteArray("a\r\n\"[,{\"\r\n\"\"\"],\\\"\r\n");
}

void TestTableLayout::writesTheTable()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, delimiter);
    QFETCH(QString, separator);
    QFETCH(QByteArray, csv);
    const TableOptions options { utf8(delimiter), utf8(separator) };
    for (const bool tiny : { false, true }) {
        const Written written = convert(json.toStdString(), options, tiny);
        QCOMPARE(QString::fromStdString(written.error), QString());
        QCOMPARE(QByteArray::fromStdString(written.csv), csv);
        if (!tiny)
            QCOMPARE(written.scratchFiles, 0); // small tables stay in memory
    }
}

void TestTableLayout::refusesWhatIsNotStrictJson_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");
    QTest::newRow("trailing comma in an object")
        << QByteArray("{\"a\":1,}") << "line 1, column 8: expected a member name";
    QTest::newRow("no colon") << QByteArray("{\"a\" 1}") << "line 1, column 6: expected ':'";
    QTest::newRow("two values in an array") << QByteArray("[1 2]") << "line 1, column 4: expected ',' or ']'";
    QTest::newRow("bad literal") << QByteArray("{\"a\":tru}") << "line 1, column 9: invalid literal";
    QTest::newRow("leading zero") << QByteArray("{\"a\":01}") << "line 1, column 7: invalid number";
    QTest::newRow("invalid UTF-8 on line 3")
        << QByteArray("{\"a\":1}\n{\"b\":2}\n{\"c\":\"x\xFF\"}\n") << "line 3, column 8: invalid UTF-8";
    QTest::newRow("ends inside a value") << QByteArray("{\"a\":1}\n{\"a\":[1,2")
                                         << "line 2, column 10: the file ends inside a value";
    QTest::newRow("ends inside an array")
        << QByteArray("[{\"a\":1},") << "line 1, column 10: the file ends inside a value";
    QTest::newRow("trailing comma in an array") << QByteArray("[{\"a\":1},]") << "line 1, column 10: expected a value";
    // Long enough on one line for a small window to split the array by its commas.
    QTest::newRow("records without a comma")
        << QByteArray("[{\"a\":1},{\"a\":2} {\"a\":3}]") << "line 1, column 18: expected ',' or ']'";
    QTest::newRow("records with two commas")
        << QByteArray("[{\"a\":1},,{\"a\":2},{\"a\":3}]") << "line 1, column 10: expected a value";
    QTest::newRow("a fault before a fault the split finds")
        << QByteArray("[{\"a\":tru},,{\"b\":1}]") << "line 1, column 10: invalid literal";
    QTest::newRow("a closing brace for the array")
        << QByteArray("[{\"a\":1},{\"a\":2},{\"a\":3}}") << "line 1, column 25: expected ',' or ']'";
    QTest::newRow("an unclosed string after a record")
        << QByteArray("{\"\":\"q\\\"q\\\"u\\\"u o\\\"u\\\"u\"}\"u\\\"\\\"u\\\"e\xE3")
        << "line 1, column 37: the file ends inside a value";
    QTest::newRow("a stray word") << QByteArray("{\"a\":1}\nhello\n") << "line 2, column 1: expected a value";
    QTest::newRow("nesting too deep") << QByteArray(600, '[') + QByteArray(600, ']') << "";
}

void TestTableLayout::refusesWhatIsNotStrictJson()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    for (const bool tiny : { false, true }) {
        const Written written = convert(json.toStdString(), TableOptions(), tiny);
        if (error.isEmpty())
            QVERIFY2(QString::fromStdString(written.error).endsWith("nesting too deep"), written.error.c_str());
        else
            QCOMPARE(QString::fromStdString(written.error), error); // wherever windows are cut
        QCOMPARE(QByteArray::fromStdString(written.csv), QByteArray()); // nothing is written for the file
    }
}

namespace {

// A random JSON value, written as text, with the (key, cell) pairs the table must give for it.
class RandomRecords
{
public:
    explicit RandomRecords(quint32 seed)
        : m_random(seed)
    {
    }

    // One record, as JSON, and its expected cells.
    std::string record(std::map<std::string, std::string>& cells) { return object("", false, 0, cells); }

private:
    int below(int bound) { return static_cast<int>(m_random.bounded(bound)); }

    std::string text()
    {
        static const char* const pieces[] = { "a", "Z", "0", " ", ",", ";", "|", "\"", "\\", "\r", "\n", "\t",
            "\xC3\xA9", "\xF0\x9F\x98\x80", "{", "]", "\x01" };
        std::string result;
        for (int i = below(6); i > 0; --i)
            result += pieces[below(static_cast<int>(std::size(pieces)))];
        return result;
    }

    static std::string quoted(const std::string& value)
    {
        std::string json = "\"";
        for (const unsigned char c : value) {
            if (c == '"' || c == '\\') {
                json += '\\';
                json += static_cast<char>(c);
            } else if (c < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                json += escape;
            } else {
                json += static_cast<char>(c);
            }
        }
        return json + '"';
    }

    std::string value(const std::string& key, int depth, std::map<std::string, std::string>& cells)
    {
        switch (below(depth > 3 ? 5 : 7)) {
        case 0: {
            const std::string s = text();
            cells[key] = s;
            return quoted(s);
        }
        case 1: {
            static const char* const numbers[]
                = { "0", "-0", "12", "1.50", "-3e10", "2E-2", "123456789012345678901234567890" };
            const std::string n = numbers[below(static_cast<int>(std::size(numbers)))];
            cells[key] = n;
            return n;
        }
        case 2:
            cells[key] = below(2) ? "true" : "false";
            return cells[key];
        case 3:
            cells[key] = "";
            return "null";
        case 4:
            cells[key] = below(2) ? "{}" : "[]";
            return cells[key];
        case 5:
            return object(key, true, depth + 1, cells);
        default: {
            const int count = 1 + below(3);
            std::string json = "[";
            for (int i = 1; i <= count; ++i)
                json += (i > 1 ? "," : "") + value(key + "." + std::to_string(i), depth + 1, cells);
            return json + "]";
        }
        }
    }

    std::string object(const std::string& prefix, bool hasPrefix, int depth, std::map<std::string, std::string>& cells)
    {
        // Names from a small pool, so records share keys and new ones come late; none holds the separator.
        static const char* const names[] = { "id", "name", "e\xCC\x81", "a,b", "q\"", "x y", "k" };
        std::vector<int> chosen;
        for (int i = 0; i < static_cast<int>(std::size(names)); ++i) {
            if (below(3) == 0)
                chosen.push_back(i);
        }
        if (chosen.empty())
            chosen.push_back(below(static_cast<int>(std::size(names))));
        std::string json = "{";
        for (size_t i = 0; i < chosen.size(); ++i) {
            const std::string name = names[chosen[i]];
            const std::string key = hasPrefix ? prefix + "." + name : name;
            if (i > 0)
                json += ',';
            json += quoted(name);
            json += ':';
            json += value(key, depth, cells);
        }
        return json + "}";
    }

    QRandomGenerator m_random;
};

} // namespace

void TestTableLayout::aFailedReadStopsTheTable_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("failAt");
    QTest::addColumn<bool>("recordBeforeRead"); // a malformed first record is met before the failed read
    // Small windows: a large array's next window is read on a second thread while the current one is
    // parsed; what fails there must still reach the caller, after the faults that come before it.
    const QByteArray records = R"([{"a":1},{"b":2},{"c":3},{"d":4},{"e":5},{"f":6},{"g":7}])";
    QTest::newRow("in the first window") << records << 10 << false;
    QTest::newRow("in a window read ahead") << records << 40 << true;
    QTest::newRow("JSON Lines") << QByteArray("{\"a\":1}\n{\"b\":2}\n{\"c\":3}\n{\"d\":4}\n") << 20 << true;
}

void TestTableLayout::aFailedReadStopsTheTable()
{
    QFETCH(QByteArray, json);
    QFETCH(int, failAt);
    QFETCH(bool, recordBeforeRead);
    TableOptions options;
    options.windowBytes = 16;
    MemoryOutput out;
    // What the table ended with: a fault in the JSON, or the failed read.
    const auto outcome = [&](const QByteArray& text) -> std::string {
        FailingInput in(text.toStdString(), static_cast<size_t>(failAt));
        try {
            writeTable(in, out, options, memoryScratch());
            return "a table";
        } catch (const TableError&) {
            return "malformed";
        } catch (const std::runtime_error& error) {
            return error.what();
        }
    };
    QCOMPARE(outcome(json), "the disk went away");
    QCOMPARE(QByteArray::fromStdString(out.text), QByteArray());
    // What comes first in the file is what is reported.
    QByteArray malformed = json;
    malformed.replace("1", "x");
    QCOMPARE(outcome(malformed), recordBeforeRead ? "malformed" : "the disk went away");
}

void TestTableLayout::roundTrip_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("asArray");
    for (quint32 seed = 1; seed <= 6; ++seed)
        QTest::addRow("seed %u, %s", seed, seed % 2 ? "JSON Lines" : "array") << seed << (seed % 2 == 0);
}

void TestTableLayout::roundTrip()
{
    // Random records to a table and back with an RFC 4180 reader: every record's cells come back.
    QFETCH(quint32, seed);
    QFETCH(bool, asArray);
    RandomRecords random(seed);
    std::vector<std::map<std::string, std::string>> expected(200);
    std::string json = asArray ? "[" : "";
    for (size_t i = 0; i < expected.size(); ++i) {
        const std::string record = random.record(expected[i]);
        json += asArray ? (i > 0 ? ",\n " : "") + record : record + "\n";
    }
    if (asArray)
        json += "]";
    for (const std::string delimiter : { ",", " | " }) {
        for (const bool tiny : { false, true }) {
            const Written written = convert(json, TableOptions { delimiter, "." }, tiny);
            QCOMPARE(QString::fromStdString(written.error), QString());
            std::vector<std::vector<std::string>> rows;
            QVERIFY2(readCsv(written.csv, delimiter, rows), "not an RFC 4180 table");
            QCOMPARE(rows.size(), expected.size() + 1);
            const std::vector<std::string>& header = rows.front();
            for (size_t i = 0; i < expected.size(); ++i) {
                QCOMPARE(rows[i + 1].size(), header.size());
                std::map<std::string, std::string> cells;
                for (size_t column = 0; column < header.size(); ++column) {
                    const auto known = expected[i].find(header[column]);
                    QCOMPARE(QString::fromStdString(rows[i + 1][column]),
                        QString::fromStdString(known == expected[i].end() ? std::string() : known->second));
                    if (known != expected[i].end())
                        cells.insert(*known);
                }
                QCOMPARE(cells.size(), expected[i].size()); // every expected key is a column
            }
        }
    }
}

QTEST_GUILESS_MAIN(TestTableLayout)
#include "tst_tablelayout.moc"
