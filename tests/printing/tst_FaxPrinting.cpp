/*
 * Drives the print-to-fax command and the printer set-up commands against the private CUPS daemon
 * with its two queues. Each test starts an editor session, registers callbacks for the modal
 * windows the command will open, triggers the command, then checks the fax driver name in memory
 * and in SCRIBLET.INI, the printer chosen for normal printing, and the PDFs in each queue's out
 * folder. Because PDFs pile up across tests, a test counts each queue's files first and nextPdf
 * waits for one more. The whole program is skipped when the daemon cannot start.
 */
#include "EditGlob.h"
#include "EditorSession.h"
#include "MemoFrm.h"
#include "ModalDriver.h"
#include "PdfWords.h"
#include "PrintingFixture.h"
#include "RichEdit.h"
#include "TestEnvironment.h"
#include "TpgNum.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPrinter>
#include <QProcess>
#include <QTest>
#include <QTimer>

namespace {

// Fails the test when a modal window shows while it lives, and closes that window.
class NoModalExpected
{
public:
    // Polls every 20 ms for an active modal window, records its object name and title and closes
    // it so the command cannot block; an empty seen() means none appeared.
    NoModalExpected()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                m_seen = modal->objectName() + u' ' + modal->windowTitle();
                modal->close();
            }
        });
        m_timer.start(20);
    }
    QString seen() const { return m_seen; }

private:
    QTimer m_timer;
    QString m_seen;
};

// Clicks the item's centre with the mouse so the list reacts as it does for a user; fails the test
// when no item has that exact text.
void clickItem(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> items = list->findItems(text, Qt::MatchExactly);
    QVERIFY2(!items.isEmpty(), qPrintable(text));
    const QRect place = list->visualItemRect(items.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
}

} // namespace

class tst_FaxPrinting : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void closingTheDriverWindowPrintsNothing();
    void confirmedDriverIsStoredAndReceivesTheFax();
    void storedDriverChoosesTheQueue_data();
    void storedDriverChoosesTheQueue();
    void printerSetupChoosesTheQueue();
    void previewToolBarRunsPrinterSetup();

private:
    QStringList pdfsOf(const QString &queue) const;
    // Waits for one more PDF than `before` in the queue's folder and reads its words; none
    // when no PDF came.
    QList<PdfWord> nextPdf(const QString &queue, int before) const;
    QString settingsText() const;
    std::unique_ptr<TestEnvironment> m_environment;
    // One daemon serves every test of the program; it is started once in initTestCase.
    PrivateCups m_cups{"scriblet-fax-cups"};
};

void tst_FaxPrinting::initTestCase()
{
    if (!m_cups.start())
        QSKIP("the private CUPS daemon could not be started here");
}

void tst_FaxPrinting::cleanupTestCase()
{
    QVERIFY(noVisibleTopLevelWindows());
}

void tst_FaxPrinting::init()
{
    m_environment = std::make_unique<TestEnvironment>();
    QVERIFY(EditorSession::startShowingOnly());
}

void tst_FaxPrinting::cleanup()
{
    QVERIFY(EditorSession::closeDiscardingLetter());
    m_environment.reset();
}

QStringList tst_FaxPrinting::pdfsOf(const QString &queue) const
{
    // Sorted by time, newest first, so nextPdf reads the newest file.
    return QDir(m_cups.outFolder(queue)).entryList({"*.pdf"}, QDir::Files, QDir::Time);
}

QList<PdfWord> tst_FaxPrinting::nextPdf(const QString &queue, int before) const
{
    // After 30 seconds without a new PDF the list is empty, and the caller's isEmpty check fails.
    if (!QTest::qWaitFor([&] { return pdfsOf(queue).size() > before; }, 30000))
        return {};
    QTest::qWait(500); // the backend finishes writing
    return readPdfWords(m_cups.outFolder(queue) + "/" + pdfsOf(queue).first());
}

QString tst_FaxPrinting::settingsText() const
{
    return QString::fromUtf8(TestEnvironment::readFile(m_environment->dataDir() + "SCRIBLET.INI"));
}

