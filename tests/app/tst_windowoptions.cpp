/*
 * Checks WindowOptions, the plain state behind the window's controls, and the three values a run
 * reads from it: the delimiter chosen by the numbered option flags, the SaveChoice made from flags
 * 6 and 7, and the CsvOptions layout and byte-order mark made from three booleans. Each test sets
 * fields on a fresh WindowOptions and reads one derived value, so no store or widget is involved.
 */
#include "app/WindowOptions.h"

#include <QtTest>

using Main::SaveChoice;

// How the window's options choose the delimiter and where results go, as the run reads them.
class TestWindowOptions : public QObject
{
    Q_OBJECT

private slots:
    void choosesDelimiter_data();
    void choosesDelimiter();
    void choosesWhereResultsGo_data();
    void choosesWhereResultsGo();
    void choosesLayout_data();
    void choosesLayout();
};

// "selected" lists the option numbers set to true, and "custom" is otherText, which is used only
// when option 5 is the first option selected.
void TestWindowOptions::choosesDelimiter_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QString>("custom");
    QTest::addColumn<QString>("delimiter");
    QTest::newRow("comma") << QList<int> { 1 } << "|"
                           << ",";
    QTest::newRow("comma and space") << QList<int> { 2 } << "|"
                                     << ", ";
    QTest::newRow("semicolon") << QList<int> { 3 } << "|"
                               << ";";
    QTest::newRow("tab") << QList<int> { 4 } << "|"
                         << "\t";
    // Custom text is used as typed, spaces included, and may even be empty.
    QTest::newRow("custom, untrimmed") << QList<int> { 5 } << " | "
                                       << " | ";
    QTest::newRow("custom, empty") << QList<int> { 5 } << ""
                                   << "";
    // With options 3 and 5 both set, the lower number decides, so the result is ";" and not the
    // custom "|".
    QTest::newRow("first selected wins") << QList<int> { 3, 5 } << "|"
                                         << ";";
    QTest::newRow("none selected") << QList<int> {} << "|"
                                   << "";
    // Options 6 and 7 share the flag array but choose where results go, so selecting only them
    // gives no delimiter.
    QTest::newRow("save options do not count") << QList<int> { 6, 7 } << "|"
                                               << "";
}

void TestWindowOptions::choosesDelimiter()
{
    QFETCH(QList<int>, selected);
    QFETCH(QString, custom);
    QFETCH(QString, delimiter);
    WindowOptions options;
    // The option number is used as the index into selected, with nothing subtracted.
    for (int number : selected)
        options.selected.at(static_cast<size_t>(number)) = true;
    options.otherText = custom;
    QCOMPARE(options.delimiter(), delimiter);
}

void TestWindowOptions::choosesWhereResultsGo_data()
{
    QTest::addColumn<bool>("toFolder");
    QTest::addColumn<bool>("besideInput");
    QTest::addColumn<SaveChoice>("choice");
    QTest::newRow("to the folder") << true << false << SaveChoice::ToFolder;
    QTest::newRow("beside the input") << false << true << SaveChoice::BesideInput;
    // When both flags are set, ToFolder takes precedence over BesideInput.
    QTest::newRow("both: the folder wins") << true << true << SaveChoice::ToFolder;
    // With neither flag set the choice is Unset, which a run has to be able to meet.
    QTest::newRow("neither") << false << false << SaveChoice::Unset;
}

void TestWindowOptions::choosesWhereResultsGo()
{
    QFETCH(bool, toFolder);
    QFETCH(bool, besideInput);
    QFETCH(SaveChoice, choice);
    WindowOptions options;
    options.selected[6] = toFolder;
    options.selected[7] = besideInput;
    QCOMPARE(options.saveChoice(), choice);
}

void TestWindowOptions::choosesLayout_data()
{
    QTest::addColumn<bool>("rows");
    QTest::addColumn<bool>("bom");
    QTest::addColumn<bool>("workbook");
    QTest::addColumn<int>("layout");
    QTest::addColumn<bool>("byteOrderMark");
    // Layouts are compared as ints, taken from the enum values here.
    const int twoLines = int(Main::CsvLayout::TwoLines);
    const int table = int(Main::CsvLayout::Table);
    const int book = int(Main::CsvLayout::Workbook);
    // All three flags off give the two-line layout with no mark.
    QTest::newRow("two lines") << false << false << false << twoLines << false;
    QTest::newRow("a table with the mark") << true << true << false << table << true;
    // The workbook flag overrides the other two: the layout is Workbook and the byte-order mark is
    // dropped even though excelBom is set.
    QTest::newRow("a workbook, whatever the others say") << false << true << true << book << false;
    QTest::newRow("a workbook, one row per record anyway") << true << false << true << book << false;
}

void TestWindowOptions::choosesLayout()
{
    QFETCH(bool, rows);
    QFETCH(bool, bom);
    QFETCH(bool, workbook);
    QFETCH(int, layout);
    QFETCH(bool, byteOrderMark);
    WindowOptions options;
    options.oneRowPerRecord = rows;
    options.excelBom = bom;
    options.excelWorkbook = workbook;
    QCOMPARE(int(options.csvOptions().layout), layout);
    QCOMPARE(options.csvOptions().byteOrderMark, byteOrderMark);
}

QTEST_GUILESS_MAIN(TestWindowOptions)
#include "tst_windowoptions.moc"
