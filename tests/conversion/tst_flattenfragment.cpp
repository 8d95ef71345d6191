/*
 * Tests the JSON-to-CSV flattening, where text becomes a header line and a data line, each field
 * followed by the delimiter and each line ended by CR LF. Every whole-text case runs with four
 * delimiters. Each is also read from a buffer in blocks of 3, 16 and 65,536 bytes, and those runs
 * must give the same bytes and report the same place for a number left out. FlattenFragment is
 * tested on its own, with an open-array flag that it reads and changes from call to call. Longer
 * tests check progress reports and parts too long for memory.
 */
#include "TextHelpers.h"

#include "conversion/ConvertText.h"
#include "conversion/FileText.h"
#include "conversion/FlattenFragment.h"
#include "conversion/OutputLine.h"
#include "conversion/TableDevices.h"

#include <QBuffer>
#include <QtTest>

using namespace Main;

namespace {

// Views the line's code units as QChar without converting them, taking the length from size()
// rather than from a terminator.
QString qs(const TextLine& line)
{
    return QString(reinterpret_cast<const QChar*>(line.view().data()), static_cast<qsizetype>(line.size()));
}

// Every field followed by the delimiter, as both lines are written.
QString joinFields(const QStringList& fields, const QString& delimiter)
{
    // With no fields the result is empty, which is what lineText gives for a bare CR LF;
    // joinFields({"a","b"}, ", ") gives "a, b, ".
    QString line;
    for (const QString& field : fields)
        line += field + delimiter;
    return line;
}

QString lineText(const QByteArray& encoded)
{
    // A line without the ending yields a marker no expected line equals, so QCOMPARE fails instead
    // of the check chopping two real characters.
    if (!encoded.endsWith("\r\n"))
        return QStringLiteral("<no CR LF at the end>");
    return QString::fromUtf8(encoded.chopped(2));
}

// Both lines of a block-wise conversion, with the place convertText reported for a number too
// large.
struct BlockLines
{
    CsvLines lines;
    // Empty when no number was too large; the test compares it by its describe() text.
    std::optional<TextPlace> numberTooLarge;
};

// The lines of a text read as a file is, in blocks of `blockBytes` bytes, long parts waiting in scratch
// files that hold `heldLength` code units in memory.
BlockLines convertInBlocks(const QString& text, const QString& delimiter, size_t blockBytes)
{
    QByteArray bytes = text.toUtf8();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The source pulls blockBytes at a time, so with 3-byte blocks every four-byte UTF-8 character
    // is split across reads.
    FileTextSource source(buffer, QStringLiteral("blocks"), nullptr, blockBytes);
    JSON::TextWindow window(source);
    OutputLine header;
    OutputLine data;
    const std::u16string delimiterText = u16(delimiter);
    // The returned optional is the place of a number too large, if any; temporaryScratch({}) gives
    // the scratch storage for long parts.
    const auto place = convertText(window, delimiterText, header, data, temporaryScratch({}));
    // toBytes gives each line's encoded bytes with the CR LF, the same form the one-call
    // convertText returns.
    return { { header.toBytes(), data.toBytes() }, place };
}

} // namespace

class TestFlattenFragment : public QObject
{
    Q_OBJECT

private slots:
    void convertsWholeTexts_data();
    void convertsWholeTexts();
    void flattensFragments_data();
    void flattensFragments();
    void openArrayCarriesOverAndEnds();
    void pacesLongTexts();
    void longTextsWaitInScratchFiles();
};

