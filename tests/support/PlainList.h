#pragma once

#include "filelist/FileListItems.h"

#include <QList>
#include <QStringList>

// A plain list standing in for the window's list control.
class PlainList : public FileListItems
{
public:
    QStringList items;
    QList<ItemMark> marks; // beside `items`, as long as it; only where a test sets marks

    int count() const override { return static_cast<int>(items.size()); }
    QString itemText(int index) const override { return items.at(index - 1); }
    void setItemText(int index, const QString& text) override { items[index - 1] = text; }
    void append(const QString& path) override { items << path; }
    void remove(int index) override
    {
        items.removeAt(index - 1);
        if (index <= marks.size())
            marks.removeAt(index - 1);
    }
    void clear() override
    {
        items.clear();
        marks.clear();
    }
    ItemMark itemMark(int index) const override { return marks.value(index - 1); }
    void setItemMark(int index, const ItemMark& mark) override
    {
        marks.resize(items.size());
        marks[index - 1] = mark;
    }
};
