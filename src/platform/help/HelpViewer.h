#pragma once

#include "HelpBook.h"
#include "HelpContexts.h"

#include <QHash>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;
class QToolButton;
class QTreeWidget;

// The help window: contents, index and full-text search beside the page, with back and
// forward. One window at a time; it opens at the page of a help context number, or at the
// contents when the number has no page.
class HelpViewer : public QWidget
{
    Q_OBJECT
public:
    // The folder of the help pages; by default "help/" beside the program.
    static void setHelpFolder(const QString &folder);
    static QString helpFolder();
    static void showContext(int context);
    static void showContents();
    // The open help window, or nullptr.
    static HelpViewer *current();
    // F1 opens the help context of the focused widget or its nearest ancestor with a
    // "helpContext" property, else of its window by class name from windowContexts.
    static void installF1Handler(const QHash<QString, int> &windowContexts);
    // The help context F1 would open for a widget; 0 when none is known.
    static int contextFor(const QWidget *widget);

    const HelpBook &book() const { return m_book; }
    QString currentPage() const;
    void showPage(const QString &page);

private:
    explicit HelpViewer(QWidget *parent);
    static HelpViewer *open();

    QWidget *buildContentsTab();
    QWidget *buildIndexTab();
    QWidget *buildSearchTab();
    void fillIndex(const QString &filter);
    void runSearch();
    void showMissingHelp();

    HelpBook m_book;
    QTextBrowser *m_topic;
    QTabWidget *m_navigation;
    QTreeWidget *m_contents = nullptr;
    QLineEdit *m_indexFilter = nullptr;
    QListWidget *m_indexList = nullptr;
    QLineEdit *m_searchText = nullptr;
    QListWidget *m_searchResults = nullptr;
};
