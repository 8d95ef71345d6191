#pragma once

#include "Platform.h"

#include <QString>

class QWidget;

namespace AddFolder {

// Lets the user choose one folder, starting at `sStartFolder`. Returns the folder without a final
// separator (the root keeps its own), or the empty text when the user cancelled.
QString BrowseForFolder(Platform& platform, QWidget* owner, const QString& sTitle, const QString& sStartFolder);

} // namespace AddFolder
