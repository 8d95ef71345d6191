#pragma once

#include "filelist/FileListItems.h"

#include <QStringList>

// A plain list standing in for the window's list control.
class PlainList : public FileListItems
{
public:
    QStringList items;

    int count() const override { return static_cast<int>(items.size()); }
    QString itemText(int index) const override { return items.at(index - 1); }
    void setItemText(int index, const QString& text) override { items[index - 1] = text; }
    void append(const QString& path) override { items << path; }
    void remove(int index) override { items.removeAt(index - 1); }
    void clear() override { items.clear(); }
};
