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
                                          QStringLiteral("II. Old style item"),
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

// The strongly blue pixels on the PDF's first page at 72 dpi (the letter's table frame is the
// only blue there) and how far down they reach from the first: the frame's height in points.
struct BlueFrame
{
    int pixels = -1; // -1 when the page could not be rendered
    int height = 0;
};

// Renders the first page into folder.
inline BlueFrame blueFrameOnFirstPage(const QString &pdf, const QString &folder)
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
    BlueFrame frame;
    if (!render.waitForFinished(30000))
        return frame;
    const QStringList pages = QDir(folder).entryList({QStringLiteral("page*.png")});
    if (pages.isEmpty())
        return frame;
    const QImage image(QDir(folder).filePath(pages.first()));
    frame.pixels = 0;
    int top = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() > 150 && c.red() < 100 && c.green() < 100) {
                ++frame.pixels;
                if (top < 0)
                    top = y;
                frame.height = y - top + 1;
            }
        }
    }
    return frame;
}
