/*
 * Stands between the main window, the file list and the conversion run. allows gates each user
 * action against the work under way: a run, "Add All" folder scans and drop scans, the scans
 * counted in m_folderScans and m_dropScans. Each option change is copied into m_options and saved
 * to the settings store at once. The run's events mark list items, build the progress caption and
 * report errors. A StopRequested thrown from yield or pause is caught by untilStopped, which emits
 * stopped and ends the event loop. Busy changes are announced only when they flip.
 */
#include "WindowController.h"

#include "StartUp.h"

#include "conversion/ConvertText.h"
#include "conversion/ErrorBoxTexts.h"
#include "conversion/FileWrite.h"
#include "conversion/Paths.h"
#include "filelist/AddFiles.h"
#include "filelist/ProgramData.h"
#include "filelist/SampleFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <utility>

namespace {

using Action = WindowController::Action;
using Work = WindowController::Work;

} // namespace

// For example, ClearList is refused during a run or a folder scan but allowed during a drop scan.
// StartConverting is refused only while a run is already going.
bool WindowController::allowedDuring(Action action, Work work)
{
    switch (action) {
    case Action::ClearList:
    case Action::RemoveItem:
        // A run reads the items by position, and an "Add All" scan shows the busy pointer too; a drop's
        // scan does not make the window busy.
        return work == Work::DropScan;
    case Action::StartConverting:
        // One run at a time.
        return work != Work::Converting;
    case Action::ReorderItems:
    case Action::DropFiles:
    case Action::AddFiles:
    case Action::AddFolder:
    case Action::LoadSamples:
        return true;
    }
    // Reached only for a value outside the listed actions.
    return false;
}

WindowController::WindowController(Platform& platform, FileListItems& list, Form1Settings settings, QObject* parent)
    : QObject(parent)
    , m_platform(platform)
    , m_list(list)
    , m_settings(std::move(settings))
    , m_applicationTitle(productName)
    , m_run(*this)
{
}

// An action passes only when every kind of work under way permits it. A run counts as under way
// while m_converting is set or while m_run reports busy. For example, with one folder scan going,
// ClearList is refused.
bool WindowController::allows(Action action) const
{
    return (!(m_converting || m_run.isBusy()) || allowedDuring(action, Work::Converting))
        && (m_folderScans == 0 || allowedDuring(action, Work::FolderScan))
        && (m_dropScans == 0 || allowedDuring(action, Work::DropScan));
}

// The routine's name is prefixed with "Form1." for the report. Failures the trap reports are shown
// through showErrorBox.
Main::ErrorTrap WindowController::trapFor(const QString& routine)
{
    return Main::ErrorTrap(
        QStringLiteral("Form1.") + routine, [this](const Main::ErrorReport& report) { showErrorBox(report); });
}

void WindowController::showErrorBox(const Main::ErrorReport& report)
{
    // The error box has a fixed title, and the support address is part of its text.
    m_platform.showMessage(m_owner, Main::errorBoxTitle, Main::applicationErrorText(report, m_settings.supportAddress),
        Platform::Icon::Warning, Platform::Buttons::Ok);
}

void WindowController::showMessage(const QString& text)
{
    m_platform.showMessage(m_owner, m_applicationTitle, text, Platform::Icon::None, Platform::Buttons::Ok);
}

// Start-up.

void WindowController::openHomePageAtRandom()
{
    OpenHomePageAtRandom(m_platform, m_settings.homePage);
}

bool WindowController::hasSampleRecord() const
{
    return !GetSetting(Setting::Snapshot).isEmpty();
}

void WindowController::recordSampleFiles()
{
    // Before the window shows: nothing can ask to stop yet.
    const QString record
        = ScrambleText(samplePathList(m_settings.programFolder), sampleKey, [this] { m_platform.yield(); });
    // The scrambled record is read back by loadSamples, and hasSampleRecord treats any non-empty
    // record as present.
    SaveSetting(Setting::Snapshot, record);
}

