/*
 * Gives the calling process a network and mount namespace of its own, brings loopback up and
 * bind-mounts a new resolv.conf over /etc/resolv.conf. The steps run in order. The first failure
 * returns the step name with the errno text, and the steps already done are not undone.
 */
#include "PrivateNetwork.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString failure(const char *step)
{
    // Must be called right after the failing call, before anything else can change errno.
    return QString::fromLatin1(step) + QStringLiteral(": ")
           + QString::fromLocal8Bit(strerror(errno));
}

bool loopbackUp()
{
    const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (socket < 0)
        return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool ok = ::ioctl(socket, SIOCGIFFLAGS, &request) == 0;
    // The current flags are read first, so up and running are added while the others are kept.
    request.ifr_flags |= IFF_UP | IFF_RUNNING;
    ok = ok && ::ioctl(socket, SIOCSIFFLAGS, &request) == 0;
    ::close(socket);
    return ok;
}

} // namespace

QString enterPrivateNetwork()
{
    if (::geteuid() != 0)
        return QStringLiteral("needs root for a private network and mount namespace");
    if (::unshare(CLONE_NEWNET | CLONE_NEWNS) != 0)
        return failure("unshare");
    // Makes every mount recursively private, so the bind mount below stays inside this namespace
    // and does not propagate back.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return failure("private mounts");
    if (!loopbackUp())
        return failure("loopback");
    char name[] = "/tmp/resolv-XXXXXX";
    const int file = ::mkstemp(name);
    if (file < 0)
        return failure("resolv.conf");
    const char text[] = "nameserver 127.0.0.1\n";
    // sizeof text - 1 leaves out the terminating null byte.
    const bool written = ::write(file, text, sizeof text - 1) == sizeof text - 1;
    ::fchmod(file, 0644);
    ::close(file);
    const bool mounted
            = written && ::mount(name, "/etc/resolv.conf", nullptr, MS_BIND, nullptr) == 0;
    const QString result = mounted ? QString() : failure("bind resolv.conf");
    ::unlink(name);
    // The temporary name was unlinked in both cases, but the bind mount still shows the file's
    // content.
    return result;
}
