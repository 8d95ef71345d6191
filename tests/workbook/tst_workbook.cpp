/*
 * Checks a workbook writer end to end: each test sends JSON records through Table::writeTable into
 * a WorkbookWriter, then opens the resulting .xlsx with XlsxReader and checks sheet names, cell
 * types and values, raw sheet XML and error messages. The write helper covers the common path and
 * turns any exception into its message, so an empty string means the workbook was written. QtTest
 * calls init before every test function, so each test gets a new folder and its own book.xlsx.
 * Tests shrink SheetLimits so that sheet splitting and overflow errors appear with only a few
 * records.
 */
#include "TableMemory.h"
#include "XlsxReader.h"

#include "table/TableLayout.h"
#include "workbook/WorkbookWriter.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstring>
#if defined(__GLIBC__)
#include <unistd.h>
#endif

using Workbook::SheetLimits;
using Workbook::WorkbookWriter;

class TestWorkbook : public QObject
{
    Q_OBJECT

private slots:
    // emplace destroys the previous QTemporaryDir, which removes its folder, and makes a new one,
    // so no test sees another test's files.
    void init() { m_dir.emplace(); }
    void cellsKeepTheirType_data();
    void cellsKeepTheirType();
    void headerAndRows();
    void rowsGoOnInTheNextSheet();
    void whatASheetCannotHold_data();
    void whatASheetCannotHold();
    void noRecordsIsAnEmptySheet();
    void relatedTablesAreSheets();
    void everyStringComesBack();
    void documentAndColumns();
    void failuresAreOursToTell();

private:
    // Writes the workbook of `json`; the error, if any.
    // With lists as tables, `sheets` gets what the writer named each related table's first sheet.
    QString write(const QByteArray& json, SheetLimits limits = {}, QStringList* sheets = nullptr)
    {
        // in reads from text, so text is kept as a local for the whole write.
        const std::string text = json.toStdString();
        MemoryInput in(text, 7);
        WorkbookWriter writer(path().toStdString(), m_dir->path().toStdString(), limits);
        Table::TableOptions options;
        // Related tables are turned on only when the caller wants their sheet names, because the
        // callback below writes into sheets.
        if (sheets)
            options.arrays = Table::TableOptions::Arrays::Tables;
        try {
            // For each related table, writeTable calls the callback with the list's name;
            // startTable returns the sheet name the writer chose, which is recorded in order, and
            // the same writer then takes that table's rows.
            Table::writeTable(
                in, writer, options, memoryScratch(), {}, [&](const std::string& name) -> Table::RowSink& {
                    *sheets << QString::fromStdString(writer.startTable(name));
                    return writer;
                });
            // An exception from writeTable skips close, so a failed write leaves no finished book;
            // whatASheetCannotHold checks that no file exists afterwards.
            writer.close();
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        }
        return {};
    }
    QString path() const { return m_dir->filePath("book.xlsx"); }

    // Held in an optional so init can replace the folder, which a QTemporaryDir cannot do by
    // assignment.
    std::optional<QTemporaryDir> m_dir;
};

