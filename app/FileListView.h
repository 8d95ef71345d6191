#pragma once

#include "filelist/FileListItems.h"

#include <QTreeWidget>

// The file list control: one column of full paths, no tree, no icons.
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
};
