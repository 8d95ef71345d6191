#pragma once

#include "FileListItems.h"
#include "Platform.h"

#include "conversion/ErrorTrap.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace AddFolder {

// Lets the user choose one folder, starting at `sStartFolder`. Returns the folder without a final
// separator (the root keeps its own), or the empty text when the user cancelled.
QString BrowseForFolder(Platform& platform, QWidget* owner, const QString& sTitle, const QString& sStartFolder);

// What a folder scan needs from the window: a yield before each folder and subfolder, and the error box.
struct ScanHooks
{
    std::function<void()> yield;
    std::function<void(const Main::ErrorReport&)> report;
};

// True when the name holds a character the scan refuses: a control code (below 32 or 127 to 159), "?",
// or U+FFFD, which stands for a name not valid in the system's encoding.
bool IsBadFolderName(const QString& sName);

// The names of the existing files in the folder that match the wildcard pattern ("*" any run, "?" one
// character, letter case ignored; "*.*" is every file), hidden ones included, sorted by name without
// regard to letter case.
QStringList ListFilesInFolder(const QString& sFolder, const QString& sPattern);

// Appends every folder below the entries of `folders` (each ending with a separator), level by level:
// breadth-first. An entry that cannot be listed is dropped. A folder already collected is not entered
// again, so a symbolic-link loop ends.
void GetSubDirectories2016(QStringList& folders, bool bRecurse, const ScanHooks& hooks);

// Appends every file of `startFolder` and the folders below it that matches the pattern, except
// temporary ("~") names and hidden + archive files: the folder's files in name order, then each
// subfolder's, level by level.
void collectFolderFiles(
    const QString& startFolder, const QString& pattern, FileListItems& items, const ScanHooks& hooks);
// The same files, as paths.
QStringList folderFiles(const QString& startFolder, const QString& pattern, const ScanHooks& hooks);

} // namespace AddFolder
