/*
 * Adds the paths chosen in a dialog to the file list, refusing those with bad characters, and
 * builds the refusal message.
 */
#include "AddFiles.h"

#include "Admission.h"

#include "conversion/Paths.h"

QString refusalText(const QString& path)
{
    // Two carriage returns put a blank line between the path and the reason.
    return path + QStringLiteral("\r\rwas not added because it has bad characters in the filename.");
}

void addChosenFiles(const QStringList& paths, FileListItems& items, const std::function<void(const QString&)>& refuse)
{
    if (paths.size() == 1) {
        if (HasBadCharacters(paths.front()))
            refuse(paths.front());
        else
            items.append(paths.front());
        return;
    }
    for (const QString& chosen : paths) {
        const QString path = Main::CollapseBackslashes(chosen);
        if (HasBadCharacters(path))
            refuse(path);
        else
            items.append(path);
    }
}
