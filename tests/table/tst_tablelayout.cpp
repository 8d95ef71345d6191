/*
 * Tests that writeTable turns JSON text (one array, concatenated values, JSON Lines, or an object
 * wrapping a record array) into a delimited table whose header is the union of the keys. It also
 * checks that non-strict JSON is refused with a line and column, that changes are reported as
 * warnings, that records are found or followed by pointer, and that limits and failed reads stop
 * the table. The convert helper runs one conversion under a given Reading and gathers the CSV, the
 * error text, the scratch-file count and the summary. Most tests loop it over everyWindowSize or
 * everyReading, so an expected result must hold however the input is cut. Seeded random records
 * with their expected cells drive round trips back through readCsv.
 */
#include "CsvReader.h"
#include "TableMemory.h"
#include "TableReadings.h"

#include "table/TableBuilder.h"
#include "table/TableLayout.h"

#include <QRandomGenerator>
#include <QtTest>

#include <map>

using namespace Table;

namespace {

// Everything one conversion leaves behind: the table text, the text of any TableError, the
// scratch-file count and the summary; writeTable's other exceptions are not caught by convert and
// reach the test.
struct Written
{
    // The output text; for readings that write straight, the leading byte-order mark has already
    // been checked and cut off.
    std::string csv;
    std::string error; // the TableError's text; empty when none
    // Counted through the pointer handed to memoryScratch; writesTheTable expects 0 under
    // Reading::AsTheProgramDoes.
    int scratchFiles = 0;
    // Stays default-constructed when writeTable throws, since the assignment then never happens.
    TableSummary summary;
};

// Runs writeTable once with the options and input the reading calls for, turning a TableError into
// text instead of ending the test; whatever reached the output before a failure is still returned,
// so callers can check that nothing was written.
Written convert(const std::string& json, const TableOptions& given, Reading reading)
{
    // optionsFor adapts the caller's options to the reading, so one test row runs under each
    // reading's own settings.
    const TableOptions options = optionsFor(given, reading);
    Written written;
    MemoryInput in = inputFor(json, reading);
    // What is before the table in the output (a byte-order mark) stays as it is, however the rows go.
    const std::string before = "\xEF\xBB\xBF";
    MemoryOutput plain;
    RewritableMemoryOutput rewritable(before);
    // Readings that write straight get a RewritableMemoryOutput built with the mark, the others a
    // plain MemoryOutput; the static_cast gives both branches of the conditional the common type
    // OutputBytes&.
    Table::OutputBytes& out = writesStraight(reading) ? static_cast<Table::OutputBytes&>(rewritable) : plain;
    try {
        // memoryScratch counts scratch files into written.scratchFiles; only TableError is caught
        // here, so a std::runtime_error thrown by the input, as in aFailedReadStopsTheTable,
        // propagates to the caller.
        written.summary = writeTable(in, out, options, memoryScratch(&written.scratchFiles));
    } catch (const TableError& error) {
        written.error = error.what();
    }
    // The text is taken even after a TableError, so a failed conversion that wrote anything shows
    // up in the comparison with an empty table.
    written.csv = writesStraight(reading) ? rewritable.text : plain.text;
    // The mark must still lead the text after any rewriting; if not, a note is appended to the
    // error so the test's empty-error check fails. The first bytes are cut whether or not they
    // matched, so expected tables never include the mark.
    if (writesStraight(reading)) {
        if (written.csv.substr(0, before.size()) != before)
            written.error += " (what was before the table is gone)";
        written.csv.erase(0, before.size());
    }
    return written;
}

// Options that differ from the defaults only in the delimiter and in the separator joining nested
// names; with the default ".", {"a":{"b":1}} gives the column a.b.
TableOptions withDelimiter(const std::string& delimiter, const std::string& separator = ".")
{
    TableOptions options;
    options.delimiter = delimiter;
    options.keySeparator = separator;
    return options;
}

// Gives a few bytes at a time, then fails as a disk may.
class FailingInput : public MemoryInput
{
public:
    // failAt is a byte count: reads succeed until at least that many bytes have been handed out,
    // and the base input is built with 5 as its second argument.
    FailingInput(std::string text, size_t failAt)
        : MemoryInput(std::move(text), 5)
        , m_failAt(failAt)
    {
    }
    // The check comes before the read, so the read that carries the total past failAt still
    // returns its bytes and only the next call throws; if each read gave 5 bytes, failAt 10 would
    // let two reads through and throw on the third, and failAt 0 throws at once.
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
    // Running total of the bytes returned so far, compared with m_failAt before each read.
    size_t m_given = 0;
};

// QString::toStdString encodes as UTF-8, which is how the test rows' delimiters, separators and
// pointers reach TableOptions.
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
    // Each slot with a _data partner runs once per row that the partner adds, and QFETCH reads
    // that row's columns.
    void writesTheTable_data();
    void writesTheTable();
    void refusesWhatIsNotStrictJson_data();
    void refusesWhatIsNotStrictJson();
    void warnsOfWhatItChanged_data();
    void warnsOfWhatItChanged();
    void guardsFormulas();
    void findsTheRecords_data();
    void findsTheRecords();
    void recordsAtAPointer_data();
    void recordsAtAPointer();
    void valuesLargerThanTheLimitFail_data();
    void valuesLargerThanTheLimitFail();
    void aFailedReadStopsTheTable_data();
    void aFailedReadStopsTheTable();
    void roundTrip_data();
    void roundTrip();
    void recordsInAnEnvelope_data();
    void recordsInAnEnvelope();
    void tooManyColumnsFailAtOnce_data();
    void tooManyColumnsFailAtOnce();
    void sparseRowsUnderManyColumns();
    void aRecordLimitEndsTheReading_data();
    void aRecordLimitEndsTheReading();
};

