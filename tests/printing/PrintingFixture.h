#pragma once

#include <QString>

// The private CUPS daemon of tests/printing/cups-fixture for one test program: queues
// "ScribletLetters" (the default) and "ScribletFax", each printing to PDF files in its own
// folder. Clients find it through CUPS_SERVER, which start() sets.
class PrivateCups
{
public:
    explicit PrivateCups(const QString &name);
    ~PrivateCups();

    // False when the daemon cannot run on this machine.
    bool start();
    bool isRunning() const { return m_running; }
    QString outFolder(const QString &queue) const;

private:
    QString m_folder;
    bool m_running = false;
};

// Types a letter of that many pages into the editor window, one line per page.
void typeLetterPages(int pages);
