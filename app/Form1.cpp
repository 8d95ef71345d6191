#include "Form1.h"

#include "CaptionProgressBar.h"
#include "Settings.h"
#include "StartUp.h"

#include "conversion/Paths.h"
#include "filelist/AddFiles.h"
#include "filelist/AddFolder.h"
#include "filelist/Admission.h"
#include "filelist/SampleFiles.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScopeGuard>
#include <QPushButton>
#include <QScrollBar>

#include <cstdlib>

namespace {

// Positions and sizes are kept in twips, 15 to a pixel, as the window was laid out.
QRect twips(int left, int top, int width, int height)
{
    return QRect(qRound(left / 15.0), qRound(top / 15.0), qRound(width / 15.0), qRound(height / 15.0));
}

constexpr int delimiterOptions[] = { 1, 2, 3, 4, 5 };
constexpr int saveOptions[] = { 6, 7 };

const QString listHint = QStringLiteral("Drag and drop files here. Double-click item to remove it. Move | line to right "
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

// The program's icon, drawn here: a sheet with braces turning into rows.
QIcon applicationIcon()
{
    QPixmap image(64, 64);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 70, 120), 3));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(8, 4, 48, 56), 6, 6);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(22);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRectF(8, 6, 48, 26), Qt::AlignCenter, QStringLiteral("{ }"));
    painter.setPen(QPen(QColor(30, 140, 80), 4));
    for (int row = 0; row < 3; ++row)
        painter.drawLine(QPointF(16, 38 + row * 7), QPointF(48, 38 + row * 7));
    return QIcon(image);
}

} // namespace

Form1::Form1(Platform& platform, Form1Settings settings, QWidget* parent)
    : QWidget(parent)
    , m_platform(platform)
    , m_settings(std::move(settings))
    , m_applicationTitle(productName)
    , m_run(*this)
{
    setObjectName(QStringLiteral("Form1"));
    createControls();
    setTabOrder();
}