void TestWorkbook::cellsKeepTheirType_data()
{
    QTest::addColumn<QByteArray>("value"); // in {"v": VALUE}
    // The cell's type as the reader reports it: "s", "n", "b", "str", or empty when no cell
    // exists.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("shown");
    QTest::newRow("text") << QByteArray(R"("plain")") << "s"
                          << "plain";
    QTest::newRow("leading zeros stay text") << QByteArray(R"("00123")") << "s"
                                             << "00123";
    QTest::newRow("a date stays text") << QByteArray(R"("2024-01-02")") << "s"
                                       << "2024-01-02";
    QTest::newRow("a formula stays text") << QByteArray(R"("=1+2")") << "s"
                                          << "=1+2";
    QTest::newRow("not ASCII") << QByteArray("\"Zo\xC3\xAB \xF0\x9F\x98\x80\"") << "s" << QString::fromUtf8("Zoë 😀");
    QTest::newRow("escapes unescaped") << QByteArray(R"("a\"b\u00e9")") << "s" << QString::fromUtf8("a\"bé");
    QTest::newRow("an integer") << QByteArray("42") << "n"
                                << "42";
    QTest::newRow("a fraction") << QByteArray("-0.25") << "n"
                                << "-0.25";
    QTest::newRow("15 significant digits") << QByteArray("123456789012345") << "n"
                                           << "123456789012345";
    // Sixteen significant digits are more than a double keeps, so the value is written as text and
    // none of its digits are lost.
    QTest::newRow("16 digits: text") << QByteArray("1234567890123456") << "s"
                                     << "1234567890123456";
    QTest::newRow("15 digits after zeros") << QByteArray("0.000123456789012345") << "n"
                                           << "0.000123456789012345";
    // Only the 1 and 2 are significant here, so the value still fits in a double and stays a
    // number.
    QTest::newRow("trailing zeros are not significant") << QByteArray("12000000000000000000") << "n"
                                                        << "1.2E+19";
    QTest::newRow("a big integer: text") << QByteArray("12345678901234567890123") << "s"
                                         << "12345678901234567890123";
    QTest::newRow("a big exponent") << QByteArray("1.5e300") << "n"
                                    << "1.5E+300";
    QTest::newRow("past the largest: text") << QByteArray("1e308") << "s"
                                            << "1e308";
    QTest::newRow("beyond a double: text") << QByteArray("1e400") << "s"
                                           << "1e400";
    QTest::newRow("below the smallest: text") << QByteArray("1e-400") << "s"
                                              << "1e-400";
    QTest::newRow("true") << QByteArray("true") << "b"
                          << "1";
    QTest::newRow("false") << QByteArray("false") << "b"
                           << "0";
    QTest::newRow("null is empty") << QByteArray("null") << ""
                                   << "";
    // An empty string gets type "str", not "s", but it still reads back as an empty value.
    QTest::newRow("an empty string is an empty text") << QByteArray(R"("")") << "str"
                                                      << "";
    // Empty containers are written as their JSON text.
    QTest::newRow("an empty object") << QByteArray("{}") << "s"
                                     << "{}";
    QTest::newRow("an empty array") << QByteArray("[]") << "s"
                                    << "[]";
}

void TestWorkbook::cellsKeepTheirType()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, type);
    QFETCH(QString, shown);
    // Wraps the value as the only key of a single record, so the sheet has a header row and at
    // most one data row.
    QCOMPARE(write("[{\"v\":" + value + "}]"), QString());
    const XlsxReader book(path());
    QVERIFY(book.isValid());
    const auto rows = book.rows();
    QVERIFY(rows.size() <= 2); // a row of no cells (null) is not written
    QCOMPARE(rows.value(0), QList<XlsxCell>({ XlsxCell { "s", "v" } }));
    // value() returns a default when the row or cell is missing, so for null the type and value
    // compare as empty.
    const XlsxCell cell = rows.value(1).value(0);
    QCOMPARE(cell.type, type);
    // The writer may print a number differently from the JSON, for example 1.2E+19, so numbers are
    // compared as doubles.
    if (type == "n") // as the writer prints a double
        QCOMPARE(cell.value.toDouble(), shown.toDouble());
    else
        QCOMPARE(cell.value, shown);
}

void TestWorkbook::headerAndRows()
{
    // The header is the table layout's: every key in the order first seen, nested ones joined.
    QCOMPARE(write(R"({"a":1,"b":{"c":"x"}}
{"d":true,"a":2}
)"),
        QString());
    const XlsxReader book(path());
    QCOMPARE(book.sheetNames(), QStringList({ "Records" }));
    const auto rows = book.rows();
    // The second record has no b.c, so its middle cell is a default XlsxCell, and its a lands in
    // column A even though a comes second in that record.
    QCOMPARE(rows,
        (QList<QList<XlsxCell>>({ { { "s", "a" }, { "s", "b.c" }, { "s", "d" } }, { { "n", "1" }, { "s", "x" } },
            { { "n", "2" }, {}, { "b", "1" } } })));
    const QByteArray sheet = book.sheetXml();
    QVERIFY2(sheet.contains("state=\"frozen\""), sheet.constData()); // the header stays in view
    // The filter covers columns A to C and three rows: the header and two records.
    QVERIFY(sheet.contains("<autoFilter ref=\"A1:C3\"/>"));
    QVERIFY(sheet.contains("<cols>"));
}