// Each row gives the JSON, the delimiter, the key separator and the exact bytes expected: a header
// line, then one line per record, each line ended by CR LF.
void TestTableLayout::writesTheTable_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QByteArray>("csv");
    QTest::newRow("array of records") << QByteArray(R"([{"a":1,"b":"x"},{"a":2,"b":"y"}])") << ","
                                      << "." << QByteArray("a,b\r\n1,x\r\n2,y\r\n");
    // The header is the union of the keys in first-seen order, and a record lacking a key gets an
    // empty field: c, first seen in the third record, adds a third column, so the first two rows
    // each end in an empty field.
    QTest::newRow("JSON Lines, a key first seen late") << QByteArray("{\"a\":1}\n{\"b\":2}\n{\"a\":3,\"c\":4}\n") << ","
                                                       << "." << QByteArray("a,b,c\r\n1,,\r\n,2,\r\n3,,4\r\n");
    // In small row memory, the first rows go straight to the output with the header "a": then "b" comes.
    QTest::newRow("rows written straight, then a column")
        << QByteArray("{\"a\":1}\n{\"a\":2}\n{\"a\":3}\n{\"b\":4}\n") << ","
        << "." << QByteArray("a,b\r\n1,\r\n2,\r\n3,\r\n,4\r\n");
    // The window is cut after the line break inside the first record: the values end before the cut.
    QTest::newRow("a line break inside a record, values after it") << QByteArray("{\"a\":1,\"b\":\n1}{\"b\":4}") << ","
                                                                   << "." << QByteArray("a,b\r\n1,1\r\n,4\r\n");
    // The list inside the first record spreads over a.1.x and a.2, and the empty object in it is a
    // cell of its own, written as {}.
    QTest::newRow("a line break inside a record with a list, values after it")
        << QByteArray("{\"a\":[{\"x\":2},{}],\"b\":\n1}{\"b\":4}") << ","
        << "." << QByteArray("a.1.x,a.2,b\r\n2,{},1\r\n,,4\r\n");
    // Objects glued together and objects separated by a space are separate records alike, each a
    // row.
    QTest::newRow("concatenated values") << QByteArray(R"({"a":1}{"a":2} {"a":3})") << ","
                                         << "." << QByteArray("a\r\n1\r\n2\r\n3\r\n");
    // Nested objects join their names with the separator and array elements are numbered from 1;
    // null gives an empty field, so a.c.2 is empty.
    QTest::newRow("nested objects and arrays") << QByteArray(R"({"a":{"b":1,"c":[true,null]},"t":["x","y"]})") << ","
                                               << "." << QByteArray("a.b,a.c.1,a.c.2,t.1,t.2\r\n1,true,,x,y\r\n");
    // With "/" as the separator, the first element of the list under a then b is the column a/b/1.
    QTest::newRow("key separator") << QByteArray(R"({"a":{"b":[5]}})") << ","
                                   << "/" << QByteArray("a/b/1\r\n5\r\n");
    // Numbers are copied byte for byte as the JSON wrote them: 1.50 keeps its zero, -0 keeps its
    // sign, and the 30-digit integer is not rounded.
    QTest::newRow("numbers as written")
        << QByteArray(R"({"n":1.50,"e":1e3,"E":-2.5E-3,"z":-0,"big":123456789012345678901234567890})") << ","
        << "." << QByteArray("n,e,E,z,big\r\n1.50,1e3,-2.5E-3,-0,123456789012345678901234567890\r\n");
    // Fields holding the delimiter, a quote, LF or CR are quoted and inner quotes doubled; d is a
    // lone "|", which is not the three-byte delimiter " | ", so it stays bare.
    QTest::newRow("quoting, several-character delimiter")
        << QByteArray(R"({"a":"x | y","b":"say \"hi\"","c":"line\nbreak","d":"|","e":"cr\r"})") << " | "
        << "."
        << QByteArray("a | b | c | d | e\r\n\"x | y\" | \"say \"\"hi\"\"\" | \"line\nbreak\" | | | \"cr\r\"\r\n");
    // "x |" is quoted because its tail and the following delimiter would read as a delimiter
    // starting one byte early; "| y" comes right after a delimiter that a reader has already
    // matched, so it stays bare, and so does the single space in c.
    QTest::newRow("a field running on into a several-character delimiter")
        << QByteArray(R"({"a":"x |","b":"| y","c":" "})") << " | "
        << "." << QByteArray("a | b | c\r\n\"x |\" | | y |  \r\n");
    // With "e" as the delimiter, any field holding an e is quoted, even the number 2e3 and the
    // literal true, while 1.5 stays bare; the header's third name is a bare e, so it is quoted
    // too, giving nete"e".
    QTest::newRow("a number holding the delimiter") << QByteArray(R"({"n":1.5,"t":true,"e":2e3})") << "e"
                                                    << "." << QByteArray("nete\"e\"\r\n1.5e\"true\"e\"2e3\"\r\n");
    // Header names are quoted by the same rule as cells, with inner quotes doubled.
    QTest::newRow("quoting in the header") << QByteArray(R"({"a,b":1,"q\"":2})") << ","
                                           << "." << QByteArray("\"a,b\",\"q\"\"\"\r\n1,2\r\n");
    // A scalar record goes to the column value, and a top-level array on its own line is a list of
    // records: [1,[2,3]] gives a row with 1 and a row with value.1 = 2 and value.2 = 3, so three
    // lines make four rows.
    QTest::newRow("records that are not objects")
        << QByteArray("7\n[1,[2,3]]\n\"s\"\n") << ","
        << "." << QByteArray("value,value.1,value.2\r\n7,,\r\n1,,\r\n,2,3\r\ns,,\r\n");
    // A repeated member keeps its later value, while the column order still follows the first
    // sighting, so a comes before b.
    QTest::newRow("a repeated member: the later value") << QByteArray(R"({"a":1,"b":0,"a":2})") << ","
                                                        << "." << QByteArray("a,b\r\n2,0\r\n");
    // The name "a.b" and the path a then b land in the same column, and the later value, 2, is the
    // one written.
    QTest::newRow("a dotted name beside a nested key") << QByteArray(R"({"a.b":1,"a":{"b":2}})") << ","
                                                       << "." << QByteArray("a.b\r\n2\r\n");
    // An empty object or array is a cell written as {} or [], while an empty string gives an empty
    // field.
    QTest::newRow("empty object and array cells") << QByteArray(R"([{"o":{},"l":[],"s":""}])") << ","
                                                  << "." << QByteArray("o,l,s\r\n{},[],\r\n");
    // Columns in the order of the record tree: a later record's new key goes after its parent's columns.
    QTest::newRow("a longer list later: beside its column")
        << QByteArray(R"([{"id":1,"items":[{"sku":"a"}],"total":5},)"
                      R"({"id":2,"items":[{"sku":"b"},{"sku":"c","qty":2}],"total":7,"note":"x"}])")
        << ","
        << "." << QByteArray("id,items.1.sku,items.2.sku,items.2.qty,total,note\r\n1,a,,,5,\r\n2,b,c,2,7,x\r\n");
    // With "/" and " | ", a/y and a/z/q, first seen in later records, are placed among a's columns
    // ahead of b rather than at the end; the third record fills only a/z/q.
    QTest::newRow("a member first seen later: beside its siblings")
        << QByteArray("{\"a\":{\"x\":1},\"b\":2}\n{\"b\":3,\"a\":{\"y\":4,\"x\":5}}\n{\"a\":{\"z\":{\"q\":6}}}")
        << " | "
        << "/" << QByteArray("a/x | a/y | a/z/q | b\r\n1 |  |  | 2\r\n5 | 4 |  | 3\r\n |  | 6 | \r\n");
    // a holds an object in the first record and a scalar in the second; the scalar's column a goes
    // before a.b, and "x,y" is quoted for its comma.
    QTest::newRow("a value where there were members: before them")
        << QByteArray(R"([{"a":{"b":1},"c":"x,y"},{"a":2}])") << ","
        << "." << QByteArray("a,a.b,c\r\n,1,\"x,y\"\r\n2,,\r\n");
    // The first row is one empty field while only a exists; once b joins, it is written as a bare
    // comma, two empty fields.
    QTest::newRow("an empty row before more columns") << QByteArray(R"([{"a":null},{"b":1}])") << ","
                                                      << "." << QByteArray("a,b\r\n,\r\n,1\r\n");
    // Unicode escapes, a surrogate pair among them, are decoded to UTF-8 in names and values, \t
    // becomes a real tab and \/ a slash; none of these needs quoting with a comma delimiter.
    QTest::newRow("escapes and characters") << QByteArray(R"({"caf\u00e9":"\u00e9\t\ud83d\ude00\/"})") << ","
                                            << "." << QByteArray("caf\xC3\xA9\r\n\xC3\xA9\t\xF0\x9F\x98\x80/\r\n");
    // A byte-order mark at the very start of the input is dropped and does not reach the header.
    QTest::newRow("byte-order mark skipped") << QByteArray("\xEF\xBB\xBF{\"a\":1}") << ","
                                             << "." << QByteArray("a\r\n1\r\n");
    // An empty object is a record with no fields: its row is a lone delimiter under the two
    // columns.
    QTest::newRow("a record without members among others") << QByteArray("{\"a\":1,\"b\":2}\n{}\n") << ";"
                                                           << "." << QByteArray("a;b\r\n1;2\r\n;\r\n");
    // The "]" inside a string must not be taken for the end of the array, however the input is
    // cut.
    QTest::newRow("pretty-printed array")
        << QByteArray("[\n  {\n    \"a\": 1\n  },\n  {\n    \"b\": \"]\"\n  }\n]\n") << ","
        << "." << QByteArray("a,b\r\n1,\r\n,]\r\n");
    // Spaces alone separate the records, and the space inside "x y" needs no quoting.
    QTest::newRow("records between spaces, no line feed") << QByteArray(R"({"a":1} {"a":"x y"}  {"a":3})") << ","
                                                          << "." << QByteArray("a\r\n1\r\nx y\r\n3\r\n");
    // Strings may touch each other, since each ends in a quote, and each string and the number 12
    // is a separate scalar record; a string glued to a number is refused in
    // refusesWhatIsNotStrictJson.
    QTest::newRow("strings glued together") << QByteArray("\"a\"\"b\" 12\n\"c\"") << ","
                                            << "." << QByteArray("value\r\na\r\nb\r\n12\r\nc\r\n");
    // A 100-digit number and a number with a 40-digit exponent, separated by CR, space and LF,
    // must survive being split across reads; each scalar is its own record under value.
    QTest::newRow("long numbers and literals across batches")
        << QByteArray(QByteArray(100, '6') + "\r-0.25e+" + QByteArray(40, '1') + " true false\n") << ","
        << "."
        << QByteArray(
               "value\r\n" + QByteArray(100, '6') + "\r\n-0.25e+" + QByteArray(40, '1') + "\r\ntrue\r\nfalse\r\n");
    // The same long values inside an array split at its commas; the null, alone in a one-column
    // row, is written as "" so that its line is not blank.
    QTest::newRow("long numbers and literals in a split array")
        << QByteArray("[" + QByteArray(100, '7') + ",\n-0.25e+" + QByteArray(40, '1') + " , true,null]") << ","
        << "."
        << QByteArray(
               "value\r\n" + QByteArray(100, '7') + "\r\n-0.25e+" + QByteArray(40, '1') + "\r\ntrue\r\n\"\"\r\n");
    // Tabs, CR and LF in any mix separate scalars, and the leading run of line ends gives no rows.
    QTest::newRow("numbers and literals between tabs and line ends")
        << QByteArray("\r\r\r\r\n\n\n\n\n\n\n\n\n\n\r\t\t\t\t\t3\t\rtrue\t3\t\rtrue\t\n\n\n\t\t1\t\t11\t3\n") << ","
        << "." << QByteArray("value\r\n3\r\ntrue\r\n3\r\ntrue\r\n1\r\n11\r\n3\r\n");
    // A lone CR ends a record; the array [3] is one record whose element goes to value, beside
    // column a.
    QTest::newRow("records between CRs") << QByteArray("{\"a\":1}\r{\"a\":2}\r[3]\r") << ","
                                         << "." << QByteArray("a,value\r\n1,\r\n2,\r\n,3\r\n");
    // Brackets, braces, commas, escaped quotes and backslashes inside strings must not disturb
    // where records end; the comma and the quote force quoting of both fields.
    QTest::newRow("strings holding brackets and commas") << QByteArray(R"([{"a":"[,{"},{"a":"\"],\\"}])") << ","
                                                         << "." << QByteArray("a\r\n\"[,{\"\r\n\"\"\"],\\\"\r\n");
}

// Every reading in everyWindowSize must give no error and exactly the expected bytes.
void TestTableLayout::writesTheTable()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, delimiter);
    QFETCH(QString, separator);
    QFETCH(QByteArray, csv);
    const TableOptions options = withDelimiter(utf8(delimiter), utf8(separator));
    for (const Reading reading : everyWindowSize) {
        const Written written = convert(json.toStdString(), options, reading);
        QCOMPARE(QString::fromStdString(written.error), QString());
        QCOMPARE(QByteArray::fromStdString(written.csv), csv);
        if (reading == Reading::AsTheProgramDoes)
            QCOMPARE(written.scratchFiles, 0); // small tables stay in memory
    }
}

