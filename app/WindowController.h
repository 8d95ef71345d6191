#pragma once

#include "Settings.h"
#include "WindowOptions.h"

#include "conversion/ConversionRun.h"
#include "filelist/AddFolder.h"
#include "filelist/FileListItems.h"
#include "filelist/Platform.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// Where the window finds what lies beside the program, and the addresses it shows or opens.
struct Form1Settings
{
    QString programFolder; // the program's; ProgramData finds "HAND-M.CUR", "drag.ico", "x/o.cjs" and "Samples" from it
    QString supportAddress; // the last line of Help and of the error box
    QString homePage; // opened now and then at start-up; empty opens nothing
};

// The window's work, without its widgets: what is under way, what that refuses, the conversion run and
// its host, the file list's actions, the options as the run reads them, and every call into the
// settings store and the platform. The window shows what this tells it through signals, and passes on
// what the user does; nothing here reaches into the window.
class WindowController : public QObject, private Main::ConversionHost
{
    Q_OBJECT

public:
    // What the user can ask for, as far as work under way decides it.
    enum class Action {
        ClearList,
        RemoveItem, // Delete or double-click
        ReorderItems,
        DropFiles,
        AddFiles,
        AddFolder, // "Add All JSON File(s) In Folder"
        LoadSamples,
        StartConverting,
    };
    // Work that yields to the event loop, during which other actions may come. Several may be under way.
    enum class Work {
        Converting,
        FolderScan, // of "Add All JSON File(s) In Folder"
        DropScan, // of a dropped folder
    };
    // The one table: whether `action` is allowed while `work` is under way.
    static bool allowedDuring(Action action, Work work);

    WindowController(Platform& platform, FileListItems& list, Form1Settings settings, QObject* parent = nullptr);

    // The window that dialogs and boxes belong to.
    void setDialogOwner(QWidget* owner) { m_owner = owner; }
    const Form1Settings& settings() const { return m_settings; }

    // Whether the action is allowed now: every work under way allows it.
    bool allows(Action action) const;
    // A run's files or an "Add All" scan are under way: the busy pointer shows.
    bool isBusy() const { return m_converting || m_folderScans > 0; }
    // Any work is under way, a drop's scan included.
    bool isWorking() const { return isBusy() || m_dropScans > 0 || m_run.isBusy(); }

    // Start-up.
    const QString& applicationTitle() const { return m_applicationTitle; }
    void setApplicationTitle(const QString& title) { m_applicationTitle = title; }
    void openHomePageAtRandom();
    // The sample files are recorded while the record is missing or empty.
    bool hasSampleRecord() const;
    void recordSampleFiles();
    // The stored texts and option states; each throws as reading the store does.
    QString storedFolderText() const;
    QString storedOtherText() const;
    bool storedOptionSelected(int number) const;
    bool storedOneRowPerRecord() const;
    bool storedExcelBom() const;
    bool storedExcelWorkbook() const;
    bool storedSeparateTables() const;
    bool storedCombineFiles() const;

    // The options as the window's controls hold them; the `…Changed` and `save…` calls also store them.
    void setOptions(const WindowOptions& options) { m_options = options; }
    const WindowOptions& options() const { return m_options; }
    void setOptionSelected(int number, bool selected) { m_options.selected.at(static_cast<size_t>(number)) = selected; }
    void saveDelimiterOptions();
    void saveSaveOptions();
    void folderTextChanged(const QString& text);
    void oneRowPerRecordClicked(bool checked);
    void excelBomClicked(bool checked);
    void excelWorkbookClicked(bool checked);
    void separateTablesClicked(bool checked);
    void combineFilesClicked(bool checked);
    void otherTextChanged(const QString& text);

    // The user's actions.
    void startConverting();
    void addFiles();
    void addFolder();
    void clearList();
    void loadSamples();
    void removeItem(int index);
    // Dropped files join the list, and every file of a dropped folder.
    void dropFiles(const QStringList& paths);
    // Files named on the command line join the list, and the JSON files of a folder named there, as
    // "Add All JSON File(s) In Folder" adds them.
    void openFiles(const QStringList& paths);
    void browseOutputFolder();
    void showHelp();
    // An empty custom delimiter is pointed out; true when it was.
    bool warnOfEmptyDelimiter();

    // A list item's own actions, from its menu. The output is the file the item's last run wrote, or
    // before a run the file the options would write; empty while it does not exist.
    QString itemOutput(int index) const;
    void openItemOutput(int index);
    void showItemFolder(int index);
    // The item's mark (what became of it) to the clipboard; whether there is one.
    bool hasItemMessage(int index) const;
    void copyItemMessage(int index);

