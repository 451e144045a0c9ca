#include "SafeWrite.h"

#include "ScribletError.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeWrite {

namespace {

void syncFolder(const QString &folder)
{
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
}

// The file a name stands for: a symbolic link (or a chain of them) is replaced by the file it
// points to, so the link itself survives the save.
QString resolvedTarget(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.isSymLink())
        return fileName;
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString target = info.symLinkTarget();
    return target.isEmpty() ? fileName : target;
}

// Root may write any file, so the permission bits decide as well: a file that nobody may
// write is read-only for everyone.
bool isReadOnly(const QByteArray &path, const struct stat &status)
{
    return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path, W_OK) != 0;
}

// Gives the new file the mode, owner and group of the one it replaces. Changing the owner
// needs privileges a user usually lacks; then the file stays the writer's own.
void copyAttributes(int descriptor, const struct stat &original)
{
    ::fchmod(descriptor, original.st_mode & 07777);
    if (::fchown(descriptor, original.st_uid, original.st_gid) != 0)
        static_cast<void>(::fchown(descriptor, uid_t(-1), original.st_gid));
}

} // namespace

void writeFile(const QString &fileName, const QByteArray &bytes)
{
    const QString target = resolvedTarget(fileName);
    const QByteArray encodedTarget = QFile::encodeName(target);
    auto failure = [&](const QString &reason) {
        return ScribletError(QStringLiteral("Cannot save %1: %2").arg(fileName, reason));
    };
    struct stat original
    {};
    const bool exists = ::stat(encodedTarget.constData(), &original) == 0;
    if (exists && !S_ISREG(original.st_mode))
        throw ScribletError(QStringLiteral("%1 is not a regular file").arg(fileName));
    if (exists && isReadOnly(encodedTarget, original))
        throw ScribletError(QStringLiteral("%1 is read-only").arg(fileName));

    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw failure(file.errorString());
    if (exists)
        copyAttributes(file.handle(), original);
    // Qt ignores a failed sync in commit(), so the bytes are checked to be on disk first.
    if (file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0) {
        const QString reason = file.error() != QFileDevice::NoError ? file.errorString()
                                                                    : qt_error_string(errno);
        file.cancelWriting();
        throw failure(reason);
    }
    if (!file.commit())
        throw failure(file.errorString());
    syncFolder(QFileInfo(target).absolutePath());
}

} // namespace SafeWrite
