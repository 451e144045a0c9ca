#pragma once

#include <QProcess>
#include <QStringList>

// A private D-Bus session bus with gnome-keyring's Secret Service on it, its login keyring
// unlocked with a test password. start() points DBUS_SESSION_BUS_ADDRESS of this process at
// it, so call it before anything talks to D-Bus. Both daemons end with the object.
class KeyringPeer
{
public:
    ~KeyringPeer();
    bool start();
    // secret-tool with the arguments, on this bus: its standard output, or "" on failure.
    static QString secretTool(const QStringList &arguments, int *exitCode = nullptr);

private:
    QProcess m_bus;
    QProcess m_keyring;
};
