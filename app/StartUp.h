#pragma once

#include "filelist/Platform.h"

#include <QString>
#include <QStringList>

// The product name, and the title of every message box that gives none of its own.
inline const QString productName = QStringLiteral("Zentavo");

// The title derived from a product name: cut before its last space, at least once, until it is at most
// 40 characters long. A name without a space is its own title.
QString applicationTitleFor(const QString& name);

// The user's desktop folder followed by a separator; the home folder when the desktop folder does not
// exist.
QString GetDesktopFolder();

// The files and folders named on the program's command line, as the list takes them: absolute, with the
// system's separators. Relative names are taken from `workingFolder`.
QStringList filesFromCommandLine(const QStringList& arguments, const QString& workingFolder);

// Once in a hundred starts on average (a draw of 7 from 1 to 100), opens the home page; an empty address
// opens nothing.
void OpenHomePageAtRandom(Platform& platform, const QString& homePage);
