// The print commands on a machine without an installed printer: no print system answers here.
#include "EditorSession.h"
#include "EnvelopeFrm.h"
#include "MemoFrm.h"
#include "ModalScript.h"
#include "TestEnvironment.h"
#include "ui_EnvelopeFrm.h"

#include <QAction>
#include <QApplication>
#include <QPrinterInfo>
#include <QTest>

namespace {

const QString noPrinter = "No printer is installed. Add one in the system's printer settings, "
                          "or use Export as PDF.";

} // namespace

class tst_NoPrinter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void everyPrintCommandSaysSo_data();
    void everyPrintCommandSaysSo();

private:
    std::unique_ptr<TestEnvironment> m_environment;
};

void tst_NoPrinter::initTestCase()
{
    QVERIFY(QPrinterInfo::availablePrinterNames().isEmpty());
}

void tst_NoPrinter::init()
{
    m_environment = std::make_unique<TestEnvironment>();
    QVERIFY(EditorSession::startShowingOnly());
}

void tst_NoPrinter::cleanup()
{
    QVERIFY(EditorSession::closeDiscardingLetter());
    m_environment.reset();
    QVERIFY(noVisibleTopLevelWindows());
}

// Print, the printer set-up and the envelope's Print each show the same message, and no
// print dialog.
void tst_NoPrinter::everyPrintCommandSaysSo_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Print") << "Print1";
    QTest::newRow("Printer Setup") << "PrinterDialog1";
    QTest::newRow("envelope Print") << "PrintEnvelope1";
}

void tst_NoPrinter::everyPrintCommandSaysSo()
{
    QFETCH(QString, command);
    QString shown;
    QList<ModalScript::Step> steps{ModalScript::messageBox(QMessageBox::Ok, &shown)};
    if (command == "PrintEnvelope1") {
        steps.prepend(ModalScript::on("EnvelopeForm", [](QWidget *window) {
            static_cast<TEnvelopeForm *>(window)->ui->PrintCMD->click();
        }));
        steps.append(ModalScript::on("EnvelopeForm", [](QWidget *window) { window->close(); }));
    }
    ModalScript script(steps);
    MemoForm->action(command)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(script.finished(), 8000);
    QVERIFY2(script.failure().isEmpty(), qPrintable(script.failure()));
    QCOMPARE(shown, noPrinter);
}

int main(int argc, char **argv)
{
    // A print server that is not there: the machine has no printer.
    qputenv("CUPS_SERVER", "/nonexistent/cups.sock");
    QApplication app(argc, argv);
    tst_NoPrinter test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_NoPrinter.moc"
