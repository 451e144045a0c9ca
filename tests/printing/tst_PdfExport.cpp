/*
 * Checks PDF export of the letter end to end. The export menu item and its tool button open a file
 * dialog, which a script of modal handlers answers, and the written PDF is read back with the
 * pdfinfo, pdftotext and pdffonts command-line tools. Each test builds a fresh environment and
 * editor session in init and closes the letter unsaved in cleanup, so no test sees another's pages
 * or settings. The first test also prints the same letter to a PDF through the print path and
 * compares the two files word by word, so export and print must lay out pages alike.
 */
#include "EditGlob.h"
#include "EditorSession.h"
#include "MemoFrm.h"
#include "ModalScript.h"
#include "PdfWords.h"
#include "PrintingFixture.h"
#include "RichEdit.h"
#include "TestEnvironment.h"
#include "TpgNum.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

namespace {

// Runs an external tool to its end and returns only its standard output, decoded as UTF-8;
// standard error is dropped, and a tool that cannot start gives an empty string.
QString runTool(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A value of pdfinfo's output ("Pages", "Page size", "Title").
QString pdfInfo(const QString &pdf, const QString &key)
{
    // The key is escaped and the pattern is matched line by line, so "Page size" matches only its
    // own line; for a line "Pages:          3" the result is "3", and with no match captured(1) is
    // empty.
    const QRegularExpression line("^" + QRegularExpression::escape(key) + ":\\s*(.*)$",
                                  QRegularExpression::MultilineOption);
    return line.match(runTool("pdfinfo", {pdf})).captured(1).trimmed();
}

// Exports through the menu item, choosing the path in the file dialog; the dialog's folder
// and proposed name are handed back.
void exportThroughMenu(const QString &path, QString *proposedFolder, QString *proposedName)
{
    // The handler reads the dialog's folder and first selected file before chooseFile replaces the
    // selection, so the proposal recorded is the editor's and not the test's path.
    ModalScript script({ModalScript::on("ExportPdfDialog", [=](QWidget *window) {
        auto *dialog = static_cast<QFileDialog *>(window);
        *proposedFolder = dialog->directory().absolutePath();
        *proposedName = QFileInfo(dialog->selectedFiles().value(0)).fileName();
        ModalScript::chooseFile(dialog, path);
    })});
    MemoForm->action("ExportPdf1")->trigger();
    QVERIFY2(script.finished(), qPrintable(script.failure()));
}

// Keeps the words of one page in their read order, which the word-by-word comparisons below rely
// on.
QList<PdfWord> wordsOnPage(const QList<PdfWord> &words, int page)
{
    QList<PdfWord> onPage;
    for (const PdfWord &word : words) {
        if (word.page == page)
            onPage << word;
    }
    return onPage;
}

} // namespace

class tst_PdfExport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void exportsTheLetterAsPrinted();
    void pageSizeFollowsThePageView_data();
    void pageSizeFollowsThePageView();
    void toolButtonBesidePrint();

private:
    std::unique_ptr<TestEnvironment> m_environment;
};

void tst_PdfExport::init()
{
    m_environment = std::make_unique<TestEnvironment>();
    QVERIFY(EditorSession::startShowingOnly());
}

void tst_PdfExport::cleanup()
{
    QVERIFY(EditorSession::closeDiscardingLetter());
    m_environment.reset();
}

