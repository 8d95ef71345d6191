#pragma once

#include "HeldSignals.h"

#include <QHash>
#include <QString>

#include <mutex>

namespace Main {

// The private folders where a run keeps what is not an output yet (a workbook being written, a table's
// rows waiting for their header): one per output folder, ".zentavo-XXXXXX" inside it (so that a rename
// puts a finished file in place on the same disk), made for the owner alone and locked while the run
// lives. No one else can put a link where the run writes. All go, with what they hold, when the run
// ends; the folder of a run that could not clean up (killed) is removed by a later run that finds it
// unlocked, and a stop by SIGINT or SIGTERM removes them first (see stopCleanlyOnSignals). Any thread may
// ask.
class WorkFolders
{
public:
    WorkFolders() = default;
    ~WorkFolders();
    WorkFolders(const WorkFolders&) = delete;
    WorkFolders& operator=(const WorkFolders&) = delete;

    // The work folder inside `outputFolder` (the system's temporary folder when empty), made at the first
    // call. Throws FileError naming the output folder.
    QString folderFor(const QString& outputFolder);
    // Removes every work folder now.
    void removeAll();
    // What messages call `folder`: for a work folder, the folder it is in, which the user knows.
    static QString shown(const QString& folder);

private:
    struct Folder
    {
        QString path;
        int lock = -1; // the open, locked lock file
    };
    std::mutex m_mutex;
    QHash<QString, Folder> m_folders; // by output folder, absolute
    // A Ctrl+C or a termination takes them too.
    StopCleanup m_stop { [this] { removeAll(); } };
};

} // namespace Main
