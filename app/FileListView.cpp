#include "FileListView.h"

#include "DrawnIcons.h"

#include "json/Error.h"

#include <QContextMenuEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

namespace {

// Items are addressed from 1; a missing one is the "out of range" error, as for any indexed list.
QTreeWidgetItem* listItem(const QTreeWidget& list, int index)
{
    QTreeWidgetItem* item = list.topLevelItem(index - 1);
    if (!item)
        throw RuntimeError(ErrorNumber::SubscriptOutOfRange);
    return item;
}

// Where an item keeps its mark: the result and the output (the icon shows the one), and the detail,
// which the tooltip shows under the path.
constexpr int markRole = Qt::UserRole;
constexpr int detailRole = Qt::UserRole + 1;
constexpr int outputRole = Qt::UserRole + 2;

void showTooltip(QTreeWidgetItem* item)
{
    const QString detail = item->data(0, detailRole).toString();
    item->setToolTip(0, detail.isEmpty() ? item->text(0) : item->text(0) + QLatin1Char('\n') + detail);
}

// The desktop theme's icon where it has one that fits, else our own.
QIcon loadMarkIcon(ItemMark::Result result)
{
    switch (result) {
    case ItemMark::Result::None:
        break;
    case ItemMark::Result::Converted:
        return QIcon::fromTheme(QStringLiteral("emblem-default"), drawnIcon(QStringLiteral(":/mark-converted.svg")));
    case ItemMark::Result::ConvertedWithWarning:
        return QIcon::fromTheme(QStringLiteral("dialog-warning"), drawnIcon(QStringLiteral(":/mark-warning.svg")));
    case ItemMark::Result::Failed:
        return QIcon::fromTheme(QStringLiteral("dialog-error"), drawnIcon(QStringLiteral(":/mark-failed.svg")));
    case ItemMark::Result::NotConverted:
        break; // the tooltip says it; the row stays as it was
    }
    return {};
}

// Exchanges what two rows hold: path, mark, icon and tooltip.
void swapRows(QTreeWidgetItem* first, QTreeWidgetItem* second)
{
    for (const int role :
        { int(Qt::DisplayRole), markRole, detailRole, outputRole, int(Qt::DecorationRole), int(Qt::ToolTipRole) }) {
        const QVariant kept = first->data(0, role);
        first->setData(0, role, second->data(0, role));
        second->setData(0, role, kept);
    }
}

} // namespace

FileListView::FileListView(QWidget* parent)
    : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A long path keeps both ends: its folder's start and the file's name.
    setTextElideMode(Qt::ElideMiddle);
    setColumnCount(1);
    setHeaderLabels({ QString() });
    // The list has a pointer of its own, and takes drops of files; items are moved by its own dragging,
    // never dragged out to other programs.
    viewport()->setCursor(Qt::ArrowCursor);
    setDragEnabled(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setMouseTracking(true);
    connect(this, &QTreeWidget::itemPressed, this, &FileListView::prepareDrag);
}

int FileListView::count() const
{
    return topLevelItemCount();
}

QString FileListView::itemText(int index) const
{
    return listItem(*this, index)->text(0);
}

void FileListView::setItemText(int index, const QString& text)
{
    QTreeWidgetItem* item = listItem(*this, index);
    item->setText(0, text);
    showTooltip(item);
}

void FileListView::append(const QString& path)
{
    auto* item = new QTreeWidgetItem(QStringList { path });
    showTooltip(item);
    addTopLevelItem(item);
}

void FileListView::remove(int index)
{
    delete takeTopLevelItem(indexOfTopLevelItem(listItem(*this, index)));
}

void FileListView::clear()
{
    QTreeWidget::clear();
}

ItemMark FileListView::itemMark(int index) const
{
    const QTreeWidgetItem* item = listItem(*this, index);
    return ItemMark { static_cast<ItemMark::Result>(item->data(0, markRole).toInt()),
        item->data(0, detailRole).toString(), item->data(0, outputRole).toString() };
}

void FileListView::setItemMark(int index, const ItemMark& mark)
{
    QTreeWidgetItem* item = listItem(*this, index);
    item->setData(0, markRole, static_cast<int>(mark.result));
    item->setData(0, detailRole, mark.detail);
    item->setData(0, outputRole, mark.output);
    item->setIcon(0, markIcon(mark.result));
    showTooltip(item);
}

const QIcon& FileListView::markIcon(ItemMark::Result result)
{
    // Loaded once: a run marks every item it converts.
    QIcon& icon = m_markIcons[static_cast<size_t>(result)];
    if (icon.isNull())
        icon = loadMarkIcon(result);
    return icon;
}

