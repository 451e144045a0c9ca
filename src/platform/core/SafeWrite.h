#pragma once

#include <QByteArray>
#include <QString>

// Writes a whole file so that the old contents stay intact unless the new ones reached the
// disk: the bytes go to a temporary file beside the target, are flushed and synced, and only
// then replace the target; the folder is synced after the rename. A symbolic link is
// followed and kept. Throws ScribletError, naming the file, when anything fails (a full disk,
// a read-only target, a target that is not a regular file).
namespace SafeWrite {

void writeFile(const QString &fileName, const QByteArray &bytes);

} // namespace SafeWrite
