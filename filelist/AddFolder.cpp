#include "AddFolder.h"

#include "conversion/Paths.h"

namespace AddFolder {

QString BrowseForFolder(Platform& platform, QWidget* owner, const QString& sTitle, const QString& sStartFolder)
{
    QString folder = platform.chooseFolder(owner, sTitle, sStartFolder);
    while (folder.size() > 1 && folder.endsWith(Main::pathSeparator))
        folder.chop(1);
    return folder;
}

} // namespace AddFolder
