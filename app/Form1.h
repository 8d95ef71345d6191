#pragma once

#include "CaptionProgressBar.h"
#include "FileListView.h"
#include "OptionButton.h"
#include "PreviewDialog.h"
#include "WindowController.h"

#include "filelist/Platform.h"

#include <QCursor>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <span>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

// The main window: the file list, the buttons that fill it and start the conversion, the delimiter and
// save options, the output folder and the progress bar, at their fixed places. It passes what the user
// does on to its controller and shows the state the controller reports.
//
// The controls keep the names they were given; what each is:
//   PushButton2   "Help"                            the help box (WindowController::showHelp)
//   ListView1     the file list                     drop files or folders, drag to reorder, Delete removes
//   PushButton8   "Add JSON File(s)"                a file dialog (addFiles)
//   PushButton9   "Add All JSON File(s) In Folder"  a folder's JSON files, subfolders too (addFolder)
//   PushButton4   "Clear List"                      empties the list (clearList)
//   PushButton5   "Load Sample/Example Files"       adds our sample files (loadSamples)
//   Frame2        "CSV Delimiter"                   Option1 "Comma" to Option5 "Other"; Text2 the other one
//   Frame5        "Save Option"                     Option6 "Save results to this folder:", with Text1 the
//                                                   folder and PushButton1 "..." to browse for it (Frame6);
//                                                   Option7 "Save results in folder of original file"
//   Check1        "One row per record"              the records table instead of the two lines
//   Check2        "UTF-8 BOM for Excel"             the byte-order mark first in every CSV
//   Check3        "Excel workbook (.xlsx)"          a workbook instead of a CSV file
//   Check4        "Lists as separate tables"        lists of objects as related tables (with Check1 or Check3)
//   Check5        "Combine into one file"           one table of every file, asked for at the start (ditto)
//   PushButton7   "Start Converting"                the conversion run (startConverting)
//   ProgressBar1  "Progress Bar"                    the run's progress and the file under way
class Form1 : public QWidget
{
    Q_OBJECT

public:
    Form1(Platform& platform, Form1Settings settings, QWidget* parent = nullptr);

    // Prepares the window before it is first shown: look, title, pointers, list column and the
    // restored settings.
    void Form_Load();

    WindowController& controller() { return m_controller; }
    // A conversion run or an "Add All" folder scan is under way; the busy pointer shows.
    bool isBusy() const { return m_controller.isBusy(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void connectControls();
    void connectOptionGroup(std::span<const int> group, void (WindowController::*save)());
    void setTabOrder();
    OptionButton* option(int number) const { return m_options.at(static_cast<size_t>(number)); }
    WindowOptions shownOptions() const;
    void ApplySkin();
    void showBusy(bool busy);
    void showWorkbookChosen(bool chosen);
    // "Lists as separate tables" and "Combine into one file" are open while the output is a table.
    void enableTableChoices();
    // The menu of list item `index` (from 1): its output opened or shown, its message copied, removed.
    void showItemMenu(int index, QPoint position);
    // What the options shown would write for list item `index` (from 1), read into a dialog.
    void showPreview(int index);
    // Brings list item `index` (from 1) into view, selected when `select`.
    void showItem(int index, bool select);

    // Handlers.
    void Text2_LostFocus();
    void PushButton1_Click() { m_controller.browseOutputFolder(); }
    void PushButton2_Click() { m_controller.showHelp(); }
    void PushButton4_Click() { m_controller.clearList(); }
    void PushButton5_Click() { m_controller.loadSamples(); }
    void PushButton7_Click() { m_controller.startConverting(); }
    void PushButton8_Click() { m_controller.addFiles(); }
    void PushButton9_Click() { m_controller.addFolder(); }
    void ListView1_OLEDragDrop(const QStringList& paths) { m_controller.dropFiles(paths); }

    FileListView* ListView1 = nullptr; // made first: the controller works on its items
    WindowController m_controller;
    std::optional<QCursor> m_handPointer;
    std::unique_ptr<PreviewDialog> m_preview; // the last one shown

    QPushButton* PushButton1 = nullptr;
    QPushButton* PushButton2 = nullptr;
    QPushButton* PushButton4 = nullptr;
    QPushButton* PushButton5 = nullptr;
    QPushButton* PushButton7 = nullptr;
    QPushButton* PushButton8 = nullptr;
    QPushButton* PushButton9 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame5 = nullptr;
    QGroupBox* Frame6 = nullptr;
    std::array<OptionButton*, 8> m_options {}; // Option1 to Option7 at their numbers
    QCheckBox* Check1 = nullptr; // "One row per record"
    QCheckBox* Check2 = nullptr; // "UTF-8 BOM for Excel"
    QCheckBox* Check3 = nullptr; // "Excel workbook (.xlsx)"
    QCheckBox* Check4 = nullptr; // "Lists as separate tables"
    QCheckBox* Check5 = nullptr; // "Combine into one file"
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    CaptionProgressBar* ProgressBar1 = nullptr;
};