QString WindowController::storedFolderText() const
{
    return GetSetting(Setting::Text1);
}

QString WindowController::storedOtherText() const
{
    return GetSetting(Setting::Other);
}

bool WindowController::storedOptionSelected(int number) const
{
    return GetBooleanSetting(optionSetting(number));
}

bool WindowController::storedOneRowPerRecord() const
{
    return GetBooleanSetting(Setting::OneRowPerRecord);
}

bool WindowController::storedExcelBom() const
{
    return GetBooleanSetting(Setting::ExcelBom);
}

bool WindowController::storedExcelWorkbook() const
{
    return GetBooleanSetting(Setting::ExcelWorkbook);
}

bool WindowController::storedCombineFiles() const
{
    return GetBooleanSetting(Setting::CombineFiles);
}

bool WindowController::storedSeparateTables() const
{
    return GetBooleanSetting(Setting::SeparateTables);
}

// The options.

void WindowController::saveDelimiterOptions()
{
    Main::ErrorTrap trap = trapFor(QStringLiteral("DelimiterOption_Click"));
    // m_options.selected is indexed by option number, so index 1 is Option1. Each delimiter option
    // is saved under its own key as a separate trap step.
    for (int number : delimiterOptions)
        trap.at(number,
            [&] { SaveBooleanSetting(optionSetting(number), m_options.selected.at(static_cast<size_t>(number))); });
}

void WindowController::saveSaveOptions()
{
    Main::ErrorTrap trap = trapFor(QStringLiteral("SaveOption_Click"));
    trap.at(1, [&] { SaveBooleanSetting(Setting::Option6, m_options.selected[6]); });
    trap.at(2, [&] { SaveBooleanSetting(Setting::Option7, m_options.selected[7]); });
    // The output folder row is enabled exactly when Option6, "Save results to this folder", is
    // selected.
    emit folderRowEnabledChanged(m_options.selected[6]);
}

void WindowController::folderTextChanged(const QString& text)
{
    // The in-memory options are updated before the store is written.
    m_options.folderText = text;
    trapFor(QStringLiteral("Text1_Change")).at(1, [&] { SaveSetting(Setting::Text1, text); });
}

void WindowController::oneRowPerRecordClicked(bool checked)
{
    m_options.oneRowPerRecord = checked;
    trapFor(QStringLiteral("Check1_Click")).at(1, [&] { SaveBooleanSetting(Setting::OneRowPerRecord, checked); });
}

void WindowController::excelBomClicked(bool checked)
{
    m_options.excelBom = checked;
    trapFor(QStringLiteral("Check2_Click")).at(1, [&] { SaveBooleanSetting(Setting::ExcelBom, checked); });
}

void WindowController::excelWorkbookClicked(bool checked)
{
    m_options.excelWorkbook = checked;
    // The window hears of the change before the setting is saved.
    emit workbookChosenChanged(checked);
    trapFor(QStringLiteral("Check3_Click")).at(1, [&] { SaveBooleanSetting(Setting::ExcelWorkbook, checked); });
}

void WindowController::separateTablesClicked(bool checked)
{
    m_options.separateTables = checked;
    trapFor(QStringLiteral("Check4_Click")).at(1, [&] { SaveBooleanSetting(Setting::SeparateTables, checked); });
}

void WindowController::combineFilesClicked(bool checked)
{
    m_options.combineFiles = checked;
    trapFor(QStringLiteral("Check5_Click")).at(1, [&] { SaveBooleanSetting(Setting::CombineFiles, checked); });
}

Main::CsvOptions WindowController::csvOptions() const
{
    // combineInto is set only during a combined run started by startConverting; at any other time
    // it is empty.
    Main::CsvOptions options = m_options.csvOptions();
    options.combineInto = m_combineTarget;
    return options;
}

