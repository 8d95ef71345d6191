/*
 * Checks the settings store. For each Setting key it checks the path under the Zentavo group where
 * the Vendrakel store keeps it, the text read while the key is unwritten, that a caller's default
 * overrides that text, and that saved text comes back unchanged. It also checks how option numbers
 * map onto keys, how booleans are read and written, and, on Linux only, how GetDesktopFolder picks
 * a desktop folder from the HOME and XDG_CONFIG_HOME variables.
 */
#include "TestStore.h"

#include "app/Settings.h"
#include "app/StartUp.h"
#include "json/Error.h"

#include <QTemporaryDir>
#include <QtTest>

// The settings table: where each key is kept, in the store that earlier versions wrote and later ones
// read, and what reading an absent key gives.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before every test function and every data row. keysAndDefaults writes
    // each key, so without clearStore a later run would read the saved text instead of the
    // default.
    void init() { clearStore(); }
    void keysAndDefaults_data();
    void keysAndDefaults();
    void optionKeys();
    void desktopFolderDefault_data();
    void desktopFolderDefault();
};

void TestSettings::keysAndDefaults_data()
{
    QTest::addColumn<Setting>("key");
    QTest::addColumn<QString>("stored"); // where the store keeps it
    QTest::addColumn<QString>("absent"); // what reading it gives before it is written
    // The output folder's default is this machine's desktop folder, so the expected text follows
    // whatever GetDesktopFolder gives here.
    const QString desktop = GetDesktopFolder(); // pinned down by desktopFolderDefault
    // Row names are the options' wording in the window. Option1 to Option5 are the delimiter
    // choices and Option6 and Option7 are where results go, as WindowOptions reads them; only
    // Option1 and Option6 start out as "1".
    QTest::newRow("Comma") << Setting::Option1 << "Zentavo/Option1"
                           << "1";
    QTest::newRow("Comma-space") << Setting::Option2 << "Zentavo/Option2"
                                 << "0";
    QTest::newRow("Semicolon") << Setting::Option3 << "Zentavo/Option3"
                               << "0";
    QTest::newRow("Tab") << Setting::Option4 << "Zentavo/Option4"
                         << "0";
    QTest::newRow("Other") << Setting::Option5 << "Zentavo/Option5"
                           << "0";
    QTest::newRow("to this folder") << Setting::Option6 << "Zentavo/Option6"
                                    << "1";
    QTest::newRow("beside the input") << Setting::Option7 << "Zentavo/Option7"
                                      << "0";
    QTest::newRow("output folder") << Setting::Text1 << "Zentavo/Text1" << desktop;
    // The custom delimiter starts out as "|" even while Option5 is not selected.
    QTest::newRow("custom delimiter") << Setting::Other << "Zentavo/Other"
                                      << "|";
    QTest::newRow("output folder browsed") << Setting::LastFolderDot << "Zentavo/LastFolderDot"
                                           << "";
    QTest::newRow("Add All folder") << Setting::LastFolder << "Zentavo/LastFolder"
                                    << "";
    QTest::newRow("sample record") << Setting::Snapshot << "Zentavo/Snapshot"
                                   << "";
    QTest::newRow("one row per record") << Setting::OneRowPerRecord << "Zentavo/OneRowPerRecord"
                                        << "0";
    QTest::newRow("UTF-8 BOM for Excel") << Setting::ExcelBom << "Zentavo/ExcelBom"
                                         << "0";
    QTest::newRow("Excel workbook") << Setting::ExcelWorkbook << "Zentavo/ExcelWorkbook"
                                    << "0";
}

