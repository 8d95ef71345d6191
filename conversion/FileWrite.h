#pragma once

#include <QByteArrayView>
#include <QString>

class QFileDevice;
class QIODevice;

namespace Main {

// Writes all of `bytes` to `device`. When the device takes less (a full disk often shows only as a short
// write, with no error on the device), throws FileError "Cannot write TARGET: the system's reason", where
// `target` names what was written to the user: a quoted path (see quotedPath) or words.
void writeAll(QIODevice& device, QByteArrayView bytes, const QString& target);

// Hands what `file` still buffers to the system. Throws FileError as writeAll does.
void flushAll(QFileDevice& file, const QString& target);

// A path between double quotes, as messages name files.
QString quotedPath(const QString& path);

// "Cannot write TARGET: reason".
QString cannotWrite(const QString& target, const QString& reason);

// Throws FileError when `path` is a symbolic link: the file behind it is not ours to replace. In a
// shared folder, whoever made the link would choose which of the user's files an output overwrites.
void refuseSymbolicLink(const QString& path);

} // namespace Main
