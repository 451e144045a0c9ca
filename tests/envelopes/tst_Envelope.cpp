/*
 * Drives the editor's envelope window end to end and checks the PDFs it writes with the pdfinfo,
 * pdffonts and pdftotext tools and with readPdfWords. Each test opens the window through the
 * editor's PrintEnvelope1 action under a ModalScript, which runs the test's checks while the
 * window is modal and closes it afterwards; saving goes through a second ModalScript that answers
 * the save dialog. init builds a fresh TestEnvironment and editor session with known address
 * lines, and cleanup closes the session before dropping the environment. initTestCase starts a
 * private CUPS daemon once, and only the print test depends on it.
 */
#include "EditorSession.h"
#include "EnvelopeFrm.h"
#include "FontHndl.h"
#include "MemoFrm.h"
#include "ModalScript.h"
#include "PdfWords.h"
#include "PrintingFixture.h"
#include "TestEnvironment.h"
#include "ui_EnvelopeFrm.h"

#include <QDir>
#include <QFileDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

// Blocks until the tool ends and returns only its standard output as UTF-8; a tool that cannot
// start gives an empty string.
QString runTool(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// pdfinfo's page size in points.
QSizeF pdfPageSize(const QString &pdf)
{
    const auto match = QRegularExpression("Page size:\\s*([\\d.]+) x ([\\d.]+) pts")
                               .match(runTool("pdfinfo", {pdf}));
    return QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble());
}

// Allows one point either way on each side, so 623.62 x 311.81 matches 623.6 x 311.8 while the
// portrait 311.8 x 623.6 does not.
bool near(const QSizeF &a, const QSizeF &b)
{
    return qAbs(a.width() - b.width()) <= 1 && qAbs(a.height() - b.height()) <= 1;
}

// Runs the envelope window from the Tools menu; the action gets the open window.
void withEnvelopeWindow(const std::function<void(TEnvelopeForm *)> &action)
{
    // The action runs while the envelope window is modal, so the caller's checks happen inside it;
    // a window the action left open is closed so that trigger() can return.
    ModalScript script({ModalScript::on("EnvelopeForm", [&](QWidget *window) {
        action(static_cast<TEnvelopeForm *>(window));
        if (window->isVisible())
            window->close();
    })});
    // trigger() returns only after the modal window closes, while the script's timers act on it.
    MemoForm->action("PrintEnvelope1")->trigger();
    // QVERIFY2 returns from this helper only, so the calling test records the failure but carries
    // on after it.
    QVERIFY2(script.finished(), qPrintable(script.failure()));
}

void savePdf(TEnvelopeForm *form, const QString &path)
{
    // The save dialog is matched by object name, and chooseFile types the path into it.
    ModalScript script({ModalScript::on("SaveEnvelopeDialog", [=](QWidget *window) {
        ModalScript::chooseFile(static_cast<QFileDialog *>(window), path);
    })});
    // click() blocks while the save dialog is modal, so the script is armed before it.
    form->ui->SavePdfCMD->click();
    QVERIFY2(script.finished(), qPrintable(script.failure()));
}

} // namespace

// Each test function gets a fresh environment from init, while the CUPS daemon serves the whole
// run.
class tst_Envelope : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void savedPdfHasTheEnvelopeSize_data();
    void savedPdfHasTheEnvelopeSize();
    void editedAndLeftOffReturnAddress();
    void printsToACupsQueueInTheEnvelopeSize();

private:
    // Recreated in init and reset in cleanup only after the editor session is closed.
    std::unique_ptr<TestEnvironment> m_environment;
    PrivateCups m_cups{"scriblet-envelope-cups"};
};

void tst_Envelope::initTestCase()
{
    m_cups.start(); // the CUPS test skips without it
}

void tst_Envelope::init()
{
    // The environment exists before the session starts and outlives it until cleanup.
    m_environment = std::make_unique<TestEnvironment>();
    QVERIFY(EditorSession::startShowingOnly());
    // Five lines each with the last two empty; the first test expects the window to show only the
    // three filled lines, with no trailing line breaks.
    MemoForm->Address.Lines = {"Dr. Aoife Kelly", "Department of Botany", "Cork T12 YN60", "", ""};
    MemoForm->ReturnAddress.Lines = {"Bob Sender", "12 Quay Street", "Galway", "", ""};
}

void tst_Envelope::cleanup()
{
    // Discards the letter so closing asks nothing, then resets the environment.
    QVERIFY(EditorSession::closeDiscardingLetter());
    m_environment.reset();
}

void tst_Envelope::savedPdfHasTheEnvelopeSize_data()
{
    QTest::addColumn<QString>("size");
    // Width by height in points with the longer side first, the landscape page the saved PDF must
    // have.
    QTest::addColumn<QSizeF>("points"); // landscape
    QTest::newRow("DL") << "DL" << QSizeF(623.6, 311.8);
    QTest::newRow("C5") << "C5" << QSizeF(649.1, 459.2);
    QTest::newRow("C6") << "C6" << QSizeF(459.2, 323.1);
    QTest::newRow("#10") << "#10" << QSizeF(684, 297);
    QTest::newRow("Monarch") << "Monarch" << QSizeF(540, 279);
}