void TestWorkbook::rowsGoOnInTheNextSheet()
{
    SheetLimits limits;
    // With two records per sheet, five records fill sheets of 2, 2 and 1, and each sheet repeats
    // the header.
    limits.records = 2;
    QCOMPARE(write("[{\"n\":1},{\"n\":2},{\"n\":3},{\"n\":4},{\"n\":5}]", limits), QString());
    const XlsxReader book(path());
    QCOMPARE(book.sheetNames(), QStringList({ "Records", "Records (2)", "Records (3)" }));
    // rows() takes a sheet number that starts at 1; the first sheet holds the header and two
    // records.
    QCOMPARE(book.rows(1).size(), 3);
    QCOMPARE(book.rows(3), (QList<QList<XlsxCell>>({ { { "s", "n" } }, { { "n", "5" } } })));
}

void TestWorkbook::relatedTablesAreSheets()
{
    // A sheet a table, named after its list within Excel's rules; each goes on in sheets of its own, and
    // "_row" counts on across them.
    SheetLimits limits;
    limits.records = 2;
    limits.textLength = 50;
    // The second list's name has characters a sheet name cannot hold, which become underscores;
    // that clashes with the third list's name, so the later table gets " (2)".
    const QByteArray json = R"([{"id":1,"items":[{"sku":"A","parts":[{"p":1}]},{"sku":"B"},{"sku":"C"}]},
        {"id":2,"a[b]:c*d?e/f\\g'":[{"n":true}],"a_b__c_d_e_f_g_":[{"n":false}]},{"id":3},
        {"id":4,"a list with a name longer than Excel takes":[{"x":"y"}],"records":[{"r":1}]}])";
    QStringList sheets;
    QCOMPARE(write(json, limits, &sheets), QString());
    // Only the first sheet of each table is recorded here. The long name is cut to 31 characters,
    // and "records" gets " (3)" because "Records" and "Records (2)" already exist, which shows the
    // names are compared without regard to case.
    QCOMPARE(sheets,
        QStringList({ "items", "items.parts", "a_b__c_d_e_f_g_", "a_b__c_d_e_f_g_ (2)",
            "a list with a name longer than ", "records (3)" }));
    const XlsxReader book(path());
    QCOMPARE(book.sheetNames(),
        QStringList({ "Records", "Records (2)", "items", "items (2)", "items.parts", "a_b__c_d_e_f_g_",
            "a_b__c_d_e_f_g_ (2)", "a list with a name longer than ", "records (3)" }));
    const auto text = [](const char* value) { return XlsxCell { "s", value }; };
    const auto number = [](const char* value) { return XlsxCell { "n", value }; };
    // Sheet 2 is "Records (2)". Its _row values go on from 3 and do not restart at 1.
    QCOMPARE(book.rows(2),
        (QList<QList<XlsxCell>> {
            { text("_row"), text("id") }, { number("3"), number("3") }, { number("4"), number("4") } }));
    // Sheet 4 is "items (2)": item C is the third items row, belongs to parent row 1 and is third
    // in its list.
    QCOMPARE(book.rows(4),
        (QList<QList<XlsxCell>> { { text("_row"), text("_parent"), text("items.#"), text("sku") },
            { number("3"), number("1"), number("3"), text("C") } }));
    // Sheet 7's data row: _row 1, parent record 2, first in its list, and false as a boolean.
    QCOMPARE(book.rows(7).at(1), (QList<XlsxCell> { number("1"), number("2"), number("1"), XlsxCell { "b", "0" } }));
    // A related table's row is named in what it cannot hold.
    QCOMPARE(write(R"([{"l":[{"t":"short"},{"t":"a text that is too long for a cell of this small sheet"}]}])", limits,
                 &sheets),
        QStringLiteral("a text of 54 characters in row 2 of the table \"l\", column \"t\" (a cell holds at most 50)"));
}

