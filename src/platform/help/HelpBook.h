#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// One entry of the help's table of contents; level 0 is the top.
struct HelpTopic
{
    int level = 0;
    QString title;
    QString page; // file name, optionally with "#anchor"
};

// The help pages of one folder: contents.txt (the table of contents, two spaces of indent per
// level, "Title | page.html"), contexts.txt ("number page.html[#anchor]" per line) and the
// HTML pages with their titles, index keywords (<meta name="keywords" content="a; b">) and
// text for the full-text search.
class HelpBook
{
public:
    static const QString ContentsPage;

    // Reads the folder; false when it holds no contents page.
    bool load(const QString &folder);
    QString folder() const { return m_folder; }
    bool isLoaded() const { return !m_pages.isEmpty(); }

    QList<HelpTopic> contents() const { return m_contents; }
    // Keyword → pages, sorted by keyword without regard to case.
    QMap<QString, QStringList> index() const { return m_index; }
    // The page of a context number, or "" when the map has none or its file is missing.
    QString pageForContext(int context) const;
    QList<int> contexts() const { return m_contexts.keys(); }
    QStringList pages() const { return m_pages; }
    QString title(const QString &page) const;
    // Pages holding every word of the query (whole words, any case), in contents order.
    QStringList search(const QString &query) const;
    // The full path of a page (anchor dropped).
    QString path(const QString &page) const;

private:
    void readContents();
    void readContexts();
    void readPage(const QString &page);

    QString m_folder;
    QStringList m_pages;
    QList<HelpTopic> m_contents;
    QHash<int, QString> m_contexts;
    QMap<QString, QStringList> m_index;
    QHash<QString, QString> m_titles;
    QHash<QString, QString> m_text; // lower-case plain text of each page
};