// Each row pairs invalid or non-strict input with its exact message, written as "line L, column C:
// text" with lines and columns counted from 1.
void TestTableLayout::refusesWhatIsNotStrictJson_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");
    QTest::newRow("trailing comma in an object")
        << QByteArray("{\"a\":1,}") << "line 1, column 8: expected a member name";
    QTest::newRow("no colon") << QByteArray("{\"a\" 1}") << "line 1, column 6: expected ':'";
    QTest::newRow("two values in an array") << QByteArray("[1 2]") << "line 1, column 4: expected ',' or ']'";
    QTest::newRow("bad literal") << QByteArray("{\"a\":tru}") << "line 1, column 9: invalid literal";
    // Strict JSON has no leading zeros; the fault is reported at the second digit, column 7.
    QTest::newRow("leading zero") << QByteArray("{\"a\":01}") << "line 1, column 7: invalid number";
    QTest::newRow("invalid UTF-8 on line 3")
        << QByteArray("{\"a\":1}\n{\"b\":2}\n{\"c\":\"x\xFF\"}\n") << "line 3, column 8: invalid UTF-8";
    // The column is one past the last character: the second line has 9 characters, so the end is
    // column 10.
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
    // The earlier fault, the literal tru ended by } at column 10, is reported rather than the
    // doubled comma after it.
    QTest::newRow("a fault before a fault the split finds")
        << QByteArray("[{\"a\":tru},,{\"b\":1}]") << "line 1, column 10: invalid literal";
    // A closing brace where the array needs ] is reported at its own column, 25, after three good
    // records.
    QTest::newRow("a closing brace for the array")
        << QByteArray("[{\"a\":1},{\"a\":2},{\"a\":3}}") << "line 1, column 25: expected ',' or ']'";
    QTest::newRow("an unclosed string after a record")
        << QByteArray("{\"\":\"q\\\"q\\\"u\\\"u o\\\"u\\\"u\"}\"u\\\"\\\"u\\\"e\xE3")
        << "line 1, column 37: the file ends inside a value";
    QTest::newRow("a stray word") << QByteArray("{\"a\":1}\nhello\n") << "line 2, column 1: expected a value";
    // 600 nested arrays; the expected message is left empty because the test only checks that the
    // error ends in "nesting too deep".
    QTest::newRow("nesting too deep") << QByteArray(600, '[') + QByteArray(600, ']') << "";
    QTest::newRow("a stray brace") << QByteArray("{\"a\":1}}") << "line 1, column 8: expected a value";
    QByteArray lines;
    for (int line = 1; line < 500; ++line)
        lines += "{\"a\":1}\n";
    QTest::newRow("a tab in a string on line 500") << lines + "{\"a\":\"x\ty\"}\n"
            + lines << "line 500, column 8: a control character in a string must be escaped";
    QTest::newRow("cut after a name") << QByteArray("{\"a\":1,\"b\":")
                                      << "line 1, column 12: the file ends inside a value";
    QTest::newRow("CR line ends") << QByteArray("{\"a\":1}\r{\"a\":2}\r{\"a\":x}")
                                  << "line 3, column 6: expected a value";
    QTest::newRow("CR LF line ends") << QByteArray("{\"a\":1}\r\n\r\n{\"a\":x}")
                                     << "line 3, column 6: expected a value";
    // Columns count characters, not bytes: the name's three characters of two, three and four
    // bytes each take one column and the tab takes one, so x is column 11.
    QTest::newRow("characters of two, three and four bytes and a tab")
        << QByteArray("{\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\":\t1 x}") << "line 1, column 11: expected ',' or '}'";
    QTest::newRow("in a split array") << QByteArray("[{\"a\":1},\n {\"a\":\"\x01\"}]")
                                      << "line 2, column 8: a control character in a string must be escaped";
    // Faults before, inside and after the record array are all reported: finding the records does
    // not skip checking the rest of the file.
    QTest::newRow("around the records") << QByteArray(R"({"meta":{"a":1 "b":2},"data":[{"x":1}]})")
                                        << "line 1, column 16: expected ',' or '}'";
    QTest::newRow("in a record found") << QByteArray(R"({"data":[{"x":1},{"x":tru}]})")
                                       << "line 1, column 26: invalid literal";
    QTest::newRow("after the records found")
        << QByteArray(R"({"data":[{"x":1}],"next":nul})") << "line 1, column 29: invalid literal";
    QTest::newRow("an escape that is not one") << QByteArray(R"({"a":"\q"})") << "line 1, column 8: invalid escape";
    QTest::newRow("a number cut short") << QByteArray("{\"a\":1.}") << "line 1, column 8: invalid number";
    // 64 zero bytes are not a value, and the fault is named at the first byte.
    QTest::newRow("NUL bytes") << QByteArray(64, '\0') << "line 1, column 1: expected a value";
    QTest::newRow("in the element where the split meets a stray brace") << QByteArray(
        "[\n {\"k\": null},\n {\"k\": [\x01], {\"k\": null}}}\n]") << "line 3, column 9: expected a value or ']'";
    QTest::newRow("a literal cut short by a stray brace")
        << QByteArray("[{\"k\":null},n}]") << "line 1, column 14: invalid literal";
    QTest::newRow("past a window simdjson stumbled in")
        << QByteArray("{\"a\":1}\n{\"b\":\"q\\\"uote\"}\n7\n[1,\n\x0f\x00{a\"\x00\xf1\":1}\"\n{\"db")
        << "line 5, column 1: expected a value";
    QTest::newRow("a number cut short by the closing bracket")
        << QByteArray("[-]") << "line 1, column 3: invalid number";
    QTest::newRow("a literal cut short by the closing bracket")
        << QByteArray("[1,tru]") << "line 1, column 7: invalid literal";
    QTest::newRow("nothing before the first comma")
        << QByteArray("[,{\"a\":1}]") << "line 1, column 2: expected a value or ']'";
    // A number may not run on into another number or a word; the fault is at the first byte that
    // does not belong to it.
    QTest::newRow("a number run on into another") << QByteArray("1-2") << "line 1, column 2: invalid number";
    QTest::newRow("a number run on into a word")
        << QByteArray("{\"a\":1}\n7nesting\n") << "line 2, column 2: invalid number";
    // A number glued to a string on either side needs whitespace between them; the column names
    // the first byte of the second value, 4 here and 3 in the next row.
    QTest::newRow("a string glued to a number")
        << QByteArray("\"a\"12\"c\"") << "line 1, column 4: expected whitespace before the next value";
    QTest::newRow("a number glued to a string")
        << QByteArray("12\"c\"") << "line 1, column 3: expected whitespace before the next value";
    QTest::newRow("a number glued to a string, then to a word")
        << QByteArray("1\n \"\"1?") << "line 2, column 4: expected whitespace before the next value";
    QTest::newRow("a literal glued to an object cut at a line break") << QByteArray(
        "null{\n}" + QByteArray(20, ' ') + ",\n") << "line 1, column 5: expected whitespace before the next value";
    // Sixteen bytes: in tiny windows the object fills the first, and what follows is read past it.
    QTest::newRow("a literal glued to the first object, past its window")
        << QByteArray("{\"n\":\"abcdefgh\"}true\n") << "line 1, column 17: expected whitespace before the next value";
    QTest::newRow("a literal glued to an array")
        << QByteArray("[1]true") << "line 1, column 4: expected whitespace before the next value";
    QTest::newRow("after much whitespace after an object")
        << QByteArray("{\"a\":[{\"x\":1}]}\r\n" + QByteArray(100, ' ') + QByteArray(50, '\n') + "  {\"a\":x}")
        << "line 52, column 8: expected a value";
    QTest::newRow("after a number, among line ends")
        << QByteArray("\t\t2" + QByteArray(52, '\r') + "  \x90  \x00\n\x00\r\r\xc7\xc7\r")
        << "line 53, column 3: invalid UTF-8";
    QTest::newRow("a value right after a string in an array")
        << QByteArray("\n[" + QByteArray(16, '\n') + "\":\"x,]") << "line 18, column 4: expected ',' or ']'";
    // Only the text's first bytes may be a byte-order mark, wherever a window starts.
    QTest::newRow("a byte-order mark after the first line")
        << QByteArray("{\"a\":1}\n\xEF\xBB\xBF{\"a\":2}\n") << "line 2, column 1: expected a value";
    QTest::newRow("a second byte-order mark")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF{\"a\":2}\n") << "line 1, column 1: expected a value";
    // An overlong two-byte sequence is refused, reported at its first byte, column 8.
    QTest::newRow("an overlong UTF-8 sequence")
        << QByteArray("[\"ok\",\"\xC0\xAF\"]") << "line 1, column 8: invalid UTF-8";
    // A multi-byte sequence cut off by a plain letter is reported where the sequence starts,
    // column 19, not at the letter.
    QTest::newRow("a character cut short: named where it starts")
        << QByteArray("{\"abcdefghijklm\":\"\xE2\x82x\"}") << "line 1, column 19: invalid UTF-8";
    QTest::newRow("a Latin-1 letter") << QByteArray("{\"a\":\"caf\xE9\"}") << "line 1, column 10: invalid UTF-8";
    // A byte that is not UTF-8 gives "invalid UTF-8" even where a value goes, while a well-formed
    // character there, in the next row, gives "expected a value".
    QTest::newRow("a Latin-1 letter where a value goes")
        << QByteArray("{\"a\":\xE9}") << "line 1, column 6: invalid UTF-8";
    QTest::newRow("a UTF-8 letter where a value goes")
        << QByteArray("{\"a\":\xC3\xA9}") << "line 1, column 6: expected a value";
    // The explicit length of 18 keeps the embedded zero bytes; text that looks like UTF-16 is
    // refused at its first zero byte: column 2 when little-endian, column 1 when big-endian.
    QTest::newRow("UTF-16 without a byte-order mark, little-endian") << QByteArray("[\0{\0\"\0a\0\"\0:\0"
                                                                                   "1\0}\0]\0",
        18) << "line 1, column 2: looks like UTF-16 without a byte-order mark";
    QTest::newRow("UTF-16 without a byte-order mark, big-endian") << QByteArray("\0[\0{\0\"\0a\0\"\0:\0"
                                                                                "1\0}\0]",
        18) << "line 1, column 1: looks like UTF-16 without a byte-order mark";
}

