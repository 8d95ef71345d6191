#include "json/TextPlace.h"

#include <QtTest>

// Where in a text a place is: one count for UTF-8 bytes and for UTF-16 code units, whole or in pieces.
class TestTextPlace : public QObject
{
    Q_OBJECT

private slots:
    void countsLinesAndCharacters_data();
    void countsLinesAndCharacters();
};

void TestTextPlace::countsLinesAndCharacters_data()
{
    QTest::addColumn<QByteArray>("before"); // UTF-8: the text before the place
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::newRow("the start") << QByteArray() << 1 << 1;
    QTest::newRow("on the first line") << QByteArray("abc") << 1 << 4;
    QTest::newRow("after LF") << QByteArray("ab\ncd") << 2 << 3;
    QTest::newRow("after CR") << QByteArray("ab\rcd") << 2 << 3;
    QTest::newRow("after CR LF") << QByteArray("ab\r\ncd") << 2 << 3;
    QTest::newRow("LF CR: two lines") << QByteArray("a\n\rb") << 3 << 2;
    QTest::newRow("CR CR LF LF") << QByteArray("\r\r\n\n") << 4 << 1;
    QTest::newRow("right after a CR") << QByteArray("a\r") << 2 << 1;
    QTest::newRow("a tab is one column") << QByteArray("\t\tx") << 1 << 4;
    QTest::newRow("two-, three- and four-byte characters")
        << QByteArray("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80") << 1 << 4;
    // A byte that is not UTF-8 is a character of its own, as a decoder makes it one U+FFFD.
    QTest::newRow("continuation bytes nothing leads") << QByteArray("{\"a\":\"\x80\x80\", ") << 1 << 12;
    QTest::newRow("a character cut short") << QByteArray("\xC3x\xE2\x82y") << 1 << 6;
    QTest::newRow("among long ASCII runs") << QByteArray("abcdefghij\x80klmnopqrstu\xC3\xA9") << 1 << 24;
    QTest::newRow("an overlong form and a surrogate") << QByteArray("\xE0\x80\xAFx\xED\xA0\x80y") << 1 << 9;
    QTest::newRow("characters after line ends")
        << QByteArray("x\r\n\xF0\x9F\x98\x80\xF0\x9F\x98\x80\n\xC3\xA9") << 3 << 2;
}

void TestTextPlace::countsLinesAndCharacters()
{
    QFETCH(QByteArray, before);
    QFETCH(int, line);
    QFETCH(int, column);
    const std::string utf8 = before.toStdString();
    const std::u16string utf16 = QString::fromUtf8(before).toStdU16String();
    const auto check = [&](const TextPlace& place, const char* what) {
        QVERIFY2(place.line() == uint64_t(line) && place.column() == uint64_t(column),
            (what + (": " + place.describe())).c_str());
    };
    check(TextPlace::of(utf8 + "tail", utf8.size()), "UTF-8, whole");
    check(TextPlace::of(utf16 + u"tail", utf16.size()), "UTF-16, whole");
    // Cut anywhere: a CR LF or a character may be split between pieces.
    for (size_t piece = 1; piece <= 4; ++piece) {
        TextPlace bytes;
        for (size_t at = 0; at < utf8.size(); at += piece)
            bytes.advance(std::string_view(utf8).substr(at, piece));
        check(bytes, "UTF-8, in pieces");
        TextPlace units;
        for (size_t at = 0; at < utf16.size(); at += piece)
            units.advance(std::u16string_view(utf16).substr(at, piece));
        check(units, "UTF-16, in pieces");
    }
}

QTEST_GUILESS_MAIN(TestTextPlace)
#include "tst_textplace.moc"
