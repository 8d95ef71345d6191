#include "Form1.h"

#include "CursorFile.h"
#include "DrawnIcons.h"
#include "StartUp.h"

#include "filelist/Admission.h"
#include "filelist/ProgramData.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>

namespace {

// Positions and sizes are kept in twips, 15 to a pixel, as the window was laid out.
QRect twips(int left, int top, int width, int height)
{
    return QRect(qRound(left / 15.0), qRound(top / 15.0), qRound(width / 15.0), qRound(height / 15.0));
}

const QString listHint
    = QStringLiteral("Drag and drop files here. Double-click item to remove it. Move | line to right "
                     "and out of window to reveal full names.");

QFont windowFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9);
    font.setBold(true);
    return font;
}

QFont buttonFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(11.25);
    font.setBold(true);
    return font;
}

} // namespace

Form1::Form1(Platform& platform, Form1Settings settings, QWidget* parent)
    : QWidget(parent)
    , ListView1(new FileListView(this))
    , m_controller(platform, *ListView1, std::move(settings))
{
    setObjectName(QStringLiteral("Form1"));
    m_controller.setDialogOwner(this);
    createControls();
    m_controller.setOptions(shownOptions());
    connectControls();
    setTabOrder();
}

void Form1::createControls()
{
    setFixedSize(536, 592);
    setFont(windowFont());
    // White, unless the skin is in force.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    const auto button
        = [](QPushButton*& control, const char* name, const QString& caption, QWidget* parent, QRect geometry) {
              control = new QPushButton(caption, parent);
              control->setObjectName(QString::fromLatin1(name));
              control->setFont(buttonFont());
              control->setGeometry(geometry);
              // Return and keypad Enter press the focused button, as Space does.
              control->setAutoDefault(true);
          };
    const auto frame
        = [](QGroupBox*& control, const char* name, const QString& caption, QWidget* parent, QRect geometry) {
              control = new QGroupBox(caption, parent);
              control->setObjectName(QString::fromLatin1(name));
              control->setGeometry(geometry);
          };
    const auto optionButton = [this](int number, const QString& caption, QWidget* parent, QRect geometry) {
        auto* control = new OptionButton(caption, parent);
        control->setObjectName(QStringLiteral("Option%1").arg(number));
        control->setAutoExclusive(false);
        control->setGeometry(geometry);
        m_options[static_cast<size_t>(number)] = control;
    };
    const auto checkBox
        = [](QCheckBox*& control, const char* name, const QString& caption, QWidget* parent, QRect geometry) {
              control = new QCheckBox(caption, parent);
              control->setObjectName(QString::fromLatin1(name));
              control->setGeometry(geometry);
          };
    const auto textBox = [](QLineEdit*& control, const char* name, QWidget* parent, QRect geometry) {
        control = new QLineEdit(parent);
        control->setObjectName(QString::fromLatin1(name));
        control->setGeometry(geometry);
        control->unsetCursor(); // the window's pointer covers the text boxes too
    };

    // Every caption but "..." has an Alt+letter of its own (the README lists them).
    button(PushButton2, "PushButton2", QStringLiteral("&Help"), this, twips(120, 120, 7800, 405));
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setGeometry(twips(120, 630, 7800, 2535));
    ListView1->setToolTip(listHint);
    button(PushButton8, "PushButton8", QStringLiteral("&Add JSON File(s)"), this, twips(120, 3250, 3840, 405));
    button(PushButton9, "PushButton9", QStringLiteral("Add All JSON File(s) In &Folder"), this,
        twips(4080, 3250, 3840, 405));
    button(PushButton4, "PushButton4", QStringLiteral("Clear &List"), this, twips(120, 3760, 3840, 405));
    button(
        PushButton5, "PushButton5", QStringLiteral("Load Sample/&Example Files"), this, twips(4080, 3760, 3840, 405));

    frame(Frame2, "Frame2", QStringLiteral("CSV Delimiter"), this, twips(120, 4230, 7800, 705));
    optionButton(1, QStringLiteral("&Comma"), Frame2, twips(240, 300, 1140, 225));
    optionButton(2, QStringLiteral("Comma-s&pace"), Frame2, twips(1485, 300, 1725, 225));
    optionButton(3, QStringLiteral("Se&micolon"), Frame2, twips(3330, 300, 1455, 225));
    optionButton(4, QStringLiteral("&Tab"), Frame2, twips(4860, 300, 780, 225));
    optionButton(5, QStringLiteral("Othe&r"), Frame2, twips(5760, 300, 825, 225));
    textBox(Text2, "Text2", Frame2, twips(6600, 255, 915, 330));
    Text2->setText(QStringLiteral("|"));
    Text2->installEventFilter(this); // for its loss of focus

    frame(Frame5, "Frame5", QStringLiteral("Save Option"), this, twips(120, 5000, 7800, 2715));
    optionButton(6, QStringLiteral("Save results to this fol&der:"), Frame5, twips(240, 300, 3615, 255));
    frame(Frame6, "Frame6", QString(), Frame5, twips(480, 510, 6840, 810));
    textBox(Text1, "Text1", Frame6, twips(240, 300, 5670, 345));
    button(PushButton1, "PushButton1", QStringLiteral("..."), Frame6, twips(6000, 300, 600, 345));
    optionButton(7, QStringLiteral("Sa&ve results in folder of original file"), Frame5, twips(240, 1410, 3615, 255));
    // The layout choices, in the free space right of the save options.
    checkBox(Check1, "Check1", QStringLiteral("&One row per record"), Frame5, twips(4080, 300, 3600, 255));
    checkBox(Check2, "Check2", QStringLiteral("&UTF-8 BOM for Excel"), Frame5, twips(4080, 1410, 3600, 255));
    checkBox(Check3, "Check3", QStringLiteral("Excel &workbook (.xlsx)"), Frame5, twips(4080, 1710, 3600, 255));
    checkBox(Check4, "Check4", QStringLiteral("Lists as separate ta&bles"), Frame5, twips(4080, 2010, 3600, 255));
    checkBox(Check5, "Check5", QStringLiteral("Combine &into one file"), Frame5, twips(4080, 2310, 3600, 255));

    button(PushButton7, "PushButton7", QStringLiteral("&Start Converting"), this, twips(120, 7840, 7800, 405));
    ProgressBar1 = new CaptionProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(twips(120, 8360, 7800, 405));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setAlignment(Qt::AlignCenter);
    ProgressBar1->setFormat(QStringLiteral("Progress Bar"));

    // As designed: "Comma" and "Save results to this folder:" selected, before any handler is connected.
    option(1)->setChecked(true);
    option(6)->setChecked(true);
}

