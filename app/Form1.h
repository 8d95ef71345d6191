#pragma once

#include "CaptionProgressBar.h"
#include "FileListView.h"
#include "OptionButton.h"

#include "conversion/ConversionHost.h"
#include "conversion/ConversionRun.h"
#include "filelist/AddFolder.h"
#include "filelist/Platform.h"

#include <QCursor>
#include <QPersistentModelIndex>
#include <QWidget>

#include <array>
#include <span>
#include <optional>

class QGroupBox;
class QLineEdit;
class QPushButton;

// Where the window finds what lies beside the program, and the addresses it shows or opens.
struct Form1Settings {
    QString programFolder;  // holds "HAND-M.CUR", "x/o.cjs" and "Samples"
    QString supportAddress; // the last line of Help and of the error box
    QString homePage;       // opened now and then at start-up; empty opens nothing
};

// The main window: the file list, the buttons that fill it and start the conversion, the delimiter and
// save options, the output folder and the progress bar. It is the conversion run's host.
class Form1 : public QWidget, public Main::ConversionHost
{
    Q_OBJECT

public:
    Form1(Platform& platform, Form1Settings settings, QWidget* parent = nullptr);

    // Prepares the window before it is first shown: look, title, pointers, list column and the
    // restored settings.
    void Form_Load();

    const QString& applicationTitle() const { return m_applicationTitle; }
    // The window is busy while a conversion run or an "Add All" folder scan is under way; it then shows
    // the busy pointer.
    bool isBusy() const;

    // The conversion run's view of the window.
    int itemCount() const override;
    QString itemText(int index) const override;
    bool isOptionSelected(int number) const override;
    QString folderText() const override;
    QString delimiterText() const override;
    void setProgress(double percent) override;
    void setProgressText(const QString& text) override;
    void setBusyPointer(bool busy) override;
    void yield() override;
    void pause(double seconds) override;
    void showMessage(Main::RunMessage message) override;
    void reportError(const Main::ErrorReport& report) override;
    // The window keeps the lenient reader's complaints to itself.
    void fileConverted(const Main::ConvertedFile&) override {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void connectOptionGroup(std::span<const int> group, void (Form1::*handler)());
    void setTabOrder();
    OptionButton* option(int number) const { return m_options.at(static_cast<size_t>(number)); }
    void ApplySkin();
    void showBusyState();

    // Handlers.
    void DelimiterOption_Click();
    void SaveOption_Click();
    void Text1_Change();
    void Text2_Change();
    void Text2_LostFocus();
    void PushButton1_Click();
    void PushButton2_Click();
    void PushButton7_Click();
    void PushButton8_Click();
    void PushButton9_Click();
    void PushButton4_Click();
    void PushButton5_Click();
    void RecordSampleFiles();
    void LoadSampleFiles();
    void ListView1_OLEDragDrop(const QList<QUrl>& urls);
    void ListView1_ItemClick(QTreeWidgetItem* item);
    void ListView1_MouseMove(QPoint position);
    void scrollListByOneRow(int direction);
    void removeSelectedItem();
    bool listEvent(QEvent* event);
    AddFolder::ScanHooks scanHooks();
    void hoverOverButton();
    void hoverOverBackground();

    // Lets the user choose a folder, starting at the one stored under `key`; stores the choice there (as
    // statement `saveStatement`). Empty when cancelled.
    QString browseFromStoredFolder(Main::ErrorTrap& trap, const QString& key, int saveStatement);
    void message(const QString& text);
    Main::ErrorTrap trapFor(const QString& routine);

    Platform& m_platform;
    Form1Settings m_settings;
    QString m_applicationTitle;
    std::optional<QCursor> m_handPointer;
    std::optional<QCursor> m_dragPointer;
    bool m_converting = false;  // the run's files are under way
    int m_scansUnderWay = 0;    // "Add All" scans, which may overlap a run
    bool m_dragPressed = false;
    int m_dropsUnderWay = 0;
    // The dragged item, followed through removals (an index that the list keeps up to date).
    QPersistentModelIndex m_dragItem;
    Main::ConversionRun m_run;

    QPushButton* PushButton1 = nullptr;
    QPushButton* PushButton2 = nullptr;
    QPushButton* PushButton4 = nullptr;
    QPushButton* PushButton5 = nullptr;
    QPushButton* PushButton7 = nullptr;
    QPushButton* PushButton8 = nullptr;
    QPushButton* PushButton9 = nullptr;
    FileListView* ListView1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame5 = nullptr;
    QGroupBox* Frame6 = nullptr;
    std::array<OptionButton*, 8> m_options {}; // Option1 to Option7 at their numbers
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    CaptionProgressBar* ProgressBar1 = nullptr;
};