// Each row goes through four stages in turn: the table's default, a caller's default, an empty
// saved text, and a padded saved text read straight from the store.
void TestSettings::keysAndDefaults()
{
    QFETCH(Setting, key);
    QFETCH(QString, stored);
    QFETCH(QString, absent);
    QCOMPARE(GetSetting(key), absent);
    // While the key is unwritten, a default passed by the caller wins over the table's.
    QCOMPARE(GetSetting(key, "given"), QStringLiteral("given"));
    SaveSetting(key, "");
    QCOMPARE(GetSetting(key), QString()); // an empty text is a value
    SaveSetting(key, " text as it is ");
    // The store is opened directly, with both names "Vendrakel" in the native user-scope format,
    // and not through GetSetting, so the comparison pins the exact key path and shows that no
    // trimming happened.
    const QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Vendrakel", "Vendrakel");
    QCOMPARE(store.value(stored).toString(), QStringLiteral(" text as it is "));
}

// Option numbers 1 to 7 map onto keys and 8 throws. A boolean is saved as the text "True", and an
// unwritten option reads false from its default "0".
void TestSettings::optionKeys()
{
    QCOMPARE(optionSetting(1), Setting::Option1);
    QCOMPARE(optionSetting(7), Setting::Option7);
    QVERIFY_THROWS_EXCEPTION(RuntimeError, optionSetting(8));
    SaveBooleanSetting(Setting::Option4, true);
    QCOMPARE(GetSetting(Setting::Option4), QStringLiteral("True"));
    QCOMPARE(GetBooleanSetting(Setting::Option4), true);
    QCOMPARE(GetBooleanSetting(Setting::Option2), false); // the table's "0"
}

void TestSettings::desktopFolderDefault_data()
{
    QTest::addColumn<QByteArray>("userDirs"); // the user's XDG user directories file; empty: none
    QTest::addColumn<QStringList>("folders"); // made in the home folder
    QTest::addColumn<QString>("expected"); // in the home folder
    // A user directories file that names a desktop folder other than "Desktop", given relative to
    // $HOME.
    const QByteArray chosen = "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
    // When both folders exist, the folder the file names wins over "Desktop".
    QTest::newRow("the desktop folder the user chose")
        << chosen << QStringList { "Schreibtisch", "Desktop" } << "Schreibtisch/";
    // The chosen folder is absent, so the result is the home folder itself and not the "Desktop"
    // fallback, even though that folder exists.
    QTest::newRow("the chosen folder is missing") << chosen << QStringList { "Desktop" } << "";
    QTest::newRow("the usual desktop folder") << QByteArray() << QStringList { "Desktop" } << "Desktop/";
    QTest::newRow("no desktop folder") << QByteArray() << QStringList() << "";
}

// Builds a home folder and a config folder inside a temporary folder, then points HOME and
// XDG_CONFIG_HOME at them only around the GetDesktopFolder call. Both are restored before
// QCOMPARE, because a failing QCOMPARE returns at once and would otherwise leave the process
// environment changed.
void TestSettings::desktopFolderDefault()
{
    QFETCH(QByteArray, userDirs);
    QFETCH(QStringList, folders);
    QFETCH(QString, expected);
#ifndef Q_OS_LINUX
    QSKIP("The XDG user directories name the desktop folder on Linux only");
#endif
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString home = dir.filePath("home");
    for (const QString& folder : folders)
        QVERIFY(QDir().mkpath(home + "/" + folder));
    // The home folder is made even when no folders are listed, as the "no desktop folder" row
    // needs.
    QVERIFY(QDir().mkpath(home));
    QVERIFY(QDir().mkpath(dir.filePath("config")));
    // An empty userDirs means no user-dirs.dirs file at all, so the lookup must fall back to
    // "Desktop".
    if (!userDirs.isEmpty()) {
        QFile file(dir.filePath("config/user-dirs.dirs"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The QFile is closed when its block ends, so the bytes are on disk before
        // GetDesktopFolder reads them.
        file.write(userDirs);
    }
    const QByteArray ownHome = qgetenv("HOME");
    const QByteArray ownConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
    const QString folder = GetDesktopFolder();
    qputenv("HOME", ownHome);
    qputenv("XDG_CONFIG_HOME", ownConfig);
    // Expected results end in a slash, so an empty expected value means the home folder followed
    // by a separator.
    QCOMPARE(folder, QDir::toNativeSeparators(home + "/" + expected));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