void tst_FaxPrinting::closingTheDriverWindowPrintsNothing()
{
    typeLetterPages(1);
    QStringList listed;
    QString current = "?";
    QString message;
    // The handler for the message box is registered inside the form's callback, before Close is
    // clicked, because that click opens it.
    ModalDriver::onNextModal([&](QWidget *form) {
        QVERIFY(form);
        QCOMPARE(form->objectName(), QString("TFaxPrinterForm"));
        QCOMPARE(form->windowTitle(), QString("Printer Drivers"));
        auto *list = form->findChild<QListWidget *>("ListBox1");
        for (int row = 0; row < list->count(); ++row)
            listed << list->item(row)->text();
        current = ModalDriver::text(form, "lblCurrentPrinter");
        ModalDriver::onNextModal([&](QWidget *box) {
            QVERIFY(box);
            message = qobject_cast<QMessageBox *>(box)->text();
            box->close();
        });
        ModalDriver::click(form, "CloseCMD");
    });
    MemoForm->PrinttoFax1Click();
    QVERIFY(listed.contains("ScribletFax"));
    QVERIFY(listed.contains("ScribletLetters"));
    // The current printer label is empty because no fax driver is stored yet.
    QCOMPARE(current, QString());
    QCOMPARE(message, QString("no fax driver selected"));
    QVERIFY(MemoForm->FaxDriverName.isEmpty());
    QVERIFY(!settingsText().contains("Fax Driver Name", Qt::CaseInsensitive));
    // A job would reach the backend asynchronously, so absence of PDFs is only checked after this
    // wait.
    QTest::qWait(1500); // a job would have reached the backend by now
    QVERIFY(pdfsOf("ScribletFax").isEmpty());
    QVERIFY(pdfsOf("ScribletLetters").isEmpty());
}

void tst_FaxPrinting::confirmedDriverIsStoredAndReceivesTheFax()
{
    typeLetterPages(3);
    EnsurePgNumInfo();
    PgNumInfo->PrintPageNumbers = true; // footer, centred, from page 2
    MemoForm->Printer().setPrinterName("ScribletLetters");
    const int faxesBefore = pdfsOf("ScribletFax").size();
    const int lettersBefore = pdfsOf("ScribletLetters").size();
    QString question, yes, middle, cancel;
    bool openAfterCancel = false;
    ModalDriver::onNextModal([&](QWidget *form) {
        QVERIFY(form);
        auto *list = form->findChild<QListWidget *>("ListBox1");
        // The question's handler is registered before the first click; it reads the labels and
        // cancels with btn3.
        ModalDriver::onNextModal([&](QWidget *ask) {
            QVERIFY(ask);
            question = ModalDriver::text(ask, "Label1");
            yes = ModalDriver::text(ask, "Btn1");
            middle = ModalDriver::child(ask, "Btn2")->isVisible() ? "shown" : "hidden";
            cancel = ModalDriver::text(ask, "btn3");
            ModalDriver::click(ask, "btn3");
        });
        clickItem(list, "ScribletFax");
        // Cancelling keeps the driver window open for a second try.
        openAfterCancel = form->isVisible();
        // The second click is confirmed with Btn1, which stores the driver and sends the fax.
        ModalDriver::onNextModal([](QWidget *ask) { ModalDriver::click(ask, "Btn1"); });
        clickItem(list, "ScribletFax");
    });
    MemoForm->PrinttoFax1Click();
    QCOMPARE(question, QString("Send faxes to:  ScribletFax?"));
    QCOMPARE(yes, QString(" &Yes "));
    QCOMPARE(middle, QString("hidden"));
    QCOMPARE(cancel, QString("&Cancel "));
    QVERIFY(openAfterCancel);
    QCOMPARE(MemoForm->FaxDriverName, QString("ScribletFax"));
    const QString settings = settingsText();
    QVERIFY(settings.contains("[FAX DRIVER]"));
    QVERIFY(settings.contains("Fax Driver Name=ScribletFax"));
    // Faxing must not change the printer chosen for normal printing.
    QCOMPARE(MemoForm->Printer().printerName(), QString("ScribletLetters"));

    // The queue's PDF re-encodes the fonts: count and place the footer words instead.
    const QList<PdfWord> words = nextPdf("ScribletFax", faxesBefore);
    QVERIFY(!words.isEmpty());
    // Counts are indexed by page, so slot 0 stays unused; a top below 720 pt (10 inches) puts a
    // word in the footer band.
    QList<int> footerWords(4, 0);
    for (const PdfWord &word : words) {
        if (word.top > 10 * 72 && word.page <= 3)
            ++footerWords[word.page];
    }
    // Page 1 has no number and pages 2 and 3 have two footer words each, the label text and the
    // number, as numbering starts at page 2.
    QCOMPARE(footerWords.mid(1), (QList<int>{0, 2, 2}));

    // The next fax goes there without asking.
    {
        // With a stored driver no window may open; noModal would record and close one.
        NoModalExpected noModal;
        MemoForm->PrinttoFax1Click();
        QCOMPARE(noModal.seen(), QString());
    }
    // The first fax already raised the count, so this waits for faxesBefore + 1.
    QVERIFY(!nextPdf("ScribletFax", faxesBefore + 1).isEmpty());
    QCOMPARE(pdfsOf("ScribletLetters").size(), lettersBefore);
    QCOMPARE(MemoForm->Printer().printerName(), QString("ScribletLetters"));
}

