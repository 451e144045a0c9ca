#pragma once

// What each printed page of fixtures/fidelity-letter.rtf shows, whoever prints it: the data
// rows of a test, the text of one page of a PDF, and the table frame's blue pixels.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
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

// Fails the running test unless the text holds every shown part and no part not shown.
inline void
verifyPageText(const QString &text, const QStringList &shown, const QStringList &notShown)
{
    for (const QString &part : shown)
        QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" missing in: ") + text));
    for (const QString &part : notShown)
        QVERIFY2(!text.contains(part), qPrintable(part + QStringLiteral(" found in: ") + text));
}

// Fails the running test unless the page's text has the letter's dotted leader: "Total", ten
// dots or more (however they are spaced), "42".
inline void verifyDottedLeader(const QString &text)
{
    static const QRegularExpression leader(QStringLiteral("Total\\s*(\\.\\s*){10,}42"));
    QVERIFY2(leader.match(text).hasMatch(), qPrintable(QStringLiteral("no leader in: ") + text));
}

// Strongly blue pixels on the PDF's first page at 72 dpi (the letter's table frame is the
// only blue there); rendered into folder. -1 when the page could not be rendered.
inline int bluePixelsOnFirstPage(const QString &pdf, const QString &folder)
{
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-f"),
                  QStringLiteral("1"),
                  QStringLiteral("-l"),
                  QStringLiteral("1"),
                  QStringLiteral("-r"),
                  QStringLiteral("72"),
                  QStringLiteral("-png"),
                  pdf,
                  QDir(folder).filePath(QStringLiteral("page"))});
    if (!render.waitForFinished(30000))
        return -1;
    const QStringList pages = QDir(folder).entryList({QStringLiteral("page*.png")});
    if (pages.isEmpty())
        return -1;
    const QImage image(QDir(folder).filePath(pages.first()));
    int blue = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() > 150 && c.red() < 100 && c.green() < 100)
                ++blue;
        }
    }
    return blue;
}
