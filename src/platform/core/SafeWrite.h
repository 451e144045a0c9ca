#pragma once

#include <QByteArray>
#include <QString>

// Writes a whole file so that the old contents stay intact unless the new ones reached the
// disk: the bytes go to a temporary file beside the target, are flushed and synced, and only
// then replace the target; the folder is synced after the rename. A symbolic link is
// followed and kept; the mode, owner and group of a replaced file are kept. Throws
// ScribletError, naming the file, when anything fails: a full disk, a read-only target ("…
// is read-only", also for root), a target that is not a regular file (a device, a FIFO, a
// folder).
namespace SafeWrite {

void writeFile(const QString &fileName, const QByteArray &bytes);

} // namespace SafeWrite