void Form1::createControls()
{
    setFixedSize(536, 532);
    setFont(windowFont());
    // White, unless the skin is in force.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    setMouseTracking(true);
    installEventFilter(this);

    const auto button = [this](QPushButton*& control, const char* name, const QString& caption, QWidget* parent,
                               QRect geometry) {
        control = new QPushButton(caption, parent);
        control->setObjectName(QString::fromLatin1(name));
        control->setFont(buttonFont());
        control->setGeometry(geometry);
        control->setMouseTracking(true);
        control->installEventFilter(this);
    };
    const auto frame = [this](QGroupBox*& control, const char* name, const QString& caption, QWidget* parent,
                              QRect geometry) {
        control = new QGroupBox(caption, parent);
        control->setObjectName(QString::fromLatin1(name));
        control->setGeometry(geometry);
        control->setMouseTracking(true);
        control->installEventFilter(this);
    };
    const auto optionButton = [this](int number, const QString& caption, QWidget* parent, QRect geometry) {
        auto* control = new OptionButton(caption, parent);
        control->setObjectName(QStringLiteral("Option%1").arg(number));
        control->setAutoExclusive(false);
        control->setGeometry(geometry);
        m_options[static_cast<size_t>(number)] = control;
    };
    const auto textBox = [this](QLineEdit*& control, const char* name, QWidget* parent, QRect geometry) {
        control = new QLineEdit(parent);
        control->setObjectName(QString::fromLatin1(name));
        control->setGeometry(geometry);
        control->unsetCursor(); // the window's pointer covers the text boxes too
        control->setMouseTracking(true);
        control->installEventFilter(this);
    };

    button(PushButton2, "PushButton2", QStringLiteral("Help"), this, twips(120, 120, 7800, 405));
    ListView1 = new FileListView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setGeometry(twips(120, 630, 7800, 2535));
    ListView1->setToolTip(listHint);
    // The list has a pointer of its own, and takes drops of files; items are moved by the window's own
    // dragging, never dragged out to other programs.
    ListView1->viewport()->setCursor(Qt::ArrowCursor);
    ListView1->setDragEnabled(false);
    ListView1->setAcceptDrops(true);
    ListView1->viewport()->setAcceptDrops(true);
    ListView1->viewport()->setMouseTracking(true);
    ListView1->viewport()->installEventFilter(this);
    ListView1->installEventFilter(this);
    button(PushButton8, "PushButton8", QStringLiteral("Add JSON File(s)"), this, twips(120, 3250, 3840, 405));
    button(PushButton9, "PushButton9", QStringLiteral("Add All JSON File(s) In Folder"), this,
           twips(4080, 3250, 3840, 405));
    button(PushButton4, "PushButton4", QStringLiteral("Clear List"), this, twips(120, 3760, 3840, 405));
    button(PushButton5, "PushButton5", QStringLiteral("Load Sample/Example Files"), this, twips(4080, 3760, 3840, 405));

    frame(Frame2, "Frame2", QStringLiteral("CSV Delimiter"), this, twips(120, 4230, 7800, 705));
    optionButton(1, QStringLiteral("Comma"), Frame2, twips(240, 300, 1140, 225));
    optionButton(2, QStringLiteral("Comma-space"), Frame2, twips(1485, 300, 1725, 225));
    optionButton(3, QStringLiteral("Semicolon"), Frame2, twips(3330, 300, 1455, 225));
    optionButton(4, QStringLiteral("Tab"), Frame2, twips(4860, 300, 780, 225));
    optionButton(5, QStringLiteral("Other"), Frame2, twips(5760, 300, 825, 225));
    textBox(Text2, "Text2", Frame2, twips(6600, 255, 915, 330));
    Text2->setText(QStringLiteral("|"));

    frame(Frame5, "Frame5", QStringLiteral("Save Option"), this, twips(120, 5000, 7800, 1815));
    optionButton(6, QStringLiteral("Save results to this folder:"), Frame5, twips(240, 300, 3615, 255));
    frame(Frame6, "Frame6", QString(), Frame5, twips(480, 510, 6840, 810));
    textBox(Text1, "Text1", Frame6, twips(240, 300, 5670, 345));
    button(PushButton1, "PushButton1", QStringLiteral("..."), Frame6, twips(6000, 300, 600, 345));
    optionButton(7, QStringLiteral("Save results in folder of original file"), Frame5, twips(240, 1410, 3615, 255));

    button(PushButton7, "PushButton7", QStringLiteral("Start Converting"), this, twips(120, 6940, 7800, 405));
    ProgressBar1 = new CaptionProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(twips(120, 7460, 7800, 405));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setAlignment(Qt::AlignCenter);
    ProgressBar1->setFormat(QStringLiteral("Progress Bar"));

    // As designed: "Comma" and "Save results to this folder:" selected, before any handler is connected.
    option(1)->setChecked(true);
    option(6)->setChecked(true);

    connectOptionGroup(delimiterOptions, &Form1::DelimiterOption_Click);
    connectOptionGroup(saveOptions, &Form1::SaveOption_Click);
    connect(Text1, &QLineEdit::textChanged, this, &Form1::Text1_Change);
    connect(Text2, &QLineEdit::textChanged, this, &Form1::Text2_Change);
    connect(PushButton1, &QPushButton::clicked, this, &Form1::PushButton1_Click);
    connect(PushButton2, &QPushButton::clicked, this, &Form1::PushButton2_Click);
    connect(PushButton7, &QPushButton::clicked, this, &Form1::PushButton7_Click);
    connect(PushButton8, &QPushButton::clicked, this, &Form1::PushButton8_Click);
    connect(PushButton9, &QPushButton::clicked, this, &Form1::PushButton9_Click);
    connect(PushButton4, &QPushButton::clicked, this, &Form1::PushButton4_Click);
    connect(PushButton5, &QPushButton::clicked, this, &Form1::PushButton5_Click);
    connect(ListView1, &QTreeWidget::itemPressed, this, &Form1::ListView1_ItemClick);
}