// Text in order, the page count and size of the page view, embedded fonts, the title, and
// the page numbers where print puts them.
void tst_PdfExport::exportsTheLetterAsPrinted()
{
    typeLetterPages(3);
    MemoForm->WPRichText1->setLastFileName(m_environment->home() + "/Spring Report.rtf");
    EnsurePgNumInfo();
    PgNumInfo->PrintPageNumbers = true;
    const QString pdf = m_environment->documents() + "/exported.pdf";
    QString folder, name;
    exportThroughMenu(pdf, &folder, &name);
    // The proposal comes from the last file name: "Spring Report.rtf" becomes "Spring Report.pdf",
    // placed in the shell folder rather than the file's own folder.
    QCOMPARE(folder, QDir(EditGlob::GetShellFolder()).absolutePath());
    QCOMPARE(name, QString("Spring Report.pdf"));
    QVERIFY(QFileInfo::exists(pdf));

    // simplified() folds the layout spacing and line breaks into single spaces, so one pattern can
    // span the three pages in order.
    const QString text = runTool("pdftotext", {"-layout", pdf, "-"}).simplified();
    QVERIFY2(QRegularExpression("Body1 of the letter.*Body2 of the letter.*Body3 of the letter")
                     .match(text)
                     .hasMatch(),
             qPrintable(text));
    QCOMPARE(pdfInfo(pdf, "Pages"), QString::number(MemoForm->WPRichText1->pageCount()));
    // The default page view is US letter: 8.5 by 11 inches is 612 by 792 points.
    QCOMPARE(pdfInfo(pdf, "Page size"), QString("612 x 792 pts (letter)"));
    // The title is the exported file's base name, not the letter's file name.
    QCOMPARE(pdfInfo(pdf, "Title"), QString("exported"));

    // mid(2) drops the heading line of pdffonts and its dashed rule, so each remaining line is one
    // font.
    const QStringList fonts = runTool("pdffonts", {pdf}).split('\n', Qt::SkipEmptyParts).mid(2);
    QVERIFY(!fonts.isEmpty());
    for (const QString &font : fonts) {
        // The object ID takes two tokens (number and generation), so counting back from the end
        // the emb column is the fifth token; in "... Type 1C Custom yes yes no 12 0" it is the
        // first "yes".
        const QStringList columns = font.split(' ', Qt::SkipEmptyParts);
        // name, type words, encoding, then emb sub uni object ID
        QVERIFY2(columns.size() >= 7 && columns.at(columns.size() - 5) == "yes", qPrintable(font));
    }

    const QString printed = m_environment->home() + "/printed.pdf";
    // The same letter is printed through the print path so its placement can be compared with the
    // export.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printed);
    MemoForm->PrintDocument(printer, 0, 0);
    const QList<PdfWord> exported = readPdfWords(pdf);
    const QList<PdfWord> paper = readPdfWords(printed);
    // Page by page, the export must hold the same words in the same order, each within one point
    // of where print puts it.
    for (int page = 1; page <= 3; ++page) {
        const QList<PdfWord> a = wordsOnPage(exported, page);
        const QList<PdfWord> b = wordsOnPage(paper, page);
        QCOMPARE(a.size(), b.size());
        for (qsizetype i = 0; i < a.size(); ++i) {
            QCOMPARE(a.at(i).text, b.at(i).text);
            QVERIFY(qAbs(a.at(i).left - b.at(i).left) < 1 && qAbs(a.at(i).top - b.at(i).top) < 1);
        }
    }
    const QList<PdfWord> second = wordsOnPage(exported, 2);
    // Numbers start on page two; on a 792-point letter page, a top past 720 points lies in the
    // bottom inch.
    QCOMPARE(second.last().text, QString("2"));
    QVERIFY(second.last().top > 10 * 72); // in the footer band
}

void tst_PdfExport::pageSizeFollowsThePageView_data()
{
    QTest::addColumn<int>("widthTwips");
    QTest::addColumn<int>("heightTwips");
    // Twips are twentieths of a point, so A4 at 11906 by 16838 twips is 595.3 by 841.9 points.
    QTest::newRow("A4") << 11906 << 16838;
    QTest::newRow("A4 landscape") << 16838 << 11906;
    QTest::newRow("legal") << 12240 << 20160;
    QTest::newRow("A5") << 8391 << 11906;
}

void tst_PdfExport::pageSizeFollowsThePageView()
{
    QFETCH(int, widthTwips);
    QFETCH(int, heightTwips);
    PageLayout layout = MemoForm->WPRichText1->pageLayout();
    layout.paperWidth = widthTwips;
    layout.paperHeight = heightTwips;
    MemoForm->WPRichText1->setPageLayout(layout);
    // The letter is typed after the paper change, and the export must come out as exactly two
    // pages at every size.
    typeLetterPages(2);
    const QString pdf = m_environment->documents() + "/sized.pdf";
    QString folder, name;
    exportThroughMenu(pdf, &folder, &name);
    QCOMPARE(name, QString("letter.pdf")); // un-named
    QCOMPARE(pdfInfo(pdf, "Pages"), QString("2"));
    // Whole points, as the print engine gives the paper too.
    const QStringList size = pdfInfo(pdf, "Page size").split(' ');
    QVERIFY(size.size() >= 3);
    // Each side must be within half a point of the twips divided by 20; for example 11906 / 20 =
    // 595.3 is accepted against 595. The width is the first token and the height the third, after
    // the "x".
    QVERIFY(qAbs(size.at(0).toDouble() - widthTwips / 20.0) <= 0.5);
    QVERIFY(qAbs(size.at(2).toDouble() - heightTwips / 20.0) <= 0.5);
}

void tst_PdfExport::toolButtonBesidePrint()
{
    auto *button = MemoForm->findChild<QToolButton *>("ExportPdfCMD");
    QVERIFY(button);
    auto *print = MemoForm->findChild<QToolButton *>("PrintCMD");
    // The export button's left edge must lie within 4 pixels of the print button's right edge,
    // which puts it directly after that button.
    QVERIFY(qAbs(button->x() - (print->x() + print->width())) < 4);
    QCOMPARE(MemoForm->action("ExportPdf1")->text(), QString("Export as P&DF..."));
    typeLetterPages(1);
    const QString pdf = m_environment->documents() + "/button.pdf";
    ModalScript script({ModalScript::on("ExportPdfDialog", [=](QWidget *window) {
        ModalScript::chooseFile(static_cast<QFileDialog *>(window), pdf);
    })});
    // The tool button must open the same ExportPdfDialog as the menu item.
    button->click();
    QVERIFY2(script.finished(), qPrintable(script.failure()));
    QCOMPARE(pdfInfo(pdf, "Pages"), QString("1"));
}

QTEST_MAIN(tst_PdfExport)
#include "tst_PdfExport.moc"
