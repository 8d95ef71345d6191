#include "conversion/ConvertText.h"
#include "conversion/FileError.h"
#include "conversion/FlattenFragment.h"
#include "conversion/OutputLine.h"

#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

using namespace Main;

namespace {

std::u16string u16(const QString& text)
{
    return text.toStdU16String();
}

QString qs(const TextLine& line)
{
    return QString(reinterpret_cast<const QChar*>(line.view().data()), static_cast<qsizetype>(line.size()));
}

// Every field followed by the delimiter, as both lines are written.
QString joinFields(const QStringList& fields, const QString& delimiter)
{
    QString line;
    for (const QString& field : fields)
        line += field + delimiter;
    return line;
}

// A device that takes `room` bytes and then falls short, as a full disk does: the write that crosses the
// limit returns fewer bytes, the next ones nothing, and only the device knows why.
class FullDevice : public QIODevice
{
public:
    explicit FullDevice(qint64 room)
        : m_room(room)
    {
        open(QIODevice::WriteOnly);
    }
    QByteArray written;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        const qint64 taken = std::min(length, m_room - written.size());
        if (taken < length)
            setErrorString(QStringLiteral("No space left on device"));
        if (taken == 0)
            return -1;
        written.append(data, taken);
        return taken;
    }

private:
    qint64 m_room;
};

QString lineText(const QByteArray& encoded)
{
    if (!encoded.endsWith("\r\n"))
        return QStringLiteral("<no CR LF at the end>");
    return QString::fromUtf8(encoded.chopped(2));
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
    void encodesLines_data();
    void encodesLines();
    void pacesLongTexts();
    void longLinesGoOnDisk();
    void spillFailureIsAnError();
    void shortWriteIsAnError_data();
    void shortWriteIsAnError();
};

void TestFlattenFragment::convertsWholeTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QStringList>("headerFields");
    QTest::addColumn<QStringList>("dataFields");

    struct Example {
        const char* name;
        QString text;
        QStringList header;
        QStringList data;
    };
    const QList<Example> examples {
        { "flat object", R"({"name":"Ann","age":30,"city":"Oslo"})", { "name", "age", "city" }, { "Ann", "30", "Oslo" } },
        { "two documents", "{\"name\":\"Ann\",\"age\":30}\n{\"name\":\"Bob\",\"age\":41}",
          { "name", "age", "name", "age" }, { "Ann", "30", "Bob", "41" } },
        { "nested object", R"({"id":7,"user":{"name":"Ann","age":3}})", { "id", "user", "name", "age" }, { "7", "Ann", "3" } },
        { "object then member", R"({"u":{"a":1,"b":2},"c":3})", { "u", "a", "b", "c" }, { "1", "2", "3" } },
        { "array of plain values", R"({"n":[1,2,3],"m":"z"})", { "n", "m" }, { "1", "2", "3", "z" } },
        { "colon and slash in values", R"({"time":"10:30","path":"a/b"})", { "time", "path" }, { "10", "30", "a\\/b" } },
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
        { "names keep characters, values escape them", QString::fromUtf8(R"({"café":"café"})"), { QString::fromUtf8("café") },
          { "caf\\u00E9" } },
        { "delimiter inside a value", R"({"a":"x,y;z","b":1})", { "a", "b" }, { "x,y;z", "1" } },
        { "members without commas", R"({"a":1 "b":2})", { "a" }, { "1,b", "2" } },
    };
    for (const QString& delimiter : { QStringLiteral(","), QStringLiteral(", "), QStringLiteral(" | "), QString() }) {
        for (const Example& example : examples) {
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
    const CsvLines lines = convertText(u16(text), u16(delimiter));
    QCOMPARE(lineText(lines.header), joinFields(headerFields, delimiter));
    QCOMPARE(lineText(lines.data), joinFields(dataFields, delimiter));
}

void TestFlattenFragment::flattensFragments_data()
{
    QTest::addColumn<QString>("fragment");
    QTest::addColumn<bool>("openBefore");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("openAfter");
    QTest::newRow("name and value") << R"({"a":1})" << false << "a," << "1," << false;
    QTest::newRow("empty fragment") << "" << false << "" << "" << false;
    QTest::newRow("colon at the end") << R"({"a":)" << false << "a," << "," << false;
    QTest::newRow("only a colon") << ":" << false << "" << ",," << false;
    QTest::newRow("empty part between colons") << R"({"a":"x::y"})" << false << "a," << "x,,y," << false;
    QTest::newRow("tabs are not trimmed") << "{\"a\":\"\tx \"}" << false << "a," << "\tx," << false;
    QTest::newRow("array opens") << R"({"t":["a)" << false << "t," << "a," << true;
    QTest::newRow("array closes") << R"({"t":["a"]})" << false << "t," << "a," << false;
    QTest::newRow("name per brace in an array") << R"([{{"k")" << false << "k,k," << "k," << true;
    QTest::newRow("open array, one piece: nothing") << R"(b"]})" << true << "" << "" << true;
    QTest::newRow("open array, two pieces close it") << R"(1},"b"])" << true << "" << "1,b," << false;
    QTest::newRow("open array, two pieces, still open") << R"(1,2)" << true << "" << "1,2," << true;
    QTest::newRow("clear flag takes the part whole") << R"(1,"b"])" << false << "" << "1,b," << false;
    QTest::newRow("object part with two pieces") << R"({"x",[1]})" << false << "" << "x,1," << false;
    QTest::newRow("brackets only") << "[[]]" << true << "" << "" << false;
}