void Form1::connectOptionGroup(std::span<const int> group, void (Form1::*handler)())
{
    // Becoming selected clears the rest of the group and runs the handler, and so does a click on the
    // selected option (which writes its state again, mending a bad stored value); being cleared runs
    // nothing.
    for (int number : group) {
        const auto select = [this, group, number, handler] {
            for (int other : group)
                option(other)->setChecked(other == number);
            (this->*handler)();
        };
        connect(option(number), &QAbstractButton::toggled, this, [select](bool selected) {
            if (selected)
                select();
        });
        connect(option(number), &OptionButton::reselected, this, select);
    }
}

void Form1::setTabOrder()
{
    // The keyboard order of the controls that take the focus.
    const QList<QWidget*> order { ListView1,  PushButton8, PushButton9, PushButton4, PushButton5, PushButton7,
                                  PushButton2, option(1),   option(2),   option(3),   option(5),   Text2,
                                  option(4),   option(7),   option(6),   Text1,       PushButton1 };
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

Main::ErrorTrap Form1::trapFor(const QString& routine)
{
    return Main::ErrorTrap(QStringLiteral("Form1.") + routine,
                           [this](const Main::ErrorReport& report) { reportError(report); });
}

void Form1::Form_Load()
{
    Main::ErrorTrap trap = trapFor(QStringLiteral("Form_Load"));
    trap.at(1, [&] { ApplySkin(); });
    trap.at(2, [&] { setWindowTitle(productName); });
    trap.at(3, [&] { setWindowIcon(applicationIcon()); });
    trap.at(4, [&] { m_applicationTitle = applicationTitleFor(productName); });
    trap.at(5, [&] {
        const QString handFile = m_settings.programFolder + QStringLiteral("/HAND-M.CUR");
        if (FileExists(handFile))
            m_handPointer = loadCursorFile(handFile);
        // The list's pointer while an item is dragged.
        const QString dragFile = m_settings.programFolder + QStringLiteral("/drag.ico");
        if (FileExists(dragFile))
            m_dragPointer = loadCursorFile(dragFile);
    });
    trap.at(6, [&] { OpenHomePageAtRandom(m_platform, m_settings.homePage); });
    // The sample files are recorded once per user: while the record is missing or empty.
    for (int attempt = 0; attempt < 2; ++attempt) {
        trap.at(7, [&] {
            if (GetSetting(QStringLiteral("Snapshot"), QString()).isEmpty())
                RecordSampleFiles();
        });
    }
    trap.at(8, [&] {
        ListView1->setHeaderLabels({ QStringLiteral("JSON File(s)") });
        ListView1->header()->setStretchLastSection(false);
        ListView1->setColumnWidth(0, qRound(7000 / 15.0));
    });
    trap.at(9, [&] { Text1->setText(GetSetting(QStringLiteral("Text1"), GetDesktopFolder())); });
    trap.at(10, [&] { Text2->setText(GetSetting(QStringLiteral("Other"), QStringLiteral("|"))); });
    for (int number = 1; number <= 7; ++number) {
        // Each option is its own step: a stored value that is not a boolean fails that option alone.
        trap.at(11, [&] {
            const QString byDefault = number == 1 || number == 6 ? QStringLiteral("1") : QStringLiteral("0");
            const bool selected = booleanFromText(GetSetting(QStringLiteral("Option%1").arg(number), byDefault));
            option(number)->setChecked(selected);
        });
    }
    trap.at(12, [&] { Frame6->setEnabled(option(6)->isChecked()); });
}

void Form1::ApplySkin()
{
    if (!FileExists(m_settings.programFolder + QStringLiteral("/x/o.cjs")))
        return;
    // The skin's colours: the window, its frames and option buttons take the colour of button faces.
    QPalette skinned = palette();
    skinned.setColor(QPalette::Window, skinned.color(QPalette::Button));
    setPalette(skinned);
}

bool Form1::isBusy() const
{
    return m_converting || m_scansUnderWay > 0;
}

void Form1::showBusyState()
{
    setCursor(isBusy() ? Qt::WaitCursor : Qt::ArrowCursor);
}

void Form1::DelimiterOption_Click()
{
    Main::ErrorTrap trap = trapFor(QStringLiteral("DelimiterOption_Click"));
    for (int number : delimiterOptions) {
        trap.at(number, [&] {
            SaveSetting(QStringLiteral("Option%1").arg(number), booleanText(option(number)->isChecked()));
        });
    }
}

void Form1::SaveOption_Click()
{
    Main::ErrorTrap trap = trapFor(QStringLiteral("SaveOption_Click"));
    trap.at(1, [&] { SaveSetting(QStringLiteral("Option6"), booleanText(option(6)->isChecked())); });
    trap.at(2, [&] { SaveSetting(QStringLiteral("Option7"), booleanText(option(7)->isChecked())); });
    Frame6->setEnabled(option(6)->isChecked());
}

void Form1::Text1_Change()
{
    trapFor(QStringLiteral("Text1_Change")).at(1, [&] { SaveSetting(QStringLiteral("Text1"), Text1->text()); });
}

void Form1::Text2_Change()
{
    trapFor(QStringLiteral("Text2_Change")).at(1, [&] { SaveSetting(QStringLiteral("Other"), Text2->text()); });
}

void Form1::Text2_LostFocus()
{
    if (!Text2->text().isEmpty())
        return;
    message(QStringLiteral("You forgot to input a value."));
    Text2->setFocus(Qt::OtherFocusReason);
}

QString Form1::browseFromStoredFolder(Main::ErrorTrap& trap, const QString& key, int saveStatement)
{
    QString startFolder;
    QString folder;
    trap.at(1, [&] { startFolder = GetSetting(key, QString()); });
    trap.at(2, [&] {
        folder = AddFolder::BrowseForFolder(m_platform, this, QStringLiteral("Please select folder:"), startFolder);
    });
    if (!folder.isEmpty())
        trap.at(saveStatement, [&] { SaveSetting(key, folder); });
    return folder;
}

void Form1::PushButton1_Click()
{
    Main::ErrorTrap trap = trapFor(QStringLiteral("PushButton1_Click"));
    const QString folder = browseFromStoredFolder(trap, QStringLiteral("LastFolderDot"), 4);
    if (folder.isEmpty())
        return;
    trap.at(5, [&] { Text1->setText(folder.endsWith(Main::pathSeparator) ? folder : folder + Main::pathSeparator); });
}

void Form1::PushButton2_Click()
{
    trapFor(QStringLiteral("PushButton2_Click")).at(1, [&] {
        message(QStringLiteral("Some files with complicated structures can not be converted fully and will require "
                               "manual processing later.\r\n\r\nIf you need to make changes to the output format, "
                               "please email me (1) what you have and (2) what you want.\r\n\r\n") +
                m_settings.supportAddress);
    });
}

void Form1::PushButton7_Click()
{
    m_run.run();
}

void Form1::PushButton8_Click()
{
    Main::ErrorTrap trap = trapFor(QStringLiteral("PushButton8_Click"));
    QStringList chosen;
    trap.at(1, [&] {
        chosen = m_platform.chooseFilesToOpen(this, QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"),
                                              QStringLiteral("JSON Files (*.json)"));
    });
    trap.at(2, [&] { addChosenFiles(chosen, *ListView1, [this](const QString& path) { message(refusalText(path)); }); });
}

AddFolder::ScanHooks Form1::scanHooks()
{
    return AddFolder::ScanHooks { [this] { m_platform.yield(); },
                                  [this](const Main::ErrorReport& report) { reportError(report); } };
}

void Form1::PushButton9_Click()
{
    Main::ErrorTrap trap = trapFor(QStringLiteral("PushButton9_Click"));
    const QString folder = browseFromStoredFolder(trap, QStringLiteral("LastFolder"), 3);
    if (folder.isEmpty())
        return;
    trap.at(4, [&] {
        ++m_scansUnderWay;
        showBusyState();
    });
    trap.at(5, [&] { AddFolder::collectFolderFiles(folder, QStringLiteral("*.json"), *ListView1, scanHooks()); });
    trap.at(6, [&] {
        --m_scansUnderWay;
        showBusyState();
    });
}

void Form1::PushButton4_Click()
{
    trapFor(QStringLiteral("PushButton4_Click")).at(1, [&] {
        if (!isBusy())
            ListView1->clear();
    });
}

void Form1::PushButton5_Click()
{
    trapFor(QStringLiteral("PushButton5_Click")).at(1, [&] { LoadSampleFiles(); });
}

void Form1::RecordSampleFiles()
{
    const QString record = ScrambleText(samplePathList(m_settings.programFolder), sampleKey, [this] { m_platform.yield(); });
    SaveSetting(QStringLiteral("Snapshot"), record);
}

void Form1::LoadSampleFiles()
{
    // An absent record reads as the word False, which names no file.
    const QString record = GetSetting(QStringLiteral("Snapshot"), booleanText(false));
    addSampleFiles(UnscrambleText(record, sampleKey, [this] { m_platform.yield(); }), *ListView1);
    const auto answer = m_platform.showMessage(
        this, m_applicationTitle,
        QStringLiteral("Would you like this software to open the folder where these sample files are stored (so that "
                       "you can view them before working with them)?"),
        Platform::Icon::None, Platform::Buttons::YesNo);
    if (answer == Platform::Answer::Yes)
        m_platform.openUrl(QUrl::fromLocalFile(m_settings.programFolder + QStringLiteral("/Samples/")));
}

void Form1::ListView1_OLEDragDrop(const QList<QUrl>& urls)
{
    // A drop does not make the window busy, but closing the window during its scan still ends at once.
    ++m_dropsUnderWay;
    const auto finished = qScopeGuard([this] { --m_dropsUnderWay; });
    for (const QUrl& url : urls) {
        const QString path = url.toLocalFile();
        if (Main::FolderExists(path))
            AddFolder::collectFolderFiles(path, QStringLiteral("*.*"), *ListView1, scanHooks());
        else
            ListView1->append(path);
    }
}

void Form1::removeSelectedItem()
{
    if (isBusy() || ListView1->count() == 0)
        return;
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    if (!selected.isEmpty())
        ListView1->remove(ListView1->indexOfTopLevelItem(selected.front()) + 1);
}

void Form1::ListView1_ItemClick(QTreeWidgetItem* item)
{
    ListView1->viewport()->setCursor(m_dragPointer ? *m_dragPointer : QCursor(Qt::ArrowCursor));
    m_dragItem = ListView1->model()->index(ListView1->indexOfTopLevelItem(item), 0);
}

void Form1::ListView1_MouseMove(QPoint position)
{
    if (!isBusy())
        setCursor(Qt::ArrowCursor);
    if (!m_dragPressed)
        return;
    QTreeWidgetItem* hovered = ListView1->itemAt(position);
    QTreeWidgetItem* dragItem = m_dragItem.isValid() ? ListView1->topLevelItem(m_dragItem.row()) : nullptr;
    if (!hovered || !dragItem || hovered->text(0) == dragItem->text(0))
        return;
    const QString dragged = dragItem->text(0);
    dragItem->setText(0, hovered->text(0));
    hovered->setText(0, dragged);
    // Selecting a row would also bring it wholly into view; while dragging, only the edge rule scrolls.
    const bool autoScroll = ListView1->hasAutoScroll();
    ListView1->setAutoScroll(false);
    ListView1->setCurrentItem(hovered);
    ListView1->setAutoScroll(autoScroll);
    m_dragItem = ListView1->model()->index(ListView1->indexOfTopLevelItem(hovered), 0);
    // Near the top or bottom edge of the list, the next item comes into view, one row at a time: the
    // item under the pointer is then always the dragged item's neighbour, so the other items keep their
    // order. (Bringing a row into view whole may scroll two rows when the edge row shows only in part.)
    const int band = ListView1->visualItemRect(hovered).height();
    const int index = ListView1->indexOfTopLevelItem(hovered);
    if (position.y() < band && index > 0) {
        if (ListView1->visualItemRect(ListView1->topLevelItem(index - 1)).top() < 0)
            scrollListByOneRow(-1);
    } else if (position.y() >= ListView1->viewport()->height() - band && index + 1 < ListView1->count()) {
        if (ListView1->visualItemRect(ListView1->topLevelItem(index + 1)).bottom() >= ListView1->viewport()->height())
            scrollListByOneRow(1);
    }
}

void Form1::scrollListByOneRow(int direction)
{
    QScrollBar* bar = ListView1->verticalScrollBar();
    const int step = ListView1->verticalScrollMode() == QAbstractItemView::ScrollPerItem
                         ? 1
                         : ListView1->visualItemRect(ListView1->topLevelItem(0)).height();
    bar->setValue(bar->value() + direction * step);
}

bool Form1::listEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Only a list of files can be dropped; anything else shows the no-drop pointer.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        const QList<QUrl> urls = drag->mimeData()->urls();
        const bool files = !urls.isEmpty() && std::all_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
        if (files)
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        drop->acceptProposedAction();
        ListView1_OLEDragDrop(drop->mimeData()->urls());
        return true;
    }
    case QEvent::MouseButtonPress:
        m_dragPressed = true;
        return false;
    case QEvent::MouseMove:
        ListView1_MouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
        // While an item is dragged, the list must not move its selection by itself.
        return m_dragPressed;
    case QEvent::MouseButtonRelease:
        m_dragPressed = false;
        ListView1->viewport()->setCursor(Qt::ArrowCursor);
        return false;
    case QEvent::MouseButtonDblClick: {
        // The first click of the two has selected the item under the pointer.
        if (QTreeWidgetItem* item = ListView1->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint()))
            ListView1->setCurrentItem(item);
        removeSelectedItem();
        return true;
    }
    default:
        return false;
    }
}

