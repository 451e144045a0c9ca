/*
 * Checks that the editor's Help items and F1, and those of the modal windows it opens, show the
 * expected page in the help viewer. init starts the editor showing and points the viewer at the
 * help pages the build lays out; each check opens help, reads the current page through helpPage
 * and closes the viewer with closeHelp, which waits until no viewer is left. For modal windows, a
 * ModalDriver handler does its work while the window is open and then rejects it, so the
 * triggering action returns before the comparisons run.
 */
#include "EditorSession.h"
#include "HelpViewer.h"
#include "MemoFrm.h"
#include "ModalDriver.h"
#include "RichEdit.h"
#include "TestEnvironment.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

QString helpPage()
{
    // With no viewer open, it returns "(no help)", so a missing page fails the comparison with
    // readable text.
    return HelpViewer::current() ? HelpViewer::current()->currentPage() : QString("(no help)");
}

void closeHelp()
{
    if (HelpViewer *help = HelpViewer::current())
        help->close();
    // Polls until the viewer is gone, so the next check cannot read a stale page.
    QTRY_VERIFY(!HelpViewer::current());
}

} // namespace

// The editor's Help items and F1, and the Help items of the windows it opens.
class tst_EditorHelp : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void cleanupTestCase();
    void contentsAndF1InTheEditor();
    void helpOfTheModalWindows_data();
    void helpOfTheModalWindows();
    void fontDialogHelpButton();

private:
    std::unique_ptr<TestEnvironment> m_environment;
};

void tst_EditorHelp::init()
{
    m_environment = std::make_unique<TestEnvironment>();
    QVERIFY(EditorSession::startShowingOnly());
    // The editor looks beside the program; the build lays the pages out in the host folder.
    QCOMPARE(HelpViewer::helpFolder(), TestEnvironment::programDir() + "help/");
    HelpViewer::setHelpFolder(TestEnvironment::builtHostDir() + "help/");
}

void tst_EditorHelp::cleanup()
{
    closeHelp();
    MemoForm->close();
    // MemoForm reads null once the form has been deleted, which the polling waits for before the
    // environment goes.
    QTRY_VERIFY(MemoForm.isNull());
    m_environment.reset();
}

void tst_EditorHelp::cleanupTestCase()
{
    QVERIFY(noVisibleTopLevelWindows());
}

void tst_EditorHelp::contentsAndF1InTheEditor()
{
    MemoForm->action("Contents1")->trigger();
    QCOMPARE(helpPage(), QString("contents.html"));
    // Contents opens on the first navigation tab.
    QCOMPARE(HelpViewer::current()->findChild<QTabWidget *>("Navigation")->currentIndex(), 0);
    closeHelp();
    QTest::keyClick(MemoForm->WPRichText1, Qt::Key_F1);
    QCOMPARE(helpPage(), QString("editor.html"));
    QVERIFY(MemoForm->WPRichText1->toPlainText().isEmpty()); // F1 typed nothing
    closeHelp();
    MemoForm->action("SpellCheckHelp1")->trigger();
    QCOMPARE(helpPage(), QString("spelling.html"));
}

void tst_EditorHelp::helpOfTheModalWindows_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("helpItemPage");
    QTest::addColumn<QString>("f1Page");
    QTest::newRow("symbols") << "Symbol1"
                             << "symbols.html"
                             << "symbols.html";
    QTest::newRow("open file") << "Open1"
                               << "open-file.html"
                               << "open-file.html";
    QTest::newRow("save as") << "SaveAs1"
                             << "save-as.html"
                             << "save-as.html";
    QTest::newRow("fax printers") << "SelectFaxDriver1"
                                  << "fax.html"
                                  << "fax.html";
}

void tst_EditorHelp::helpOfTheModalWindows()
{
    QFETCH(QString, command);
    QFETCH(QString, helpItemPage);
    QFETCH(QString, f1Page);
    QString fromItem, fromF1;
    bool helpBelongsToTheWindow = false;
    // Each modal window must carry a "Help1" action; its viewer's parent is recorded to check help
    // belongs to the open window.
    ModalDriver::onNextModal([&](QWidget *window) {
        QVERIFY(window);
        auto *help = window->findChild<QAction *>("Help1");
        QVERIFY(help);
        help->trigger();
        fromItem = helpPage();
        helpBelongsToTheWindow = HelpViewer::current()->parentWidget() == window;
        closeHelp();
        // F1 goes to the focused child, or to the window itself when nothing inside has focus.
        QWidget *focus = window->focusWidget() ? window->focusWidget() : window;
        QTest::keyClick(focus, Qt::Key_F1);
        fromF1 = helpPage();
        closeHelp();
        // Rejecting closes the modal window so the action's trigger returns.
        static_cast<QDialog *>(window)->reject();
    });
    MemoForm->action(command)->trigger();
    QCOMPARE(fromItem, helpItemPage);
    QCOMPARE(fromF1, f1Page);
    QVERIFY(helpBelongsToTheWindow); // usable while the modal window is open
}

// The font dialog offers help through its button box's Help button rather than a Help action.
void tst_EditorHelp::fontDialogHelpButton()
{
    QString fromButton, fromF1;
    ModalDriver::onNextModal([&](QWidget *window) {
        QVERIFY(window);
        auto *buttons = window->findChild<QDialogButtonBox *>();
        QVERIFY(buttons);
        buttons->button(QDialogButtonBox::Help)->click();
        fromButton = helpPage();
        closeHelp();
        QTest::keyClick(window, Qt::Key_F1);
        fromF1 = helpPage();
        closeHelp();
        static_cast<QDialog *>(window)->reject();
    });
    MemoForm->action("FontDialogCtrlShiftF1")->trigger();
    QCOMPARE(fromButton, QString("fonts.html"));
    QCOMPARE(fromF1, QString("fonts.html"));
}

QTEST_MAIN(tst_EditorHelp)
#include "tst_EditorHelp.moc"