void TestWorkbook::everyStringComesBack()
{
    // Strings XML cannot hold, or that read as the format's own escapes, as values and as keys: the sheet
    // parses, and unescaped as the format says, gives back what the JSON held.
    QStringList strings { QString(QChar(0)) + "nul", QString(QChar(0xFFFE)) + QChar(0xFFFF), "_x0041_",
        "Project_x0020_Name", "a_x000D_b", "_x005F_", "_x12", "<&\">",
        QString(QChar(0x85)) + QChar(0x2028) + QChar(0x200F),
        QString::fromUtf8("\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7 \xE2\x80\xAE rtl"),
        // Half an escape before a character written as one, whose escape would close it (found by fuzzing).
        "_x0041" + QString(QChar(1)), "_x0041" + QString(QChar(0)), "_x0041" + QString(QChar(0xFFFF)), "_x0041\t" };
    QString controls;
    // Adds a single string that holds every control character from 1 to 0x1F.
    for (char16_t code = 1; code < 0x20; ++code)
        controls += QChar(code);
    strings << controls;
    const auto json = [](const QString& text) {
        QString quoted = "\"";
        for (const QChar c : text)
            quoted += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        return quoted + "\"";
    };
    QString record = "[{";
    // Each string is used both as the value of key "v<i>" and as a key with value "k<i>", so the
    // two checks below cover cells and header names. For at 0 the text is "v0":"…","…":"k0".
    for (qsizetype at = 0; at < strings.size(); ++at)
        record += QStringLiteral("%1\"v%2\":%3,%4:\"k%2\"")
                      .arg(at ? "," : "")
                      .arg(at)
                      .arg(json(strings[at]), json(strings[at]));
    QCOMPARE(write((record + "}]").toUtf8()), QString());
    const XlsxReader book(path());
    QVERIFY(book.isValid());
    // Decodes each _xHHHH_ into its single UTF-16 unit, for example "a_x000D_b" becomes a,
    // carriage return, b; text between escapes is copied unchanged.
    const auto unescaped = [](QString text) {
        static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
        QString out;
        qsizetype from = 0;
        for (auto match = escape.globalMatch(text); match.hasNext();) {
            const QRegularExpressionMatch found = match.next();
            out += text.mid(from, found.capturedStart() - from)
                + QChar(static_cast<char16_t>(found.captured(1).toUInt(nullptr, 16)));
            from = found.capturedEnd();
        }
        return out + text.mid(from);
    };
    const QList<QList<XlsxCell>> rows = book.rows(1);
    // One header row and one data row.
    QCOMPARE(rows.size(), 2);
    QMap<QString, QString> cells;
    // Pairs each header with the value under it, so the checks below do not depend on column
    // order.
    for (qsizetype column = 0; column < rows[0].size(); ++column)
        cells.insert(unescaped(rows[0][column].value), unescaped(rows[1][column].value));
    for (qsizetype at = 0; at < strings.size(); ++at) {
        QCOMPARE(cells.value(QStringLiteral("v%1").arg(at)), strings[at]);
        QCOMPARE(cells.value(strings[at]), QStringLiteral("k%1").arg(at));
    }
}

void TestWorkbook::documentAndColumns()
{
    // The title and author in the document's properties; no "number stored as text" warnings; columns as
    // wide as their widest text in any row, wide characters counting two.
    QByteArray json = "[";
    // 150 short rows come first, then one wide row at the end, so widths must come from every row
    // and not only the first ones.
    for (int row = 0; row < 150; ++row)
        json += R"({"id":"007","jp":"ab"},)";
    json += "{\"id\":\"" + QByteArray(20, '7')
        + "\",\"jp\":\"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\"}]";
    {
        const std::string text = json.toStdString();
        MemoryInput in(text, 7);
        WorkbookWriter writer(path().toStdString(), m_dir->path().toStdString());
        // The title is expected in the document's properties, core.xml.
        writer.setTitle("orders.json");
        Table::writeTable(in, writer, Table::TableOptions(), memoryScratch());
        writer.close();
    }
    const XlsxReader book(path());
    const QByteArray core = book.member("docProps/core.xml");
    QVERIFY2(
        core.contains("<dc:title>orders.json</dc:title>") && core.contains("<dc:creator>Zentavo</dc:creator>"), core);
    const QByteArray sheet = book.member("xl/worksheets/sheet1.xml");
    // The ignore rule covers the whole grid of a sheet, A1 to XFD1048576, so text such as "007"
    // raises no warning.
    QVERIFY2(sheet.contains(R"(<ignoredError sqref="A1:XFD1048576" numberStoredAsText="1"/>)"), sheet.right(400));
    // 20 digits, then 7 wide characters: 21 and 15 characters wide with the margin.
    QVERIFY2(sheet.contains(R"(<col min="1" max="1" width="21.7109375")")
            && sheet.contains(R"(<col min="2" max="2" width="15.7109375")"),
        sheet.left(sheet.indexOf("</cols>")));
}

