#pragma once

#include <QString>
#include <QTemporaryDir>

// Gives a test its own HOME (and so its own Documents folder) for as long as it lives, and
// access to the host installation folder the build laid out.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();

    QString home() const;
    QString documents() const; // HOME/Documents, not created
    QString dataDir() const;   // Documents/Corrivo/

    // The folder of the running test program: the host folder as the editor sees it.
    static QString programDir();
    // The host installation folder produced by the build (templates, dictionary).
    static QString builtHostDir();
    static QString sourceDir();
    // The shared test corpus, or "" when it is absent.
    static QString corpusDir();

    // Copies the built host files (TEMPLATE/, dictionary, thesaurus) into programDir(), or
    // removes them, so each test decides what the host provides.
    static void provideHostFiles();
    static void removeHostFiles();

    static void writeFile(const QString &path, const QByteArray &bytes);
    static QByteArray readFile(const QString &path);

private:
    QTemporaryDir m_home;
    QByteArray m_previousHome;
};

// Fails the current test when a top-level window other than those expected is still open.
bool noVisibleTopLevelWindows();
