#pragma once

#include "FileListItems.h"

#include <QStringList>

#include <functional>

// The text of the message for a file the list refuses.
QString refusalText(const QString& path);

// Appends the files chosen in the add-files dialog. One file is added exactly as chosen; of several,
// each is cleaned of doubled separators first. A path the platform cannot resolve is refused: `refuse`
// is told, and with one file that ends the adding, with several the next one is taken.
void addChosenFiles(const QStringList& paths, FileListItems& items, const std::function<void(const QString&)>& refuse);
