/*
 * Drives the editor's print command. PrintDocument renders the letter to a PDF file or a printer,
 * and the result is read back as positioned words to check the body, the header and footer bands
 * and the page numbers. A private CUPS daemon is started once per run so that one test can print
 * to a real queue, whose output folder is polled for the job's PDF. Page-number settings live in
 * the shared PgNumInfo, which each test creates or frees before printing. The last test drives the
 * page setup dialog through a modal handler and reads the editor's page layout in twips.
 */
#include "EditGlob.h"
#include "EditorSession.h"
#include "MeasureUnit.h"
#include "MemoFrm.h"
#include "ModalDriver.h"
#include "PagePropertiesDialog.h"
#include "PdfWords.h"
#include "PrintingFixture.h"
#include "RichEdit.h"
#include "TestEnvironment.h"
#include "TpgNum.h"
#include "ui_PagePropertiesDialog.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRadioButton>
#include <QSet>
#include <QTest>

namespace {

// The words in the bottom inch of each page: the footer band.
QStringList footerWords(const QList<PdfWord> &words, int page)
{
    QStringList footer;
    for (const PdfWord &word : words) {
        // A top past 10 × 72 = 720 points lies in the last inch of a 792-point letter page; words
        // keep their read order, so "page" comes before its number.
        if (word.page == page && word.top > 10 * 72)
            footer << word.text;
    }
    return footer;
}

// Collects the words between 70 points, just above the one-inch top margin, and the footer band,
// which leaves both page bands out.
QStringList bodyWords(const QList<PdfWord> &words, int page)
{
    QStringList body;
    for (const PdfWord &word : words) {
        if (word.page == page && word.top > 70 && word.top < 10 * 72)
            body << word.text;
    }
    return body;
}

} // namespace

class tst_PrintCommand : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void printsPagesWithNumbersFromPageTwo();
    void pageRangeKeepsRealNumbers();
    void cancelledPrintDialogPrintsNothing();
    void printsToACupsQueue();
    void pageSetupChangesPaperAndMargins();

private:
    std::unique_ptr<TestEnvironment> m_environment;
    // Started in initTestCase and shared by every test in the run.
    PrivateCups m_cups{"scriblet-cups"};
};

void tst_PrintCommand::initTestCase()
{
    m_cups.start(); // the CUPS test skips without it
}

void tst_PrintCommand::cleanupTestCase()
{
    // Every window a test opened must be gone by the end of the run.
    QVERIFY(noVisibleTopLevelWindows());
}

void tst_PrintCommand::init()
{
    m_environment = std::make_unique<TestEnvironment>();
    QVERIFY(EditorSession::startShowingOnly());
}

void tst_PrintCommand::cleanup()
{
    QVERIFY(EditorSession::closeDiscardingLetter());
    m_environment.reset();
}

void tst_PrintCommand::printsPagesWithNumbersFromPageTwo()
{
    typeLetterPages(3);
    EnsurePgNumInfo();
    PgNumInfo->PrintPageNumbers = true;
    const QString pdf = m_environment->home() + "/letter.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // The range 0, 0 prints every page, and PrintDocument returns the number of pages printed.
    QCOMPARE(MemoForm->PrintDocument(printer, 0, 0), 3);
    const QList<PdfWord> words = readPdfWords(pdf);
    QCOMPARE(bodyWords(words, 1).value(0), QString("Body1"));
    QCOMPARE(bodyWords(words, 3).value(0), QString("Body3"));
    // Numbering starts on page two, so the first page's footer is empty.
    QVERIFY(footerWords(words, 1).isEmpty());
    QCOMPARE(footerWords(words, 2), (QStringList{"page", "2"}));
    QCOMPARE(footerWords(words, 3), (QStringList{"page", "3"}));
}

void tst_PrintCommand::pageRangeKeepsRealNumbers()
{
    typeLetterPages(4);
    EnsurePgNumInfo();
    PgNumInfo->PrintPageNumbers = true;
    const QString pdf = m_environment->home() + "/range.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // Pages 3 to 4 give two sheets; the first sheet carries body 3, and its footer keeps the
    // document's number 3 instead of 1.
    QCOMPARE(MemoForm->PrintDocument(printer, 3, 4), 2);
    const QList<PdfWord> words = readPdfWords(pdf);
    QCOMPARE(bodyWords(words, 1).value(0), QString("Body3"));
    QCOMPARE(footerWords(words, 1), (QStringList{"page", "3"}));
    QCOMPARE(footerWords(words, 2), (QStringList{"page", "4"}));
}

