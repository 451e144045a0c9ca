/*
 * Answers modal windows for tests whose code under test blocks in a modal loop. A script holds
 * steps, each a class or object name with an action; timers poll every 10 ms for the active modal
 * widget, run the matching step's action and move on, and fail when 5 seconds pass with no match.
 * The state sits in a shared pointer so pending timers keep it alive after the script is
 * destroyed, and the destructor only sets stopped. The static helpers build steps for the question
 * and prompt dialogs, message boxes and file dialogs.
 */
#include "ModalScript.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QTimer>

struct ModalScript::State
{
    QList<Step> steps;
    // Index of the step being waited for; it equals steps.size() once all have run.
    qsizetype next = 0;
    // Started at construction and restarted after each match, to time the 5-second wait.
    QElapsedTimer waiting;
    QString failure;
    // Set on failure or by the destructor; each pending poll then returns without acting.
    bool stopped = false;
};

namespace {

bool matches(QWidget *modal, const QString &classOrName)
{
    // Matches a visible window only, by class through inherits() or by object name.
    return modal && modal->isVisible()
           && (modal->inherits(classOrName.toLatin1().constData())
               || modal->objectName() == classOrName);
}

void poll(const std::shared_ptr<ModalScript::State> &state);

// After a failed step, closes whatever modal window shows in the next seconds, so that the code
// under test returns and the test reports the failure instead of waiting for ever.
void closeLateModals(QElapsedTimer since)
{
    // The first call gets an invalid timer and starts it; later calls receive the running copy.
    if (!since.isValid())
        since.start();
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        modal->close();
    // Keeps closing modal windows every 50 ms for ten seconds.
    if (since.elapsed() < 10000)
        QTimer::singleShot(50, [since] { closeLateModals(since); });
}

void schedule(const std::shared_ptr<ModalScript::State> &state)
{
    QTimer::singleShot(10, [state] { poll(state); });
}

void poll(const std::shared_ptr<ModalScript::State> &state)
{
    if (state->stopped || state->next >= state->steps.size())
        return;
    const ModalScript::Step &step = state->steps.at(state->next);
    QWidget *modal = QApplication::activeModalWidget();
    if (matches(modal, step.classOrName)) {
        // The next step polls while this one's action may sit in a nested modal window.
        const auto action = step.action;
        // The index moves and the next poll is scheduled before the action, since the action may
        // block in a nested modal loop until a later step closes it.
        ++state->next;
        state->waiting.restart();
        schedule(state);
        action(modal);
        return;
    }
    if (state->waiting.elapsed() > 5000) {
        state->failure = QStringLiteral("step %1: no modal %2 appeared")
                                 .arg(state->next + 1)
                                 .arg(step.classOrName);
        state->stopped = true;
        // Closing whatever modal window shows lets the blocked code return so the failure can be
        // reported.
        closeLateModals(QElapsedTimer());
        return;
    }
    schedule(state);
}

} // namespace

ModalScript::ModalScript(QList<Step> steps)
    : m_state(std::make_shared<State>())
{
    m_state->steps = std::move(steps);
    m_state->waiting.start();
    schedule(m_state);
}

ModalScript::~ModalScript()
{
    m_state->stopped = true;
}

bool ModalScript::finished() const
{
    // True only when every step ran without failure; an empty script is finished at once.
    return m_state->next >= m_state->steps.size() && m_state->failure.isEmpty();
}

QString ModalScript::failure() const
{
    if (!m_state->failure.isEmpty())
        return m_state->failure;
    // Tells how far the script got, e.g. "only 1 of 2 steps ran".
    if (!finished())
        return QStringLiteral("only %1 of %2 steps ran")
                .arg(m_state->next)
                .arg(m_state->steps.size());
    return QString();
}

ModalScript::Step ModalScript::on(const QString &classOrName, std::function<void(QWidget *)> action)
{
    return {classOrName, std::move(action)};
}

ModalScript::Step ModalScript::question(int button, QString *text)
{
    return {QStringLiteral("TDiaForm"), [button, text](QWidget *window) {
                if (text)
                    *text = window->findChild<QLabel *>(QStringLiteral("Label1"))->text();
                // Index 0 has no button: button 0 closes the dialog, while 1 to 3 click Btn1, Btn2
                // and btn3.
                const char *names[] = {"", "Btn1", "Btn2", "btn3"};
                if (button == 0)
                    window->close();
                else
                    window->findChild<QAbstractButton *>(QString::fromLatin1(names[button]))
                            ->click();
            }};
}

ModalScript::Step
ModalScript::messageBox(QMessageBox::StandardButton button, QString *text, QString *caption)
{
    return {QStringLiteral("QMessageBox"), [button, text, caption](QWidget *window) {
                auto *box = static_cast<QMessageBox *>(window);
                if (text)
                    *text = box->text();
                if (caption)
                    *caption = box->windowTitle();
                // A box without that standard button is accepted instead.
                if (QAbstractButton *pressed = box->button(button))
                    pressed->click();
                else
                    box->accept();
            }};
}

ModalScript::Step ModalScript::prompt(const QString &typed, bool ok)
{
    return {QStringLiteral("TInputDlgForm"), [typed, ok](QWidget *window) {
                auto *edit = window->findChild<QLineEdit *>(QStringLiteral("Edit1"));
                // Clears the field with select-all and Delete, then types key by key; BitBtn1
                // confirms and BitBtn2 cancels.
                edit->selectAll();
                QTest::keyClick(edit, Qt::Key_Delete);
                QTest::keyClicks(edit, typed);
                window->findChild<QAbstractButton *>(ok ? QStringLiteral("BitBtn1")
                                                        : QStringLiteral("BitBtn2"))
                        ->click();
            }};
}

ModalScript::Step ModalScript::fileDialog(const QString &path)
{
    return {QStringLiteral("QFileDialog"), [path](QWidget *window) {
                auto *dialog = static_cast<QFileDialog *>(window);
                // An empty path cancels the dialog.
                if (path.isEmpty()) {
                    dialog->reject();
                    return;
                }
                chooseFile(dialog, path);
            }};
}

void ModalScript::chooseFile(QFileDialog *dialog, const QString &path)
{
    // The name goes where a user types it: selectFile() may lose it while the folder is read.
    auto *nameEdit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    // Retries up to 100 times, 30 ms apart, while the dialog stays open after accept().
    for (int attempt = 0; attempt < 100 && dialog->isVisible(); ++attempt) {
        if (nameEdit)
            nameEdit->setText(path);
        else
            dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog's is protected
        if (dialog->isVisible())
            QTest::qWait(30);
    }
}
