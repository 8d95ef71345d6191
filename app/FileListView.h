#pragma once

#include "filelist/FileListItems.h"

#include <QCursor>
#include <QIcon>
#include <QPersistentModelIndex>
#include <QStringList>
#include <QTreeWidget>

#include <array>
#include <optional>

// The file list control: one column of full paths, no tree; after a run, an icon and a tooltip on each
// converted item say what became of it. It takes drops of local files and
// folders, removes the selected item on Delete or a double-click, and moves an item up or down the list
// as it is dragged with the mouse, scrolling near its edges. Whether removing is allowed is not its to
// decide: it asks by a signal.
class FileListView : public QTreeWidget, public FileListItems
{
    Q_OBJECT

public:
    explicit FileListView(QWidget* parent = nullptr);

    int count() const override;
    QString itemText(int index) const override;
    void setItemText(int index, const QString& text) override;
    void append(const QString& path) override;
    void remove(int index) override;
    void clear() override;
    ItemMark itemMark(int index) const override;
    void setItemMark(int index, const ItemMark& mark) override;

    // The pointer over the list while an item is dragged; the arrow when there is none.
    void setDragPointer(std::optional<QCursor> pointer) { m_dragPointer = std::move(pointer); }

signals:
    // Delete or a double-click on a list that holds items: the selected item, from 1.
    void removeRequested(int index);
    // Local files and folders were dropped on the list.
    void filesDropped(const QStringList& paths);
    // A drag swapped the items at these places, from 1.
    void itemsSwapped(int from, int to);
    // The menu of item `index` (from 1) is asked for: a right-click on it, or the Menu key or Shift+F10
    // on the current item. `position` is where it opens, on the screen.
    void menuRequested(int index, QPoint position);

protected:
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void prepareDrag(QTreeWidgetItem* item);
    void continueDrag(QPoint position);
    void scrollByOneRow(int direction);
    void requestRemoval();
    // The menu of the item under a right-click, or of the current item when `click` is null.
    void requestMenu(const QContextMenuEvent* click);
    const QIcon& markIcon(ItemMark::Result result);

    std::optional<QCursor> m_dragPointer;
    std::array<QIcon, 5> m_markIcons; // by ItemMark::Result; none for None and NotConverted
    bool m_dragPressed = false;
    // The dragged item, followed through removals (an index that the list keeps up to date).
    QPersistentModelIndex m_dragItem;
};
