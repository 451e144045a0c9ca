#pragma once

// What each printed page of fixtures/fidelity-letter.rtf shows, whoever prints it: the data
// rows of a test, and the text of one page of a PDF.
#include <QProcess>
#include <QStringList>
#include <QTest>

inline void addFidelityLetterPageRows()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("notShown");
    QTest::newRow("first") << 1
                           << QStringList{QStringLiteral("LETTERHEAD FIRST"),
                                          QStringLiteral("Seite 1 von 2"),
                                          QStringLiteral("Dated 01.02.2003, CAPITAL WORDS."),
                                          QStringLiteral("3. First item"),
                                          QStringLiteral("(a) Sub item"),
                                          QStringLiteral("A footnote text."),
                                          QStringLiteral("Cell one"),
                                          QStringLiteral("after super.")}
                           << QStringList{QStringLiteral("Continuation header")};
    QTest::newRow("second") << 2
                            << QStringList{QStringLiteral("Continuation header"),
                                           QStringLiteral("Seite 2 von 2"),
                                           QStringLiteral("Second page text.")}
                            << QStringList{QStringLiteral("LETTERHEAD")};
}

// pdftotext's text of one page, white space simplified.
inline QString pdfPageText(const QString &pdf, int page)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-f"),
                     QString::number(page),
                     QStringLiteral("-l"),
                     QString::number(page),
                     pdf,
                     QStringLiteral("-")});
    pdftotext.waitForFinished(30000);
    return QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
}
