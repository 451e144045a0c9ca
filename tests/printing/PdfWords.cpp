/*
 * Runs pdftotext -bbox on a PDF and turns its HTML output into one PdfWord per word box, tagged
 * with the page it lies on.
 */
#include "PdfWords.h"

#include <QProcess>
#include <QRegularExpression>

QList<PdfWord> readPdfWords(const QString &pdf)
{
    QProcess pdftotext;
    // waitForFinished waits at most 30 seconds by default; when pdftotext is missing or fails, the
    // output is empty and so is the list.
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    pdftotext.waitForFinished();
    const QString html = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // One pattern matches either a page start tag or a word with its four coordinates, in document
    // order.
    static const QRegularExpression item(QStringLiteral(
            R"re(<page |<word xMin="(-?[\d.]+)" yMin="(-?[\d.]+)" xMax="(-?[\d.]+)" yMax="(-?[\d.]+)">([^<]*)</word>)re"));
    QList<PdfWord> words;
    int page = 0;
    for (auto it = item.globalMatch(html); it.hasNext();) {
        const auto match = it.next();
        // Page tags only advance the counter, so the first page's words get page 1.
        if (match.captured(0).startsWith(QStringLiteral("<page"))) {
            ++page;
            continue;
        }
        words.append({page,
                      match.captured(5),
                      match.captured(1).toDouble(),
                      match.captured(2).toDouble(),
                      match.captured(3).toDouble(),
                      match.captured(4).toDouble()});
    }
    return words;
}
