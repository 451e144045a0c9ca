/*
 * Keeps the recent-files list in memory, in its file and in the window's menu actions, which are
 * found by object name. LoadRecentFiles reads the file and shows the menu; AddRecentFile moves or
 * adds a path to the top, trims to RecentMax, refreshes the menu and writes the file only when the
 * list changed. RefreshRecentMenu hides Hist0 to Hist9, shows one per entry, and shows
 * RecentFiles1 and N9 only when Hist0 is shown. Without a window, every menu lookup gives null and
 * only the list and file change.
 */
#include "RecentFiles.h"

#include "EditGlob.h"
#include "HistList.h"
#include "ScribletError.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

TRecentFiles::TRecentFiles(QWidget *window)
    : m_window(window)
{}

QAction *TRecentFiles::menuAction(const QString &name) const
{
    return m_window ? m_window->findChild<QAction *>(name) : nullptr;
}

QAction *TRecentFiles::historyItem(int index) const
{
    return menuAction(QStringLiteral("Hist%1").arg(index));
}

void TRecentFiles::LoadRecentFiles()
{
    // Load resets RecentMax and the file name, overriding any earlier values.
    RecentMax = 10;
    RecentListFile = EditGlob::DataDir + QStringLiteral("MRUFILES.MRU");
    RecentList.clear();
    try {
        RecentList = ReadTextLines(RecentListFile);
        // Reached only when the read succeeded, so a failed read leaves the menu as it was.
        RefreshRecentMenu();
    } catch (const ScribletError &) {
        RecentList.clear();
    }
}

void TRecentFiles::AddRecentFile(const QString &path)
{
    if (path.isEmpty())
        return;
    // Kept to detect a change: adding the path already on top gives the same list and writes
    // nothing.
    const QStringList before = RecentList;
    for (qsizetype i = 0; i < RecentList.size(); ++i) {
        // Compared without regard to case, and only the first match is removed, so "C:/A.rtf"
        // replaces "c:/a.rtf".
        if (RecentList.at(i).compare(path, Qt::CaseInsensitive) == 0) {
            RecentList.removeAt(i);
            break;
        }
    }
    RecentList.insert(0, path);
    // After one insert the list can exceed the limit by only one entry; RefreshRecentMenu trims
    // any longer list.
    if (RecentList.size() > RecentMax)
        RecentList.removeAt(RecentMax);
    RefreshRecentMenu();
    if (RecentList != before)
        writeChange();
}

// A run that ends without closing keeps its list too. A failed write does not interrupt the
// command that used the file; closing the window writes the list again.
void TRecentFiles::writeChange() const
{
    // Empty until LoadRecentFiles has run, and then nothing is written.
    if (RecentListFile.isEmpty())
        return;
    try {
        SaveRecentFiles();
    } catch (const ScribletError &error) {
        qWarning("Recent files: %s", qUtf8Printable(error.message()));
    }
}

void TRecentFiles::RefreshRecentMenu()
{
    if (RecentList.size() > RecentMax)
        RecentList.resize(RecentMax);
    // Everything is hidden first, so items left over from a longer list disappear.
    for (int i = 0; i < 10; ++i) {
        if (QAction *item = historyItem(i))
            item->setVisible(false);
    }
    for (int i = 0; i < RecentList.size() && i < 10; ++i) {
        QAction *item = historyItem(i);
        // An empty entry leaves its item hidden while later entries still show at their own
        // positions.
        if (!item || RecentList.at(i).isEmpty())
            continue;
        // The path rides in the item's data; the caption doubles "&" so it shows as typed.
        item->setData(RecentList.at(i));
        // "Tom & Jerry.rtf" is captioned "Tom && Jerry.rtf", which the menu shows as "Tom &
        // Jerry.rtf".
        item->setText(QString(RecentList.at(i)).replace(u'&', QStringLiteral("&&")));
        item->setVisible(true);
    }
    QAction *first = historyItem(0);
    // Depends on Hist0 alone: an empty first entry hides the sub-menu even when later items are
    // shown.
    const bool showMenu = first && first->isVisible();
    if (QAction *recentFiles = menuAction(QStringLiteral("RecentFiles1")))
        recentFiles->setVisible(showMenu);
    if (QAction *separator = menuAction(QStringLiteral("N9")))
        separator->setVisible(showMenu);
}

void TRecentFiles::SaveRecentFiles() const
{
    WriteTextLines(RecentListFile, RecentList);
}