void Form1::hoverOverButton()
{
    if (isBusy())
        return;
    setCursor(m_handPointer ? *m_handPointer : QCursor(Qt::ArrowCursor));
}

void Form1::hoverOverBackground()
{
    if (!isBusy())
        setCursor(Qt::ArrowCursor);
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    if (ListView1 && watched == ListView1->viewport())
        return listEvent(event) || QWidget::eventFilter(watched, event);
    if (ListView1 && watched == ListView1) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
            removeSelectedItem();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseMove) {
        if (qobject_cast<QPushButton*>(watched)) {
            hoverOverButton();
            // A button has no use for a move without a pressed mouse button; passed on, it would reach
            // the window behind and show the default pointer instead.
            if (static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton)
                return true;
        } else {
            hoverOverBackground();
        }
    } else if (event->type() == QEvent::FocusOut && watched == Text2) {
        // Only a move to another control of this window counts, not another window taking over.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            Text2_LostFocus();
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::closeEvent(QCloseEvent* event)
{
    // Closing ends the program at once, even in the middle of a conversion or a folder scan: every
    // setting is already stored, and unfinished output files are temporary ones.
    if (isBusy() || m_run.isBusy() || m_dropsUnderWay > 0)
        std::_Exit(0);
    event->accept();
}

void Form1::message(const QString& text)
{
    m_platform.showMessage(this, m_applicationTitle, text, Platform::Icon::None, Platform::Buttons::Ok);
}

// The conversion run's view of the window.

int Form1::itemCount() const
{
    return ListView1->count();
}

QString Form1::itemText(int index) const
{
    return ListView1->itemText(index);
}

bool Form1::isOptionSelected(int number) const
{
    return option(number)->isChecked();
}

QString Form1::folderText() const
{
    return Text1->text();
}

QString Form1::delimiterText() const
{
    return Text2->text();
}

void Form1::setProgress(double percent)
{
    ProgressBar1->setValue(std::clamp(static_cast<int>(percent), 0, 100));
}

void Form1::setProgressText(const QString& text)
{
    ProgressBar1->setFormat(text);
}

void Form1::setBusyPointer(bool busy)
{
    // The run shows its state; a scan under way keeps the window busy after the run has ended.
    m_converting = busy;
    showBusyState();
}

void Form1::yield()
{
    m_platform.yield();
}

void Form1::pause(double seconds)
{
    m_platform.pause(seconds);
}

void Form1::showMessage(Main::RunMessage message)
{
    this->message(Main::messageText(message));
}

void Form1::reportError(const Main::ErrorReport& report)
{
    m_platform.showMessage(this, QStringLiteral("Application Error"),
                           applicationErrorText(report, m_settings.supportAddress), Platform::Icon::Warning,
                           Platform::Buttons::Ok);
}
