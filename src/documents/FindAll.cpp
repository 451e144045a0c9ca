/*
 * Lists every file under a root directory whose name matches a mask into a list widget, while
 * keeping the window responsive. Search walks each directory's files first, then its
 * subdirectories that are not links. Events are processed after each file found and otherwise at
 * least every yieldIntervalMs. StopSearch is reset at the start and can be set during those event
 * calls, which ends the walk.
 */
#include "FindAll.h"

#include "FileWidgets.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QListWidget>

namespace FindAll {

bool StopSearch = false;

namespace {

// Longest stretch of walking without letting the window repaint or the Stop button act.
constexpr qint64 yieldIntervalMs = 15;

class Search
{
public:
    Search(const QString &mask, QListWidget &list)
        : m_filters(MaskToNameFilters(mask))
        , m_list(list)
    {
        m_sinceYield.start();
    }

    // False when the search is to end.
    bool walk(const QString &directory)
    {
        const QString prefix = directory.endsWith(u'/') ? directory : directory + u'/';
        for (QDirIterator files(directory, m_filters, QDir::Files); files.hasNext();) {
            files.next();
            // Checked after each step, so a Stop pressed during the previous yield takes effect
            // before another file is added.
            if (StopSearch)
                return false;
            m_list.addItem(prefix + files.fileName());
            yield();
        }
        QStringList subdirectories;
        for (QDirIterator entries(directory, QDir::Dirs | QDir::NoDotAndDotDot);
             entries.hasNext();) {
            entries.next();
            // A linked directory may lead back up the tree.
            if (!entries.fileInfo().isSymLink())
                subdirectories.append(entries.fileName());
            yieldWhenDue();
        }
        for (const QString &name : std::as_const(subdirectories)) {
            // A false result from a child ends every level above, and the remaining siblings are
            // not visited.
            if (StopSearch || !walk(prefix + name))
                return false;
            yieldWhenDue();
        }
        return !StopSearch;
    }

private:
    void yield()
    {
        QCoreApplication::processEvents();
        m_sinceYield.restart();
    }

    void yieldWhenDue()
    {
        if (m_sinceYield.elapsed() >= yieldIntervalMs)
            yield();
    }

    QStringList m_filters;
    QListWidget &m_list;
    QElapsedTimer m_sinceYield;
};

} // namespace

void FindAllFiles(const QString &root, const QString &mask, QListWidget &list)
{
    StopSearch = false;
    Search(mask, list).walk(root);
}

} // namespace FindAll
