/*
 * Finds and answers the active modal widget for tests. onNextModal arms a zero-delay timer, and
 * poll re-arms itself every 10 ms, so the action runs inside the event loop that the code under
 * test spins in its own exec(). waitForModal instead spins the loop itself with qWait. The child,
 * click, type and text helpers look widgets up by object name under a root; click and type log a
 * warning instead of acting when the widget is missing or of another type.
 */
#include "ModalDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace ModalDriver {

namespace {
// Checks once, then schedules itself again. The elapsed timer is copied into each lambda, so the
// time-out counts from the onNextModal call, not from the last poll. On time-out the action still
// runs, with nullptr, so every action must cope with a null modal.
void poll(std::function<void(QWidget *)> action, QElapsedTimer started, int timeoutMs)
{
    // A modal that is active but not yet visible is skipped until it shows.
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
        action(modal);
        return;
    }
    if (started.elapsed() > timeoutMs) {
        qWarning("ModalDriver: no modal window appeared");
        action(nullptr);
        return;
    }
    QTimer::singleShot(10, [action = std::move(action), started, timeoutMs]() mutable {
        poll(std::move(action), started, timeoutMs);
    });
}
} // namespace

void onNextModal(std::function<void(QWidget *)> action, int timeoutMs)
{
    QElapsedTimer started;
    started.start();
    // A delay of 0 defers the first check until the caller has entered an event loop, such as a
    // dialog's exec() started right after this call.
    QTimer::singleShot(0, [action = std::move(action), started, timeoutMs]() mutable {
        poll(std::move(action), started, timeoutMs);
    });
}

QWidget *waitForModal(int timeoutMs)
{
    QElapsedTimer started;
    started.start();
    while (started.elapsed() < timeoutMs) {
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible())
            return modal;
        QTest::qWait(10);
    }
    return nullptr;
}

// The root itself counts when its name matches, so a dialog can be addressed by its own name. A
// null root gives null.
QWidget *child(QWidget *root, const QString &objectName)
{
    if (!root)
        return nullptr;
    if (root->objectName() == objectName)
        return root;
    return root->findChild<QWidget *>(objectName);
}

void click(QWidget *root, const QString &objectName)
{
    if (auto *button = qobject_cast<QAbstractButton *>(child(root, objectName)))
        button->click();
    else
        qWarning("ModalDriver: no button %s", qPrintable(objectName));
}

void type(QWidget *root, const QString &objectName, const QString &text)
{
    auto *edit = qobject_cast<QLineEdit *>(child(root, objectName));
    if (!edit) {
        qWarning("ModalDriver: no line edit %s", qPrintable(objectName));
        return;
    }
    // Selecting all and pressing Delete clears the old text through key events before the new text
    // is typed.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

QString text(QWidget *root, const QString &objectName)
{
    // Tries label, then button, then line edit. Any other type, or a missing widget, gives an
    // empty string.
    QWidget *widget = child(root, objectName);
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->text();
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text();
    return QString();
}

} // namespace ModalDriver
