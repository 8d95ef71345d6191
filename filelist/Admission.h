#pragma once

#include <QString>

// The small tests the ways of adding files share. None of them raises an error.

// True when the attributes of what the path names cannot be read: the platform cannot resolve the
// name, or nothing is there.
bool HasBadCharacters(const QString& sPath);

// True when the path names an existing file that can be opened (a folder never passes).
bool IsExistingFile(const QString& sPath);

// True when the file's last-modified time can be read.
bool FileExists(const QString& sPath);

// The folder-based ways of adding skip temporary files, whose names start with "~".
bool isTemporaryName(const QString& name);

// ... and files whose attributes are exactly hidden + archive.
bool isHiddenArchive(const QString& path);
