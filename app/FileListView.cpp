#include "FileListView.h"

#include "json/Error.h"

namespace {

// Items are addressed from 1; a missing one is the "out of range" error, as for any indexed list.
QTreeWidgetItem* listItem(const QTreeWidget& list, int index)
{
    QTreeWidgetItem* item = list.topLevelItem(index - 1);
    if (!item)
        throw RuntimeError(ErrorNumber::SubscriptOutOfRange);
    return item;
}

} // namespace

FileListView::FileListView(QWidget* parent)
    : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTextElideMode(Qt::ElideNone);
    setColumnCount(1);
    setHeaderLabels({ QString() });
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
    listItem(*this, index)->setText(0, text);
}

void FileListView::append(const QString& path)
{
    addTopLevelItem(new QTreeWidgetItem(QStringList { path }));
}

void FileListView::remove(int index)
{
    delete takeTopLevelItem(indexOfTopLevelItem(listItem(*this, index)));
}

void FileListView::clear()
{
    QTreeWidget::clear();
}