void tst_FaxPrinting::storedDriverChoosesTheQueue_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("selectedBefore");
    QTest::addColumn<QString>("receivingQueue");
    // The stored name differs from the queue only in case and still selects ScribletFax.
    QTest::newRow("name in another case") << "scribletFAX"
                                          << "ScribletLetters"
                                          << "ScribletFax";
    // A stored name with no matching queue sends the fax to the default queue, ScribletLetters.
    QTest::newRow("no longer installed: the default printer") << "Old Fax 2000"
                                                              << "ScribletFax"
                                                              << "ScribletLetters";
}

void tst_FaxPrinting::storedDriverChoosesTheQueue()
{
    QFETCH(QString, stored);
    QFETCH(QString, selectedBefore);
    QFETCH(QString, receivingQueue);
    typeLetterPages(1);
    MemoForm->FaxDriverName = stored;
    MemoForm->Printer().setPrinterName(selectedBefore);
    const int faxesBefore = pdfsOf("ScribletFax").size();
    const int lettersBefore = pdfsOf("ScribletLetters").size();
    {
        NoModalExpected noModal;
        MemoForm->PrinttoFax1Click();
        QCOMPARE(noModal.seen(), QString());
    }
    const int before = receivingQueue == "ScribletFax" ? faxesBefore : lettersBefore;
    const QList<PdfWord> words = nextPdf(receivingQueue, before);
    QVERIFY(!words.isEmpty());
    // Exactly one new PDF appears across both queues.
    QCOMPARE(pdfsOf("ScribletFax").size() + pdfsOf("ScribletLetters").size(),
             faxesBefore + lettersBefore + 1);
    // Neither the selected printer nor the stored name changes, even when the stored name's case
    // differs.
    QCOMPARE(MemoForm->Printer().printerName(), selectedBefore);
    QCOMPARE(MemoForm->FaxDriverName, stored);
}

void tst_FaxPrinting::printerSetupChoosesTheQueue()
{
    MemoForm->Printer().setPrinterName("ScribletLetters");
    QString shownFirst;
    ModalDriver::onNextModal([&](QWidget *dialog) {
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), QString("PrinterSetupDialog"));
        auto *printers = dialog->findChild<QComboBox *>("printerName");
        shownFirst = printers->currentText();
        printers->setCurrentIndex(printers->findText("ScribletFax"));
        ModalDriver::click(dialog, "OK");
    });
    // The tool panel's printer set-up shows the selected printer first, and OK changes it.
    ModalDriver::click(MemoForm, "WPToolButton11"); // the tool panel's printer set-up
    QCOMPARE(shownFirst, QString("ScribletLetters"));
    QCOMPARE(MemoForm->Printer().printerName(), QString("ScribletFax"));

    ModalDriver::onNextModal([](QWidget *dialog) {
        QVERIFY(dialog);
        auto *printers = dialog->findChild<QComboBox *>("printerName");
        QCOMPARE(printers->currentText(), QString("ScribletFax"));
        printers->setCurrentIndex(printers->findText("ScribletLetters"));
        ModalDriver::click(dialog, "Cancel");
    });
    // The menu's set-up opens the same dialog; Cancel must leave the earlier choice in place.
    MemoForm->action("PrinterDialog1")->trigger();
    QCOMPARE(MemoForm->Printer().printerName(), QString("ScribletFax"));
}

void tst_FaxPrinting::previewToolBarRunsPrinterSetup()
{
    MemoForm->Printer().setPrinterName("ScribletLetters");
    QString setup;
    ModalDriver::onNextModal([&](QWidget *preview) {
        QVERIFY(preview);
        ModalDriver::onNextModal([&](QWidget *dialog) {
            QVERIFY(dialog);
            setup = dialog->objectName();
            auto *printers = dialog->findChild<QComboBox *>("printerName");
            printers->setCurrentIndex(printers->findText("ScribletFax"));
            ModalDriver::click(dialog, "OK");
        });
        // The preview's own print set-up opens the printer set-up dialog from inside the preview;
        // the choice made there stays after the preview is rejected.
        preview->findChild<QAction *>("WPI_PRINTSETUP")->trigger();
        static_cast<QDialog *>(preview)->reject();
    });
    MemoForm->action("PrintPreview1")->trigger();
    QCOMPARE(setup, QString("PrinterSetupDialog"));
    QCOMPARE(MemoForm->Printer().printerName(), QString("ScribletFax"));
}

QTEST_MAIN(tst_FaxPrinting)
#include "tst_FaxPrinting.moc"
