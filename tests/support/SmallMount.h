#pragma once

#include <QString>

// A small tmpfs (2 MB) mounted in a private mount namespace of the test thread, so that a
// test can fill it or make it read-only without touching the machine's mounts. Needs root
// (or CAP_SYS_ADMIN); reason() says why it could not be set up.
class SmallMount
{
public:
    explicit SmallMount(const QString &folder);
    ~SmallMount();

    bool mounted() const { return m_mounted; }
    QString reason() const { return m_reason; }
    // Takes every free byte left, in a hidden filler file.
    void fill();
    bool remountReadOnly();

private:
    QString m_folder;
    bool m_mounted = false;
    QString m_reason;
};