void tst_PrintCommand::cancelledPrintDialogPrintsNothing()
{
    typeLetterPages(2);
    // With the page-number info freed, a cancelled dialog must not create it again.
    FreePgNumInfo();
    int rangeEnd = 0;
    ModalDriver::onNextModal([&](QWidget *dialog) {
        QVERIFY(dialog);
        // The dialog's range ends at the letter's page count, which is two here.
        rangeEnd = static_cast<QPrintDialog *>(dialog)->maxPage();
        static_cast<QDialog *>(dialog)->reject();
    });
    MemoForm->PrintCMDClick();
    QCOMPARE(rangeEnd, 2);
    QVERIFY(!PgNumInfo);
}

void tst_PrintCommand::printsToACupsQueue()
{
    if (!m_cups.isRunning())
        QSKIP("the private CUPS daemon could not be started here");
    typeLetterPages(3);
    EnsurePgNumInfo();
    PgNumInfo->PrintPageNumbers = true;
    // HeaderFooter 0 moves the numbers into the header band checked below, where words have a top
    // under 36 points.
    PgNumInfo->HeaderFooter = 0;
    // The form's own printer is used, so the name set here is the queue the job goes to.
    QPrinter &printer = MemoForm->Printer();
    printer.setPrinterName("ScribletLetters");
    QCOMPARE(printer.printerName(), QString("ScribletLetters"));
    MemoForm->PrintDocument(printer, 0, 0);
    const QDir out(m_cups.outFolder("ScribletLetters"));
    // The job reaches the backend's folder asynchronously, so the folder is polled for up to 30
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!out.entryList({"*.pdf"}).isEmpty(), 30000);
    QTest::qWait(500); // the backend finishes writing
    const QList<PdfWord> words = readPdfWords(out.filePath(out.entryList({"*.pdf"}).first()));
    // The queue's PDF re-encodes the fonts, so its words cannot be read back as text; their
    // count and place show the numbers: none on page 1, "page N" in the header band after.
    QList<int> headerWords(4, 0);
    QSet<int> pages;
    for (const PdfWord &word : words) {
        pages.insert(word.page);
        // The page <= 3 test keeps the index within the four counters; slot 0 stays unused and
        // mid(1) drops it, so {0, 2, 2} reads as pages 1 to 3, with two words ("page" and N) from
        // page 2 on.
        if (word.top < 36 && word.page <= 3)
            ++headerWords[word.page];
    }
    QCOMPARE(pages.size(), 3);
    QCOMPARE(headerWords.mid(1), (QList<int>{0, 2, 2}));
}

void tst_PrintCommand::pageSetupChangesPaperAndMargins()
{
    // Centimetres make the dialog show its margins in cm, which the suffix check confirms.
    setMeasureUnit(MeasureUnit::Centimetres);
    const PageLayout before = MemoForm->WPRichText1->pageLayout();
    ModalDriver::onNextModal([](QWidget *window) {
        auto *dialog = qobject_cast<PagePropertiesDialog *>(window);
        QVERIFY(dialog);
        QCOMPARE(window->objectName(), QString("WPPagePropDlg1"));
        QCOMPARE(dialog->ui->paperSize->currentText(), QString("Letter"));
        QVERIFY(dialog->ui->leftMargin->suffix().contains("cm"));
        dialog->ui->paperSize->setCurrentIndex(dialog->ui->paperSize->findText("A4"));
        // setCurrentIndex does not emit activated, since Qt sends that signal only for user
        // choices, so it is emitted here for the dialog to apply the paper.
        emit dialog->ui->paperSize->activated(dialog->ui->paperSize->currentIndex());
        dialog->ui->landscape->click();
        dialog->ui->leftMargin->setValue(2.0);
        ModalDriver::click(window, "OK");
    });
    MemoForm->PageSetup1Click();
    const PageLayout after = MemoForm->WPRichText1->pageLayout();
    // A4 landscape swaps the sides: 16838 twips wide by 11906 twips high.
    QCOMPARE(after.paperWidth, 16838);
    QCOMPARE(after.paperHeight, 11906);
    // 2 cm is 2 / 2.54 × 1440 = 1133.9 twips, so 1134 within one twip.
    QVERIFY(qAbs(after.leftMargin - 1134) <= 1); // 2 cm
    QCOMPARE(after.topMargin, before.topMargin);

    ModalDriver::onNextModal([](QWidget *window) {
        auto *dialog = qobject_cast<PagePropertiesDialog *>(window);
        // The second opening must show what the first one saved.
        QCOMPARE(dialog->ui->paperSize->currentText(), QString("A4"));
        QVERIFY(dialog->ui->landscape->isChecked());
        dialog->ui->portrait->click();
        // Cancel must throw away the portrait click, which leaves the layout equal to the saved
        // one.
        ModalDriver::click(window, "Cancel");
    });
    MemoForm->PageSetup1Click();
    QCOMPARE(MemoForm->WPRichText1->pageLayout(), after);
    // Puts the unit back to inches for later tests.
    setMeasureUnit(MeasureUnit::Inches);
}

QTEST_MAIN(tst_PrintCommand)
#include "tst_PrintCommand.moc"
