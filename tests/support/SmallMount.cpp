/*
 * Sets up a 2 MB tmpfs over a test folder inside a private mount namespace. A test can then fill
 * it to the last byte or remount it read-only, and the destructor detaches it. The namespace is
 * entered once per process through a static initializer. Its error text is cached and handed to
 * every later SmallMount, which then stays unmounted and reports that reason.
 */
#include "SmallMount.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// Moves the calling thread into a mount namespace of its own, once; the machine's mounts
// never see what the tests mount there.
QString enterPrivateMountNamespace()
{
    // The lambda runs on the first call only. An empty string means the namespace was entered.
    static const QString failure = []() -> QString {
        if (::unshare(CLONE_NEWNS) != 0)
            return QStringLiteral("unshare(CLONE_NEWNS) refused: %1")
                    .arg(QString::fromLocal8Bit(std::strerror(errno)));
        // Making '/' recursively private stops mounts made here from propagating back to the
        // shared namespace.
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return QStringLiteral("making the mounts private failed: %1")
                    .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }();
    return failure;
}

} // namespace

SmallMount::SmallMount(const QString &folder)
    : m_folder(folder)
{
    // The folder must exist to be a mount point. It is created even when the mount later fails.
    QDir().mkpath(folder);
    m_reason = enterPrivateMountNamespace();
    if (!m_reason.isEmpty())
        return;
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=2m") != 0) {
        m_reason = QStringLiteral("mounting a tmpfs failed: %1")
                           .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

SmallMount::~SmallMount()
{
    // MNT_DETACH unmounts lazily, so files still open in the folder do not stop the unmount.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

void SmallMount::fill()
{
    const QByteArray filler = QFile::encodeName(m_folder + QStringLiteral("/.filler"));
    const int descriptor = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (descriptor < 0)
        return;
    const QByteArray block(4096, 'f');
    // Writes 4096-byte blocks until write returns 0 or -1, for example on ENOSPC.
    while (::write(descriptor, block.constData(), size_t(block.size())) > 0) {
    }
    // The last page may still take a few bytes.
    while (::write(descriptor, "f", 1) > 0) {
    }
    ::close(descriptor);
}

bool SmallMount::remountReadOnly()
{
    // Only the read-only flag changes; true means the kernel accepted the remount.
    return ::mount("tmpfs",
                   QFile::encodeName(m_folder).constData(),
                   "tmpfs",
                   MS_REMOUNT | MS_RDONLY,
                   nullptr)
           == 0;
}
