/*
 * Runs the reader over every .json fixture in the test data folder, with one test row per file,
 * and compares the built transcript with the matching .expected file. Each read restarts from the
 * position the previous read left.
 */
#include "TextHelpers.h"

#include "json/JsonReader.h"
#include "json/JsonWriter.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// Reads every fixture in tests/data/json and compares what successive reads give with the fixture's
// .expected file: one line per call, the value written compactly or "none", then one "! " line per
// error log entry.
class TestJsonFixtures : public QObject
{
    Q_OBJECT

private slots:
    void matchesExpected_data();
    void matchesExpected();
};

namespace {

QString fixtureFolder()
{
    return QStringLiteral(ZENTAVO_TEST_DATA "/json");
}

QString readUtf8(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

void TestJsonFixtures::matchesExpected_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    const QStringList names = QDir(fixtureFolder()).entryList({ "*.json" }, QDir::Files, QDir::Name);
    QVERIFY2(!names.isEmpty(), "no fixtures found");
    for (const QString& name : names) {
        // chopped(5) takes ".json" off the name, leaving the path both files share.
        const QString base = fixtureFolder() + "/" + name.chopped(5);
        QTest::newRow(qPrintable(name)) << readUtf8(base + ".json") << readUtf8(base + ".expected");
    }
}

void TestJsonFixtures::matchesExpected()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QVERIFY2(!expected.isEmpty(), "fixture has no .expected file");
    const std::u16string text = u16(input);
    JSON::Reader reader(text);
    // Positions count from 1.
    int32_t position = 1;
    QStringList transcript;
    for (;;) {
        const int32_t before = position;
        const auto value = reader.ReadJsonText(position);
        transcript << (value ? qs(JSON::WriteJson(*value)) : QStringLiteral("none"));
        const QString errors = qs(reader.ReadErrors());
        // Each log entry ends in "\r\n", and the split skips the empty piece after the last one.
        for (const QString& entry : errors.split("\r\n", Qt::SkipEmptyParts))
            transcript << "! " + entry;
        if (!value)
            break;
        // Without progress, the loop would read the same value forever.
        QVERIFY2(position > before, "a read that gives a value must move on");
    }
    // The added newline means an .expected file must end in exactly one line break and use "\n"
    // line ends.
    QCOMPARE(transcript.join('\n') + '\n', expected);
}

QTEST_GUILESS_MAIN(TestJsonFixtures)
#include "tst_jsonfixtures.moc"
