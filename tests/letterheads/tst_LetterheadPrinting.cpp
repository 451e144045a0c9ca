/*
 * Prints through a private CUPS print queue whose backend writes PDF files into a folder, then
 * checks the printout two ways: the words and their positions as read from the PDF, and the pixels
 * of the first page as rendered by pdftoppm. Each test first designs the same letterhead file. It
 * then waits up to 30 seconds for a PDF to appear in the emptied output folder and measures in
 * points on a page 612 points wide.
 */
#include "EditGlob.h"
#include "EditorSession.h"
#include "MemoFrm.h"
#include "PdfWords.h"
#include "PrintingFixture.h"
#include "RichEdit.h"
#include "TestEnvironment.h"
#include "WPlHead.h"
#include "ui_WPlHead.h"

#include <QDir>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QTest>

namespace {

// A letterhead with a navy logo of 300 x 100 pixels above the sender's name.
QString designLetterhead(const QString &home)
{
    // 300 x 100 pixels becomes a logo of 720 x 240 twips, that is 36 x 12 points, which is the
    // size the pixel checks below look for.
    QImage logo(300, 100, QImage::Format_RGB32);
    logo.fill(QColor(0, 0, 128));
    const QString logoFile = home + "/logo.bmp";
    logo.save(logoFile, "BMP");
    TWPletterheadForm designer(TAddressBlock(), true);
    designer.InsertLogo(logoFile);
    designer.ui->WP1->insertText("\rHarbourview Letterhead\r");
    const QString path = EditGlob::TemplateDir + "/Logo.LHD";
    designer.ui->WP1->saveToFile(path);
    return path;
}

QString newestPdf(const QString &folder)
{
    const QDir out(folder);
    // QDir::Time puts the most recently modified file first. An empty result keeps the polling
    // loops below waiting.
    const QStringList pdfs = out.entryList({"*.pdf"}, QDir::Files, QDir::Time);
    return pdfs.isEmpty() ? QString() : out.filePath(pdfs.first());
}

// The first page as pdftoppm renders it at 72 dots per inch: one pixel per point.
QImage firstPage(const QString &pdf, const QString &folder)
{
    const QString prefix = folder + "/page";
    // -singlefile drops the page number from the output name, so the image is prefix.png. Without
    // pdftoppm no file is written and the returned image is null.
    QProcess::execute("pdftoppm",
                      {"-r", "72", "-f", "1", "-l", "1", "-png", "-singlefile", pdf, prefix});
    return QImage(prefix + ".png");
}

int navyPixels(const QImage &page, const QRect &area)
{
    int count = 0;
    // bottom() and right() are inclusive, so a rect of w x h visits exactly w*h pixels, which the
    // full-count comparisons below rely on.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = page.pixelColor(x, y);
            // The thresholds accept navy (0, 0, 128) and reject white and black.
            count += pixel.blue() > 90 && pixel.red() < 60 && pixel.green() < 60;
        }
    return count;
}

} // namespace

class tst_LetterheadPrinting : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void letterPrintsWithItsLetterheadAboveTheText();
    void designerPrintsATestPageWithoutADialog();

private:
    std::unique_ptr<TestEnvironment> m_environment;
    PrivateCups m_cups{"scriblet-letterhead-cups"};
};

void tst_LetterheadPrinting::initTestCase()
{
    TestEnvironment::removeHostFiles();
    // The daemon is started once for all tests; init skips each test when it is not running.
    m_cups.start();
}

void tst_LetterheadPrinting::init()
{
    if (!m_cups.isRunning())
        QSKIP("the private CUPS daemon could not be started here");
    m_environment = std::make_unique<TestEnvironment>();
    QVERIFY(EditorSession::startShowingOnly());
    MemoForm->Printer().setPrinterName("ScribletLetters");
    // Emptying the queue's output folder means newestPdf can only find the PDF that this test
    // prints.
    QDir(m_cups.outFolder("ScribletLetters")).removeRecursively();
    QDir().mkpath(m_cups.outFolder("ScribletLetters"));
}

void tst_LetterheadPrinting::cleanup()
{
    // The letter is closed while the test environment still exists, and the environment is removed
    // before checking that no window is left.
    QVERIFY(EditorSession::closeDiscardingLetter());
    m_environment.reset();
    QVERIFY(noVisibleTopLevelWindows());
}

