/*
 * Starts a private session bus with gnome-keyring's Secret Service on it, and runs secret-tool
 * against them. start() launches dbus-daemon first, reads the bus address it prints and exports it
 * for this process and the children it starts later. It then launches the keyring daemon, feeds it
 * the unlock password on standard input and polls the bus until the Secret Service name has an
 * owner. Both daemons get a parent-death signal, and the destructor stops the keyring before the
 * bus.
 */
#include "KeyringPeer.h"

#include <QElapsedTimer>
#include <QTest>
#include <csignal>
#include <sys/prctl.h>

namespace {

void endWithParent(QProcess &process)
{
    // Runs in the child between fork and exec, so the kernel sends the daemon SIGTERM when this
    // process dies, even if it crashes.
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    // Terminates first and kills only after three seconds; the whole stop waits six seconds at
    // most.
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

} // namespace

KeyringPeer::~KeyringPeer()
{
    stop(m_keyring);
    stop(m_bus);
}

bool KeyringPeer::start()
{
    endWithParent(m_bus);
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"),
                 QStringLiteral("--nofork"),
                 QStringLiteral("--print-address=1")});
    // --print-address=1 makes the daemon write its address as a line on standard output, so the
    // first readable data is that address.
    if (!m_bus.waitForStarted(5000) || !m_bus.waitForReadyRead(5000))
        return false;
    const QByteArray address = m_bus.readLine().trimmed();
    if (address.isEmpty())
        return false;
    // Set before the keyring daemon starts, so it inherits the address and registers on this bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    endWithParent(m_keyring);
    m_keyring.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
                    {QStringLiteral("--foreground"),
                     QStringLiteral("--unlock"),
                     QStringLiteral("--components=secrets")});
    if (!m_keyring.waitForStarted(5000))
        return false;
    // With --unlock the daemon reads the password from standard input; closing the channel ends
    // that input.
    m_keyring.write("keyring-test-password");
    m_keyring.closeWriteChannel();
    // Ready once the daemon owns the Secret Service's name. Asking the service itself before
    // that would have the bus start a second, locked daemon.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        QProcess ask;
        ask.start(QStringLiteral("dbus-send"),
                  {QStringLiteral("--session"),
                   QStringLiteral("--print-reply"),
                   QStringLiteral("--dest=org.freedesktop.DBus"),
                   QStringLiteral("/org/freedesktop/DBus"),
                   QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                   QStringLiteral("string:org.freedesktop.secrets")});
        // Each probe may take up to five seconds, and probes repeat every 100 ms until ten seconds
        // have passed since the first.
        if (ask.waitForFinished(5000) && ask.readAllStandardOutput().contains("boolean true"))
            return true;
        QTest::qWait(100);
    }
    return false;
}

QString KeyringPeer::secretTool(const QStringList &arguments, int *exitCode)
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"), arguments);
    tool.closeWriteChannel();
    const bool done = tool.waitForFinished(10000);
    const QByteArray errors = tool.readAllStandardError();
    // A timeout or a crash also gives -1.
    int code = done && tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    // secret-tool answers 1 both for "not found" and for a bus it cannot reach.
    if (!errors.isEmpty())
        code = -1;
    if (exitCode)
        *exitCode = code;
    // Output is returned only for exit code 0; every other code gives an empty string.
    return code == 0 ? QString::fromUtf8(tool.readAllStandardOutput()) : QString();
}