// Under each reading the message must be the same wherever the input is cut, and no output at all
// may be written.
void TestTableLayout::refusesWhatIsNotStrictJson()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    for (const Reading reading : everyReading) {
        const Written written = convert(json.toStdString(), TableOptions(), reading);
        if (error.isEmpty()) {
            if (reading != Reading::WithTinyValues) // there, the nested element is too large to hold first
                QVERIFY2(QString::fromStdString(written.error).endsWith("nesting too deep"), written.error.c_str());
        } else {
            QCOMPARE(QString::fromStdString(written.error), error); // wherever windows are cut
        }
        QCOMPARE(QByteArray::fromStdString(written.csv), QByteArray()); // nothing is written for the file
    }
}

namespace {

// A random JSON value, written as text, with the (key, cell) pairs the table must give for it.
class RandomRecords
{
public:
    // The seed fixes the whole sequence, so a failing row can be run again with the same records.
    explicit RandomRecords(quint32 seed)
        : m_random(seed)
    {
    }

    // One record, as JSON, and its expected cells.
    std::string record(std::map<std::string, std::string>& cells) { return object("", false, 0, cells); }

private:
    // QRandomGenerator::bounded(bound) yields a number from 0 to bound - 1.
    int below(int bound) { return static_cast<int>(m_random.bounded(bound)); }

    // Between 0 and 5 pieces, so a string may be empty; the pieces mix delimiters, a quote, a
    // backslash, line ends, a tab, a control byte, brackets and multi-byte characters, to exercise
    // escaping in the JSON and quoting in the table.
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
        for (const char byte : value) {
            const auto c = static_cast<unsigned char>(byte);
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

    // Writes one JSON value for key and records in cells what its column must hold. Below depth 4
    // there are seven cases; from depth 4 on, below(5) leaves only cases 0 to 4, the scalars and
    // empty containers, so nesting stops.
    std::string value(const std::string& key, int depth, std::map<std::string, std::string>& cells)
    {
        switch (below(depth > 3 ? 5 : 7)) {
        case 0: {
            const std::string s = text();
            // The cell keeps the raw text; only the JSON carries escapes.
            cells[key] = s;
            return quoted(s);
        }
        case 1: {
            static const char* const numbers[]
                = { "0", "-0", "12", "1.50", "-3e10", "2E-2", "123456789012345678901234567890" };
            // Numbers are expected exactly as written, as the numbers row of writesTheTable shows.
            const std::string n = numbers[below(static_cast<int>(std::size(numbers)))];
            cells[key] = n;
            return n;
        }
        case 2:
            // The literal's text is both the JSON and the cell.
            cells[key] = below(2) ? "true" : "false";
            return cells[key];
        case 3:
            // null leaves the column's cell empty.
            cells[key] = "";
            return "null";
        case 4:
            // Empty containers are cells of their own, written as {} or [].
            cells[key] = below(2) ? "{}" : "[]";
            return cells[key];
        case 5:
            // A nested object's names go under key, joined with ".".
            return object(key, true, depth + 1, cells);
        default: {
            // Case 6, reached only below depth 4: an array of 1 to 3 elements numbered from 1, so
            // the key tags gets tags.1, tags.2 and so on.
            const int count = 1 + below(3);
            std::string json = "[";
            for (int i = 1; i <= count; ++i)
                json += (i > 1 ? "," : "") + value(key + "." + std::to_string(i), depth + 1, cells);
            return json + "]";
        }
        }
    }

    // Builds an object from the name pool; hasPrefix is false only for the top-level record, whose
    // names are the keys themselves.
    std::string object(const std::string& prefix, bool hasPrefix, int depth, std::map<std::string, std::string>& cells)
    {
        // Names from a small pool, so records share keys and new ones come late; none holds the separator.
        static const char* const names[] = { "id", "name", "e\xCC\x81", "a,b", "q\"", "x y", "k" };
        // Each name is taken with a chance of one in three, in pool order, so no name repeats
        // within an object and no repeated-value warning can arise; if none is taken, one name is
        // picked so the object is never empty.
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

    // Shared by all calls, so record after record continues one random sequence.
    QRandomGenerator m_random;
};

} // namespace

namespace {

// Turns the summary's warnings into "label: text" lines for comparison; kinds is indexed by the
// integer value of warning.kind, so its five labels must stay in the order of that enumeration's
// values.
QStringList warningsOf(const TableSummary& summary)
{
    QStringList texts;
    for (const TableWarning& warning : summary.warnings) {
        static const char* const kinds[]
            = { "lone surrogate", "repeated value", "names run together", "no records", "no fields" };
        texts << QString("%1: %2").arg(kinds[static_cast<int>(warning.kind)], QString::fromStdString(warning.text));
    }
    return texts;
}

} // namespace

// Rows where the table alters or drops something: the expected CSV and the exact warning lines.
void TestTableLayout::warnsOfWhatItChanged_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("warnings");
    // A lone surrogate escape becomes the replacement character's UTF-8 bytes, and the warning
    // names where the escape starts, column 8.
    QTest::newRow("a lone surrogate") << QByteArray(R"({"a":"x\ud800y"})") << QByteArray("a\r\nx\xEF\xBF\xBDy\r\n")
                                      << QStringList { "lone surrogate: line 1, column 8: a lone surrogate was "
                                                       "written as U+FFFD" };
    // Record 1's name is a lone half while its value is a valid pair; record 2 holds another lone
    // half, yet only one lone-surrogate warning is expected.
    QTest::newRow("lone halves in a name, then in a later record")
        << QByteArray("{\"\\udc00\":\"\\ud83d\\ude00\"}\n{\"b\":\"\\ud83d\\u0041\"}")
        << QByteArray("\xEF\xBF\xBD,b\r\n\xF0\x9F\x98\x80,\r\n,\xEF\xBF\xBD"
                      "A\r\n")
        << QStringList { "lone surrogate: line 1, column 3: a lone surrogate was written as U+FFFD" };
    // Record 1 repeats a once and record 2 twice; the last value is kept each time, and the one
    // warning names record 1.
    QTest::newRow("a repeated member name")
        << QByteArray(R"([{"a":1,"b":2,"a":3},{"a":4,"a":5,"a":6}])") << QByteArray("a,b\r\n3,2\r\n6,\r\n")
        << QStringList { "repeated value: column \"a\" got 2 values in record 1; "
                         "the later was kept" };
    QTest::newRow("a dotted name beside a nested key")
        << QByteArray(R"({"a.b":1,"a":{"b":2}})") << QByteArray("a.b\r\n2\r\n")
        << QStringList { "names run together: column \"a.b\" got 2 values in record 1; the later was kept" };
    // Names are searched eight bytes at a time: the separator in the first eight of a long name, and in
    // the last bytes, before its end.
    QTest::newRow("a long dotted name beside a nested key")
        << QByteArray(R"({"ab.cdefghijk":1,"ab":{"cdefghijk":2},"abcdefghijklmn.o":3,"abcdefghijklmn":{"o":4}})")
        << QByteArray("ab.cdefghijk,abcdefghijklmn.o\r\n2,4\r\n")
        << QStringList { "names run together: column \"ab.cdefghijk\" got 2 values in record 1; the later was kept",
               "names run together: column \"abcdefghijklmn.o\" got 2 values in record 1; the later was kept" };
    // tags.1 as a written name and as the list's first element collide in record 2, and the later
    // Z is kept.
    QTest::newRow("a numbered name beside an array")
        << QByteArray("{\"x\":1}\n{\"tags\":[\"x\"],\"tags.1\":\"Z\"}") << QByteArray("x,tags.1\r\n1,\r\n,Z\r\n")
        << QStringList { "names run together: column \"tags.1\" got 2 values in record 2; the later was kept" };
    // A one-column table writes an empty field as "", so a null or empty-string row is not a blank
    // line; this gives no warning.
    QTest::newRow("one empty field") << QByteArray(R"([{"a":null},{"a":1},{"a":""}])")
                                     << QByteArray("a\r\n\"\"\r\n1\r\n\"\"\r\n") << QStringList();
    // Under more columns, a row of one empty field is as many empty fields, never "".
    QTest::newRow("one empty field, then more columns")
        << QByteArray("{\"a\":null}\n{\"b\":1}") << QByteArray("a,b\r\n,\r\n,1\r\n") << QStringList();
    // A record with no fields ahead of others becomes a row of empty fields under the header that
    // follows.
    QTest::newRow("no fields, then more columns")
        << QByteArray(R"([{},{"a":1,"b":2}])") << QByteArray("a,b\r\n,\r\n1,2\r\n") << QStringList();
    // x.a is new in record 2 and goes after x.b; the first row, a lone empty x.b, is written as
    // two empty fields.
    QTest::newRow("one empty field, then a column before it")
        << QByteArray("{\"x\":{\"b\":null}}\n{\"x\":{\"a\":1,\"b\":2}}") << QByteArray("x.b,x.a\r\n,\r\n2,1\r\n")
        << QStringList();
    // An empty name is a header field of its own, written as "" so the header line is not blank.
    QTest::newRow("an empty name") << QByteArray(R"({"":1})") << QByteArray("\"\"\r\n1\r\n") << QStringList();
    QTest::newRow("a record without fields before one with a field")
        << QByteArray(R"([{},{"a":null}])") << QByteArray("a\r\n\"\"\r\n\"\"\r\n") << QStringList();
    // Records that never give a field produce no output at all, not even a header, and a no-fields
    // warning.
    QTest::newRow("records without fields")
        << QByteArray("{}\n[]\n{}") << QByteArray() << QStringList { "no fields: the records have no fields" };
    // No records at all, whether from an empty file, whitespace or an empty array, gives empty
    // output and the no-records warning.
    QTest::newRow("an empty file") << QByteArray() << QByteArray() << QStringList { "no records: no records" };
    QTest::newRow("only whitespace") << QByteArray(" \r\n\t") << QByteArray()
                                     << QStringList { "no records: no records" };
    QTest::newRow("an empty array") << QByteArray("[ ]") << QByteArray() << QStringList { "no records: no records" };
    // When the only record array found is empty, the warning also gives its pointer.
    QTest::newRow("a page whose list is empty")
        << QByteArray(R"({"page":7,"data":{"items":[]},"errors":[]})") << QByteArray()
        << QStringList { "no records: no records: the list at /data/items is empty" };
    // The same with 130 bytes of text before the list, more than the 120-byte record limit named
    // in other rows' errors.
    QTest::newRow("a large page whose list is empty")
        << QByteArray(R"({"about":")" + QByteArray(130, 'a') + R"(","data":{"items":[]}})") << QByteArray()
        << QStringList { "no records: no records: the list at /data/items is empty" };
}

// Warnings do not stop the table: there must be no error, and the CSV and the warning lines must
// match under each reading.
void TestTableLayout::warnsOfWhatItChanged()
{
    QFETCH(QByteArray, json);
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, warnings);
    for (const Reading reading : everyReading) {
        const Written written = convert(json.toStdString(), TableOptions(), reading);
        QCOMPARE(QString::fromStdString(written.error), QString());
        QCOMPARE(QByteArray::fromStdString(written.csv), csv);
        QCOMPARE(warningsOf(written.summary), warnings);
    }
}

