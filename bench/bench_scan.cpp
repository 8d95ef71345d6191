// Times "Add All JSON File(s) In Folder" through the window's own handler, on the offscreen platform, over
// a tree of 100,000 files in 10,000 folders, against `find` listing the same tree. Reports both times and
// the longest stretch without the window processing events.
//   bench_scan [FOLDER]   (default: a new temporary folder; an existing tree there is reused)
#include "app/DesktopPlatform.h"
#include "app/Form1.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int topFolders = 100;
constexpr int subFolders = 99; // 100 + 100 x 99 = 10,000 folders
constexpr int filesPerFolder = 10; // 100,000 files

// The desktop platform, answering the folder dialog with the tree and measuring the stretches between
// the times events are processed.
class BenchPlatform : public DesktopPlatform
{
public:
    explicit BenchPlatform(QString folder)
        : m_folder(std::move(folder))
    {
        m_sinceEvents.start();
    }

    Answer showMessage(QWidget*, const QString&, const QString& text, Icon, Buttons) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return Answer::No;
    }
    QString chooseFolder(QWidget*, const QString&, const QString&) override { return m_folder; }
    bool openUrl(const QUrl&) override { return true; }

    void resetGaps()
    {
        m_longestGap = 0;
        m_processed = 0;
        m_sinceEvents.restart();
    }
    // Including the stretch from the last processing to now.
    double longestGapMs() const
    {
        return static_cast<double>(std::max(m_longestGap, m_sinceEvents.nsecsElapsed())) / 1e6;
    }
    long processed() const { return m_processed; }

protected:
    void processEvents() override
    {
        m_longestGap = std::max(m_longestGap, m_sinceEvents.nsecsElapsed());
        DesktopPlatform::processEvents();
        ++m_processed;
        m_sinceEvents.restart();
    }

private:
    QString m_folder;
    QElapsedTimer m_sinceEvents;
    qint64 m_longestGap = 0;
    long m_processed = 0;
};

void makeTree(const QString& root)
{
    if (QFileInfo::exists(root + "/d099/d098/f09.json"))
        return;
    const auto makeFiles = [](const QString& folder) {
        QDir().mkpath(folder);
        for (int file = 0; file < filesPerFolder; ++file) {
            QFile out(QStringLiteral("%1/f%2.json").arg(folder).arg(file, 2, 10, QChar(u'0')));
            out.open(QIODevice::WriteOnly);
        }
    };
    for (int top = 0; top < topFolders; ++top) {
        const QString topFolder = QStringLiteral("%1/d%2").arg(root).arg(top, 3, 10, QChar(u'0'));
        makeFiles(topFolder);
        for (int sub = 0; sub < subFolders; ++sub)
            makeFiles(QStringLiteral("%1/d%2").arg(topFolder).arg(sub, 3, 10, QChar(u'0')));
    }
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    QApplication app(argc, argv);

    QTemporaryDir scratch;
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : scratch.path() + "/tree";
    makeTree(root);

    QElapsedTimer clock;
    clock.start();
    QProcess find;
    find.setStandardOutputFile(QProcess::nullDevice());
    find.start("find", { root, "-type", "f" });
    find.waitForFinished(-1);
    const double findSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;

    BenchPlatform platform(root);
    Form1 window(platform, Form1Settings { settings.path(), QString(), QString() });
    window.Form_Load();
    window.show();
    platform.resetGaps();
    clock.restart();
    window.findChild<QPushButton*>("PushButton9")->click();
    const double scanSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;

    const int listed = window.findChild<FileListView*>("ListView1")->count();
    std::printf("files listed:          %d\n", listed);
    std::printf("Add All, whole scan:   %.2f s\n", scanSeconds);
    std::printf("find, same tree:       %.2f s\n", findSeconds);
    std::printf("ratio:                 %.1f x find\n", scanSeconds / findSeconds);
    std::printf("events processed:      %ld times, longest stretch without: %.1f ms\n", platform.processed(),
        platform.longestGapMs());
    return listed == topFolders * (subFolders + 1) * filesPerFolder ? 0 : 1;
}
