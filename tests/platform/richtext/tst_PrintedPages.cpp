/*
 * Prints the fidelity-letter RTF fixture once, in initTestCase, to a 300 dpi PDF kept in a
 * temporary folder that the later tests share, then reads it back with poppler's command-line
 * tools. Each page row from addFidelityLetterPageRows needs its shown strings present and its
 * notShown strings absent in that page's pdftotext output. The first page, rendered to PNG at 72
 * dpi, must hold more than 200 strongly blue pixels from the table frame. A missing pdftotext
 * skips the whole test, and a missing pdftoppm skips only the frame test.
 */
#include "FidelityLetterPages.h"
#include "RichDocument.h"
#include "RichPrinter.h"
#include "RtfReader.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QImage>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// A printed letter has the header and footer of each page, with that page's number, read back
// from the PDF by poppler.
class tst_PrintedPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void eachPageHasItsHeaderAndNumber_data();
    void eachPageHasItsHeaderAndNumber();
    void tableFrameIsPrinted();
    void cleanupTestCase() { QVERIFY(noVisibleTopLevelWindows()); }

private:
    // Holds letter.pdf and the rendered PNGs for all tests; QTemporaryDir removes it when the test
    // object goes away.
    QTemporaryDir m_dir;
    QString m_pdf;
};

void tst_PrintedPages::initTestCase()
{
    // A skip in initTestCase skips every test function, since none can work without the PDF.
    if (QStandardPaths::findExecutable(u"pdftotext"_qs).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed.");
    RichDocument letter;
    RtfReader::read(TestEnvironment::readFile(TestEnvironment::sourceDir()
                                              + u"/tests/platform/richtext/fixtures/"
                                                u"fidelity-letter.rtf"_qs),
                    letter);
    m_pdf = m_dir.filePath(u"letter.pdf"_qs);
    QPdfWriter writer(m_pdf);
    writer.setResolution(300);
    // print() returns the page count; the page rows expect exactly two pages.
    QCOMPARE(RichPrinter().print(letter, writer), 2);
}

void tst_PrintedPages::eachPageHasItsHeaderAndNumber_data()
{
    addFidelityLetterPageRows();
}

void tst_PrintedPages::eachPageHasItsHeaderAndNumber()
{
    QFETCH(int, page);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, notShown);
    // pdfPageText waits up to 30 seconds and simplifies white space, so the expected strings use
    // single spaces.
    const QString text = pdfPageText(m_pdf, page);
    for (const QString &part : shown)
        QVERIFY2(text.contains(part), qPrintable(part + u" missing in: "_qs + text));
    for (const QString &part : notShown)
        QVERIFY2(!text.contains(part), qPrintable(part + u" found in: "_qs + text));
}

// The table's blue frame is on the first printed page (nothing else there is blue).
void tst_PrintedPages::tableFrameIsPrinted()
{
    const QString pdftoppm = QStandardPaths::findExecutable(u"pdftoppm"_qs);
    if (pdftoppm.isEmpty())
        QSKIP("pdftoppm (poppler-utils) is not installed.");
    QProcess render;
    render.start(pdftoppm,
                 {u"-f"_qs,
                  u"1"_qs,
                  u"-l"_qs,
                  u"1"_qs,
                  u"-r"_qs,
                  u"72"_qs,
                  u"-png"_qs,
                  m_pdf,
                  m_dir.filePath(u"page"_qs)});
    QVERIFY(render.waitForFinished(30000));
    // pdftoppm adds the page number to the "page" prefix, so the file is found by pattern rather
    // than by exact name.
    const QStringList pages = QDir(m_dir.path()).entryList({u"page*.png"_qs});
    QVERIFY(!pages.isEmpty());
    const QImage image(m_dir.filePath(pages.first()));
    int blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Blue above 150 with red and green below 100 counts only strongly blue pixels, not
            // grey or black text.
            if (c.blue() > 150 && c.red() < 100 && c.green() < 100)
                ++blue;
        }
    QVERIFY2(blue > 200, qPrintable(QString::number(blue)));
}

QTEST_MAIN(tst_PrintedPages)
#include "tst_PrintedPages.moc"
