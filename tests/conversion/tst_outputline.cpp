#include "TextHelpers.h"

#include "conversion/FileError.h"
#include "conversion/OutputLine.h"

#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

using namespace Main;

namespace {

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

} // namespace

// One line of a CSV file: its encoding, its spill into a temporary file, and its writing out.
class TestOutputLine : public QObject
{
    Q_OBJECT

private slots:
    void encodesLines_data();
    void encodesLines();
    void longLinesGoOnDisk();
    void spillFailureIsAnError();
    void shortWriteIsAnError_data();
    void shortWriteIsAnError();
};

void TestOutputLine::encodesLines_data()
{
    QTest::addColumn<QStringList>("appends");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("empty line") << QStringList {} << QByteArray("\r\n");
    QTest::newRow("non-ASCII") << QStringList { QString::fromUtf8("é,😀,") }
                               << QByteArray("\xC3\xA9,\xF0\x9F\x98\x80,\r\n");
    QTest::newRow("lone low surrogate") << QStringList { QString(QChar(0xDE00)) + "," }
                                        << QByteArray("\xEF\xBF\xBD,\r\n");
    QTest::newRow("high surrogate at the end")
        << QStringList { "a" + QString(QChar(0xD83D)) } << QByteArray("a\xEF\xBF\xBD\r\n");
    QTest::newRow("pair split between appends") << QStringList { QString(32767, 'x') + QChar(0xD83D),
        QString(QChar(0xDE00)) } << QByteArray(32767, 'x') + "\xF0\x9F\x98\x80\r\n";
}

void TestOutputLine::encodesLines()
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

void TestOutputLine::longLinesGoOnDisk()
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

void TestOutputLine::spillFailureIsAnError()
{
    // The folder for the temporary file is really a file.
    QTemporaryFile notAFolder;
    QVERIFY(notAFolder.open());
    OutputLine line(notAFolder.fileName());
    line.text().append(u16(QString(OutputLine::spillLength, u'x')));
    QVERIFY_THROWS_EXCEPTION(FileError, line.settle());
}

void TestOutputLine::shortWriteIsAnError_data()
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

void TestOutputLine::shortWriteIsAnError()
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

QTEST_GUILESS_MAIN(TestOutputLine)
#include "tst_outputline.moc"
