#pragma once

#include <QString>
#include <QStringList>

class QAction;
class QWidget;

// The recent-files list, its file MRUFILES.MRU and the File menu's RecentFiles1 sub-menu
// (items Hist0 to Hist9, followed in the File menu by the separator N9).
class TRecentFiles
{
public:
    // The menu actions are looked up by name among the window's descendants.
    explicit TRecentFiles(QWidget *window);

    QStringList RecentList;
    QString RecentListFile;
    int RecentMax = 10;

    // Reads RecentListFile (DataDir + "MRUFILES.MRU"); a missing or unreadable file leaves
    // the list empty and the menu as it is.
    void LoadRecentFiles();
    // Moves or adds the path to the top, and writes the list when that changed it; equal
    // paths in another letter case are dropped.
    void AddRecentFile(const QString &path);
    void RefreshRecentMenu();
    // Writes the list to RecentListFile, replacing the file. Throws ScribletError.
    void SaveRecentFiles() const;

    QAction *historyItem(int index) const;

private:
    QAction *menuAction(const QString &name) const;
    void writeChange() const;

    QWidget *m_window;
};