void Form1::connectControls()
{
    // The controller follows every option and text box as the run reads them; it hears of a change
    // before the handlers run, which store what it holds.
    for (int number = 1; number <= 7; ++number) {
        connect(option(number), &QAbstractButton::toggled, this,
            [this, number](bool selected) { m_controller.setOptionSelected(number, selected); });
    }
    connectOptionGroup(delimiterOptions, &WindowController::saveDelimiterOptions);
    connectOptionGroup(saveOptions, &WindowController::saveSaveOptions);
    connect(Text1, &QLineEdit::textChanged, &m_controller, &WindowController::folderTextChanged);
    connect(Text2, &QLineEdit::textChanged, &m_controller, &WindowController::otherTextChanged);
    connect(Check1, &QCheckBox::toggled, &m_controller, &WindowController::oneRowPerRecordClicked);
    connect(Check2, &QCheckBox::toggled, &m_controller, &WindowController::excelBomClicked);
    connect(Check3, &QCheckBox::toggled, &m_controller, &WindowController::excelWorkbookClicked);
    connect(Check4, &QCheckBox::toggled, &m_controller, &WindowController::separateTablesClicked);
    connect(Check5, &QCheckBox::toggled, &m_controller, &WindowController::combineFilesClicked);
    connect(Check1, &QCheckBox::toggled, this, &Form1::enableTableChoices);
    connect(Check3, &QCheckBox::toggled, this, &Form1::enableTableChoices);
    connect(PushButton1, &QPushButton::clicked, this, &Form1::PushButton1_Click);
    connect(PushButton2, &QPushButton::clicked, this, &Form1::PushButton2_Click);
    connect(PushButton7, &QPushButton::clicked, this, &Form1::PushButton7_Click);
    connect(PushButton8, &QPushButton::clicked, this, &Form1::PushButton8_Click);
    connect(PushButton9, &QPushButton::clicked, this, &Form1::PushButton9_Click);
    connect(PushButton4, &QPushButton::clicked, this, &Form1::PushButton4_Click);
    connect(PushButton5, &QPushButton::clicked, this, &Form1::PushButton5_Click);
    connect(ListView1, &FileListView::filesDropped, this, &Form1::ListView1_OLEDragDrop);
    connect(ListView1, &FileListView::removeRequested, &m_controller, &WindowController::removeItem);
    connect(ListView1, &FileListView::menuRequested, this, &Form1::showItemMenu);

    connect(&m_controller, &WindowController::busyChanged, this, &Form1::showBusy);
    connect(&m_controller, &WindowController::progressValueChanged, ProgressBar1, &QProgressBar::setValue);
    connect(&m_controller, &WindowController::progressCaptionChanged, ProgressBar1, &QProgressBar::setFormat);
    connect(&m_controller, &WindowController::folderRowEnabledChanged, Frame6, &QWidget::setEnabled);
    connect(&m_controller, &WindowController::workbookChosenChanged, this, &Form1::showWorkbookChosen);
    connect(&m_controller, &WindowController::outputFolderChosen, Text1, &QLineEdit::setText);
    connect(&m_controller, &WindowController::itemToShow, this, &Form1::showItem);
    // Escape stops a run after the file under way, wherever the focus is in the window.
    auto* stop = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    stop->setContext(Qt::WindowShortcut);
    connect(stop, &QShortcut::activated, &m_controller, &WindowController::stopRunAfterFile);
}