// The page size of each envelope; the recipient in the address window area in the address
// font, the return address at the top left in the startup font.
void tst_Envelope::savedPdfHasTheEnvelopeSize()
{
    QFETCH(QString, size);
    QFETCH(QSizeF, points);
    // One file name serves every row, since each row runs in its own environment.
    const QString pdf = m_environment->documents() + "/envelope.pdf";
    withEnvelopeWindow([&](TEnvelopeForm *form) {
        QCOMPARE(form->windowTitle(), QString("Print Envelope"));
        QCOMPARE(form->ui->edRecipient->toPlainText(),
                 QString("Dr. Aoife Kelly\nDepartment of Botany\nCork T12 YN60"));
        QCOMPARE(form->ui->edReturnAddress->toPlainText(),
                 QString("Bob Sender\n12 Quay Street\nGalway"));
        // The recipient uses AddressFont and the return address StartupFont; the pdffonts check at
        // the end looks for both Liberation families in the file.
        QCOMPARE(form->envelope().recipient.font.family(), AddressFont.FontName);
        QCOMPARE(form->envelope().returnAddress.font.family(), StartupFont.FontName);
        // The chosen size must reach the preview's envelope before saving.
        form->ui->cmbEnvelopeSize->setCurrentText(size);
        QCOMPARE(form->ui->pnlPreview->envelope().size.name, size);
        savePdf(form, pdf);
    });
    // On a mismatch the message is pdfinfo's full report.
    QVERIFY2(near(pdfPageSize(pdf), points), qPrintable(runTool("pdfinfo", {pdf})));
    const QList<PdfWord> words = readPdfWords(pdf);
    QStringList recipient, returnAddress;
    for (const PdfWord &word : words) {
        // Places each word by its top-left corner as a share of the page: right of 40% and below
        // 40% is the recipient, left of 15% and above 30% the return address, anything else fails.
        // On DL a word at left 300, top 150 is recipient, since 300 > 249.4 and 150 > 124.7.
        if (word.left > 0.4 * points.width() && word.top > 0.4 * points.height())
            recipient << word.text;
        else if (word.left < 0.15 * points.width() && word.top < 0.3 * points.height())
            returnAddress << word.text;
        else
            QFAIL(qPrintable("a word out of place: " + word.text));
    }
    // Joining with spaces compares the words in the order readPdfWords gives them.
    QCOMPARE(recipient.join(' '), QString("Dr. Aoife Kelly Department of Botany Cork T12 YN60"));
    QCOMPARE(returnAddress.join(' '), QString("Bob Sender 12 Quay Street Galway"));
    const QString fonts = runTool("pdffonts", {pdf});
    QVERIFY2(fonts.contains("LiberationSans") && fonts.contains("LiberationSerif"),
             qPrintable(fonts));
}

void tst_Envelope::editedAndLeftOffReturnAddress()
{
    // Each test has its own environment, so this file starts absent.
    const QString pdf = m_environment->documents() + "/edited.pdf";
    withEnvelopeWindow([&](TEnvelopeForm *form) {
        form->ui->edRecipient->setPlainText("Ms Jane Roe\n1 Main Road");
        // Ticking the omit box must disable the return address editor and drop it from the
        // preview.
        form->ui->cbOmitReturnAddress->setChecked(true);
        QVERIFY(!form->ui->edReturnAddress->isEnabled());
        QVERIFY(!form->ui->pnlPreview->envelope().printReturnAddress);
        savePdf(form, pdf);
    });
    // simplified() folds line breaks and the page feed into single spaces, so the page must hold
    // exactly the two recipient lines and no return address.
    QCOMPARE(runTool("pdftotext", {pdf, "-"}).simplified(), QString("Ms Jane Roe 1 Main Road"));
}

void tst_Envelope::printsToACupsQueueInTheEnvelopeSize()
{
    if (!m_cups.isRunning())
        QSKIP("the private CUPS daemon could not be started here");
    // Points the editor's printer at the private daemon's queue before the window opens.
    MemoForm->Printer().setPrinterName("ScribletLetters");
    withEnvelopeWindow([](TEnvelopeForm *form) {
        form->ui->cmbEnvelopeSize->setCurrentText("#10");
        form->ui->PrintCMD->click();
    });
    const QDir out(m_cups.outFolder("ScribletLetters"));
    // Polls up to 30 seconds for the backend's PDF to appear in the queue's output folder.
    QTRY_VERIFY_WITH_TIMEOUT(!out.entryList({"*.pdf"}).isEmpty(), 30000);
    QTest::qWait(500); // the backend finishes writing
    // Takes the first PDF the folder lists.
    const QString pdf = out.filePath(out.entryList({"*.pdf"}).first());
    const QSizeF size = pdfPageSize(pdf);
    // The queue keeps the envelope portrait and turns the landscape page onto it.
    QVERIFY2(near(size, QSizeF(297, 684)), qPrintable(runTool("pdfinfo", {pdf})));
    // Its PDF re-encodes the fonts, so the glyphs cannot be read back as text; their places,
    // turned back to landscape, show the two blocks where they belong.
    int recipient = 0, returnAddress = 0;
    for (const PdfWord &word : readPdfWords(pdf)) {
        // Turns portrait coordinates back to landscape: a word at left 200, top 100 lands at x
        // 584, y 200 on the 684 x 297 page, in the recipient area since 584 > 273.6 and 200 >
        // 118.8.
        const QPointF landscape(684 - word.top, word.left);
        if (landscape.x() > 0.4 * 684 && landscape.y() > 0.4 * 297)
            ++recipient;
        else if (landscape.x() < 0.3 * 684 && landscape.y() < 0.3 * 297)
            ++returnAddress;
        else
            QFAIL(qPrintable(QString("a glyph out of place at %1, %2")
                                     .arg(landscape.x())
                                     .arg(landscape.y())));
    }
    // A page with no glyphs passes the loop, so each block must have at least one.
    QVERIFY(recipient > 0 && returnAddress > 0);
}

QTEST_MAIN(tst_Envelope)
#include "tst_Envelope.moc"
