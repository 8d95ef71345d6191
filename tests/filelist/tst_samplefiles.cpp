/*
 * Checks three things, each in a fresh temporary folder built with makeTree: scrambling of the
 * sample record, the listing of sample files beside the program or in its installed data folder,
 * and the lookup of program data files. ScrambleText and UnscrambleText take a text, a key and a
 * callback run once per byte. samplePathList builds a '|'-separated record, and addSampleFiles
 * reads it back into a list. ProgramData::path is checked for where it looks first and what it
 * returns when nothing is found.
 */
#include "PlainList.h"
#include "TestFiles.h"

#include "filelist/ProgramData.h"
#include "filelist/SampleFiles.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// The program's data beside it or installed, the sample files, and the scrambled record of their paths.
class TestSampleFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void scramblesSampleRecord_data();
    void scramblesSampleRecord();
    void samplePaths();
    void programDataBesideOrInstalled_data();
    void programDataBesideOrInstalled();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root; // the folder, with a separator at the end
};

void TestSampleFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_root = m_dir->path() + "/";
}

void TestSampleFiles::scramblesSampleRecord_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("paths") << "/opt/zentavo/Samples/a.json|/opt/zentavo/Samples/b.json";
    QTest::newRow("non-ASCII") << QString::fromUtf8("/home/jürgen/Samples/naïve café.json");
    QTest::newRow("empty") << "";
    // 2000 copies of a 21-character path make a 42,000-character text.
    QTest::newRow("long") << QString("/x/Samples/file.json|").repeated(2000); // past the old 32,766 limit
}

void TestSampleFiles::scramblesSampleRecord()
{
    QFETCH(QString, text);
    int yields = 0;
    const QString scrambled = ScrambleText(text, sampleKey, [&] { ++yields; });
    // The callback runs once per UTF-8 byte, so "ü" counts twice and the empty row never calls it.
    QCOMPARE(yields, text.toUtf8().size());
    // Every character lies in 1 to 255, so there is one output character per byte and never a zero
    // character.
    for (QChar c : scrambled)
        QVERIFY(c.unicode() >= 1 && c.unicode() <= 255);
    // The record survives the settings store unchanged.
    QSettings store(m_root + "store.conf", QSettings::IniFormat);
    store.setValue("record", scrambled);
    store.sync();
    QSettings reread(m_root + "store.conf", QSettings::IniFormat);
    QCOMPARE(reread.value("record").toString(), scrambled);
    // Unscrambling the reread value must give back the original text, non-ASCII letters included.
    QCOMPARE(UnscrambleText(reread.value("record").toString(), sampleKey, [] {}), text);
}

void TestSampleFiles::samplePaths()
{
    // Worked by hand: 'a' (97) + 't' (116) = 213; the ninth character uses the key's first letter again.
    QCOMPARE(ScrambleText("a", sampleKey, [] {}), QString(QChar(213)));
    QCOMPARE(ScrambleText("aaaaaaaaa", sampleKey, [] {}).back(), QChar(213));
    // "È" is C3 88 in UTF-8: 195 + 100 wraps to 40, 136 + 100 gives 236.
    QCOMPARE(ScrambleText(QString(QChar(200)), "d", [] {}), QString::fromLatin1("\x28\xEC"));
    makeTree(m_dir->path(), { "prog/Samples/one.json", "prog/Samples/two.json" });
    // The record lists the Samples files by full path, joined with '|', in name order.
    const QString list = samplePathList(m_root + "prog");
    QCOMPARE(list, m_root + "prog/Samples/one.json|" + m_root + "prog/Samples/two.json");
    // A folder without Samples gives an empty record.
    QCOMPARE(samplePathList(m_root + "nowhere"), QString());
    // Installed: the samples are in the data folder, and their paths are plain.
    const QString installed = QStringLiteral("inst/bin/" ZENTAVO_DATA_FROM_PROGRAM "/Samples/three.json");
    makeTree(m_dir->path(), { "inst/bin/zentavo", installed });
    // The installed path comes back in the form QDir::cleanPath gives.
    QCOMPARE(samplePathList(m_root + "inst/bin"), m_root + QDir::cleanPath(installed));
    PlainList items;
    items.items << m_root + "prog/Samples/two.json";
    // gone.json does not exist and two.json is already present, so only one.json is added. The
    // second call then adds nothing.
    addSampleFiles(list + "|" + m_root + "prog/Samples/gone.json", items);
    addSampleFiles(list, items);
    QCOMPARE(relative(m_root, items.items), QStringList({ "prog/Samples/two.json", "prog/Samples/one.json" }));
    // A record that does not unscramble to paths of existing files adds nothing.
    addSampleFiles(UnscrambleText("False", sampleKey, [] {}), items);
    QCOMPARE(items.items.size(), 2);
}

void TestSampleFiles::programDataBesideOrInstalled_data()
{
    // The program is in "prog/bin"; installed, its data is in ZENTAVO_DATA_FROM_PROGRAM from there.
    const QString installed = QStringLiteral("prog/bin/" ZENTAVO_DATA_FROM_PROGRAM "/");
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // A file beside the program wins. The installed folder is used only when the file is missing
    // beside it, and when the file is found nowhere, the path beside the program is returned.
    QTest::newRow("beside the program") << QStringList { "prog/bin/HAND-M.CUR" } << "HAND-M.CUR"
                                        << "prog/bin/HAND-M.CUR";
    QTest::newRow("installed") << QStringList { "prog/bin/zentavo", installed + "drag.ico" } << "drag.ico"
                               << QDir::cleanPath(installed + "drag.ico");
    QTest::newRow("both: beside first") << QStringList { "prog/bin/drag.ico", installed + "drag.ico" } << "drag.ico"
                                        << "prog/bin/drag.ico";
    QTest::newRow("neither: named beside") << QStringList { "prog/bin/zentavo" } << "HAND-M.CUR"
                                           << "prog/bin/HAND-M.CUR";
    // Folders, and paths with a subfolder, are found the same way as single files.
    QTest::newRow("installed folder") << QStringList { "prog/bin/zentavo", installed + "Samples/a.json" } << "Samples"
                                      << QDir::cleanPath(installed + "Samples");
    QTest::newRow("installed, in a subfolder") << QStringList { "prog/bin/zentavo", installed + "x/o.cjs" } << "x/o.cjs"
                                               << QDir::cleanPath(installed + "x/o.cjs");
}

void TestSampleFiles::programDataBesideOrInstalled()
{
    QFETCH(QStringList, tree);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    makeTree(m_dir->path(), tree);
    // The returned path may use native separators, so it is converted before comparing.
    QCOMPARE(QDir::fromNativeSeparators(ProgramData::path(m_root + "prog/bin", name)), m_root + expected);
}

QTEST_GUILESS_MAIN(TestSampleFiles)
#include "tst_samplefiles.moc"