void Form1::showItemMenu(int index, QPoint position)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("ItemMenu"));
    menu.addAction(QStringLiteral("&Preview\u2026"), this, [this, index] { showPreview(index); });
    const bool hasOutput = !m_controller.itemOutput(index).isEmpty();
    menu.addAction(QStringLiteral("&Open output"), this, [this, index] { m_controller.openItemOutput(index); })
        ->setEnabled(hasOutput);
    menu.addAction(QStringLiteral("Show in &folder"), this, [this, index] { m_controller.showItemFolder(index); })
        ->setEnabled(hasOutput);
    menu.addAction(QStringLiteral("&Copy message"), this, [this, index] { m_controller.copyItemMessage(index); })
        ->setEnabled(m_controller.hasItemMessage(index));
    menu.addSeparator();
    menu.addAction(QStringLiteral("&Remove from list"), this, [this, index] { m_controller.removeItem(index); })
        ->setEnabled(m_controller.allows(WindowController::Action::RemoveItem));
    menu.exec(position);
}

void Form1::showPreview(int index)
{
    if (m_preview && m_preview->isVisible())
        return; // one at a time: it is read while the window waits
    m_preview = std::make_unique<PreviewDialog>(ListView1->itemText(index), this);
    m_preview->setWindowModality(Qt::WindowModal);
    m_preview->show();
    m_preview->load(m_controller.options().csvOptions(), m_controller.options().delimiter());
}

void Form1::showItem(int index, bool select)
{
    QTreeWidgetItem* item = ListView1->topLevelItem(index - 1);
    if (!item)
        return;
    if (select)
        ListView1->setCurrentItem(item);
    ListView1->scrollToItem(item);
}

void Form1::connectOptionGroup(std::span<const int> group, void (WindowController::*save)())
{
    // Becoming selected clears the rest of the group and stores the group, and so does a click on the
    // selected option (which mends a bad stored value); being cleared runs nothing.
    for (int number : group) {
        const auto select = [this, group, number, save] {
            for (int other : group)
                option(other)->setChecked(other == number);
            (m_controller.*save)();
        };
        connect(option(number), &QAbstractButton::toggled, this, [select](bool selected) {
            if (selected)
                select();
        });
        connect(option(number), &OptionButton::reselected, this, select);
    }
}

WindowOptions Form1::shownOptions() const
{
    WindowOptions shown;
    for (int number = 1; number <= 7; ++number)
        shown.selected.at(static_cast<size_t>(number)) = option(number)->isChecked();
    shown.folderText = Text1->text();
    shown.otherText = Text2->text();
    shown.oneRowPerRecord = Check1->isChecked();
    shown.excelBom = Check2->isChecked();
    shown.excelWorkbook = Check3->isChecked();
    shown.separateTables = Check4->isChecked();
    shown.combineFiles = Check5->isChecked();
    return shown;
}