void WindowController::otherTextChanged(const QString& text)
{
    m_options.otherText = text;
    trapFor(QStringLiteral("Text2_Change")).at(1, [&] { SaveSetting(Setting::Other, text); });
}

// The user's actions.

void WindowController::untilStopped(const std::function<void()>& work)
{
    // Only StopRequested is caught; other exceptions pass to the caller. m_stopped makes the stop
    // signal and QCoreApplication::exit happen once, however many nested calls catch the stop.
    try {
        work();
    } catch (const Main::StopRequested&) {
        // Inner work ends first; the work it ran inside stops at its own next yield.
        if (!m_stopped) {
            m_stopped = true;
            emit stopped();
            QCoreApplication::exit(0);
        }
    }
}

// Lets the platform process pending events, then turns a requested stop into StopRequested at this
// point.
void WindowController::yield()
{
    m_platform.yield();
    if (m_stopRequested)
        throw Main::StopRequested();
}

// The wait ends early on either a run stop or a full stop, but only a full stop throws. A run stop
// just cuts the pause short.
void WindowController::pause(double seconds)
{
    m_platform.pause(seconds, [this] { return m_runStopAsked || m_stopRequested; });
    if (m_stopRequested)
        throw Main::StopRequested();
}

// Folder scans yield at each step, so a stop can end them, and each error they meet is shown in
// its own box.
AddFolder::ScanHooks WindowController::scanHooks()
{
    return AddFolder::ScanHooks { [this] { yield(); },
        [this](const Main::ErrorReport& report) { showErrorBox(report); } };
}

void WindowController::startConverting()
{
    if (!allows(Action::StartConverting))
        return;
    // Clears any target left from an earlier run before the options are read.
    m_combineTarget.reset();
    const Main::CsvOptions options = m_options.csvOptions();
    // Only table layouts with a non-empty list ask for a combined file, and cancelling the dialog
    // cancels the run.
    if (m_options.combineFiles && options.layout != Main::CsvLayout::TwoLines && m_list.count() > 0) {
        const std::optional<QString> target = askCombinedFile(options.layout);
        if (!target)
            return;
        m_combineTarget = target;
    }
    m_runStopAsked = false;
    // reportError reads this to decide whether a failure also gets an error box.
    m_runLayout = options.layout;
    untilStopped([this] { m_run.run(); });
    // Clears the target after the run, so csvOptions called outside a run never carries it.
    m_combineTarget.reset();
}

// Acts once per run, and only during a run. The caption is redrawn to show "stopping after this
// file".
void WindowController::stopRunAfterFile()
{
    if (!m_converting || m_runStopAsked)
        return;
    m_runStopAsked = true;
    showProcessingCaption();
}