void tst_LetterheadPrinting::letterPrintsWithItsLetterheadAboveTheText()
{
    const QString letterhead = designLetterhead(m_environment->home());
    MemoForm->WPRichText1->insertText("Dear Bob, thank you for the visit.");
    MemoForm->WPRichText1->moveCursor(QTextCursor::Start);
    MemoForm->InsertLetterheadFile(letterhead);
    // PrintDocument is expected to return 1 for this printer and these arguments.
    QCOMPARE(MemoForm->PrintDocument(MemoForm->Printer(), 0, 0), 1);
    QString pdf;
    // The assignment inside the condition keeps the path that the last successful poll found.
    QTRY_VERIFY_WITH_TIMEOUT(!(pdf = newestPdf(m_cups.outFolder("ScribletLetters"))).isEmpty(),
                             30000);
    QTest::qWait(500); // the backend finishes writing

    // Two words of the letterhead's line, centred, then the seven of the letter's, at the
    // left margin, lower down.
    const QList<PdfWord> words = readPdfWords(pdf);
    QList<PdfWord> onFirstPage;
    for (const PdfWord &word : words)
        if (word.page == 1)
            onFirstPage << word;
    QCOMPARE(onFirstPage.size(), 2 + 7);
    // The first two words on page one share the same top; every later word must sit more than 10
    // points lower.
    const double letterheadTop = onFirstPage[0].top;
    QCOMPARE(onFirstPage[1].top, letterheadTop);
    for (int i = 2; i < onFirstPage.size(); ++i)
        QVERIFY(onFirstPage[i].top > letterheadTop + 10);
    const double pageMiddle = 612 / 2.0;
    // The midpoint of the letterhead line, from the first word's left edge to the second word's
    // right edge, must lie within 20 points of 306.
    QVERIFY(qAbs((onFirstPage[0].left + onFirstPage[1].right) / 2 - pageMiddle) < 20);
    // 1440 twips / 20 = 72 points, so the first word of the letter starts within 3 points of x =
    // 72.
    QVERIFY(qAbs(onFirstPage[2].left - 1440 / 20.0) < 3); // the letter's one-inch margin

    // The logo: half an inch wide, a sixth high, centred on the top margin.
    const QImage page = firstPage(pdf, m_environment->home());
    QVERIFY(!page.isNull());
    // A logo centred on 306 spans x 288..324 and y 72..84. Insetting by 2 pixels on each side
    // gives x 290, y 74, 32 x 8, so anti-aliased edges can't spoil the full count.
    const QRect logo(qRound(pageMiddle - 18) + 2, 72 + 2, 36 - 4, 12 - 4);
    QCOMPARE(navyPixels(page, logo), logo.width() * logo.height());
    // The same rect moved 30 points down covers y 104..111, below the logo, and must hold no navy
    // at all.
    QCOMPARE(navyPixels(page, logo.translated(0, 30)), 0);
}

void tst_LetterheadPrinting::designerPrintsATestPageWithoutADialog()
{
    designLetterhead(m_environment->home());
    TWPletterheadForm designer(TAddressBlock(), true);
    designer.CurrentPrinter = &MemoForm->Printer();
    designer.LoadLayout(EditGlob::TemplateDir + "/Logo.LHD");
    designer.show();
    designer.PrintCMDClick();
    QString pdf;
    QTRY_VERIFY_WITH_TIMEOUT(!(pdf = newestPdf(m_cups.outFolder("ScribletLetters"))).isEmpty(),
                             30000);
    QTest::qWait(500);
    const QImage page = firstPage(pdf, m_environment->home());
    QVERIFY(!page.isNull());
    // Centred between the designer's margins of 1880 twips.
    const double middle = (1880 + (12240 - 1880 * 2) / 2.0) / 20.0;
    const QRect logo(qRound(middle - 18) + 2, 72 + 2, 36 - 4, 12 - 4);
    QCOMPARE(navyPixels(page, logo), logo.width() * logo.height());
}

QTEST_MAIN(tst_LetterheadPrinting)
#include "tst_LetterheadPrinting.moc"
