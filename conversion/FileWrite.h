#pragma once

#include <QByteArrayView>
#include <QFileDevice>
#include <QString>

class QIODevice;

namespace Main {

// Writes all of `bytes` to `device`. When the device takes less (a full disk often shows only as a short
// write, with no error on the device), throws FileError "Cannot write TARGET: the system's reason", where
// `target` names what was written to the user: a quoted path (see quotedPath) or words.
void writeAll(QIODevice& device, QByteArrayView bytes, const QString& target);

// Hands what `file` still buffers to the system. Throws FileError as writeAll does.
void flushAll(QFileDevice& file, const QString& target);

// Hands what `file` holds to the disk itself (after flushAll), so that a rename after it never puts an
// empty or partial file in place after a power loss. Throws FileError as writeAll does.
void syncToDisk(QFileDevice& file, const QString& target);

// Asks the system to start writing `length` bytes of `file` from `offset` to the disk, without waiting
// (where it can be asked: Linux), so that syncToDisk later has less to wait for. A failure shows there.
void startWritingToDisk(QFileDevice& file, qint64 offset, qint64 length);

// What a new file at `path` gets: an earlier file's permissions, or what the creation mask leaves.
QFileDevice::Permissions permissionsFor(const QString& path);

// Puts the file at `from` in the place of `to` in one step (a link made meanwhile is replaced, not
// followed). Throws FileError naming `target`.
void replaceFile(const QString& from, const QString& to, const QString& target);

// A path between double quotes, as messages name files.
QString quotedPath(const QString& path);

// "Cannot write TARGET: reason".
QString cannotWrite(const QString& target, const QString& reason);

// Throws FileError when `path` is a symbolic link: the file behind it is not ours to replace. In a
// shared folder, whoever made the link would choose which of the user's files an output overwrites.
void refuseSymbolicLink(const QString& path);

} // namespace Main