// If item 1 is /data/orders/a.json, its folder gives the name "orders", and the suggested file is
// orders.csv, or orders.xlsx for a workbook. It goes in the chosen output folder under the
// save-to-folder choice, or in /data/orders otherwise. A root folder has no name, so "combined" is
// used instead.
std::optional<QString> WindowController::askCombinedFile(Main::CsvLayout layout)
{
    // Named after the first file's folder, where the outputs would go.
    const QString first = m_list.itemText(1);
    const QString firstFolder = Main::GetFolderPath(first);
    QString name = QFileInfo(QDir::cleanPath(firstFolder.isEmpty() ? QStringLiteral(".") : firstFolder)).fileName();
    if (name.isEmpty())
        name = QStringLiteral("combined");
    const QString folder = m_options.saveChoice() == Main::SaveChoice::ToFolder ? m_options.folderText : firstFolder;
    const bool workbook = layout == Main::CsvLayout::Workbook;
    const QString suggested
        = QDir(folder).filePath(name + (workbook ? QStringLiteral(".xlsx") : QStringLiteral(".csv")));
    QString chosen;
    trapFor(QStringLiteral("PushButton7_Click")).at(1, [&] {
        chosen = m_platform.chooseFileToSave(m_owner, QStringLiteral("Combine into one file"), suggested,
            workbook ? QStringLiteral("Excel workbooks (*.xlsx)") : QStringLiteral("CSV files (*.csv)"));
    });
    // A cancelled dialog or a failed step leaves chosen empty, which cancels the run.
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

void WindowController::addFiles()
{
    Main::ErrorTrap trap = trapFor(QStringLiteral("PushButton8_Click"));
    QStringList chosen;
    trap.at(1, [&] {
        chosen = m_platform.chooseFilesToOpen(m_owner,
            QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"), QStringLiteral("JSON Files (*.json)"));
    });
    // Each file the list refuses gets its own message box with the refusal text.
    trap.at(
        2, [&] { addChosenFiles(chosen, m_list, [this](const QString& path) { showMessage(refusalText(path)); }); });
}

// The dialog opens in the folder last stored under the key, and a chosen folder is saved back
// under it. saveStatement lets each caller keep its own step numbers, 3 for addFolder and 4 for
// browseOutputFolder. Returns empty on cancel.
QString WindowController::browseFromStoredFolder(Main::ErrorTrap& trap, Setting key, int saveStatement)
{
    QString startFolder;
    QString folder;
    trap.at(1, [&] { startFolder = GetSetting(key); });
    trap.at(2, [&] {
        folder = AddFolder::BrowseForFolder(m_platform, m_owner, QStringLiteral("Please select folder:"), startFolder);
    });
    if (!folder.isEmpty())
        trap.at(saveStatement, [&] { SaveSetting(key, folder); });
    return folder;
}

void WindowController::addFolder()
{
    Main::ErrorTrap trap = trapFor(QStringLiteral("PushButton9_Click"));
    const QString folder = browseFromStoredFolder(trap, Setting::LastFolder, 3);
    if (folder.isEmpty())
        return;
    // Raising the folder-scan count marks the window busy for the length of the scan. Running
    // inside untilStopped means a stop during the scan ends the program.
    untilStopped([&] {
        trap.at(4, [&] { changeScans(m_folderScans, 1); });
        trap.at(5, [&] { AddFolder::collectFolderFiles(folder, QStringLiteral("*.json"), m_list, scanHooks()); });
        trap.at(6, [&] { changeScans(m_folderScans, -1); });
    });
}

void WindowController::clearList()
{
    // Whether clearing is allowed is checked inside the trap.
    trapFor(QStringLiteral("PushButton4_Click")).at(1, [&] {
        if (allows(Action::ClearList))
            m_list.clear();
    });
}

void WindowController::loadSamples()
{
    untilStopped([this] {
        trapFor(QStringLiteral("PushButton5_Click")).at(1, [&] {
            // An absent record reads as the word False, which names no file.
            const QString record = GetSetting(Setting::Snapshot, booleanText(false));
            // Unscrambling yields at each step, so a stop can interrupt loading the samples.
            addSampleFiles(UnscrambleText(record, sampleKey, [this] { yield(); }), m_list);
            const auto answer = m_platform.showMessage(m_owner, m_applicationTitle,
                QStringLiteral("Would you like this software to open the folder where these sample files are stored "
                               "(so that you can view them before working with them)?"),
                Platform::Icon::None, Platform::Buttons::YesNo);
            // The samples folder is opened with a trailing slash.
            if (answer == Platform::Answer::Yes)
                openOnDesktop(
                    ProgramData::path(m_settings.programFolder, QStringLiteral("Samples")) + QStringLiteral("/"));
        });
    });
}

void WindowController::removeItem(int index)
{
    // Does nothing while a run or folder scan forbids removal, or when the list is empty.
    if (!allows(Action::RemoveItem) || m_list.count() == 0)
        return;
    m_list.remove(index);
}

// A dropped folder contributes files of any extension.
void WindowController::dropFiles(const QStringList& paths)
{
    addPaths(paths, QStringLiteral("*.*"));
}

// A folder named on the command line contributes only its JSON files.
void WindowController::openFiles(const QStringList& paths)
{
    addPaths(paths, QStringLiteral("*.json"));
}

// The scope guard lowers the drop-scan count even when StopRequested or another exception leaves
// the loop. A path that is not an existing folder is appended as it is.
void WindowController::addPaths(const QStringList& paths, const QString& folderPattern)
{
    untilStopped([&] {
        changeScans(m_dropScans, 1);
        const auto finished = qScopeGuard([this] { changeScans(m_dropScans, -1); });
        for (const QString& path : paths) {
            if (Main::FolderExists(path))
                AddFolder::collectFolderFiles(path, folderPattern, m_list, scanHooks());
            else
                m_list.append(path);
        }
    });
}

void WindowController::browseOutputFolder()
{
    Main::ErrorTrap trap = trapFor(QStringLiteral("PushButton1_Click"));
    const QString folder = browseFromStoredFolder(trap, Setting::LastFolderDot, 4);
    if (folder.isEmpty())
        return;
    // Ensures a trailing separator, so "/home/u/out" becomes "/home/u/out/", and a folder that
    // already ends in one is passed on unchanged.
    trap.at(5,
        [&] { emit outputFolderChosen(folder.endsWith(Main::pathSeparator) ? folder : folder + Main::pathSeparator); });
}

void WindowController::showHelp()
{
    trapFor(QStringLiteral("PushButton2_Click")).at(1, [&] {
        showMessage(QStringLiteral("Some files with complicated structures can not be converted fully and will require "
                                   "manual processing later.\r\n\r\nIf you need to make changes to the output format, "
                                   "please email me (1) what you have and (2) what you want.\r\n\r\n")
            + m_settings.supportAddress);
    });
}

// Prefers the output the last run recorded in the item's mark. Without one, it predicts where the
// current options would write, unless files are being combined, since a combined output belongs to
// no single item. The result is the absolute path only when that file exists, and empty otherwise,
// including for an index outside 1 to count.
QString WindowController::itemOutput(int index) const
{
    if (index < 1 || index > m_list.count())
        return {};
    QString output = m_list.itemMark(index).output;
    if (output.isEmpty() && !m_options.combineFiles) {
        // Where a run with the options shown would write it.
        const Main::SaveChoice choice = m_options.saveChoice();
        output = Main::outputPathFor(m_list.itemText(index), choice,
            choice == Main::SaveChoice::ToFolder ? m_options.folderText : QString(),
            Main::outputExtension(m_options.csvOptions().layout));
    }
    return !output.isEmpty() && QFileInfo(output).isFile() ? QFileInfo(output).absoluteFilePath() : QString();
}

void WindowController::openItemOutput(int index)
{
    if (const QString output = itemOutput(index); !output.isEmpty())
        openOnDesktop(output);
}

void WindowController::showItemFolder(int index)
{
    if (const QString output = itemOutput(index); !output.isEmpty())
        openOnDesktop(QFileInfo(output).absolutePath() + QStringLiteral("/"));
}

bool WindowController::hasItemMessage(int index) const
{
    // Uses the same 1-based bounds as itemOutput.
    return index >= 1 && index <= m_list.count() && !m_list.itemMark(index).detail.isEmpty();
}

void WindowController::copyItemMessage(int index)
{
    if (hasItemMessage(index))
        m_platform.copyText(m_list.itemMark(index).detail);
}

void WindowController::openOnDesktop(const QString& path)
{
    // When the desktop has no handler for the path, the user gets a message instead of nothing
    // happening.
    if (!m_platform.openUrl(QUrl::fromLocalFile(path))) {
        showMessage(QStringLiteral("Cannot open %1: the desktop has no program for it.")
                        .arg(Main::quotedPath(QDir::toNativeSeparators(path))));
    }
}

// Returns true when it warned. It checks only the custom delimiter text.
bool WindowController::warnOfEmptyDelimiter()
{
    // A workbook has no delimiter.
    if (!m_options.otherText.isEmpty() || m_options.excelWorkbook)
        return false;
    showMessage(QStringLiteral("You forgot to input a value."));
    return true;
}

// The conversion run's events.

void WindowController::fileStarted(int number, int count, const QString& inputPath)
{
    // This is called for every file, but busyChanged fires only on the first, since it signals
    // only changes.
    setConverting(true);
    // A new run: the marks of the last one go.
    if (number == 1) {
        for (int index = 1; index <= m_list.count(); ++index) {
            // Only items that carry a result are rewritten.
            if (m_list.itemMark(index).result != ItemMark::Result::None)
                m_list.setItemMark(index, ItemMark());
        }
    }
    // Remembers which file is under way, for fileConverted and reportError.
    m_fileUnderWay = FileUnderWay { number, inputPath };
    m_position = RunPosition { number, count, {} };
    // Brings the file into view without selecting it.
    emit itemToShow(number, false);
}

void WindowController::captionChanged(const QString& caption)
{
    // Outside a run, or for any other caption, the text is passed on as it is.
    if (!m_converting || !caption.startsWith(QStringLiteral("Processing: "))) {
        emit progressCaptionChanged(caption);
        return;
    }
    m_position.caption = caption;
    showProcessingCaption();
}

void WindowController::showProcessingCaption()
{
    if (m_position.caption.isEmpty())
        return;
    // For example, "Processing: a.json", number 3 of 12, gives "Processing: a.json (3 of 12) — Esc
    // stops".
    const auto grouped = [](int number) { return Main::groupedNumber(static_cast<uint64_t>(number)); };
    emit progressCaptionChanged(
        QStringLiteral("%1 (%2 of %3) \u2014 %4")
            .arg(m_position.caption, grouped(m_position.number), grouped(m_position.count),
                m_runStopAsked ? QStringLiteral("stopping after this file") : QStringLiteral("Esc stops")));
}

QString WindowController::wayOut(Main::WayOut way) const
{
    // The window offers one of the ways: its check box.
    if (way == Main::WayOut::ListsAsTables)
        return QStringLiteral("\"Lists as separate tables\" puts it in a table of its own");
    return {};
}

void WindowController::fileConverted(const Main::ConvertedFile& file)
{
    // Clears the file under way, so a later report is not taken as its failure. Without a file
    // under way, the number is 0, and markItem then finds the item by its path.
    const FileUnderWay converted = std::exchange(m_fileUnderWay, {}).value_or(FileUnderWay {});
    QString output = QDir::toNativeSeparators(file.outputPath);
    if (!file.relatedTables.isEmpty()) {
        // "orders.csv and 1 related table (orders.items.csv)"
        output += QStringLiteral(" and %1 (%2)").arg(Main::countRelatedTables(file), Main::nameRelatedTables(file));
    }
    QString detail = file.recordsFound
        ? QStringLiteral("Converted %1 to %2").arg(Main::describeRecordsFound(*file.recordsFound), output)
        : QStringLiteral("Converted to ") + output;
    // With no notes, the item is marked Converted. Otherwise each note is followed by the hint for
    // its kind, and the item is marked with a warning.
    if (file.notes.isEmpty()) {
        markItem(converted.number, file.inputPath, ItemMark { ItemMark::Result::Converted, detail, file.outputPath });
        return;
    }
    QStringList notes;
    for (const Main::FileNote& note : file.notes) {
        notes << note.text
                + (note.kind == Main::FileNote::Kind::ColumnsApart
                        ? QStringLiteral("; \"One row per record\" keeps each value in its column")
                        : note.kind == Main::FileNote::Kind::WideList
                        ? QStringLiteral("; ") + wayOut(Main::WayOut::ListsAsTables)
                        : note.kind == Main::FileNote::Kind::NumberLeftOut
                        ? QStringLiteral(" (\"One row per record\" keeps it as written)")
                        : QString());
    }
    markItem(converted.number, file.inputPath,
        ItemMark { ItemMark::Result::ConvertedWithWarning,
            detail + QStringLiteral(": ") + notes.join(QStringLiteral("; ")), file.outputPath });
}

void WindowController::reportError(const Main::ErrorReport& report)
{
    // The first report about a file under way is why it failed. The table layouts tell it by the mark
    // alone, so that a batch of bad files is not a box each; the two lines show the box as well.
    if (const auto failed = std::exchange(m_fileUnderWay, {})) {
        markItem(failed->number, failed->path, ItemMark { ItemMark::Result::Failed, report.description, {} });
        if (m_runLayout != Main::CsvLayout::TwoLines)
            return;
    }
    showErrorBox(report);
}

// Keeps the run's number while that item still holds the same path. For example, the run took item
// 3, b.json, and the user then dragged it to position 1: item 3 no longer matches, and the search
// finds position 1. When no item matches, nothing is marked.
void WindowController::markItem(int number, const QString& path, const ItemMark& mark)
{
    int index = number;
    if (index < 1 || index > m_list.count() || m_list.itemText(index) != path) {
        // Reordered since the run took it: the first item that is the path.
        index = 1;
        while (index <= m_list.count() && m_list.itemText(index) != path)
            ++index;
    }
    if (index <= m_list.count())
        m_list.setItemMark(index, mark);
}

void WindowController::runProgressed(double percent)
{
    // The cast truncates and the clamp bounds the result. For example, 99.9 gives 99, 104.7 gives
    // 100 and -1 gives 0.
    emit progressValueChanged(std::clamp(static_cast<int>(percent), 0, 100));
}

void WindowController::fileProgressed(double percent)
{
    runProgressed(percent); // the window's one bar shows both
}

void WindowController::runFinished(const Main::RunSummary& summary)
{
    m_fileUnderWay.reset();
    // The files the run did not come to are the last of those it took.
    const int count = m_position.count;
    // With 10 files and 3 not converted, items 8 to 10 are marked; with 0 not converted, the loop
    // starts at 11 and marks none. The end is capped at the list's current count in case the list
    // shrank.
    for (int number = count - summary.notConverted + 1; number <= std::min(count, m_list.count()); ++number)
        m_list.setItemMark(number,
            ItemMark { ItemMark::Result::NotConverted, QStringLiteral("Not converted: the run was stopped"), {} });
    // Resetting the position clears the caption, so a late showProcessingCaption draws nothing.
    m_position = RunPosition {};
    setConverting(false);
}

void WindowController::showMessage(Main::RunMessage message)
{
    // Only the run's closing messages add the counts of what became of each file and pick an item
    // to show.
    if (message != Main::RunMessage::Done && message != Main::RunMessage::Stopped) {
        showMessage(Main::messageText(message));
        return;
    }
    // What became of the files, and the first one to look at once the box is closed.
    const QString counts = countMarks(m_list);
    showMessage(Main::messageText(message) + (counts.isEmpty() ? QString() : QStringLiteral("\n") + counts));
    // An index of 0 means there is no item to select.
    if (const int index = firstItemToLookAt(m_list))
        emit itemToShow(index, true);
}

// Announces busy only when it flips.
void WindowController::setConverting(bool converting)
{
    const bool wasBusy = isBusy();
    m_converting = converting;
    if (isBusy() != wasBusy)
        emit busyChanged(isBusy());
}

// Announces busy only when it flips. Two overlapping folder scans emit true on the first +1 and
// false on the last -1 only. Drop scans leave busy unchanged, so they emit nothing.
void WindowController::changeScans(int& count, int change)
{
    const bool wasBusy = isBusy();
    count += change;
    if (isBusy() != wasBusy)
        emit busyChanged(isBusy());
}