void Form1::setTabOrder()
{
    // The keyboard order of the controls that take the focus.
    const QList<QWidget*> order { ListView1, PushButton8, PushButton9, PushButton4, PushButton5, PushButton7,
        PushButton2, option(1), option(2), option(3), option(5), Text2, option(4), option(7), option(6), Text1,
        PushButton1, Check1, Check2, Check3, Check4, Check5 };
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void Form1::Form_Load()
{
    Main::ErrorTrap trap = m_controller.trapFor(QStringLiteral("Form_Load"));
    const QString programFolder = m_controller.settings().programFolder;
    trap.at(1, [&] { ApplySkin(); });
    trap.at(2, [&] { setWindowTitle(productName); });
    trap.at(3, [&] { setWindowIcon(drawnIcon(applicationIconDrawing)); });
    trap.at(4, [&] { m_controller.setApplicationTitle(applicationTitleFor(productName)); });
    trap.at(5, [&] {
        const QString handFile = ProgramData::path(programFolder, QStringLiteral("HAND-M.CUR"));
        if (FileExists(handFile))
            m_handPointer = loadCursorFile(handFile);
        // The list's pointer while an item is dragged.
        const QString dragFile = ProgramData::path(programFolder, QStringLiteral("drag.ico"));
        if (FileExists(dragFile))
            ListView1->setDragPointer(loadCursorFile(dragFile));
        showBusy(false);
    });
    trap.at(6, [&] { m_controller.openHomePageAtRandom(); });
    // The sample files are recorded once per user: while the record is missing or empty.
    for (int attempt = 0; attempt < 2; ++attempt) {
        trap.at(7, [&] {
            if (!m_controller.hasSampleRecord())
                m_controller.recordSampleFiles();
        });
    }
    trap.at(8, [&] {
        ListView1->setHeaderLabels({ QStringLiteral("JSON File(s)") });
        ListView1->header()->setStretchLastSection(false);
        ListView1->setColumnWidth(0, qRound(7000 / 15.0));
    });
    trap.at(9, [&] { Text1->setText(m_controller.storedFolderText()); });
    trap.at(10, [&] { Text2->setText(m_controller.storedOtherText()); });
    for (int number = 1; number <= 7; ++number) {
        // Each option is its own step: a stored value that is not a boolean fails that option alone.
        trap.at(11, [&] { option(number)->setChecked(m_controller.storedOptionSelected(number)); });
    }
    trap.at(12, [&] { Frame6->setEnabled(option(6)->isChecked()); });
    trap.at(13, [&] { Check1->setChecked(m_controller.storedOneRowPerRecord()); });
    trap.at(14, [&] { Check2->setChecked(m_controller.storedExcelBom()); });
    trap.at(15, [&] { Check3->setChecked(m_controller.storedExcelWorkbook()); });
    trap.at(16, [&] { Check4->setChecked(m_controller.storedSeparateTables()); });
    trap.at(17, [&] { Check5->setChecked(m_controller.storedCombineFiles()); });
    enableTableChoices();
}

void Form1::ApplySkin()
{
    if (!FileExists(ProgramData::path(m_controller.settings().programFolder, QStringLiteral("x/o.cjs"))))
        return;
    // The skin's colours: the window, its frames and option buttons take the colour of button faces.
    QPalette skinned = palette();
    skinned.setColor(QPalette::Window, skinned.color(QPalette::Button));
    setPalette(skinned);
}

void Form1::showBusy(bool busy)
{
    // The busy pointer covers the whole window; otherwise the buttons show the hand over them.
    setCursor(busy ? Qt::WaitCursor : Qt::ArrowCursor);
    for (QPushButton* button :
        { PushButton1, PushButton2, PushButton4, PushButton5, PushButton7, PushButton8, PushButton9 }) {
        if (busy || !m_handPointer)
            button->unsetCursor();
        else
            button->setCursor(*m_handPointer);
    }
}

void Form1::showWorkbookChosen(bool chosen)
{
    // "One row per record" shows what a workbook is without storing it as the user's choice.
    const QSignalBlocker quiet(Check1);
    Check1->setChecked(chosen || m_controller.options().oneRowPerRecord);
    Check1->setEnabled(!chosen);
    Check2->setEnabled(!chosen);
    Frame2->setEnabled(!chosen);
}

void Form1::enableTableChoices()
{
    const bool table = Check1->isChecked() || Check3->isChecked();
    Check4->setEnabled(table);
    Check5->setEnabled(table);
}

void Form1::Text2_LostFocus()
{
    if (m_controller.warnOfEmptyDelimiter())
        Text2->setFocus(Qt::OtherFocusReason);
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Text2 && event->type() == QEvent::FocusOut) {
        // Only a move to another control of this window counts, not another window taking over.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            Text2_LostFocus();
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::closeEvent(QCloseEvent* event)
{
    // Closing ends the program at once, even in the middle of a conversion or a folder scan: the work
    // stops at its next yield, its unfinished files are removed as it unwinds, and nothing is written.
    if (m_controller.isWorking())
        m_controller.requestStop();
    event->accept();
}