void FileListView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        requestRemoval();
        return;
    }
    // The keys that open a menu, whichever the platform passes on as a menu event.
    if (event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        requestMenu(nullptr);
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void FileListView::contextMenuEvent(QContextMenuEvent* event)
{
    requestMenu(event->reason() == QContextMenuEvent::Mouse ? event : nullptr);
}

void FileListView::requestMenu(const QContextMenuEvent* click)
{
    QTreeWidgetItem* item = click ? itemAt(click->pos()) : currentItem();
    if (!item)
        return;
    setCurrentItem(item);
    // From the keyboard: below the start of the current item.
    const QPoint position = click ? click->globalPos() : viewport()->mapToGlobal(visualItemRect(item).bottomLeft());
    emit menuRequested(indexOfTopLevelItem(item) + 1, position);
}

void FileListView::requestRemoval()
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (count() > 0 && !selected.isEmpty())
        emit removeRequested(indexOfTopLevelItem(selected.front()) + 1);
}

bool FileListView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Only a list of files can be dropped; anything else shows the no-drop pointer.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        const QList<QUrl> urls = drag->mimeData()->urls();
        const bool files = !urls.isEmpty()
            && std::all_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
        if (files)
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        drop->acceptProposedAction();
        QStringList paths;
        for (const QUrl& url : drop->mimeData()->urls())
            paths << url.toLocalFile();
        emit filesDropped(paths);
        return true;
    }
    case QEvent::MouseButtonPress:
        // Only the left button drags; the right one opens the item's menu.
        m_dragPressed = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        break;
    case QEvent::MouseMove:
        // A release that went elsewhere (to a menu or another window) ends the drag too.
        if (!(static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton))
            m_dragPressed = false;
        continueDrag(static_cast<QMouseEvent*>(event)->position().toPoint());
        // While an item is dragged, the list must not move its selection by itself.
        if (m_dragPressed)
            return true;
        break;
    case QEvent::MouseButtonRelease:
        m_dragPressed = false;
        viewport()->setCursor(Qt::ArrowCursor);
        break;
    case QEvent::MouseButtonDblClick:
        // The first click of the two has selected the item under the pointer.
        if (QTreeWidgetItem* item = itemAt(static_cast<QMouseEvent*>(event)->position().toPoint()))
            setCurrentItem(item);
        requestRemoval();
        return true;
    default:
        break;
    }
    return QTreeWidget::viewportEvent(event);
}

void FileListView::prepareDrag(QTreeWidgetItem* item)
{
    if (!m_dragPressed)
        return;
    viewport()->setCursor(m_dragPointer ? *m_dragPointer : QCursor(Qt::ArrowCursor));
    m_dragItem = model()->index(indexOfTopLevelItem(item), 0);
}

void FileListView::continueDrag(QPoint position)
{
    if (!m_dragPressed)
        return;
    QTreeWidgetItem* hovered = itemAt(position);
    QTreeWidgetItem* dragItem = m_dragItem.isValid() ? topLevelItem(m_dragItem.row()) : nullptr;
    if (!hovered || !dragItem || hovered->text(0) == dragItem->text(0))
        return;
    const int from = indexOfTopLevelItem(dragItem);
    const int to = indexOfTopLevelItem(hovered);
    swapRows(dragItem, hovered);
    // Selecting a row would also bring it wholly into view; while dragging, only the edge rule scrolls.
    const bool scrollsToCurrent = hasAutoScroll();
    setAutoScroll(false);
    setCurrentItem(hovered);
    setAutoScroll(scrollsToCurrent);
    m_dragItem = model()->index(to, 0);
    emit itemsSwapped(from + 1, to + 1);
    // Near the top or bottom edge of the list, the next item comes into view, one row at a time: the
    // item under the pointer is then always the dragged item's neighbour, so the other items keep their
    // order. (Bringing a row into view whole may scroll two rows when the edge row shows only in part.)
    const int band = visualItemRect(hovered).height();
    if (position.y() < band && to > 0) {
        if (visualItemRect(topLevelItem(to - 1)).top() < 0)
            scrollByOneRow(-1);
    } else if (position.y() >= viewport()->height() - band && to + 1 < count()) {
        if (visualItemRect(topLevelItem(to + 1)).bottom() >= viewport()->height())
            scrollByOneRow(1);
    }
}

void FileListView::scrollByOneRow(int direction)
{
    QScrollBar* bar = verticalScrollBar();
    const int step
        = verticalScrollMode() == QAbstractItemView::ScrollPerItem ? 1 : visualItemRect(topLevelItem(0)).height();
    bar->setValue(bar->value() + direction * step);
}
