/*
 * Builds a small main window that stands in for the editor. It holds a RichEdit as central widget,
 * plus the File menu, ten hidden recent-file items, a hidden separator and a New tool button, all
 * under the object names the tests look up, and it records what the commands push back (modified
 * state, paper margins). setUpEditorFolders points EditGlob's folders into the test environment.
 * The Modal helpers find the program's modal windows by polling activeModalWidget from timers.
 * Those timers still fire inside a modal window's own event loop, so a test can answer a dialog
 * while the command that opened it is still blocked.
 */
#include "DocumentTestWindow.h"

#include "EditGlob.h"
#include "RichEdit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

DocumentTestWindow::DocumentTestWindow()
    : WPRichText1(new RichEdit(this))
{
    WPRichText1->setObjectName(QStringLiteral("WPRichText1"));
    setCentralWidget(WPRichText1);
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("File1"));
    QAction *recent = file->addAction(QStringLiteral("&RecentFiles"));
    recent->setObjectName(QStringLiteral("RecentFiles1"));
    auto *recentMenu = new QMenu(file);
    // Ten Hist items, one for each entry the recent list keeps; they start hidden, as do the
    // RecentFiles1 entry and the N9 separator.
    for (int i = 0; i < 10; ++i) {
        QAction *hist = recentMenu->addAction(QString::number(i));
        hist->setObjectName(QStringLiteral("Hist%1").arg(i));
        hist->setVisible(false);
    }
    recent->setMenu(recentMenu);
    recent->setVisible(false);
    QAction *separator = file->addSeparator();
    separator->setObjectName(QStringLiteral("N9"));
    separator->setVisible(false);
    QToolBar *tools = addToolBar(QStringLiteral("pnlMainTool"));
    auto *newButton = new QToolButton(tools);
    newButton->setObjectName(QStringLiteral("NewCMD"));
    tools->addWidget(newButton);
    commands.bindRecentItems();
    setWindowTitle(documentCaptionPrefix() + QStringLiteral("Un-named File"));
}

void DocumentTestWindow::SetModifiedState(bool value)
{
    WPRichText1->setModified(value);
    IsModified = value;
    // Counted so a test can prove that a command left without effect never touched the modified
    // state.
    ++modifiedStateCalls;
}

void DocumentTestWindow::ApplyPaperMargins(const TPaperMargins &margins)
{
    appliedMargins = margins;
}

QAction *DocumentTestWindow::menuAction(const QString &name) const
{
    return findChild<QAction *>(name);
}

void setUpEditorFolders(const TestEnvironment &environment)
{
    EditGlob::DataDir = environment.dataDir();
    // The paths are joined by plain concatenation, so DataDir is expected to end in a separator.
    EditGlob::TemplateDir = EditGlob::DataDir + QStringLiteral("TEMPLATE");
    EditGlob::SettingsFileName = EditGlob::DataDir + QStringLiteral("SCRIBLET.INI");
    // Cleared so each test starts with no remembered editor folder.
    EditGlob::EditorDir.clear();
    QDir().mkpath(EditGlob::TemplateDir);
}

namespace Modal {

namespace {
bool matches(QWidget *modal, const QString &classOrName)
{
    // A null or hidden modal never matches. Otherwise the test is QObject::inherits on the class
    // name or an exact object-name match.
    return modal && modal->isVisible()
           && (modal->inherits(classOrName.toLatin1().constData())
               || modal->objectName() == classOrName);
}

void poll(const QString &classOrName,
          std::function<void(QWidget *)> action,
          QElapsedTimer started,
          int timeoutMs,
          Cancel cancel)
{
    // Checked first, so a cancelled watcher stops rescheduling and never runs its action.
    if (*cancel)
        return;
    QWidget *modal = QApplication::activeModalWidget();
    if (matches(modal, classOrName)) {
        action(modal);
        return;
    }
    // On time-out the test is failed and the action still runs, with nullptr, so every action must
    // accept null.
    if (started.elapsed() > timeoutMs) {
        QTest::qFail(qPrintable(QStringLiteral("no modal %1 appeared").arg(classOrName)),
                     __FILE__,
                     __LINE__);
        action(nullptr);
        return;
    }
    // Retries every 10 ms. The lambda copies the timer, the action and the shared flag, so the
    // time-out keeps counting from registration.
    QTimer::singleShot(10, [=] { poll(classOrName, action, started, timeoutMs, cancel); });
}
} // namespace

Cancel onNext(const QString &classOrName, std::function<void(QWidget *)> action, int timeoutMs)
{
    QElapsedTimer started;
    started.start();
    auto cancel = std::make_shared<bool>(false);
    // A zero-delay timer runs the first check only once control is back in an event loop, by which
    // time the caller has started the command that opens the window.
    QTimer::singleShot(0, [=] { poll(classOrName, action, started, timeoutMs, cancel); });
    return cancel;
}

void answerQuestion(int button, QString *shown)
{
    onNext(QStringLiteral("TDiaForm"), [button, shown](QWidget *question) {
        if (!question)
            return;
        if (shown)
            *shown = question->findChild<QLabel *>(QStringLiteral("Label1"))->text();
        // Index 0 is unused: button 0 means the close box, and 1 to 3 map to Btn1, Btn2 and btn3.
        const char *names[] = {"", "Btn1", "Btn2", "btn3"};
        if (button == 0)
            question->close();
        else
            question->findChild<QAbstractButton *>(QString::fromLatin1(names[button]))->click();
    });
}

void acknowledgeMessage(QString *shown)
{
    onNext(QStringLiteral("QMessageBox"), [shown](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        // Null on time-out, or when the matched widget is not a QMessageBox.
        if (!box)
            return;
        if (shown)
            *shown = box->text();
        box->accept();
    });
}

bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer started;
    started.start();
    // Returns true at once if the condition already holds; otherwise processes events in 5 ms
    // steps until it holds or time runs out.
    while (!condition()) {
        if (started.elapsed() > timeoutMs)
            return false;
        QTest::qWait(5);
    }
    return true;
}

} // namespace Modal