// With guardFormulas, a text cell or header name starting with =, +, -, @, tab or CR gets a
// leading apostrophe; the number -5 and text with = further in, like a=b, are left alone, and the
// guarded CR cell is still quoted.
void TestTableLayout::guardsFormulas()
{
    const std::string json
        = R"([{"f":"=1+2","p":"+x","m":"-y","at":"@z","t":"\tq","r":"\rq","n":-5,"s":"a=b","=k":true}])";
    TableOptions options;
    options.guardFormulas = true;
    for (const Reading reading : everyWindowSize) {
        QCOMPARE(QByteArray::fromStdString(convert(json, options, reading).csv),
            QByteArray("f,p,m,at,t,r,n,s,'=k\r\n'=1+2,'+x,'-y,'@z,'\tq,\"'\rq\",-5,a=b,true\r\n"));
    }
    // Off by default: the text as it is.
    QCOMPARE(QByteArray::fromStdString(convert(json, TableOptions(), Reading::AsTheProgramDoes).csv),
        QByteArray("f,p,m,at,t,r,n,s,=k\r\n=1+2,+x,-y,@z,\tq,\"\rq\",-5,a=b,true\r\n"));
}

// Rows where the record array must be found inside one object: the table, the pointer it was found
// at, the error under WithTinyValues, and the other record arrays with their counts.
void TestTableLayout::findsTheRecords_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("foundAt"); // empty: the records were not inside an object
    QTest::addColumn<QString>("tooLarge"); // the error with tiny values; empty: none
    QTest::addColumn<QString>("passedOver"); // the other record arrays, "/p: n" joined with "; "
    // A name is one pointer step as it stands, even with a hyphen in it.
    QTest::newRow("under a key") << QByteArray(R"({"639-3":[{"a":"x"},{"a":"y","b":1}]})")
                                 << QByteArray("a,b\r\nx,\r\ny,1\r\n") << "/639-3" << QString() << QString();
    QTest::newRow("an API page") << QByteArray(R"({"count":3,"next":null,"results":[{"id":1},{"id":2},{"id":3}]})")
                                 << QByteArray("id\r\n1\r\n2\r\n3\r\n") << "/results" << QString() << QString();
    QTest::newRow("through objects") << QByteArray(R"({"data":{"items":[{"k":1},{"k":2}]}})")
                                     << QByteArray("k\r\n1\r\n2\r\n") << "/data/items" << QString() << QString();
    // The features array is chosen; coordinates hold a list in one record and a list of lists in
    // the other, so geometry.coordinates.1 and geometry.coordinates.1.1 appear side by side.
    QTest::newRow("GeoJSON") << QByteArray(
        R"({"type":"FeatureCollection","features":[)"
        R"({"type":"Feature","properties":{"name":"A"},"geometry":{"type":"Point","coordinates":[1.5,2]}},)"
        R"({"type":"Feature","properties":{"name":"B"},"geometry":{"type":"Line","coordinates":[[0,0],[1,1]]}}]})")
                             << QByteArray(
                                    "type,properties.name,geometry.type,geometry.coordinates.1,geometry.coordinates.1."
                                    "1,"
                                    "geometry.coordinates.1.2,geometry.coordinates.2,geometry.coordinates.2.1,"
                                    "geometry.coordinates.2.2\r\nFeature,A,Point,1.5,,,2,,\r\nFeature,B,Line,,0,0,,1,"
                                    "1\r\n")
                             << "/features" << QString() << QString();
    // errors holds one record and data three; data is chosen and errors is listed with its count.
    QTest::newRow("the larger array") << QByteArray(R"({"errors":[{"code":1}],"data":[{"v":1},{"v":2},{"v":3}]})")
                                      << QByteArray("v\r\n1\r\n2\r\n3\r\n") << "/data" << QString() << "/errors: 1";
    // Ten hits beside a histogram of more buckets: the hits span more of the text.
    QTest::newRow("the most text, not the most elements")
        << QByteArray(R"({"hits":{"hits":[{"title":"Lists inside records"},{"title":"Tables of their own"}]},)"
                      R"("aggregations":{"by_day":{"buckets":[{"k":1},{"k":2},{"k":3}]}}})")
        << QByteArray("title\r\nLists inside records\r\nTables of their own\r\n") << "/hits/hits" << QString()
        << "/aggregations/by_day/buckets: 3";
    // With 130 bytes of padding first, a and b are equal in size; a, met first, is chosen and b is
    // passed over.
    QTest::newRow("a tie in an object read as it comes")
        << QByteArray(R"({"pad":")" + QByteArray(130, 'p') + R"(","a":[{"x":1}],"b":[{"y":2}]})")
        << QByteArray("x\r\n1\r\n") << "/a" << QString() << "/b: 1";
    // Empty arrays are not candidates, so nothing is found: foundAt stays empty and no rows are
    // written.
    QTest::newRow("only empty lists: no records")
        << QByteArray(R"({"count":0,"next":null,"results":[],"meta":{"errors":[]}})") << QByteArray() << QString()
        << QString() << QString();
    QTest::newRow("a tie goes to the first")
        << QByteArray(R"({"a":[{"x":1}],"b":[{"y":2}]})") << QByteArray("x\r\n1\r\n") << "/a" << QString() << "/b: 1";
    // b/c holds two records against a's one, so the later and deeper array is chosen.
    QTest::newRow("larger, later and deeper") << QByteArray(R"({"a":[{"x":1}],"b":{"c":[{"y":1},{"y":2}]}})")
                                              << QByteArray("y\r\n1\r\n2\r\n") << "/b/c" << QString() << "/a: 1";
    QTest::newRow("empty arrays are not record arrays") << QByteArray(R"({"a":[],"b":{"c":[]},"d":[{"x":1}]})")
                                                        << QByteArray("x\r\n1\r\n") << "/d" << QString() << QString();
    // An array with an element that is not an object is not a candidate, so b is chosen.
    QTest::newRow("mixed elements are not records") << QByteArray(R"({"a":[{"x":1},2,{"x":3}],"b":[{"y":1}]})")
                                                    << QByteArray("y\r\n1\r\n") << "/b" << QString() << QString();
    // Arrays inside an element of a record array are not searched: a is chosen, and in's elements
    // become the columns in.1.p and in.2.p.
    QTest::newRow("never through an element")
        << QByteArray(R"({"a":[{"in":[{"p":1},{"p":2}]}]})") << QByteArray("in.1.p,in.2.p\r\n1,2\r\n") << "/a"
        << QString() << QString();
    // Pointer steps escape / as ~1 and ~ as ~0, as JSON Pointer does.
    QTest::newRow("names escaped in the pointer") << QByteArray(R"({"a/b":{"c~d":[{"x":1}]}})")
                                                  << QByteArray("x\r\n1\r\n") << "/a~1b/c~0d" << QString() << QString();
    // The name is matched after its escape is decoded, so the pointer reads /data.
    QTest::newRow("an escaped name") << QByteArray(R"({"\u0064ata":[{"x":1}]})") << QByteArray("x\r\n1\r\n") << "/data"
                                     << QString() << QString();
    QTest::newRow("after a byte-order mark and blank lines")
        << QByteArray("\xEF\xBB\xBF \n{\"d\":[{\"x\":1}]}\n\n") << QByteArray("x\r\n1\r\n") << "/d" << QString()
        << QString();
    // With no record array, the whole object is one record and foundAt stays empty.
    QTest::newRow("no array of objects: the object")
        << QByteArray(R"({"name":"x","tags":["a","b"]})") << QByteArray("name,tags.1,tags.2\r\nx,a,b\r\n") << QString()
        << QString() << QString();
    QTest::newRow("arrays of arrays are not record arrays")
        << QByteArray(R"({"rows":[[1,2],[3,4]]})") << QByteArray("rows.1.1,rows.1.2,rows.2.1,rows.2.2\r\n1,2,3,4\r\n")
        << QString() << QString() << QString();
    // When the input holds several top-level values, no search is done: each value is a record.
    QTest::newRow("several values: each a record")
        << QByteArray("{\"a\":[{\"x\":1}]}\n{\"a\":[{\"x\":2},{\"x\":3}]}\n")
        << QByteArray("a.1.x,a.2.x\r\n1,\r\n2,3\r\n") << QString() << QString() << QString();
    QTest::newRow("much whitespace before the next value")
        << QByteArray("{\"a\":[{\"x\":1}]}" + QByteArray(100, ' ') + "\n\n{\"a\":[{\"x\":2},{\"x\":3}]}")
        << QByteArray("a.1.x,a.2.x\r\n1,\r\n2,3\r\n") << QString() << QString() << QString();
    // Trailing whitespace is not a second value, so the lone object is still searched.
    QTest::newRow("much whitespace after a lone object") << QByteArray("{\"a\":[{\"x\":1}]}" + QByteArray(100, '\n'))
                                                         << QByteArray("x\r\n1\r\n") << "/a" << QString() << QString();
    // Under WithTinyValues an object over 120 bytes with no records inside is refused; the other
    // readings give its one row.
    QTest::newRow("a large object without records")
        << QByteArray(R"({"name":")" + QByteArray(120, 'n') + R"(","tags":["a","b"]})")
        << QByteArray("name,tags.1,tags.2\r\n" + QByteArray(120, 'n') + ",a,b\r\n") << QString()
        << "line 1, column 1: a record larger than 120 bytes" << QString();
    // With a second value after it there is no search, and tiny values refuse the large first
    // record.
    QTest::newRow("a large object before another value")
        << QByteArray("{\"name\":\"" + QByteArray(120, 'n') + "\",\"d\":[{\"x\":1}]}\n{\"name\":\"b\"}")
        << QByteArray("name,d.1.x\r\n" + QByteArray(120, 'n') + ",1\r\nb,\r\n") << QString()
        << "line 1, column 1: a record larger than 120 bytes" << QString();
}