void TestFlattenFragment::convertsWholeTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QStringList>("headerFields");
    QTest::addColumn<QStringList>("dataFields");

    // One named case, holding the JSON text and the header and data fields expected before the
    // delimiter is joined in.
    struct Example
    {
        const char* name;
        QString text;
        QStringList header;
        QStringList data;
    };
    const QList<Example> examples {
        { "flat object", R"({"name":"Ann","age":30,"city":"Oslo"})", { "name", "age", "city" },
            { "Ann", "30", "Oslo" } },
        { "two documents", "{\"name\":\"Ann\",\"age\":30}\n{\"name\":\"Bob\",\"age\":41}",
            { "name", "age", "name", "age" }, { "Ann", "30", "Bob", "41" } },
        { "nested object", R"({"id":7,"user":{"name":"Ann","age":3}})", { "id", "user", "name", "age" },
            { "7", "Ann", "3" } },
        { "object then member", R"({"u":{"a":1,"b":2},"c":3})", { "u", "a", "b", "c" }, { "1", "2", "3" } },
        { "array of plain values", R"({"n":[1,2,3],"m":"z"})", { "n", "m" }, { "1", "2", "3", "z" } },
        { "colon and slash in values", R"({"time":"10:30","path":"a/b"})", { "time", "path" },
            { "10", "30", "a\\/b" } },
        { "escaped quotes, null, true", R"({"q":"say \"hi\"","n":null,"t":true})", { "q", "n", "t" },
            { "say \\hi\\", "null", "true" } },
        { "blanks trimmed", R"({"a": 1, "b" : " x y "})", { "a", "b" }, { "1", "x y" } },
        { "colon in an array item", R"({"tags":["a:b","c"]})", { "tags" }, { "a", "b", "c" } },
        { "open array swallows the rest", R"({"tags":["a:b"],"k":"v"})", { "tags", "k" }, { "a" } },
        { "empty object and array", R"({"a":{},"b":[]})", { "a", "b" }, { "", "" } },
        { "array of records", R"([{"a":1,"b":"x"},{"a":2,"b":"y"}])", { "a", "a", "b" },
            { "a", "1", "b", "", "", "2", "y" } },
        { "array of numbers", "[1,2,3]", {}, { "1", "2", "3" } },
        { "empty object", "{}", {}, { "" } },
        { "empty array", "[]", {}, {} },
        { "nothing", "", {}, {} },
        { "a bare word reads as a name", "hello", { "ello" }, { "" } },
        { "names keep characters, values escape them", QString::fromUtf8(R"({"café":"café"})"),
            { QString::fromUtf8("café") }, { "caf\\u00E9" } },
        { "delimiter inside a value", R"({"a":"x,y;z","b":1})", { "a", "b" }, { "x,y;z", "1" } },
        { "members without commas", R"({"a":1 "b":2})", { "a" }, { "1,b", "2" } },
        // Read in pieces of 64 KiB, "true" straddles the first two and the number lies in the second.
        { "a number too large after lines, in a later piece",
            QString(6, QLatin1Char('\n')) + "{\"pad\":\"" + QString(65513, QLatin1Char('x'))
                + "\",\"t\":true,\"n\":123456789012345678901234567890}",
            { "pad", "t" }, { QString(65513, QLatin1Char('x')), "true", "" } },
        { "a comma in a name makes it values", R"({"a,b":1})", {}, { "a", "b", "1" } },
        { "a name met twice ends its object", R"({"a":1 "a":2 "b":3})", { "a", "b" }, { "1", "3", "" } },
        { "a number too large is left out", "{\"a\":1}\n  {\"b\":99999999999999999999999999999999,\"c\":2}",
            { "a", "c" }, { "1", "", "2" } },
        { "characters beyond U+FFFF", QString::fromUtf8("{\"\xF0\x9F\x98\x80\":\"\xF0\x9F\x98\x80x\"}"),
            { QString::fromUtf8("\xF0\x9F\x98\x80") }, { "\\uD83D\\uDE00x" } },
        { "comments and a cut-off string", "/* c */ {\"a\" : // note\n \"x\\u00", { "a" }, { "x\\u0000" } },
    };
    // Each example runs with a one-character delimiter, a two-character one, one with blanks
    // around a bar, and an empty one. With the empty delimiter the fields run together. A value
    // holding , or ; is written unquoted.
    for (const QString& delimiter : { QStringLiteral(","), QStringLiteral(", "), QStringLiteral(" | "), QString() }) {
        for (const Example& example : examples) {
            // The row name joins the case name and the delimiter, so the rows stay distinct across
            // the four passes.
            QTest::addRow("%s, delimiter \"%s\"", example.name, qPrintable(delimiter))
                << example.text << delimiter << example.header << example.data;
        }
    }
}

