#pragma once

#include <QString>

// The SMTP password in the desktop keyring (Secret Service), filed under the host and the
// user name. When no keyring answers, passwords are kept in memory for this run only.
class PasswordStore
{
public:
    // The stored password, or "" when there is none.
    static QString read(const QString &host, const QString &user);
    // Stores the password; an empty one removes the entry. False when it went to the
    // run-only memory because no keyring could take it.
    static bool write(const QString &host, const QString &user, const QString &password);
    // True once a keyring has failed to answer during this run.
    static bool keyringUnavailable();

    static QString serviceName();
    static QString keyFor(const QString &host, const QString &user);
};