// Under WithTinyValues, a row with a tooLarge message must fail with exactly that message and
// write nothing, and the rest of that row's checks are skipped.
void TestTableLayout::findsTheRecords()
{
    QFETCH(QByteArray, json);
    QFETCH(QByteArray, csv);
    QFETCH(QString, foundAt);
    QFETCH(QString, tooLarge);
    QFETCH(QString, passedOver);
    for (const Reading reading : everyReading) {
        const Written written = convert(json.toStdString(), TableOptions(), reading);
        if (reading == Reading::WithTinyValues && !tooLarge.isEmpty()) {
            QCOMPARE(QString::fromStdString(written.error), tooLarge);
            QCOMPARE(QByteArray::fromStdString(written.csv), QByteArray());
            continue;
        }
        QVERIFY2(written.error.empty(), (nameOf(reading) + (": " + written.error)).c_str());
        QCOMPARE(QByteArray::fromStdString(written.csv), csv);
        QCOMPARE(QString::fromStdString(written.summary.foundAt), foundAt);
        // The summary's record count must equal the CSV lines minus the header; for empty output
        // the count is 0, and the max keeps it from becoming -1.
        QCOMPARE(written.summary.records, static_cast<uint64_t>(std::max<qsizetype>(csv.count("\r\n") - 1, 0)));
        QStringList others;
        // Other candidates become "pointer: count", joined by "; " to match the row's text.
        for (const RecordPlace& other : written.summary.passedOver)
            others << QString::fromStdString(other.pointer) + ": " + QString::number(other.records);
        QCOMPARE(others.join("; "), passedOver);
    }
}

// Rows that name the records with recordsAt: a JSON Pointer, possibly with * steps, the expected
// table and the expected error.
void TestTableLayout::recordsAtAPointer_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("pointer");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("error");
    QTest::newRow("an array's elements") << QByteArray(R"({"data":{"items":[{"a":1},{"a":2}]},"meta":[{"m":1}]})")
                                         << "/data/items" << QByteArray("a\r\n1\r\n2\r\n") << QString();
    // The pointer is applied to each top-level value; a value without /r adds no rows.
    QTest::newRow("in each top-level value")
        << QByteArray("{\"r\":[{\"a\":1}]}\n{\"r\":[{\"a\":2},{\"a\":3}]}\n{\"x\":[{\"a\":4}]}\n") << "/r"
        << QByteArray("a\r\n1\r\n2\r\n3\r\n") << QString();
    // A pointer to an object makes that object the one record.
    QTest::newRow("an object: one record")
        << QByteArray(R"({"meta":{"v":1},"d":[{"a":1},{"a":2}]})") << "/meta" << QByteArray("v\r\n1\r\n") << QString();
    QTest::newRow("an object past the first window") << QByteArray("{\"b\":1}\n{\"a\":{\"x\":3,\"y\":\"far\"}}") << "/a"
                                                     << QByteArray("x,y\r\n3,far\r\n") << QString();
    QTest::newRow("a number: one record")
        << QByteArray(R"({"n":5})") << "/n" << QByteArray("value\r\n5\r\n") << QString();
    // Element numbers in a pointer count from 0, so /pages/1/items is the second page's list,
    // giving a = 2.
    QTest::newRow("through an element") << QByteArray(R"({"pages":[{"items":[{"a":1}]},{"items":[{"a":2}]}]})")
                                        << "/pages/1/items" << QByteArray("a\r\n2\r\n") << QString();
    QTest::newRow("an escaped name") << QByteArray(R"({"a/b":[{"x":1}],"a~b":[{"x":2}]})") << "/a~0b"
                                     << QByteArray("x\r\n2\r\n") << QString();
    // An empty pointer means the whole value: an object is one record with its list spread into
    // columns, while a top-level array still gives one record per element.
    QTest::newRow("the whole value") << QByteArray(R"({"data":[{"a":1},{"a":2}]})") << ""
                                     << QByteArray("data.1.a,data.2.a\r\n1,2\r\n") << QString();
    QTest::newRow("the whole array") << QByteArray(R"([{"a":1},{"a":2}])") << "" << QByteArray("a\r\n1\r\n2\r\n")
                                     << QString();
    QTest::newRow("nothing there") << QByteArray(R"({"data":{"list":[{"a":1}]}})") << "/data/items" << QByteArray()
                                   << "nothing at /data/items";
    // /01 is not an element number, so nothing is at it and that is an error.
    QTest::newRow("an element number with a leading zero")
        << QByteArray(R"([{"a":1},{"a":2}])") << "/01" << QByteArray() << "nothing at /01";
    // An empty array at the pointer is not an error; it just gives no output.
    QTest::newRow("an empty array: no records")
        << QByteArray(R"({"count":0,"results":[]})") << "/results" << QByteArray() << QString();
    // Of two members named data, the later one supplies the records.
    QTest::newRow("a repeated name: the later member") << QByteArray(R"({"data":[{"a":1}],"data":[{"a":2},{"a":3}]})")
                                                       << "/data" << QByteArray("a\r\n2\r\n3\r\n") << QString();
    // In small row memory, the first member's rows have gone straight to the output by the time it is dropped.
    QTest::newRow("a repeated name: the later member, after rows went straight")
        << QByteArray(R"({"data":[{"a":1},{"a":2},{"a":3},{"a":4}],"data":[{"a":5}]})") << "/data"
        << QByteArray("a\r\n5\r\n") << QString();
    // A * step takes every element, and a column named for the path up to the star,
    // Reservations.*, gives each record's element number, counted from 1.
    QTest::newRow("wildcard: every element's list")
        << QByteArray(R"({"Reservations":[{"Instances":[{"id":"a"},{"id":"b"}]},{"Instances":[{"id":"c"}]}]})")
        << "/Reservations/*/Instances" << QByteArray("Reservations.*,id\r\n1,a\r\n1,b\r\n2,c\r\n") << QString();
    // A * at the top gives a column named *, holding the member name; ITA has no data and adds no
    // row.
    QTest::newRow("wildcard: every member's list")
        << QByteArray(R"({"FRA":{"data":[{"v":1}]},"DEU":{"data":[{"v":2},{"v":3}]},"ITA":{"other":1}})") << "/*/data"
        << QByteArray("*,v\r\nFRA,1\r\nDEU,2\r\nDEU,3\r\n") << QString();
    // Members under a * become records themselves, each beside its name.
    QTest::newRow("wildcard: members as records")
        << QByteArray(R"({"packages":{"a":{"version":"1"},"b":{"version":"2","dev":true}}})") << "/packages/*"
        << QByteArray("packages.*,version,dev\r\na,1,\r\nb,2,true\r\n") << QString();
    // Scalars under a * go to value, beside the member name.
    QTest::newRow("wildcard: values that are not objects")
        << QByteArray(R"({"m":{"a":1,"b":"x"}})") << "/m/*" << QByteArray("m.*,value\r\na,1\r\nb,x\r\n") << QString();
    // Two stars give two naming columns, a.* and a.*.b.*; the second element's b holds only an
    // empty list and adds nothing.
    QTest::newRow("wildcard: two of them")
        << QByteArray(R"({"a":[{"b":{"x":[{"v":1}],"y":[{"v":2}]}},{"b":{"z":[]}}]})") << "/a/*/b/*"
        << QByteArray("a.*,a.*.b.*,v\r\n1,x,1\r\n1,y,2\r\n") << QString();
    // The star column holds the member name, k, for an object and the element number, 1, for an
    // array.
    QTest::newRow("wildcard: in each top-level value")
        << QByteArray("{\"k\":{\"a\":{\"x\":1}}}\n[{\"a\":{\"y\":2}}]\n") << "/*/a"
        << QByteArray("*,x,y\r\nk,1,\r\n1,,2\r\n") << QString();
    QTest::newRow("wildcard: matching nothing")
        << QByteArray(R"({"a":{},"b":[]})") << "/a/*" << QByteArray() << QString();
    QTest::newRow("wildcard: nothing beyond it")
        << QByteArray(R"({"a":{"x":1}})") << "/*/data" << QByteArray() << QString();
    // The later a replaces the earlier one and comes after b, so the rows are b, then a.
    QTest::newRow("wildcard: a repeated name, the later member")
        << QByteArray(R"({"p":{"a":{"v":1},"b":{"v":2},"a":{"v":3}}})") << "/p/*"
        << QByteArray("p.*,v\r\nb,2\r\na,3\r\n") << QString();
    // Only the later p is used, so only b appears.
    QTest::newRow("wildcard: a repeated name above it") << QByteArray(R"({"p":{"a":{"v":1}},"q":1,"p":{"b":{"v":2}}})")
                                                        << "/p/*" << QByteArray("p.*,v\r\nb,2\r\n") << QString();
    // The star column is named with the unescaped name a/b, and the member a~b is not matched.
    QTest::newRow("wildcard: escaped names beside it") << QByteArray(R"({"a/b":{"x":[{"v":1}]},"a~b":{"y":[{"v":2}]}})")
                                                       << "/a~1b/*" << QByteArray("a/b.*,v\r\nx,1\r\n") << QString();
    // A fault outside the records at the pointer still fails the whole file, with nothing written.
    QTest::newRow("a fault elsewhere") << QByteArray(R"({"data":[{"a":1}],"meta":{"a":tru}})") << "/data"
                                       << QByteArray() << "line 1, column 34: invalid literal";
}