void TestFlattenFragment::convertsWholeTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, delimiter);
    QFETCH(QStringList, headerFields);
    QFETCH(QStringList, dataFields);
    // The one-call form returns both encoded lines. Each line is checked for its CR LF ending and
    // then against the joined fields.
    const CsvLines lines = convertText(u16(text), u16(delimiter));
    QCOMPARE(lineText(lines.header), joinFields(headerFields, delimiter));
    QCOMPARE(lineText(lines.data), joinFields(dataFields, delimiter));
    // Read as a file is, in blocks however small, the same bytes; a number left out is placed alike.
    const std::u16string wholeText = u16(text);
    JSON::TextWindow whole(wholeText);
    OutputLine header;
    OutputLine data;
    const std::u16string delimiterText = u16(delimiter);
    // The window over the whole text gives the reference place for a number too large, which the
    // block-wise runs must report alike.
    const std::optional<TextPlace> place = convertText(whole, delimiterText, header, data);
    // Three-byte blocks cut nearly every token, 16-byte blocks cut often, and 65,536-byte blocks
    // match the piece size the too-large case is built around.
    for (const size_t blockBytes : { size_t(3), size_t(16), size_t(65536) }) {
        const BlockLines inBlocks = convertInBlocks(text, delimiter, blockBytes);
        QCOMPARE(inBlocks.lines.header, lines.header);
        QCOMPARE(inBlocks.lines.data, lines.data);
        QCOMPARE(inBlocks.numberTooLarge.has_value(), place.has_value());
        // Places are compared by their described text, and only when the whole-text run reported
        // one.
        if (place)
            QCOMPARE(
                QString::fromStdString(inBlocks.numberTooLarge->describe()), QString::fromStdString(place->describe()));
    }
}

// Each row gives one fragment, which is flattened with a comma delimiter and the flag as given.
// The row also gives what must be appended to each line and the flag's value afterward.
void TestFlattenFragment::flattensFragments_data()
{
    QTest::addColumn<QString>("fragment");
    QTest::addColumn<bool>("openBefore");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("openAfter");
    // A colon in data splits it, so "x::y" gives x, an empty field, and y, and a lone ":" gives
    // two empty fields. Only blanks are trimmed; a tab stays.
    QTest::newRow("name and value") << R"({"a":1})" << false << "a,"
                                    << "1," << false;
    QTest::newRow("empty fragment") << "" << false << ""
                                    << "" << false;
    QTest::newRow("colon at the end") << R"({"a":)" << false << "a,"
                                      << "," << false;
    QTest::newRow("only a colon") << ":" << false << ""
                                  << ",," << false;
    QTest::newRow("empty part between colons") << R"({"a":"x::y"})" << false << "a,"
                                               << "x,,y," << false;
    QTest::newRow("tabs are not trimmed") << "{\"a\":\"\tx \"}" << false << "a,"
                                          << "\tx," << false;
    QTest::newRow("array opens") << R"({"t":["a)" << false << "t,"
                                 << "a," << true;
    QTest::newRow("array closes") << R"({"t":["a"]})" << false << "t,"
                                  << "a," << false;
    QTest::newRow("name per brace in an array") << R"([{{"k")" << false << "k,k,"
                                                << "k," << true;
    // With the flag already set, a fragment of one piece adds nothing, while one of two pieces
    // adds both as data. "1},"b"]" closes the array and clears the flag, but "1,2" leaves it set.
    QTest::newRow("open array, one piece: nothing") << R"(b"]})" << true << ""
                                                    << "" << true;
    QTest::newRow("open array, two pieces close it") << R"(1},"b"])" << true << ""
                                                     << "1,b," << false;
    QTest::newRow("open array, two pieces, still open") << R"(1,2)" << true << ""
                                                        << "1,2," << true;
    // The same kind of text with the flag clear is taken whole and leaves the flag clear.
    QTest::newRow("clear flag takes the part whole") << R"(1,"b"])" << false << ""
                                                     << "1,b," << false;
    QTest::newRow("object part with two pieces") << R"({"x",[1]})" << false << ""
                                                 << "x,1," << false;
    // Brackets alone add nothing, yet they turn a set flag clear.
    QTest::newRow("brackets only") << "[[]]" << true << ""
                                   << "" << false;
}

void TestFlattenFragment::flattensFragments()
{
    QFETCH(QString, fragment);
    QFETCH(bool, openBefore);
    QFETCH(QString, header);
    QFETCH(QString, data);
    QFETCH(bool, openAfter);
    // The lines start as H: and D:, so the checks show that FlattenFragment appends after existing
    // text.
    TextLine headerLine(u"H:");
    TextLine dataLine(u"D:");
    // The flag is passed by reference and changed in place. Its value after the call is checked
    // against openAfter.
    bool openArray = openBefore;
    FlattenFragment(u16(fragment), u",", headerLine, dataLine, openArray);
    QCOMPARE(qs(headerLine), "H:" + header);
    QCOMPARE(qs(dataLine), "D:" + data);
    QCOMPARE(openArray, openAfter);
}

