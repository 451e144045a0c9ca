/*
 * Loads one help folder into memory in a single pass. load resets the book, then reads every .html
 * page for its title, keywords and lower-cased plain text, and then parses contents.txt and
 * contexts.txt. All later lookups use only these tables, keyed by file name without anchor, so an
 * anchored reference is cut at '#' first. search checks pages in table-of-contents order, then any
 * remaining pages in directory-listing order.
 */
#include "HelpBook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextDocument>

const QString HelpBook::ContentsPage = QStringLiteral("contents.html");

namespace {

// A missing or unreadable file gives an empty list, so an absent contents.txt or contexts.txt just
// leaves its table empty.
QStringList readLines(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n');
}

// "print.html#margins" becomes "print.html"; a name without '#' comes back whole.
QString withoutAnchor(const QString &page)
{
    return page.section(u'#', 0, 0);
}

} // namespace

bool HelpBook::load(const QString &folder)
{
    *this = HelpBook();
    // The trailing '/' lets page names be appended directly to the folder.
    m_folder = folder.endsWith(u'/') ? folder : folder + u'/';
    if (!QFileInfo::exists(m_folder + ContentsPage))
        return false;
    const QStringList files = QDir(m_folder).entryList({QStringLiteral("*.html")}, QDir::Files);
    for (const QString &page : files)
        readPage(page);
    readContents();
    readContexts();
    return true;
}

void HelpBook::readPage(const QString &page)
{
    QFile file(m_folder + page);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString html = QString::fromUtf8(file.readAll());
    // A page is listed once it opens, even with no title or keywords; a page that fails to open is
    // skipped entirely.
    m_pages.append(page);
    static const QRegularExpression titleTag(
            QStringLiteral("<title>(.*?)</title>"),
            QRegularExpression::CaseInsensitiveOption
                    | QRegularExpression::DotMatchesEverythingOption);
    // Only the first <title> counts; a page without one gets an empty title.
    m_titles.insert(page, titleTag.match(html).captured(1).simplified());
    static const QRegularExpression keywordsTag(
            QStringLiteral("<meta\\s+name=\"keywords\"\\s+content=\"([^\"]*)\""),
            QRegularExpression::CaseInsensitiveOption);
    const QStringList keywords
            = keywordsTag.match(html).captured(1).split(u';', Qt::SkipEmptyParts);
    for (const QString &keyword : keywords)
        m_index[keyword.trimmed()].append(page);
    QTextDocument document;
    document.setHtml(html);
    // Searching the rendered plain text keeps tags, attributes and entities from matching query
    // words.
    m_text.insert(page, document.toPlainText().toLower());
}

void HelpBook::readContents()
{
    for (const QString &line : readLines(m_folder + QStringLiteral("contents.txt"))) {
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(u'#'))
            continue;
        // Splitting at the last bar lets a title itself contain '|'.
        const qsizetype bar = line.lastIndexOf(u'|');
        if (bar < 0)
            continue;
        HelpTopic topic;
        // The indent is the position of the first non-blank character halved: "    Margins |
        // margins.html" starts at 4, so level 2.
        topic.level = int(line.indexOf(line.trimmed()) / 2);
        topic.title = line.left(bar).trimmed();
        topic.page = line.mid(bar + 1).trimmed();
        m_contents.append(topic);
    }
}

void HelpBook::readContexts()
{
    for (const QString &line : readLines(m_folder + QStringLiteral("contexts.txt"))) {
        // " 15   open.html " becomes ["15", "open.html"] and maps context 15; a line with a
        // non-numeric first field or a third field is ignored, and a repeated number overwrites
        // the earlier one.
        const QStringList fields = line.simplified().split(u' ');
        bool isNumber = false;
        const int context = fields.value(0).toInt(&isNumber);
        if (isNumber && fields.size() == 2)
            m_contexts.insert(context, fields.at(1));
    }
}

QString HelpBook::pageForContext(int context) const
{
    const QString page = m_contexts.value(context);
    // The page must also have been loaded, so a context naming a missing file reads as unmapped.
    if (page.isEmpty() || !m_pages.contains(withoutAnchor(page)))
        return QString();
    return page;
}

QString HelpBook::title(const QString &page) const
{
    return m_titles.value(withoutAnchor(page));
}

QString HelpBook::path(const QString &page) const
{
    return m_folder + withoutAnchor(page);
}

QStringList HelpBook::search(const QString &query) const
{
    // Splitting on non-word characters turns "Print, envelope!" into "print" and "envelope".
    const QStringList words
            = query.toLower().split(QRegularExpression(QStringLiteral("\\W+")), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    QStringList order;
    // Pages come first in contents order, each once even if several topics point into it with
    // different anchors.
    for (const HelpTopic &topic : m_contents) {
        const QString page = withoutAnchor(topic.page);
        if (!order.contains(page))
            order.append(page);
    }
    for (const QString &page : m_pages) {
        if (!order.contains(page))
            order.append(page);
    }
    QStringList found;
    for (const QString &page : std::as_const(order)) {
        const QString text = m_text.value(page);
        const bool all = std::all_of(words.begin(), words.end(), [&text](const QString &word) {
            // Word boundaries make "print" match "print" but not "printer"; escaping keeps regex
            // characters in a word literal.
            const QRegularExpression whole(QStringLiteral("\\b") + QRegularExpression::escape(word)
                                           + QStringLiteral("\\b"));
            return text.contains(whole);
        });
        if (all)
            found.append(page);
    }
    return found;
}