// foundAt must stay empty under each reading, since the records' place was given rather than
// searched for.
void TestTableLayout::recordsAtAPointer()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, pointer);
    QFETCH(QByteArray, csv);
    QFETCH(QString, error);
    TableOptions options;
    options.recordsAt = utf8(pointer);
    for (const Reading reading : everyReading) {
        const Written written = convert(json.toStdString(), options, reading);
        QCOMPARE(QString::fromStdString(written.error), error);
        QCOMPARE(QByteArray::fromStdString(written.csv), csv);
        QCOMPARE(written.summary.foundAt, std::string()); // the user said where
    }
}

// Rows that break the 120-byte record limit of WithTinyValues; the error names where the offending
// record starts.
void TestTableLayout::valuesLargerThanTheLimitFail_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");
    QTest::newRow("a long line") << QByteArray("{\"a\":1}\n{\"a\":\"" + QByteArray(140, 'x') + "\"}\n")
                                 << "line 2, column 1: a record larger than 120 bytes";
    QTest::newRow("a long element") << QByteArray("[{\"a\":1},\n{\"a\":\"" + QByteArray(140, 'x') + "\"}]")
                                    << "line 2, column 1: a record larger than 120 bytes";
    QTest::newRow("a long record found") << QByteArray("{\"d\":[{\"a\":1},\n{\"a\":\"" + QByteArray(140, 'x') + "\"}]}")
                                         << "line 2, column 1: a record larger than 120 bytes";
    // With the pointer /p, set by the test for this row's tag, the value at /p starts at column 6.
    QTest::newRow("a long value at the pointer") << QByteArray("{\"p\":{\"a\":\"" + QByteArray(140, 'x') + "\"}}")
                                                 << "line 1, column 6: a record larger than 120 bytes";
    // The syntax fault at column 6 comes before the record grows past the limit, so it is the one
    // reported.
    QTest::newRow("a fault comes first") << QByteArray("{\"a\":1}\n{\"a\":x" + QByteArray(140, ' ') + "}\n")
                                         << "line 2, column 6: expected a value";
}

// Runs only under WithTinyValues; a row whose tag contains "pointer" reads its records at /p.
void TestTableLayout::valuesLargerThanTheLimitFail()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    TableOptions options;
    if (QByteArray(QTest::currentDataTag()).contains("pointer"))
        options.recordsAt = "/p";
    const Written written = convert(json.toStdString(), options, Reading::WithTinyValues);
    QCOMPARE(QString::fromStdString(written.error), error);
    QCOMPARE(QByteArray::fromStdString(written.csv), QByteArray());
}

// failAt is the byte count after which the input throws; recordBeforeRead says whether the
// malformed variant's fault comes before that read fails.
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

// With 16-byte windows, a failed read must reach the caller as the input's own exception, with
// nothing written.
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
        // Each call gets a fresh FailingInput; the three results tell a finished table, a
        // TableError and the input's exception apart. out is shared by both calls and is checked
        // only after the first.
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
    // Every 1 becomes x, so the first record reads {"a":x} and is malformed, as are any later
    // records that held a 1.
    malformed.replace("1", "x");
    // The reported outcome depends on which comes first in the file: in the first-window row the
    // failed read does, in the other rows the malformed record.
    QCOMPARE(outcome(malformed), recordBeforeRead ? "malformed" : "the disk went away");
}

