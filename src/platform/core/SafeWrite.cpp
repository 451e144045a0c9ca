#include "SafeWrite.h"

#include "ScribletError.h"

#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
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

QString resolvedTarget(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.isSymLink())
        return fileName;
    const QString target = info.symLinkTarget();
    return target.isEmpty() ? fileName : target;
}

} // namespace

void writeFile(const QString &fileName, const QByteArray &bytes)
{
    const QString target = resolvedTarget(fileName);
    const QFileInfo info(target);
    auto failure = [&](const QString &reason) {
        return ScribletError(QStringLiteral("Cannot save %1: %2").arg(fileName, reason));
    };
    if (info.exists() && !info.isFile())
        throw failure(QStringLiteral("it is not a regular file"));
    if (info.exists() && !info.isWritable())
        throw failure(QStringLiteral("%1 is read-only").arg(info.fileName()));
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw failure(file.errorString());
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw failure(reason);
    }
    if (!file.commit())
        throw failure(file.errorString());
    syncFolder(info.absolutePath());
}

} // namespace SafeWrite