void TestWorkbook::whatASheetCannotHold_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");
    // Four keys against a limit of three columns.
    QTest::newRow("too many columns") << QByteArray(R"({"a":1,"b":2,"c":3,"d":4})")
                                      << "too many columns for a worksheet (4; at most 3)";
    // The error names record 2 even though a is not that record's first key.
    QTest::newRow("too long a text") << QByteArray("[{\"a\":\"short\"},{\"b\":1,\"a\":\"" + QByteArray(11, 'x')
        + "\"}]") << "a text of 11 characters in record 2, column \"a\" (a cell holds at most 10)";
    // Each emoji is two UTF-16 units, so five emoji and an x make 11.
    QTest::newRow("UTF-16 units, as Excel counts")
        << QByteArray("{\"a\":\"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80x\"}")
        << "a text of 11 characters in record 1, column \"a\" (a cell holds at most 10)";
    // Each NUL counts as seven characters, the length of its _x0000_ escape, so two NULs make 14.
    QTest::newRow("escapes count") << QByteArray(R"({"a":"\u0000\u0000"})")
                                   << "a text of 14 characters in record 1, column \"a\" (a cell holds at most 10)";
    // The message shows the name cut at the limit, followed by an ellipsis.
    QTest::newRow("a long column name") << QByteArray(R"({"abcdefghijk":1})")
                                        << "a column name of 11 characters (\"abcdefghijk…\"; a cell holds at most 10)";
    // Five x and five é make ten characters in fifteen bytes, exactly at the limit, so no error is
    // expected.
    QTest::newRow("characters, not bytes")
        << QByteArray("{\"a\":\"" + QByteArray(5, 'x') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\"}") << "";
}

void TestWorkbook::whatASheetCannotHold()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    SheetLimits limits;
    limits.columns = 3;
    limits.textLength = 10;
    // Counts this process's open descriptors through /proc/self/fd; where that folder does not
    // exist the count is zero.
    const auto openFiles = [] { return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files).size(); };
    const qsizetype before = openFiles();
    QCOMPARE(write(json, limits), error);
    // The file exists exactly when no error was expected.
    QCOMPARE(QFileInfo::exists(path()), error.isEmpty()); // a failed workbook is not written
    if (QFileInfo::exists(QStringLiteral("/proc/self/fd")))
        QCOMPARE(openFiles(), before); // and lets go of its temporary files
}

void TestWorkbook::noRecordsIsAnEmptySheet()
{
    // An empty array still makes the single main sheet.
    QCOMPARE(write("[]"), QString());
    const XlsxReader book(path());
    QCOMPARE(book.sheetNames(), QStringList({ "Records" }));
    // Whatever rows the reader returns, none of their cells may hold content.
    for (const auto& row : book.rows()) {
        for (const XlsxCell& cell : row)
            QCOMPARE(cell.value, QString()); // nothing in it
    }
}

void TestWorkbook::failuresAreOursToTell()
{
#if !defined(__GLIBC__)
    QSKIP("the library's own lines are kept back where the C library is glibc");
#else
    // The folder the workbook is made in goes away before it is written: one message, with the system's
    // reason, and nothing of the library's own on standard error.
    QTemporaryDir folder;
    const std::string path = folder.filePath("book.xlsx").toStdString();
    QTemporaryFile printed;
    QVERIFY(printed.open());
    // Flushes first so that output buffered earlier is not captured in the file.
    std::fflush(stderr);
    // Keeps a copy of the real standard error so it can be put back afterwards.
    const int savedError = dup(2);
    // From here on, anything written to descriptor 2 goes into printed.
    dup2(printed.handle(), 2);
    QString failure;
    try {
        WorkbookWriter writer(path, folder.path().toStdString());
        // Writes the header before the folder is removed, so only close has to deal with the
        // missing folder.
        writer.header({ "a" });
        QVERIFY(folder.remove());
        writer.close();
    } catch (const Workbook::WorkbookError& error) {
        failure = QString::fromUtf8(error.what());
    }
    // Flushes, restores descriptor 2 and closes the copy before anything is checked, so a failed
    // check still reports on the real standard error.
    std::fflush(stderr);
    dup2(savedError, 2);
    close(savedError);
    // The whole message is the system's text for "no such file or directory", with nothing added.
    QCOMPARE(failure, QString::fromUtf8(std::strerror(ENOENT)));
    QVERIFY(printed.seek(0)); // standard error moved its offset
    // Nothing reached standard error while it was redirected.
    QCOMPARE(printed.readAll(), QByteArray());
#endif
}

// Runs every slot with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestWorkbook)
#include "tst_workbook.moc"
