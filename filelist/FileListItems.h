#pragma once

#include <QString>

// The items of the file list, each the full path of an input file, addressed from 1 in display order.
// The window's list control provides them; tests use a plain list.
class FileListItems
{
public:
    virtual ~FileListItems() = default;

    virtual int count() const = 0;
    virtual QString itemText(int index) const = 0;
    virtual void setItemText(int index, const QString& text) = 0;
    virtual void append(const QString& path) = 0;
    virtual void remove(int index) = 0;
    virtual void clear() = 0;
};

// True when at least one item's text equals `sText` exactly (case-sensitive).
bool ListContains(const FileListItems& items, const QString& sText);