// Six seeds; even ones write the records as one array and odd ones as JSON Lines, matching the row
// names.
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
    // 200 random records, each with its expected cells, joined as an array with ",\n " between
    // elements or as JSON Lines.
    RandomRecords random(seed);
    std::vector<std::map<std::string, std::string>> expected(200);
    std::string json = asArray ? "[" : "";
    for (size_t i = 0; i < expected.size(); ++i) {
        const std::string record = random.record(expected[i]);
        json += asArray ? (i > 0 ? ",\n " : "") + record : record + "\n";
    }
    if (asArray)
        json += "]";
    // A one-byte and a several-byte delimiter, under every window size, must each give a table
    // readCsv can read back.
    for (const std::string delimiter : { ",", " | " }) {
        for (const Reading reading : everyWindowSize) {
            const Written written = convert(json, withDelimiter(delimiter), reading);
            QCOMPARE(QString::fromStdString(written.error), QString());
            std::vector<std::vector<std::string>> rows;
            QVERIFY2(readCsv(written.csv, delimiter, rows), "not an RFC 4180 table");
            // One header line plus one row per record.
            QCOMPARE(rows.size(), expected.size() + 1);
            const std::vector<std::string>& header = rows.front();
            for (size_t i = 0; i < expected.size(); ++i) {
                // Every row has as many fields as the header.
                QCOMPARE(rows[i + 1].size(), header.size());
                std::map<std::string, std::string> cells;
                for (size_t column = 0; column < header.size(); ++column) {
                    // A header column missing from a record's expected cells must be empty in that
                    // row.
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

// Four seeds, each giving 50 random records.
void TestTableLayout::recordsInAnEnvelope_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= 4; ++seed)
        QTest::addRow("seed %u", seed) << seed;
}

void TestTableLayout::recordsInAnEnvelope()
{
    // Records inside an object with other members around them give the table of the bare array.
    QFETCH(quint32, seed);
    RandomRecords random(seed);
    // choice is a separate generator with the same seed, so picking the envelope's surroundings
    // does not change the records.
    QRandomGenerator choice(seed);
    std::string records = "[";
    size_t longest = 0;
    for (int i = 0; i < 50; ++i) {
        std::map<std::string, std::string> cells;
        const std::string record = random.record(cells);
        longest = std::max(longest, record.size());
        records += (i > 0 ? "," : "") + record;
    }
    records += "]";
    // Pieces placed before and after the records: some hold small record arrays (links, one,
    // list), others hold arrays that are not record arrays (tags, errors, rows), and the empty
    // string leaves that side bare.
    static const char* const before[] = { R"("meta":{"page":1,"tags":["a","b"],"links":[{"rel":"self"}]},)",
        R"("count":50,"errors":[],)", R"("rows":[[1,2]],"one":[{"a":1}],)", "" };
    static const char* const after[] = { R"(,"next":null)", R"(,"more":{"list":[{"b":2},{"b":3}]})", "" };
    const auto pick = [&](const auto& list) { return std::string(list[choice.bounded(int(std::size(list)))]); };
    // The records sit at /x/y inside the envelope.
    const std::string envelope = "{" + pick(before) + R"("x":{"y":)" + records + "}" + pick(after) + "}";
    // The bare array's table, under the program's own reading, is what the envelope must give.
    const std::string bare = convert(records, TableOptions(), Reading::AsTheProgramDoes).csv;
    QVERIFY(!bare.empty());
    // Room for every record, not for the whole envelope: it is searched as it is read.
    TableOptions options;
    // longest + 1 is the smallest limit that every record fits in, far below the envelope's size.
    options.valueLimit = longest + 1;
    for (const Reading reading : everyReading) {
        const Written written = convert(envelope, options, reading);
        QVERIFY2(written.error.empty(), written.error.c_str());
        QCOMPARE(QByteArray::fromStdString(written.csv), QByteArray::fromStdString(bare));
        QCOMPARE(written.summary.foundAt, std::string("/x/y"));
        QCOMPARE(written.summary.records, uint64_t(50));
    }
}

// Rows with a column limit, the message for the first record that passes it, and the cause that
// writeTable's TooManyColumns must carry, stored as an int for the test column.
void TestTableLayout::tooManyColumnsFailAtOnce_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("maxColumns");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("cause");
    // Each record brings a new name, u1 to u4, so the fourth record makes a fourth column; the
    // cause is NewNames.
    QTest::newRow("records keyed by name")
        << QByteArray("{\"u1\":{\"n\":1}}\n{\"u2\":{\"n\":2}}\n{\"u3\":{\"n\":3}}\n{\"u4\":{\"n\":4}}") << 3
        << "record 4 makes more than 3 columns; the first over them is \"u4.n\""
        << int(TooManyColumns::Cause::NewNames);
    // The longer list in record 2 adds tags.3 after id, tags.1 and tags.2; the cause is Lists.
    QTest::newRow("a long list") << QByteArray(R"([{"id":1,"tags":["a","b"]},{"id":2,"tags":["a","b","c","d"]}])") << 3
                                 << "record 2 makes more than 3 columns; the first over them is \"tags.3\""
                                 << int(TooManyColumns::Cause::Lists);
    // One record with four members is too wide on its own; the cause is Other.
    QTest::newRow("wide records") << QByteArray(R"({"a":{"x":1,"y":2,"z":3,"w":4}})") << 3
                                  << "record 1 makes more than 3 columns; the first over them is \"a.w\""
                                  << int(TooManyColumns::Cause::Other);
    // Exactly 3 columns is within the limit.
    QTest::newRow("at the limit") << QByteArray(R"({"a":1,"b":2,"c":3})") << 3 << QString() << 0;
}

// First through convert under every window size: the error text must match, and the output is
// empty exactly when there is an error. Then once directly, to catch TooManyColumns and check its
// cause.
void TestTableLayout::tooManyColumnsFailAtOnce()
{
    QFETCH(QByteArray, json);
    QFETCH(int, maxColumns);
    QFETCH(QString, error);
    QFETCH(int, cause);
    TableOptions options;
    options.maxColumns = static_cast<size_t>(maxColumns);
    for (const Reading reading : everyWindowSize) {
        const Written written = convert(json.toStdString(), options, reading);
        QCOMPARE(QString::fromStdString(written.error), error);
        QCOMPARE(written.csv.empty(), !error.isEmpty());
    }
    if (error.isEmpty())
        return;
    MemoryInput in(json.toStdString());
    MemoryOutput out;
    try {
        writeTable(in, out, options, memoryScratch());
        // Reached only when writeTable returns without throwing.
        QFAIL("no failure");
    } catch (const TooManyColumns& failure) {
        QCOMPARE(int(failure.cause()), cause);
    }
}

// Rows as a cell sink gets them.
class CollectedRows : public RowSink
{
public:
    // The header as passed to header().
    std::vector<std::string> keys;
    // One entry per row: each cell's kind with its text.
    std::vector<std::vector<std::pair<CellKind, std::string>>> rows;
    void header(const std::vector<std::string>& header) override { keys = header; }
    // Copies each cell's text into a std::string held by the sink.
    void row(const std::vector<CellView>& cells) override
    {
        auto& row = rows.emplace_back();
        for (const CellView& cell : cells)
            row.emplace_back(cell.kind, std::string(cell.text));
    }
};

void TestTableLayout::sparseRowsUnderManyColumns()
{
    // Records keyed by ever new names: what the table holds grows with the input, not with the columns
    // times the records, and the cells come out where they belong, as CSV and as cells.
    constexpr int count = 1500;
    // 1500 lines, each with id and a name u<i> used only once, so there are 1501 columns but only
    // two filled cells per row.
    std::string json;
    for (int i = 1; i <= count; ++i)
        json += "{\"id\":" + std::to_string(i) + ",\"u" + std::to_string(i) + "\":{\"n\":\"a,b\"}}\n";
    TableOptions options;
    // A row memory of only 4096 bytes for this table.
    options.rowMemory = 4096;
    uint64_t scratchBytes = 0;
    MemoryInput in(json, 4096);
    MemoryOutput out;
    writeTable(in, out, options, memoryScratch(nullptr, &scratchBytes));
    // Scratch use must stay under four times the input size, while a full grid would hold 1501
    // times 1500, some 2.25 million cells.
    QVERIFY2(scratchBytes < 4 * json.size(), std::to_string(scratchBytes).c_str());
    std::vector<std::vector<std::string>> rows;
    QVERIFY(readCsv(out.text, ",", rows));
    QCOMPARE(rows.size(), size_t(count + 1));
    QCOMPARE(rows[0].size(), size_t(count + 1));
    // id is column 0, so column i holds u<i>.n: for i = 700, the header's field 700 is u700.n, and
    // row 700 has 700 in column 0, a,b in column 700 and every other field empty.
    for (int i : { 1, 2, 700, count }) {
        QCOMPARE(rows[0][size_t(i)], "u" + std::to_string(i) + ".n");
        const std::vector<std::string>& row = rows[size_t(i)];
        QCOMPARE(row.size(), size_t(count + 1));
        QCOMPARE(row[0], std::to_string(i));
        for (size_t column = 1; column < row.size(); ++column)
            QCOMPARE(row[column], column == size_t(i) ? std::string("a,b") : std::string());
    }
    // A second run into CollectedRows must give the same header and report cell kinds: per row one
    // Number, one Text and all other cells Absent.
    MemoryInput again(json, 4096);
    CollectedRows cells;
    writeTable(again, cells, options, memoryScratch());
    QCOMPARE(cells.keys, rows[0]);
    QCOMPARE(cells.rows.size(), size_t(count));
    for (int i : { 1, 700, count }) {
        // cells.rows holds no header row, so record i is at index i - 1.
        const auto& row = cells.rows[size_t(i - 1)];
        QCOMPARE(row[0], std::make_pair(CellKind::Number, std::to_string(i)));
        QCOMPARE(row[size_t(i)], std::make_pair(CellKind::Text, std::string("a,b")));
        QCOMPARE(
            std::count_if(row.begin(), row.end(), [](const auto& cell) { return cell.first != CellKind::Absent; }), 2);
    }
}

// Runs the tests without a GUI application; the .moc include supplies the meta-object code for the
// Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(TestTableLayout)
#include "tst_tablelayout.moc"

void TestTableLayout::aRecordLimitEndsTheReading_data()
{
    // Rows for recordLimit 2: only the first two records are read, so the third record and
    // whatever follows are never parsed.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("foundAt");
    // What follows the limit is not read: a fault there goes unseen.
    QTest::newRow("array") << QByteArray(R"([{"a":1},{"b":2},{"c":3}, oops])") << QByteArray("a,b\r\n1,\r\n,2\r\n")
                           << "";
    QTest::newRow("JSON Lines") << QByteArray("{\"a\":1}\n{\"a\":2}\n{\"a\":3}\n{") << QByteArray("a\r\n1\r\n2\r\n")
                                << "";
    // The limit also applies to records found inside an object: /data gives only a = 1 and a = 2.
    QTest::newRow("inside an object") << QByteArray(R"({"meta":{"n":3},"data":[{"a":1},{"a":2},{"a":3}]})")
                                      << QByteArray("a\r\n1\r\n2\r\n") << "/data";
    // A limit above the record count changes nothing.
    QTest::newRow("fewer than the limit") << QByteArray(R"([{"a":1}])") << QByteArray("a\r\n1\r\n") << "";
}

// Under each reading there must be no error, and the table and the found place must match.
void TestTableLayout::aRecordLimitEndsTheReading()
{
    QFETCH(QByteArray, json);
    QFETCH(QByteArray, csv);
    QFETCH(QString, foundAt);
    TableOptions options;
    options.recordLimit = 2;
    for (const Reading reading : everyReading) {
        const Written written = convert(json.toStdString(), options, reading);
        QVERIFY2(written.error.empty(), nameOf(reading));
        QCOMPARE(QByteArray::fromStdString(written.csv), csv);
        QCOMPARE(QString::fromStdString(written.summary.foundAt), foundAt);
    }
}
