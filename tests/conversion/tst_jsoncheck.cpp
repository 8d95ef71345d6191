#include "conversion/JsonCheck.h"

#include <QtTest>

// The strict check says the same of a text however its blocks are cut.
class TestJsonCheck : public QObject
{
    Q_OBJECT

private slots:
    void blocksDoNotChangeWhatIsSaid_data();
    void blocksDoNotChangeWhatIsSaid();
};

void TestJsonCheck::blocksDoNotChangeWhatIsSaid_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("said");
    // A character that is not UTF-8, begun in one block and found at fault in the next (found by fuzzing).
    QTest::newRow("a bad character across blocks") << QByteArray(
        "\"\xE1\xFF\xDB\"\x87{'") << "the JSON is malformed at line 1, column 2: invalid UTF-8 (converted leniently)";
    QTest::newRow("a three-byte character cut short across blocks") << QByteArray(
        "[\"a\xE2\x82\"]") << "the JSON is malformed at line 1, column 4: invalid UTF-8 (converted leniently)";
}

void TestJsonCheck::blocksDoNotChangeWhatIsSaid()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, said);
    for (qsizetype block = 1; block <= text.size(); ++block) {
        Main::JsonCheck check(true);
        for (qsizetype at = 0; at < text.size(); at += block)
            check.take(std::string_view(text.constData() + at, static_cast<size_t>(std::min(block, text.size() - at))));
        check.finish();
        QVERIFY2(!check.notes().isEmpty(), qPrintable(QString::number(block)));
        QCOMPARE(check.notes().first().text, said);
    }
}

QTEST_GUILESS_MAIN(TestJsonCheck)
#include "tst_jsoncheck.moc"
