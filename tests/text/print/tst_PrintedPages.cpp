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
    void tabLeaderIsPrinted();
    void cleanupTestCase() { QVERIFY(noVisibleTopLevelWindows()); }

private:
    QTemporaryDir m_dir;
    QString m_pdf;
};

void tst_PrintedPages::initTestCase()
{
    if (QStandardPaths::findExecutable(u"pdftotext"_qs).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed.");
    RichDocument letter;
    RtfReader::read(TestEnvironment::readFile(TestEnvironment::sourceDir()
                                              + u"/tests/text/fixtures/"
                                                u"fidelity-letter.rtf"_qs),
                    letter);
    m_pdf = m_dir.filePath(u"letter.pdf"_qs);
    QPdfWriter writer(m_pdf);
    writer.setResolution(300);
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
    const QString text = pdfPageText(m_pdf, page);
    verifyPageText(text, shown, notShown);
}

// The table's blue frame is on the first printed page (nothing else there is blue), as tall as
// the row's height of at least 1440 twips (72 points) that its one line of text does not fill.
void tst_PrintedPages::tableFrameIsPrinted()
{
    if (QStandardPaths::findExecutable(u"pdftoppm"_qs).isEmpty())
        QSKIP("pdftoppm (poppler-utils) is not installed.");
    const BlueFrame frame = blueFrameOnFirstPage(m_pdf, m_dir.path());
    QVERIFY2(frame.pixels > 200, qPrintable(QString::number(frame.pixels)));
    QVERIFY2(frame.height >= 71 && frame.height <= 76, qPrintable(QString::number(frame.height)));
}

// The right tab stop's dotted leader fills the room between "Total" and "42", as characters a
// PDF reader finds.
void tst_PrintedPages::tabLeaderIsPrinted()
{
    verifyDottedLeader(pdfPageText(m_pdf, 1));
}

QTEST_MAIN(tst_PrintedPages)
#include "tst_PrintedPages.moc"
