/*
 * Isolates a test's HOME in a temporary folder and moves files between the build's host folder and
 * the test program's folder. The constructor points HOME at the temporary dir and unsets the XDG
 * variables, so Qt's standard paths derive from the new HOME; the destructor restores HOME alone.
 * The path getters build on that home, on environment variables or on the application folder.
 * dataDir, programDir, builtHostDir, sourceDir and a found corpusDir end in a slash.
 */
#include "TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

namespace {
// Each name may be a folder or a file; both copyTree and removeHostFiles check which.
const QStringList hostFileNames = {QStringLiteral("TEMPLATE"),
                                   QStringLiteral("American.dct"),
                                   QStringLiteral("American.aff"),
                                   QStringLiteral("ADDICT.THR"),
                                   QStringLiteral("ADDICT.IDX")};

// Recurses into folders. Files are removed before copying because QFile::copy does not overwrite.
// A source that exists as neither is skipped silently.
void copyTree(const QString &source, const QString &destination)
{
    const QFileInfo info(source);
    if (info.isDir()) {
        QDir().mkpath(destination);
        for (const QString &name : QDir(source).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            copyTree(source + u'/' + name, destination + u'/' + name);
    } else if (info.isFile()) {
        QFile::remove(destination);
        QFile::copy(source, destination);
    }
}
} // namespace

TestEnvironment::TestEnvironment()
    : m_previousHome(qgetenv("HOME"))
{
    // The temporary dir lives as long as this object, so HOME points at a folder that is deleted
    // with it.
    qputenv("HOME", m_home.path().toLocal8Bit());
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DOCUMENTS_DIR");
}

TestEnvironment::~TestEnvironment()
{
    // Only HOME is restored; the XDG variables stay unset for the rest of the process.
    qputenv("HOME", m_previousHome);
}

QString TestEnvironment::home() const
{
    return m_home.path();
}

QString TestEnvironment::documents() const
{
    return m_home.path() + QStringLiteral("/Documents");
}

QString TestEnvironment::dataDir() const
{
    return documents() + QStringLiteral("/Corrivo/");
}

QString TestEnvironment::programDir()
{
    return QCoreApplication::applicationDirPath() + u'/';
}

QString TestEnvironment::builtHostDir()
{
    // An unset variable yields just "/", so paths built on it start at the root.
    return qEnvironmentVariable("SCRIBLET_HOST_DIR") + u'/';
}

QString TestEnvironment::sourceDir()
{
    return qEnvironmentVariable("SCRIBLET_SOURCE_DIR") + u'/';
}

QString TestEnvironment::corpusDir()
{
    const QString corpus = QDir::cleanPath(sourceDir() + QStringLiteral("../shared/corpus"));
    // Gives an empty string instead of a path when the folder is missing, so callers can test
    // isEmpty().
    return QFileInfo(corpus).isDir() ? corpus + u'/' : QString();
}

void TestEnvironment::provideHostFiles()
{
    for (const QString &name : hostFileNames)
        copyTree(builtHostDir() + name, programDir() + name);
}

void TestEnvironment::removeHostFiles()
{
    for (const QString &name : hostFileNames) {
        const QString path = programDir() + name;
        if (QFileInfo(path).isDir())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}

void TestEnvironment::writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Parent folders are created first; a failed open is ignored and writes nothing.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

QByteArray TestEnvironment::readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hidden top-level widgets are ignored; the result is true only when none is visible.
bool noVisibleTopLevelWindows()
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        if (widget->isVisible())
            return false;
    }
    return true;
}