    // A plain box with an OK button, titled with the application title.
    void showMessage(const QString& text);
    // The "Application Error" box.
    void showErrorBox(const Main::ErrorReport& report);
    // A trap for one of the window's routines ("Form1." + routine).
    Main::ErrorTrap trapFor(const QString& routine);

    // The window is closing while work is under way: the work stops at its next yield, cleaning up as
    // it unwinds, and the program ends. Nothing is written.
    void requestStop() { m_stopRequested = true; }
    // Escape during a run: the file under way is finished (or, during the pause before it, not begun),
    // the rest of the list is left and marked so, and the closing box says "Stopped.".
    void stopRunAfterFile();

signals:
    void busyChanged(bool busy);
    void progressValueChanged(int percent);
    void progressCaptionChanged(const QString& caption);
    void folderRowEnabledChanged(bool enabled);
    // A workbook is chosen, or no longer: the choices it makes for the CSV's text (one row per record,
    // no byte-order mark, no delimiter) are to show as made and closed, or open again as they were.
    void workbookChosenChanged(bool chosen);
    // The output folder box is to show this text.
    void outputFolderChosen(const QString& text);
    // Work was stopped on request; the program is ending.
    void stopped();
    // The list is to show item `index` (from 1): scrolled to during a run, selected as well after it.
    void itemToShow(int index, bool select);

private:
    // The conversion run's view of the window.
    int itemCount() const override { return m_list.count(); }
    QString itemText(int index) const override { return m_list.itemText(index); }
    QString delimiter() const override { return m_options.delimiter(); }
    Main::CsvOptions csvOptions() const override;
    Main::SaveChoice saveChoice() const override { return m_options.saveChoice(); }
    QString folderText() const override { return m_options.folderText; }
    // The window has no setting for either.
    QString wayOut(Main::WayOut way) const override;
    // The later of two files with one output replaces the earlier, as the window always did, unless
    // related tables are involved.
    bool refusesTakenOutputs() const override { return false; }
    // Asks where the combined table goes; none when the user cancelled.
    std::optional<QString> askCombinedFile(Main::CsvLayout layout);
    void fileStarted(int number, int count, const QString& inputPath) override;
    void runProgressed(double percent) override;
    void fileProgressed(double percent) override;
    void captionChanged(const QString& caption) override;
    void fileConverted(const Main::ConvertedFile& file) override;
    void reportError(const Main::ErrorReport& report) override;
    void runFinished(const Main::RunSummary& summary) override;
    void showMessage(Main::RunMessage message) override;
    bool stopAsked() const override { return m_runStopAsked; }
    void yield() override;
    void pause(double seconds) override;

    void setConverting(bool converting);
    // "Processing: NAME (21 of 2,000) — Esc stops", from the run's "Processing: NAME".
    void showProcessingCaption();
    // Marks the item the run took as `number`, which is `path`.
    void markItem(int number, const QString& path, const ItemMark& mark);
    void changeScans(int& count, int change);
    // Adds the files, and those of the folders among them that match `folderPattern`, scanning as drops do.
    void addPaths(const QStringList& paths, const QString& folderPattern);
    // Opens `path` (a file or a folder) on the desktop; says so in a box where the desktop cannot.
    void openOnDesktop(const QString& path);
    // Runs an action that yields; a stop requested meanwhile ends it here.
    void untilStopped(const std::function<void()>& work);
    AddFolder::ScanHooks scanHooks();
    // Lets the user choose a folder, starting at the one stored under `key`; stores the choice there (as
    // statement `saveStatement`). Empty when cancelled.
    QString browseFromStoredFolder(Main::ErrorTrap& trap, Setting key, int saveStatement);

    std::optional<QString> m_combineTarget; // of the run under way, where one table of all goes
    Platform& m_platform;
    FileListItems& m_list;
    Form1Settings m_settings;
    QWidget* m_owner = nullptr;
    QString m_applicationTitle;
    WindowOptions m_options;
    Main::ConversionRun m_run;
    bool m_converting = false;
    struct FileUnderWay
    {
        int number = 0;
        QString path;
    };
    std::optional<FileUnderWay> m_fileUnderWay; // the run's file not yet converted nor failed
    struct RunPosition
    {
        int number = 0; // of the file the run took last
        int count = 0;
        QString caption; // the run's own words for it
    };
    RunPosition m_position;
    bool m_runStopAsked = false;
    Main::CsvLayout m_runLayout = Main::CsvLayout::TwoLines; // of the run under way
    int m_folderScans = 0;
    int m_dropScans = 0;
    bool m_stopRequested = false;
    bool m_stopped = false;
};