void TestFlattenFragment::openArrayCarriesOverAndEnds()
{
    // Within one text the open array swallows later values; a new text starts with it closed.
    const std::u16string open = uR"({"tags":["a:b"]})";
    const std::u16string plain = uR"({"k":"v"})";
    // Only "a" survives the joined input: the "b" after the colon and the second text's "v" are
    // both dropped. Given alone, the second text yields v.
    QCOMPARE(lineText(convertText(open + plain, u",").data), QStringLiteral("a,"));
    QCOMPARE(lineText(convertText(plain, u",").data), QStringLiteral("v,"));
}

void TestFlattenFragment::pacesLongTexts()
{
    // A single array of 300,000 characters: pacing reaches every 65,536 code units inside it.
    std::u16string text = u"[";
    // Repeats of the six-unit "12345," until there are at least 300,000 code units, then a last
    // value and the closing bracket.
    while (text.size() < 300000)
        text += u"12345,";
    text += u"1]";
    QList<int64_t> positions;
    OutputLine header;
    OutputLine data;
    JSON::TextWindow window(text);
    // The fifth argument, the scratch storage, is given empty. The callback records each reported
    // position, and 65,536 is the pacing interval in code units.
    convertText(
        window, u",", header, data, {}, [&](int64_t position) { positions << position; }, 65536);
    QVERIFY(data.toBytes().size() > 300000);
    // The first report is at 1 and the last is at one past the text's length, so the reports cover
    // the whole text.
    QCOMPARE(positions.first(), 1);
    QCOMPARE(positions.last(), static_cast<int64_t>(text.size()) + 1);
    // No gap between neighbouring reports may exceed 65,544 code units, and the failing position
    // is printed.
    for (qsizetype i = 1; i < positions.size(); ++i)
        QVERIFY2(positions[i] - positions[i - 1] <= 65536 + 8, qPrintable(QString::number(positions[i])));
}

void TestFlattenFragment::longTextsWaitInScratchFiles()
{
    // A name, a string and an array each longer than memory holds of a part (a million code units): they
    // go on in scratch files and come back whole, in order; a long name is taken back whole when its
    // member is left out.
    const QString name = QString(1200000, QLatin1Char('n')) + QStringLiteral("{x]");
    QString value;
    for (int i = 0; i < 150000; ++i)
        value += QStringLiteral("ab cd, \\\"e ");
    QString numbers;
    for (int i = 0; i < 300000; ++i)
        numbers += QString::number(i) + QLatin1Char(',');
    // A long name with a colon in it, then the same name again, which is left out.
    const QString again = "{\"" + name + ":c\":1 \"" + name + ":c\":2}";
    // Three documents in one text: a long name with a long string, an object whose array is long,
    // and the object with the name given twice.
    const QString text = "{\"" + name + "\":\"" + value + "\"}\n{\"k\":[" + numbers + "7]}" + again;
    const CsvLines whole = convertText(u16(text), u",");
    const BlockLines inBlocks = convertInBlocks(text, QStringLiteral(","), 65536);
    // The header starts with the name's n's and then x], without the name's "{".
    QVERIFY(whole.header.startsWith(QString(1200000, QLatin1Char('n')).toUtf8() + "x],"));
    QVERIFY(whole.data.size() > 1500000 + 1800000);
    // The header ends with the third document's name, again without "{", and with nothing from
    // after the colon inside it.
    QVERIFY(whole.header.endsWith("nx],\r\n"));
    // The data ends with the array's last item 7, then c from after the colon in the name, then 1.
    // The second member with the same name, and its 2, add nothing.
    QVERIFY(whole.data.endsWith(",7,c,1,\r\n"));
    // Compared with QVERIFY, so a failure does not print lines several megabytes long.
    QVERIFY(whole.header == inBlocks.lines.header);
    QVERIFY(whole.data == inBlocks.lines.data);
}

QTEST_GUILESS_MAIN(TestFlattenFragment)
#include "tst_flattenfragment.moc"