void TestFlattenFragment::flattensFragments()
{
    QFETCH(QString, fragment);
    QFETCH(bool, openBefore);
    QFETCH(QString, header);
    QFETCH(QString, data);
    QFETCH(bool, openAfter);
    TextLine headerLine(u"H:");
    TextLine dataLine(u"D:");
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
    QCOMPARE(lineText(convertText(open + plain, u",").data), QStringLiteral("a,"));
    QCOMPARE(lineText(convertText(plain, u",").data), QStringLiteral("v,"));
}

void TestFlattenFragment::encodesLines_data()
{
    QTest::addColumn<QStringList>("appends");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("empty line") << QStringList {} << QByteArray("\r\n");
    QTest::newRow("non-ASCII") << QStringList { QString::fromUtf8("é,😀,") } << QByteArray("\xC3\xA9,\xF0\x9F\x98\x80,\r\n");
    QTest::newRow("lone low surrogate") << QStringList { QString(QChar(0xDE00)) + "," } << QByteArray("\xEF\xBF\xBD,\r\n");
    QTest::newRow("high surrogate at the end") << QStringList { "a" + QString(QChar(0xD83D)) }
                                                << QByteArray("a\xEF\xBF\xBD\r\n");
    QTest::newRow("pair split between appends")
        << QStringList { QString(32767, 'x') + QChar(0xD83D), QString(QChar(0xDE00)) }
        << QByteArray(32767, 'x') + "\xF0\x9F\x98\x80\r\n";
}

void TestFlattenFragment::encodesLines()
{
    QFETCH(QStringList, appends);
    QFETCH(QByteArray, encoded);
    OutputLine line;
    for (const QString& text : appends) {
        line.text().append(u16(text));
        line.settle();
    }
    line.finish();
    QCOMPARE(line.toBytes(), encoded);
}

void TestFlattenFragment::pacesLongTexts()
{
    // A single array of 300,000 characters: pacing reaches every 65,536 code units inside it.
    std::u16string text = u"[";
    while (text.size() < 300000)
        text += u"12345,";
    text += u"1]";
    QList<int32_t> positions;
    OutputLine header;
    OutputLine data;
    convertText(text, u",", header, data, [&](int32_t position) { positions << position; }, 65536);
    QVERIFY(data.toBytes().size() > 300000);
    QCOMPARE(positions.first(), 1);
    QCOMPARE(positions.last(), static_cast<int32_t>(text.size()) + 1);
    for (qsizetype i = 1; i < positions.size(); ++i)
        QVERIFY2(positions[i] - positions[i - 1] <= 65536 + 8, qPrintable(QString::number(positions[i])));
}

void TestFlattenFragment::longLinesGoOnDisk()
{
    // More than a spill's worth comes back whole, and nothing is left behind. (Where the system allows,
    // the temporary file has no name at all; spillFailureIsAnError shows the folder is used.)
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QByteArray expected;
    {
        OutputLine line(folder.path());
        const QString chunk = QString::fromUtf8("field é,").repeated(4000);
        for (qsizetype written = 0; written <= OutputLine::spillLength; written += chunk.toUtf8().size()) {
            line.text().append(u16(chunk));
            line.settle();
            expected += chunk.toUtf8();
        }
        line.finish();
        expected += "\r\n";
        QCOMPARE(line.toBytes(), expected);
    }
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
}

void TestFlattenFragment::spillFailureIsAnError()
{
    // The folder for the temporary file is really a file.
    QTemporaryFile notAFolder;
    QVERIFY(notAFolder.open());
    OutputLine line(notAFolder.fileName());
    line.text().append(u16(QString(OutputLine::spillLength, u'x')));
    QVERIFY_THROWS_EXCEPTION(FileError, line.settle());
}

void TestFlattenFragment::shortWriteIsAnError_data()
{
    QTest::addColumn<qsizetype>("length"); // of the line, CR LF included
    QTest::addColumn<qint64>("room");
    const qsizetype spilled = OutputLine::spillLength + 1000;
    QTest::newRow("in memory, cut in the middle") << qsizetype(5000) << qint64(2000);
    QTest::newRow("in memory, short by the last byte") << qsizetype(5000) << qint64(4999);
    QTest::newRow("in memory, nothing taken") << qsizetype(5000) << qint64(0);
    QTest::newRow("spilled, cut in the spilled part") << spilled << qint64(1 << 20);
    QTest::newRow("spilled, cut after the spilled part") << spilled << qint64(spilled - 10);
    QTest::newRow("in memory, exactly room") << qsizetype(5000) << qint64(5000);
    QTest::newRow("spilled, exactly room") << spilled << qint64(spilled);
}

void TestFlattenFragment::shortWriteIsAnError()
{
    QFETCH(qsizetype, length);
    QFETCH(qint64, room);
    QTemporaryDir folder;
    OutputLine line(folder.path());
    line.text().append(u16(QString(length - 2, u'x')));
    line.settle();
    line.finish();
    FullDevice device(room);
    try {
        line.writeTo(device, QStringLiteral("\"out.csv\""));
        QVERIFY2(room >= length, "a short write went unnoticed");
        QCOMPARE(device.written, QByteArray(length - 2, 'x') + "\r\n");
    } catch (const FileError& error) {
        QVERIFY2(room < length, error.what());
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Cannot write \"out.csv\": No space left on device"));
    }
}

QTEST_GUILESS_MAIN(TestFlattenFragment)
#include "tst_flattenfragment.moc"
